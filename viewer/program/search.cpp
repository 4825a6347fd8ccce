/*
 * Finds text in the report and shows a hit highlighted in the page's html. Matches are wrapped in
 * markers in the page xml, the stylesheet turns that into html, and a byte pass strips the markers
 * and highlights the wanted hit. Local search builds pages itself and walks the report;
 * engine-mode search works on one received page and returns an ask value when another is needed.
 * Both share the position, current_page and current_hit, and hit_table: -1 for a page not yet
 * counted, 0 for no hits, else the count. set_paths has to run before a search.
 */
#include "viewer/program/search.h"

#include "viewer/common/text_util.h"
#include "viewer/common/util.h"
#include "viewer/program/page_create.h"
#include "viewer/program/page_index.h"
#include "viewer/program/page_rewrite.h"
#include "viewer/program/page_script.h"
#include "viewer/program/run_state.h"
#include "viewer/program/sax.h"
#include "viewer/program/services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xercesc/sax/AttributeList.hpp>

using namespace xercesc;

// None of these characters needs escaping in XML. restore_in and html_pass rely on both markers
// being nine characters long.
const char* const hit_start_marker = "(RST-STA)";
const char* const hit_end_marker = "(ATS-RST)";

namespace {
const char* const finished = "Finished searching the document.";
const char* const highlight_start = "<span id=\"Find1\" style=\"background-color:yellow;color:black\">";

// Tries the pages one way round from the current page c (step 1 forward, -1 back): from c to
// the last page that way, then wrapped from the other end back to c. The first answer of the
// attempt at or below 0 ends it; with none, -1 and the finished message.
template <class F>
int search_round(int c, int pages, int step, F attempt, std::string& error) {
    // Page c is tried in both runs, the second time with wrapped set. For c = 3 of 5 the order
    // forward is 3, 4, 5, 1, 2, 3 and backward 3, 2, 1, 5, 4, 3. With c = 0, no current page,
    // forward covers 1 to 5 and backward 5 to 1, once each.
    int lo = std::max(c, 1), hi = std::min(c, pages);
    auto run = [&](int from, int to, bool wrapped) {
        for (int p = from; step > 0 ? p <= to : p >= to; p += step) {
            int rc = attempt(p, wrapped);
            if (rc <= 0) return rc;
        }
        return 1;
    };
    int rc = step > 0 ? run(lo, pages, false) : run(hi, 1, false);
    if (rc <= 0) return rc;
    rc = step > 0 ? run(1, hi, true) : run(pages, lo, true);
    if (rc <= 0) return rc;
    error = finished;
    return -1;
}

template <class S>
int replace_in(const S& text, S& out, const S& pattern, const S& replacement) {
    out = text;
    // An empty pattern would match at the same place without end, so it is refused, with the
    // unchanged text already in out.
    if (text.empty() || pattern.empty() || replacement.empty()) return 0;
    out.clear();
    int n = 0;
    size_t from = 0;
    // The next find starts behind the match, so hits do not overlap: aa in aaa counts once.
    for (size_t at; (at = text.find(pattern, from)) != S::npos; from = at + pattern.size(), ++n)
        out.append(text, from, at - from).append(replacement);
    out.append(text, from, S::npos);
    return n;
}

// Puts the original letters back after a search in lower-cased text. Unmarked "See Cat" and marked
// "see (RST-STA)cat(ATS-RST)" give "See (RST-STA)Cat(ATS-RST)": markers are stepped over and the
// other characters are taken from unmarked in turn. The two texts have to be equally long once the
// markers are left out.
template <class S>
void restore_in(const S& unmarked, S& marked) {
    const size_t m = 9;  // both markers have nine characters
    size_t next = 0;
    for (size_t i = 0; i < marked.size() && next < unmarked.size();) {
        bool at_marker = false;
        if (i + m <= marked.size()) {
            S piece = marked.substr(i, m);
            at_marker = std::equal(piece.begin(), piece.end(), hit_start_marker) ||
                        std::equal(piece.begin(), piece.end(), hit_end_marker);
        }
        if (at_marker) {
            i += m;
            continue;
        }
        marked[i++] = unmarked[next++];
    }
}

std::u16string widened(const std::string& s) {
    std::u16string w;
    for (unsigned char c : s) w += static_cast<char16_t>(c);
    return w;
}

void lower_wide(std::u16string& s) {
    // Only A to Z change, one unit for one unit, so positions still match the saved text that
    // restore_in reads.
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
}

bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

void put(std::FILE* f, const std::string& s) {
    if (!s.empty()) std::fwrite(s.data(), 1, s.size(), f);
}

// Writes the page xml out again while it is parsed, with markers put around the matches. Element
// names and text are written, attributes are not.
class search_markup_handler : public viewer_handler {
public:
    void startElement(const XMLCh* const name, AttributeList&) override { put(out, "<" + xml_escaped(name) + ">"); }
    void endElement(const XMLCh* const name) override {
        std::string n = xml_escaped(name);
        put(out, "</" + n + ">");
        // Matching starts only once report_info has closed, so header values stay unmarked.
        if (!marking && strcasecmp(n.c_str(), "report_info") == 0) marking = 1;
    }
    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        std::u16string text(chars, length);
        if (!marking || text.empty()) return write(text);
        std::u16string saved = text, marked;
        if (case_flag == 0) lower_wide(text);
        int n = replace_in(text, marked, search, replacement);
        if (n == 0) return write(saved);
        hits += n;
        restore_in(saved, marked);
        write(marked);
    }
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override {
        write(std::u16string(chars, length));
    }

