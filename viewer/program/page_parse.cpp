/*
 * Cuts pages out of a report from parser events. Tags and text are gathered piece by piece; at a
 * page marker or the report's end the gathered page is written if it is in range, and the elements
 * still open then begin the next page. The report element itself is not gathered: its start tag
 * has to come from the head or prefix text, and its end tag is added when a file is finished. The
 * mode is also the switch: once the last wanted page is written it becomes zero and later events
 * are ignored.
 */
#include "viewer/program/page_parse.h"

#include "viewer/common/text_util.h"
#include "viewer/program/run_state.h"

#include <cstdio>
#include <unistd.h>

#include <xercesc/sax/AttributeList.hpp>

using namespace xercesc;

namespace {
std::string lowered(const XMLCh* name) {
    std::string n = xml_escaped(name);
    to_lower_ascii(n);
    return n;
}

void put(std::FILE* f, const std::string& s) {
    if (!s.empty()) std::fwrite(s.data(), 1, s.size(), f);
}

// The element structure the two handlers share: the open elements and the current page's pieces.
struct page_lists {
    std::vector<std::string>& names;
    std::vector<std::string>& open_tags;
    std::vector<std::string>& content;
    void start(const XMLCh* name, AttributeList& attrs) {
        std::string tag = rebuild_start_tag(name, attrs);
        names.push_back(xml_escaped(name));
        open_tags.push_back(tag);
        content.push_back(tag);
    }
    void end(const XMLCh* name) {
        std::string n = xml_escaped(name);
        content.push_back("</" + n + ">");
        if (!names.empty() && names.back() == n) names.pop_back(), open_tags.pop_back();
    }
    // With table and row open at the boundary, "</row>" and then "</table>" are added, innermost
    // first; restart begins the next page with the start tags of table and row. The lists
    // themselves stay unchanged here.
    void write(std::FILE* f) const {
        for (const std::string& piece : content) put(f, piece);
        for (auto it = names.rbegin(); it != names.rend(); ++it) put(f, "</" + *it + ">\n");
    }
    void restart() { content = open_tags; }
};
}  // namespace

// An empty element arrives as a start and an end event, so "<a/>" comes out as "<a></a>".
std::string rebuild_start_tag(const XMLCh* name, AttributeList& attrs) {
    std::string tag = "<" + xml_escaped(name);
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i)
        tag += " " + xml_escaped(attrs.getName(i)) + "=\"" + xml_escaped(attrs.getValue(i)) + "\"";
    return tag + ">";
}

void page_writer_handler::startElement(const XMLCh* const name, AttributeList& attrs) {
    if (mode == off) return;
    std::string n = lowered(name);
    // Remembered for flush, which repeats the marker's name between pages, and for characters,
    // which looks for style_sheet_type.
    current_element = n;
    if (n == "report") return void(active = 1);
    if (n == "report_info") return void(active = 0);
    if (!active) return;
    if (n == "page" || n == "soft_page") {
        // The counter is the number of the page that has just ended: the first marker makes it 1.
        ++page_counter;
        flush();
        return;
    }
    page_lists{names, open_tags, content}.start(name, attrs);
}

void page_writer_handler::endElement(const XMLCh* const name) {
    if (mode == off) return;
    std::string n = lowered(name);
    if (n == "report_info") {
        // Leaving out report_info would leave the line breaks around it behind; the one before is
        // removed here and the next one is skipped in characters.
        if (!content.empty() && content.back() == "\n") content.pop_back(), skip_line_break = 1;
        active = 1;
        return;
    }
    if (!active || n == "page" || n == "soft_page") return;
    if (n == "report") {
        ++page_counter;
        // The report has ended, so this page is the last whatever range was asked for; flush then
        // closes the file instead of adding another marker.
        if (mode == display_range) last_page = page_counter;
        flush();
        return;
    }
    page_lists{names, open_tags, content}.end(name);
}

void page_writer_handler::characters(const XMLCh* const chars, const XMLSize_t length) {
    if (mode == off) return;
    std::string text = xml_escaped(chars, length);
    if (active) {
        if (skip_line_break && text == "\n") return void(skip_line_break = 0);
        content.push_back(text);
    } else if (the_view.report_kind == -1 && current_element == "style_sheet_type") {
        the_view.report_kind = text == "basic" ? 1 : 0;
    }
}

void page_writer_handler::ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) {
    if (mode != off && active) content.push_back(xml_escaped(chars, length));
}

std::string page_writer_handler::target() const {
    const viewer_state& v = the_view;
    const std::string& w = v.work_folder;
    const std::string& r = v.run.report_name;
    if (mode == print_range) return w + "/" + r + "xmlSol" + v.run_id + ".xml";
    if (mode == one_page && v.run.engine_mode) return w + "/" + r + "xml.xml";
    return w + "/" + r + "xml" + v.run_id + ".xml";
}

void page_writer_handler::write_page(std::FILE* f, bool with_opening) {
    if (with_opening) put(f, page_file_opening(head ? *head : std::string(), info ? *info : std::string()));
    page_lists{names, open_tags, content}.write(f);
}

