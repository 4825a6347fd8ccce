// The text search: hits marked in the page xml, highlighted and counted in the html, and the
// search objects' first, next and previous over a three-page report, locally and in engine mode.
#include "pages_fixture.h"
#include "tests/support/text_search.h"
#include "viewer/program/attrs.h"
#include "viewer/program/page_create.h"
#include "viewer/program/page_index.h"
#include "viewer/program/page_script.h"
#include "viewer/program/search.h"
#include "viewer/program/xslt.h"
#include "viewer/program/zoom.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The main window as the search sees it: the page box and the page shown.
struct window_seen {
    int page = 1;
    std::string html;
    int shown = 0;
};
window_seen& window() {
    static window_seen w;
    return w;
}
std::string page_box() { return std::to_string(window().page); }
void show(int page, const std::string& html) {
    window().page = page;
    window().html = html;
    ++window().shown;
}

// The text that follows the highlight's start tag, up to its end tag.
std::string highlighted(const std::string& html) {
    size_t a = html.find("<span id=\"Find1\"");
    if (a == std::string::npos) return "(none)";
    a = html.find('>', a) + 1;
    return html.substr(a, html.find("</span>", a) - a);
}

class search : public pages_run {
protected:
    void SetUp() override {
        pages_run::SetUp();
        window() = window_seen();
        viewer_hooks_installed.page_box_text = page_box;
        viewer_hooks_installed.show_page = show;
    }
};
}  // namespace

TEST(search_text, replacing_and_restoring_the_letter_case) {
    std::string out;
    EXPECT_EQ(replace_all("aXaXa", out, "a", "[a]"), 3);
    EXPECT_EQ(out, "[a]X[a]X[a]");
    EXPECT_EQ(replace_all("aaa", out, "aa", "b"), 1);
    EXPECT_EQ(out, "ba");
    EXPECT_EQ(replace_all("", out, "a", "b"), 0);
    EXPECT_EQ(replace_all("abc", out, "", "b"), 0);
    EXPECT_EQ(out, "abc");
    std::string marked = "(RST-STA)total(ATS-RST) of (RST-STA)total(ATS-RST)s";
    restore_marked_case("TOTAL of Totals", marked);
    EXPECT_EQ(marked, "(RST-STA)TOTAL(ATS-RST) of (RST-STA)Total(ATS-RST)s");
}

TEST_F(search, hits_are_marked_after_report_info_in_the_page_case) {
    std::string report = open_report("search", "stock.xsl", 3), err;
    buildXmlPages(1, report, the_view.page_xml, 3, 3, err);
    ASSERT_EQ(err, "");
    std::string marked = dir.str() + "/marked.xml";
    int hits = -1;
    EXPECT_EQ(createXmlSearch(the_view.page_xml, marked, "total", 0, hits, err), 3);
    EXPECT_EQ(err, "");
    EXPECT_EQ(hits, 3);
    expect_golden(marked, "search_p3_marked.xml");
    // the title inside report_info is never marked
    EXPECT_NE(read_file(marked).find("<title>Totals report</title>"), std::string::npos);
    createXmlSearch(the_view.page_xml, dir.str() + "/no/x.xml", "total", 0, hits, err);
    EXPECT_EQ(err, "Can't open file: " + dir.str() + "/no/x.xml. Mehtod(createXmlSearch)");
}