    std::FILE* out = nullptr;
    int hits = 0, marking = 0, case_flag = 0;
    std::u16string search, replacement;

private:
    void write(const std::u16string& text) {
        std::string escaped;
        escape_wide_text(text, escaped);
        put(out, escaped);
    }
};
}  // namespace

int replace_all(const std::string& text, std::string& out, const std::string& pattern, const std::string& replacement) {
    return replace_in(text, out, pattern, replacement);
}

void restore_marked_case(const std::string& unmarked, std::string& marked) { restore_in(unmarked, marked); }

int createXmlSearch(const std::string& page_xml, const std::string& search_xml, const std::string& text,
                    int case_flag, int& hits, std::string& error) {
    error.clear();
    hits = 0;
    search_markup_handler h;
    std::string s = text.substr(0, 511);
    // The page text is lowered too when case_flag is 0; a capital left in the search text would
    // then never match.
    if (case_flag == 0) to_lower_ascii(s);
    h.case_flag = case_flag;
    h.search = widened(s);
    h.replacement = widened(std::string(hit_start_marker) + s + hit_end_marker);
    ::unlink(search_xml.c_str());
    h.out = std::fopen(search_xml.c_str(), "w+b");
    if (!h.out) {
        error = "Can't open file: " + search_xml + ". Mehtod(createXmlSearch)";
        return 0;
    }
    // The guard keeps an exception from skipping the fclose below. parse_plain raises nothing for
    // errors that the handler merely recorded.
    guarded_parse(error, "Find error in creating xml pages.", [&] {
        parse_request req;
        req.path = page_xml;
        parse_plain(req, h);
    });
    std::fclose(h.out);
    // After a failed parse hits stays 0, even if the handler had counted some by then.
    if (error.empty()) hits = h.hits;
    return hits;
}

namespace {
// The byte pass over an html page that the highlighting and the counting share.
struct html_pass {
    // Bytes not yet written. Markers and tags are recognised at the end of this buffer, which is
    // why it is written and cleared piece by piece.
    std::string b;
    bool body = false, own_script = false, script_added = false;
    // depth counts open angle brackets, and 0 means visible text; n counts the hits found there.
    int depth = 0, n = 0;
    std::FILE* out = nullptr;  // null when only counting
    // The hit to highlight, counted from 1. It stays 0 when only counting, and no hit has that
    // number.
    int wanted = 0;

