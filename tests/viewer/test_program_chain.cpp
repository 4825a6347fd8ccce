// The whole page chain over the XML report that the engine's report writer makes for the
// demonstration application: the real tvxcompile and tvxrun -b write the report and its
// stylesheet; every page is cut, transformed with the zoom, page-width and held-heading
// stylesheets, printed as a range, and searched.
#include "pages_fixture.h"
#include "tests/engine/engine_run.h"
#include "viewer/program/attrs.h"
#include "viewer/program/page_create.h"
#include "viewer/program/page_index.h"
#include "viewer/program/page_parse.h"
#include "viewer/program/search.h"
#include "viewer/program/zoom.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
int shown_page = 1;
std::string page_box() { return std::to_string(shown_page); }
void show(int page, const std::string&) { shown_page = page; }
void no_wait() {}
std::string without_blank_lines(std::string s) {
    for (size_t at; (at = s.find("\n\n")) != std::string::npos;) s.erase(at, 1);
    return s;
}
}  // namespace

using engine_chain = pages_run;

TEST_F(engine_chain, the_demo_report_goes_through_every_step) {
    engine_root root;
    scoped_env no_dir{"REPORTDIR", nullptr};
    scoped_env mode{"TVXXMLREPORTS", nullptr};
    std::string program = root.copy_program(std::string(TVX_EXAMPLES) + "/customer_report.spl");
    ASSERT_EQ(root.compile(program), 0);
    run_result r = root.run("customer_report", {});
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    std::string xml, xsl;
    for (auto& e : fs::directory_iterator(root.dir())) {
        if (e.path().extension() == ".xml") xml = e.path().string();
        if (e.path().extension() == ".xsl") xsl = e.path().string();
    }
    ASSERT_FALSE(xml.empty());
    ASSERT_FALSE(xsl.empty());
    std::string lowered = read_file(xsl);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lowered.find("vbscript"), std::string::npos);  // page scripts are JavaScript

    std::string err;
    int pages = get_total_pages(xml, err);
    ASSERT_EQ(err, "");
    ASSERT_GE(pages, 2);
    run_settings& run = the_view.run;
    run.xml_path = xml;
    run.xsl_path = xsl;
    run.report_base = xml.substr(0, xml.size() - 4);
    run.report_name = fs::path(run.report_base).filename().string();
    run.page_count = pages;
    run.report_complete = 1;
    run.print_range.total = pages;
    the_view.report_stem = run.report_base;
    the_view.xsl_copy = xsl;
    the_view.page_xml = display_page_xml();
    the_view.page_html = display_html();
    struct wait_back {
        void (*saved)() = page_retry_wait;
        ~wait_back() { page_retry_wait = saved; }
    } restore_wait;
    page_retry_wait = no_wait;
    shown_page = 1;
    viewer_hooks_installed.page_box_text = page_box;
    viewer_hooks_installed.show_page = show;

    // the first page comes up as at the start of a run, which writes the zoom stylesheet
    createFirstPageForWindow(1, run.report_base, 1, 1, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(the_view.stylesheet_width, 60);
    std::string every_page;
    for (int p = 1; p <= pages; ++p) {
        createOnePageForWindow(1, p, err);
        ASSERT_EQ(err, "") << "page " << p << " of " << xml << " with " << xsl;
        std::string cut = read_file(display_page_xml());
        // the parse cutter gives a page file that transforms to the same html
        std::string html = read_file(display_html());
        createOnePageByParse(1, p, err);
        ASSERT_EQ(err, "") << "page " << p;
        // (the two cutters place the line breaks between the elements differently)
        EXPECT_EQ(without_blank_lines(read_file(display_html())), without_blank_lines(html)) << "page " << p;
        every_page += html;
        EXPECT_NE(html.find("Customer list"), std::string::npos) << "page " << p;
        EXPECT_EQ(html.find("\xC2\xA0"), std::string::npos);
    }
    for (const char* name : {"Emmy Noether", "Blaise Pascal", "Sophie Germain"})
        EXPECT_NE(every_page.find(name), std::string::npos) << name;
    EXPECT_EQ(the_view.zoom.path, work() + "/R1zoom.xsl");

    // the stylesheet variants of this basic report
    for (int z : {200, 50, 150}) {
        zoom_sheet_apply(z, err);
        EXPECT_EQ(err, "") << z;
        transform_to_html(display_page_xml(), the_view.zoom.path, display_html(), err);
        EXPECT_EQ(err, "") << z;
    }
    EXPECT_NE(read_file(the_view.zoom.path).find("zoom: 1.50;"), std::string::npos);
    zoom_sheet_hold_heading(err);
    EXPECT_EQ(err, "");
    transform_to_html(display_page_xml(), the_view.zoom.path, display_html(), err);
    EXPECT_EQ(err, "");
    EXPECT_NE(read_file(display_html()).find("id=\"KeepBottom\""), std::string::npos);

    // printing all pages and a range
    make_print_html(1, 1, pages, err);
    EXPECT_EQ(err, "");
    EXPECT_NE(read_file(print_job_html()).find("Sophie Germain"), std::string::npos);
    make_print_html(1, 2, 2, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(print_job_html()).find("Emmy Noether"), std::string::npos);

    // searching from the first page
    create_page_search();
    the_view.search->reset();
    the_view.search->set_text("pascal");
    ASSERT_EQ(the_view.search->find_first(err), 0) << err;
    EXPECT_EQ(shown_page, 2);
    EXPECT_NE(read_file(the_view.search->search_html).find("\">Pascal</span>"), std::string::npos);
}