TEST_F(search, one_hit_highlighted_and_all_counted) {
    std::string html = dir.write("p.html",
                                 "<html><head><title>t</title></head>\n<BODY>\n"
                                 "<a title=\"x(RST-STA)total(ATS-RST)\">(RST-STA)one(ATS-RST)</a>\n"
                                 "<pre>(RST-STA)two(ATS-RST) (RST-STA)three(ATS-RST)</pre><div>(RST-STA)four(ATS-RST)"
                                 "</div>(RST-STA)five(ATS-RST)\n</BODY></html>\n");
    std::string out = dir.str() + "/s.html", err;
    int n = 0;
    findNumStringInHtml(html, n, err);
    EXPECT_EQ(n, 5);
    int hit = 3;
    createHtmlSearch(html, out, hit, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(hit, 5);
    std::string text = read_file(out);
    EXPECT_EQ(count_of(text, "id=\"Find1\""), 1);
    EXPECT_EQ(highlighted(text), "three");
    EXPECT_NE(text.find("<a title=\"xtotal\">"), std::string::npos) << text;  // no hit in a tag
    EXPECT_EQ(text.find("(RST-STA)"), std::string::npos);
    EXPECT_EQ(text.find("(ATS-RST)"), std::string::npos);
    // the page gets the load script that shows the hit, before its body
    EXPECT_NE(text.find(std::string(onload_script_start) + "\n" + show_hit_script() + "</script>\n<body>\n"),
              std::string::npos);
    hit = 9;
    createHtmlSearch(html, out, hit, err);
    EXPECT_EQ(hit, 5);
    EXPECT_EQ(count_of(read_file(out), "<span id=\"Find1\""), 0);
    createHtmlSearch(dir.str() + "/none.html", out, hit, err);
    EXPECT_EQ(err, "Can't open file: " + dir.str() + "/none.html. Method(createHtmlSearch)");
}

TEST_F(search, a_page_with_its_own_load_script_gets_the_lines_added_to_it) {
    std::string report = open_report("search", "stock.xsl", 3), err;
    the_view.report_kind = 1;
    zoom_sheet_apply(200, err);  // page width: the page has a load script of its own
    ASSERT_EQ(err, "");
    buildXmlPages(1, report, the_view.page_xml, 3, 3, err);
    std::string marked = dir.str() + "/m.xml", html = dir.str() + "/m.html", out = dir.str() + "/s.html";
    int hits;
    createXmlSearch(the_view.page_xml, marked, "total", 0, hits, err);
    transform_plain(marked, the_view.zoom.path, html, err);
    ASSERT_EQ(err, "");
    int hit = 2;
    createHtmlSearch(html, out, hit, err);
    EXPECT_EQ(hit, 3);
    std::string text = read_file(out);
    EXPECT_EQ(count_of(text, "<script"), 1) << text;
    EXPECT_NE(text.find("});\n" + show_hit_script() + "</SCRIPT>"), std::string::npos) << text;
    EXPECT_EQ(highlighted(text), "TOTAL");
    expect_golden(out, "search_p3_pagewidth_hit2.html");
}

TEST_F(search, first_next_and_previous_over_three_pages) {
    open_report("search", "stock.xsl", 3);
    create_page_search();
    page_search& s = *the_view.search;
    s.reset();
    s.set_text("total");
    std::string err;
    struct step {
        char op;  // f first, n next, p previous
        int page, hit;
        const char* text;  // the highlighted text
    } steps[] = {
        // page 1: the heading "Totals report", "Total 10" and "subtotal 5"; page 2 none;
        // page 3: "grand total" and "TOTAL & TOTAL"
        {'f', 1, 1, "Total"}, {'n', 1, 2, "Total"}, {'n', 1, 3, "total"}, {'n', 3, 1, "total"},
        {'n', 3, 2, "TOTAL"}, {'n', 3, 3, "TOTAL"}, {'n', 1, 1, "Total"},  // wraps to the first page
        {'p', 3, 3, "TOTAL"},                                              // and back
        {'p', 3, 2, "TOTAL"}, {'p', 3, 1, "total"}, {'p', 1, 3, "total"},
    };
    for (const step& st : steps) {
        int rc = st.op == 'f' ? s.find_first(err) : st.op == 'n' ? s.find_next(err) : s.find_previous(err);
        ASSERT_EQ(rc, 0) << st.op << " " << st.page << " " << st.hit << ": " << err;
        EXPECT_EQ(window().page, st.page) << st.op << st.hit;
        EXPECT_EQ(s.current_page, st.page);
        EXPECT_EQ(s.current_hit, st.hit) << st.op << st.page;
        EXPECT_EQ(window().html, work() + "/R1Shhtml.html");
        EXPECT_EQ(highlighted(read_file(window().html)), st.text) << st.op << st.page << st.hit;
    }
    EXPECT_EQ(*s.hit_table.get(1), "0");  // page 2 has no hit
    EXPECT_EQ(*s.hit_table.get(2), "3");
    // the user goes to page 2: the next find starts there
    window().page = 2;
    ASSERT_EQ(s.find_next(err), 0);
    EXPECT_EQ(window().page, 3);
    EXPECT_EQ(s.current_hit, 1);
    // previous from hit 1 of page 3 with hits on page 1 only before it
    ASSERT_EQ(s.find_previous(err), 0);
    EXPECT_EQ(window().page, 1);
    EXPECT_EQ(s.current_hit, 3);
    // a text found nowhere
    s.set_text("bolts");
    EXPECT_EQ(*s.hit_table.get(1), "-1");
    EXPECT_EQ(s.find_first(err), -1);
    EXPECT_EQ(err, "Finished searching the document.");
    EXPECT_EQ(s.find_next(err), -1);
    EXPECT_EQ(err, "Finished searching the document.");
}

TEST_F(search, engine_mode_highlights_inside_the_page_the_engine_sent) {
    open_report("search", "stock.xsl", 1);
    the_view.run.engine_mode = 1;
    the_view.report_kind = 1;
    std::string err;
    loadHeadMsg(err);
    ASSERT_EQ(err, "");
    create_page_search();
    page_search& s = *the_view.search;
    EXPECT_EQ(s.received_page, work() + "/searchCSPage.xml");
    s.reset();
    s.set_text("total");
    // one page: searched inside the viewer, wrapping from the last hit to the first
    std::string text = pages_text("search.xml");
    size_t a = text.find("<page_header>"), b = text.find("<page/>");
    std::string sent = dir.write("sent.xml", text.substr(a, b - a));
    ASSERT_EQ(s.fetch_page(sent, 1, 0, err), 0) << err;
    EXPECT_EQ(s.current_hit, 1);
    EXPECT_EQ(highlighted(read_file(window().html)), "Total");
    // the heading "Totals report", "Total 10" and "subtotal 5"
    for (int hit : {2, 3, 1}) {
        ASSERT_EQ(s.find_next(err), 0) << err;
        EXPECT_EQ(s.current_hit, hit);
    }
    ASSERT_EQ(s.find_previous(err), 0) << err;  // from the first hit back to the last
    EXPECT_EQ(s.current_hit, 3);
    EXPECT_EQ(highlighted(read_file(window().html)), "total");
    // more pages: the engine is asked
    the_view.run.page_count = 3;
    EXPECT_EQ(s.find_first(err), client_search::ask_first);
    EXPECT_EQ(s.find_next(err), client_search::ask_next);
    EXPECT_EQ(s.find_previous(err), 0);  // hit 3 -> hit 2 inside the page
    EXPECT_EQ(s.find_previous(err), 0);
    EXPECT_EQ(s.current_hit, 1);
    EXPECT_EQ(s.find_previous(err), client_search::ask_previous);
    window().page = 2;  // the user went elsewhere
    EXPECT_EQ(s.find_previous(err), client_search::ask_previous);
    // the engine sends page 3, wanted from its last hit
    std::string third = dir.write("third.xml", text.substr(text.rfind("<detail>"), text.find("</report>") - text.rfind("<detail>")));
    ASSERT_EQ(s.fetch_page(third, 3, 1, err), 0) << err;
    EXPECT_EQ(window().page, 3);
    EXPECT_EQ(s.current_hit, 3);
    EXPECT_EQ(highlighted(read_file(window().html)), "TOTAL");
    std::string none = dir.write("none.xml", "<detail><line>x</line></detail>");
    EXPECT_EQ(s.fetch_page(none, 2, 0, err), 1);
    EXPECT_EQ(*s.hit_table.get(1), "0");
    EXPECT_EQ(s.fetch_page("", 0, 0, err), -1);
    EXPECT_EQ(err, "Finished searching the document.");
}