    void write(const std::string& s) {
        if (out) put(out, s);
    }
    void take(char c) {
        b += c;
        if (!body) return before_body();
        if (c == '<') ++depth;
        if (c == '>' && --depth == 0) write(b), b.clear();
        if (b.size() >= 9 && b.compare(b.size() - 9, 9, hit_start_marker) == 0) {
            b.erase(b.size() - 9);
            write(b);
            // A marker inside a tag, say in an attribute value, is dropped without being counted.
            // In visible text n goes up: with wanted = 2 the first marker makes n 1 and writes
            // nothing, the second makes it 2 and opens the span.
            if (depth == 0 && ++n == wanted) write(highlight_start);
            b.clear();
        } else if (b.size() >= 9 && b.compare(b.size() - 9, 9, hit_end_marker) == 0) {
            b.erase(b.size() - 9);
            write(b);
            // n stays at wanted until the next start marker, so the span is closed for that one
            // hit.
            if (depth == 0 && n == wanted) write("</span>");
            b.clear();
        } else if (b.size() >= 6 && b.compare(b.size() - 6, 6, "</div>") == 0) {
            // A lone angle bracket in text or script leaves depth off by one. The end of a div
            // sets it right, so that later hits are counted again.
            depth = 0;
            write(b);
            b.clear();
        }
    }
    void before_body() {
        // Before body this pass only places the hit script. A page that already has the onload
        // script gets it at that script's end; otherwise a script element of its own goes in just
        // ahead of body.
        if (ends_with_nocase(b, onload_script_start)) own_script = true;
        if (own_script && !script_added && ends_with_nocase(b, "</script>")) {
            b.erase(b.size() - 9);
            write(b);
            write(show_hit_script() + "</SCRIPT>");
            script_added = true;
            b.clear();
        } else if (ends_with_nocase(b, "<body")) {
            b.erase(b.size() - 5);
            write(b);
            if (!own_script) write(std::string(onload_script_start) + "\n" + show_hit_script() + "</script>\n");
            body = true;
            // The opening bracket of the body tag has already gone by, so depth starts at 1 and
            // the tag's closing bracket brings it to 0.
            b = "<body";
            depth = 1;
        }
    }
};
}  // namespace

void createHtmlSearch(const std::string& html, const std::string& search_html, int& hit, std::string& error) {
    error.clear();
    byte_reader in;
    if (in.open(html) != 0) return void(error = "Can't open file: " + html + ". Method(createHtmlSearch)");
    ::unlink(search_html.c_str());
    html_pass pass;
    pass.out = std::fopen(search_html.c_str(), "w+b");
    if (!pass.out) return void(error = "Can't open file: " + search_html + " to write. Method(createHtmlSearch)");
    // hit comes in as the number to highlight and goes out as the number counted. Asking for 4 on
    // a page with 3 gives back 3, which is how callers notice that the hit was not there.
    pass.wanted = hit;
    for (int c; (c = in.next()) != byte_reader::end;) pass.take(static_cast<char>(c));
    pass.write(pass.b);
    std::fclose(pass.out);
    hit = pass.n;
}

void findNumStringInHtml(const std::string& html, int& hits, std::string& error) {
    error.clear();
    byte_reader in;
    if (in.open(html) != 0) return void(error = "Can't open file: " + html + ". Method(findNumStringInHtml)");
    // The same pass without an output file, so this count agrees with the numbering in
    // createHtmlSearch.
    html_pass pass;
    for (int c; (c = in.next()) != byte_reader::end;) pass.take(static_cast<char>(c));
    hits = pass.n;
}

// ---- the search objects ----

int get_current_page() {
    return viewer_hooks_installed.page_box_text ? page_box_number(viewer_hooks_installed.page_box_text()) : 0;
}

void create_page_search() {
    if (the_view.run.engine_mode) the_view.search = std::make_shared<client_search>();
    else the_view.search = std::make_shared<local_search>();
    the_view.search->set_paths();
}

void page_search::set_paths() {
    const viewer_state& v = the_view;
    const std::string& name = v.run.engine_mode ? v.run.report_name : v.run_id;
    search_xml = v.work_folder + "/" + name + "Sh.xml";
    search_html = v.work_folder + "/" + name + "Shhtml.html";
    received_page = v.run.engine_mode ? v.work_folder + "/" + v.run.report_name + "CSPage.xml" : std::string();
}

void page_search::refill_table() {
    hit_table.clear();
    for (int i = 0; i < the_view.run.page_count; ++i) hit_table.push("-1");
}

void page_search::reset() {
    text_.clear();
    current_page = current_hit = built_page = busy = 0;
    refill_table();
}

void page_search::set_text(const std::string& text) {
    // The same text again keeps the position and the counts, so a repeated search goes on from
    // where it stands.
    if (text.empty() || text == text_) return;
    current_hit = 0;
    current_page = get_current_page();
    // The page built last carries markers for the old text, so it has to be built again.
    built_page = 0;
    refill_table();
    text_ = text.substr(0, 511);
}

int page_search::entry(int page) const {
    // Pages count from 1, the table from 0. A missing entry reads as -1, the same as not yet
    // counted.
    const std::string* t = hit_table.get(page - 1);
    return t ? std::atoi(t->c_str()) : -1;
}