void page_writer_handler::flush() {
    if (page_counter >= first_page) {
        std::string path = target();
        // A one-page file is replaced at each write, while a range is started at its first page
        // and appended to after that.
        bool starts = mode == one_page || page_counter == first_page;
        std::FILE* f = std::fopen(path.c_str(), starts ? "w+b" : "a+b");
        if (!f) {
            if (collect) {
                append_limited(error_text, "Can't create " + path + ".");
                error_flag = 1;
            }
        } else {
            bool opening = mode == one_page || (starts && head && !head->empty());
            write_page(f, opening);
            // For a range of pages 2 to 4, the writes at counts 2 and 3 end with the marker and
            // the one at 4 with the end tag.
            bool done = page_counter >= last_page;
            if (mode != one_page && !done) put(f, "<" + current_element + "/>");
            else put(f, "\n</report>");
            std::fclose(f);
            if (done) mode = off, collect = 0;
        }
    }
    // Needed for pages before the range too: their text is dropped, but elements they opened may
    // still be open when the range starts.
    page_lists{names, open_tags, content}.restart();
}

void page_writer_handler::end_flush() {
    if (mode != one_page) return;
    const viewer_state& v = the_view;
    std::string path = v.work_folder + "/" + v.run.report_name + "xml" + v.run_id + ".xml";
    std::FILE* f = std::fopen(path.c_str(), "w+b");
    if (!f) {
        append_limited(error_text, "Can't create " + path + ".");
        error_flag = 1;
        return;
    }
    write_page(f, true);
    put(f, "\n</report>");
    std::fclose(f);
}

void page_writer_end_flush(page_writer_handler& h) { h.end_flush(); }

void parse_report_and_raise(page_context& c, viewer_handler& h) {
    parse_request req;
    req.path = (the_view.run.engine_mode ? c.report_path : the_view.run.report_base) + ".xml";
    req.error = c.error;
    // The text is copied back on both paths, so the context holds the error even when the
    // exception travels on.
    try {
        parse_and_raise(req, h);
    } catch (...) {
        c.error = req.error;
        throw;
    }
    c.error = req.error;
}

// Expects a fresh handler, since the counter and the gathered pieces are not reset. head and info
// point into the context, which must therefore outlive the handler's last write, a later end_flush
// included. A result below first means that no page was written.
int create_pages_with_handler(page_context& c, page_writer_handler& h, int load_info, int mode, int first, int last) {
    h.collect = 1;
    load_head_text(c);
    if (load_info) load_report_info_text(c);
    h.head = &c.head;
    h.info = load_info ? &c.info : nullptr;
    h.mode = mode;
    h.first_page = first;
    h.last_page = last;
    parse_report_and_raise(c, h);
    return h.page_counter;
}

int create_pages_by_parse(page_context& c, int load_info, int mode, int first, int last) {
    page_writer_handler h;
    return create_pages_with_handler(c, h, load_info, mode, first, last);
}

namespace {
// Gathering begins only when report_info ends, so everything up to there is dropped and the
// caller's prefix has to supply the opening of the file. In mode 101 page_header switches
// gathering off in the same way until its end tag.
class export_page_handler : public viewer_handler {
public:
    export_page_handler() : viewer_handler(flagged_text_only) {}
    void startElement(const XMLCh* const name, AttributeList& attrs) override {
        if (mode == 0) return;
        std::string n = lowered(name);
        if (!active) return;
        if (n == "page" || n == "soft_page") {
            marker = n;
            ++page_counter;
            flush();
            return;
        }
        if (mode == 101 && n == "page_header") return void(active = 0);
        lists().start(name, attrs);
    }
    void endElement(const XMLCh* const name) override {
        if (mode == 0) return;
        std::string n = lowered(name);
        if (!active) {
            if (n == "report_info" || (mode == 101 && n == "page_header")) skip_line_break = 1, active = 1;
            return;
        }
        if (n == "page" || n == "soft_page") return;
        if (n == "report") {
            ++page_counter;
            flush();
            return;
        }
        lists().end(name);
    }
    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        if (mode == 0 || !active) return;
        std::string text = xml_escaped(chars, length);
        if (skip_line_break && text == "\n") return void(skip_line_break = 0);
        content.push_back(text);
    }
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override {
        if (mode != 0 && active) content.push_back(xml_escaped(chars, length));
    }

    std::vector<std::string> names, open_tags, content;
    std::string output;
    const std::string* prefix = nullptr;
    int page_counter = 0, first_page = 0, last_page = 0, mode = 0, active = 0, skip_line_break = 0;
    std::string marker;

private:
    page_lists lists() { return page_lists{names, open_tags, content}; }
    void flush() {
        if (page_counter >= first_page) {
            // The first page must be 1 or higher: the count is already 1 at the first flush, and
            // only an equal count replaces the old output and writes the prefix.
            bool starts = page_counter == first_page;
            if (starts) ::unlink(output.c_str());
            std::FILE* f = std::fopen(output.c_str(), starts ? "w+b" : "a+b");
            if (!f) {
                append_limited(error_text, "Can't create " + output + ".");
                error_flag = 1;
            } else {
                if (starts && prefix && !prefix->empty()) put(f, *prefix + "\n");
                lists().write(f);
                if (page_counter < last_page) put(f, "<" + marker + "/>");
                else put(f, "\n</report>"), mode = 0, collect = 0;
                std::fclose(f);
            }
        }
        lists().restart();
    }
};
}  // namespace

int export_page_extract(const std::string& xml, const std::string& output, const std::string* prefix, int first,
                        int last, int mode, std::string& error) {
    error.clear();
    export_page_handler h;
    h.output = output;
    h.prefix = prefix;
    h.first_page = first;
    h.last_page = last;
    h.mode = mode;
    guarded_parse(error, "Find error in creating xml pages.", [&] {
        parse_request req;
        req.path = xml;
        parse_and_raise(req, h);
    });
    return 0;
}