void page_search::set_entry(int page, int value) {
    while (hit_table.size() < page) hit_table.push("-1");
    hit_table.set(page - 1, std::to_string(value));
}

void page_search::show_hit(int page_index) {
    if (viewer_hooks_installed.show_page) viewer_hooks_installed.show_page(page_index + 1, search_html);
}

// ---- local search ----

int local_search::search_page(int p, int& hits, std::string& error) {
    // The page built last was marked for this same text, so it is not built again and its count
    // comes from the table.
    if (p == built_page) {
        hits = entry(p);
        return 0;
    }
    buildXmlPages(1, the_view.report_stem + ".xml", display_page_xml(), p, p, error);
    if (!error.empty()) return -1;
    ::unlink(search_xml.c_str());
    createXmlSearch(display_page_xml(), search_xml, text_, 0, hits, error);
    if (!error.empty()) return -1;
    built_page = p;
    // The html is made only for a page with hits; try_page turns back before reading it otherwise.
    if (hits > 0) {
        transform_to_html(search_xml, the_view.xsl_copy, display_html(), error);
        if (!error.empty()) return -1;
    }
    return 0;
}

// 0 shown, 1 the page has fewer hits, -1 error.
int local_search::highlight(int p, int h, std::string& error) {
    // The count from the html replaces the earlier one, because a stylesheet may leave out or
    // repeat text of the xml. The position moves only once the hit is shown, so an error or a
    // missing hit leaves it as it was.
    int count = h;
    createHtmlSearch(display_html(), search_html, count, error);
    if (!error.empty()) return -1;
    set_entry(p, count);
    if (count < h) return 1;
    show_hit(p - 1);
    current_hit = h;
    current_page = p;
    return 0;
}

// Builds page p and shows hit `want` (0 = its last): 0 shown, 1 not, -1 error.
int local_search::try_page(int p, int want, std::string& error) {
    int hits = 0;
    if (search_page(p, hits, error) != 0) return -1;
    if (hits <= 0) {
        set_entry(p, 0);
        return 1;
    }
    // The number of the last hit is not known beforehand, so the html is counted first: with 4
    // found, hit 4 is highlighted.
    if (want == 0) {
        findNumStringInHtml(display_html(), hits, error);
        if (!error.empty()) return -1;
        set_entry(p, hits);
        want = hits;
    }
    return highlight(p, want, error);
}

int local_search::find_first(std::string& error) {
    error.clear();
    for (int p = 1; p <= the_view.run.page_count; ++p) {
        if (entry(p) == 0) continue;
        int rc = try_page(p, 1, error);
        if (rc <= 0) return rc;
    }
    error = finished;
    return -1;
}

int local_search::find_next(std::string& error) {
    error.clear();
    int pages = the_view.run.page_count;
    int c = get_current_page();
    // Another page is on display than the one last searched, so its hits start from the first.
    if (c != current_page) current_hit = 0, current_page = c;
    auto attempt = [&](int p, bool wrapped) {
        int n = entry(p);
        if (n == 0) return 1;
        int want = 1;
        // With 3 hits on the current page and hit 1 shown, want becomes 2; with hit 3 shown, 1 is
        // returned and the round moves to the next page. On the wrapped visit the page starts over
        // at hit 1.
        if (n > 0 && p == current_page && !wrapped) {
            if (current_hit >= n) return 1;
            want = current_hit + 1;
        }
        return try_page(p, want, error);
    };
    return search_round(c, pages, 1, attempt, error);
}

int local_search::find_previous(std::string& error) {
    error.clear();
    int pages = the_view.run.page_count;
    int c = get_current_page();
    // Hit 1 makes a newly shown page that is known to have hits count as passed, so the round goes
    // on to the page before it. A page not yet counted is still searched for its last hit.
    if (c != current_page) current_page = c, current_hit = 1;
    auto attempt = [&](int p, bool wrapped) {
        int n = entry(p);
        if (n == 0) return 1;
        int want = 0;  // the last hit
        if (n > 0 && p == current_page && !wrapped) {
            if (current_hit < 2) return 1;
            want = current_hit - 1;
        } else if (n > 0) {
            want = n;
        }
        int rc = try_page(p, want, error);
        if (rc == 1 && entry(p) > 0) rc = highlight(p, entry(p), error);  // fewer hits now: the last
        return rc;
    };
    return search_round(c, pages, -1, attempt, error);
}

// ---- engine-mode search ----

int client_search::highlight(int h, std::string& error) {
    // -1 with an empty error means that the hit is not on the received page. find_next and
    // find_previous answer it with an ask value, find_first with the finished message.
    if (!exists(received_page)) return -1;
    int hits = 0;
    createXmlSearch(received_page, search_xml, text_, 0, hits, error);
    if (!error.empty()) return -1;
    if (hits == 0) {
        set_entry(current_page, 0);
        return -1;
    }
    transform_to_html(search_xml, the_view.zoom.path.empty() ? the_view.xsl_copy : the_view.zoom.path,
                      engine_page_html(), error);
    if (!error.empty()) return -1;
    int count = h;
    createHtmlSearch(engine_page_html(), search_html, count, error);
    if (!error.empty()) return -1;
    set_entry(current_page, count);
    if (count < h) return -1;
    show_hit(current_page - 1);
    current_hit = h;
    return 0;
}

int client_search::find_first(std::string& error) {
    error.clear();
    // With several pages the choice of the page is left to the caller; a one-page report is
    // searched right here.
    if (the_view.run.page_count > 1) return ask_first;
    current_page = get_current_page();
    current_hit = 0;
    if (highlight(1, error) == 0) return 0;
    if (error.empty()) error = finished;
    return -1;
}

int client_search::find_next(std::string& error) {
    error.clear();
    int want;
    int shown = get_current_page();
    if (shown == current_page) {
        int n = entry(current_page);
        // A page not yet counted is simply tried at the next hit. At hit 3 of 3 a longer report
        // asks for another page, while a one-page report starts over at hit 1.
        if (n == -1 || current_hit < n) want = current_hit + 1;
        else if (the_view.run.page_count > 1) return ask_next;
        else want = 1;
    } else {
        current_page = shown;
        want = 1;
    }
    return highlight(want, error) == 0 ? 0 : ask_next;
}

int client_search::find_previous(std::string& error) {
    error.clear();
    if (get_current_page() != current_page) return ask_previous;
    int want;
    int n = entry(current_page);
    // Hit 3 leads to hit 2. From hit 1 a one-page report goes round to its last hit, n; a longer
    // one asks for another page.
    if (current_hit > 1) want = current_hit - 1;
    else if (the_view.run.page_count > 1 || n <= 0) return ask_previous;
    else want = n;
    return highlight(want, error) == 0 ? 0 : ask_previous;
}

void client_search::take_page_file(const std::string& file) {
    // moved over the old received page, which stays when the move fails
    replace_file(file, received_page);
}

// Takes file as page p of the search: 0 when a hit is shown, 1 when the page has none, -1 on
// error. A page number below 1 or an empty file name ends the search with the finished message.
int client_search::fetch_page(const std::string& file, int p, int count_mode, std::string& error) {
    error.clear();
    if (p <= 0 || file.empty()) {
        error = finished;
        return -1;
    }
    std::string copy;
    createXmlWithHeader(file, copy, error);
    if (!error.empty()) return -1;
    // The page has to end up under received_page, because highlight reads it from there for later
    // hits on the same page.
    if (!replace_file(copy, received_page)) {
        error = "Can't rename " + copy + " to " + received_page + ", Method(getPageFromTvxclient)";
        return -1;
    }
    int hits = 0;
    createXmlSearch(received_page, search_xml, text_, 0, hits, error);
    if (!error.empty()) return -1;
    if (hits == 0) {
        set_entry(p, 0);
        return 1;
    }
    transform_to_html(search_xml, the_view.zoom.path.empty() ? the_view.xsl_copy : the_view.zoom.path,
                      engine_page_html(), error);
    if (!error.empty()) return -1;
    int want = 1;
    // With count_mode set the last hit is shown, which suits a search going backwards; otherwise
    // the first.
    if (count_mode) {
        findNumStringInHtml(engine_page_html(), hits, error);
        if (!error.empty()) return -1;
        set_entry(p, hits);
        want = hits;
    }
    int count = want;
    createHtmlSearch(engine_page_html(), search_html, count, error);
    if (!error.empty()) return -1;
    set_entry(p, count);
    // Hits in the xml may not appear in the html's visible text. The page is then entered as
    // having none, so that it is not taken for one with hits later.
    if (want < 1 || count < want) {
        set_entry(p, 0);
        return 1;
    }
    // Set only after the earlier steps have succeeded, so a page without hits or an error leaves
    // the old position standing.
    current_page = p;
    current_hit = want;
    show_hit(p - 1);
    return 0;
}
