// Page creation: which cutter is tried first and which is the fallback, the retries, the print
// html of a range, the page files the engine sends, the engine-mode report html, and Save As
// text built on them.
#include "pages_fixture.h"
#include "viewer/program/attrs.h"
#include "viewer/program/page_create.h"
#include "viewer/program/page_index.h"
#include "viewer/program/search.h"
#include "viewer/program/services.h"
#include "viewer/program/zoom.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {
int waits = 0;
void no_wait() { ++waits; }

class page_creation : public pages_run {
protected:
    void SetUp() override {
        pages_run::SetUp();
        waits = 0;
        page_retry_wait = no_wait;
    }
    void TearDown() override {
        page_retry_wait = saved_wait;
        pages_run::TearDown();
    }
    void (*saved_wait)() = page_retry_wait;
};
}  // namespace

TEST_F(page_creation, a_page_for_the_window_of_a_complete_report) {
    open_report("stock", "stock.xsl", 4);
    std::string err;
    zoom_sheet_restore(40, err);
    ASSERT_EQ(err, "");
    createOnePageForWindow(1, 0, err);
    EXPECT_EQ(err, "Invalid page number. Method(createOnePageForWindow)");
    the_view.run.page_count = 2;  // the engine has reported two pages so far
    the_view.run.report_complete = 1;
    createOnePageForWindow(1, 2, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(display_html(), the_view.page_html);
    expect_golden(the_view.page_html, "stock_p2_zoom100.html");
    // beyond the report's end: the index fails, and so does the parse
    the_view.run.page_count = 4;
    createOnePageForWindow(1, 5, err);
    EXPECT_EQ(err, "Can't create page 5. Method(createOnePageForWindow)");
    createOnePageByParse(1, 4, err);
    EXPECT_EQ(err, "");
    expect_golden(the_view.page_xml, "stock_p4_parsed.xml");
}

TEST_F(page_creation, a_report_still_written_falls_back_to_parsing_after_six_attempts) {
    std::string full = pages_text("stock.xml");
    std::string growing = full.substr(0, full.find("<line><text>Screws"));
    open_report("stock", "stock.xsl", 2, growing);
    the_view.run.report_complete = 0;
    std::string err;
    // page 2 is complete in the file: cut by the scan at once
    createOnePageForWindow(1, 2, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(waits, 0);
    EXPECT_NE(read_file(the_view.page_html).find("Nuts"), std::string::npos);
    // page 3 has no end yet: the scan's file does not transform; the parse's end flush does
    createOnePageForWindow(1, 3, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(the_view.run.page_count, 3);
    expect_golden(the_view.page_xml, "stock_growing_p3_parsed.xml");
    createFirstPageForWindow(1, the_view.run.report_base, 3, 2, err);
    EXPECT_EQ(err, "Invalid page number. Method(createFirstPageForWindow)");
    createFirstPageByParse(1, the_view.run.report_base, 0, 1, err);
    EXPECT_EQ(err, "Invalid page number. Method(createFirstPageByParse)");
}

TEST_F(page_creation, the_print_html_of_a_range) {
    open_report("stock", "stock.xsl", 4);
    std::string err;
    make_print_html(1, 1, 4, err);
    EXPECT_EQ(err, "");
    EXPECT_FALSE(fs::exists(print_subset_xml()));
    EXPECT_NE(read_file(print_job_html()).find("Washers"), std::string::npos);
    make_print_html(1, 2, 3, err);
    EXPECT_EQ(err, "");
    expect_golden(print_subset_xml(), "stock_subset_p2-3.xml");
    expect_golden(print_job_html(), "stock_print_p2-3.html");
    EXPECT_EQ(read_file(print_job_html()).find("Washers"), std::string::npos);
    create_print_pages(1, 2, 3, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(range_print_html()), read_file(print_job_html()));
}

TEST_F(page_creation, a_full_report_prints_without_its_hidden_sections) {
    open_report("full", "full.xsl", 2);
    std::string err;
    make_print_html(1, 1, 2, err);
    EXPECT_EQ(err, "");
    std::string html = read_file(print_job_html());
    EXPECT_NE(html.find("Smith"), std::string::npos);
    EXPECT_EQ(html.find("a note"), std::string::npos) << html;  // the collapsed notes are left out
    EXPECT_FALSE(fs::exists(none_stylesheet()));
    // when the copy cannot be made, the report's own stylesheet prints everything
    fs::create_directories(none_stylesheet() + "/held");
    make_print_html(1, 1, 2, err);
    EXPECT_EQ(err, "");
    EXPECT_NE(read_file(print_job_html()).find("a note"), std::string::npos);
}

TEST_F(page_creation, pages_the_engine_sends) {
    open_report("stock", "stock.xsl", 4);
    std::string err;
    loadHeadMsg(err);
    ASSERT_EQ(err, "");
    std::string text = pages_text("stock.xml");
    size_t a = text.find("<detail>\n<line><text>Nuts"), b = text.find("<SOFT_PAGE/>");
    std::string sent = dir.write("sent.XML", text.substr(a, b - a) + "<detail>\n<line><text>cut");
    std::string copy;
    createXmlWithHeader(sent, copy, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(copy, sent + "tmp.xml");
    expect_golden(copy, "stock_sent_copy.xml");
    // shown in engine mode: the copy is deleted, or handed to a search that is under way
    std::string err2;
    zoom_sheet_restore(40, err2);
    create_display_html(sent, err);
    EXPECT_EQ(err, "");
    EXPECT_NE(read_file(engine_page_html()).find("Nuts"), std::string::npos);
    EXPECT_FALSE(fs::exists(copy));
    the_view.run.engine_mode = 1;
    create_page_search();
    the_view.search->busy = 1;
    create_display_html(sent, err);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(the_view.search->received_page, work() + "/stockCSPage.xml");
    EXPECT_EQ(read_file(the_view.search->received_page), pages_text("golden/stock_sent_copy.xml"));
    the_view.run.engine_mode = 0;
    // a head of nine characters is written whole
    the_view.run.report_head.clear();
    the_view.run.report_head.append("<report/>");
    the_view.run.report_info_text.clear();
    std::string small = dir.write("small.xml", "<x/>");
    createXmlWithHeader(small, copy, err);
    EXPECT_EQ(copy, dir.str() + "/smalltmp.xml");
    EXPECT_EQ(read_file(copy), "<report/><x/>");
    createXmlWithHeader("", copy, err);
    EXPECT_EQ(err, "Can't find fromFile. Method(createXmlWithHeader)");
    // a link planted at the copy's name is not followed
    std::string victim = dir.write("victim.txt", "keep");
    fs::create_symlink(victim, dir.str() + "/planttmp.xml");
    createXmlWithHeader(dir.write("plant.xml", "<x/>"), copy, err);
    EXPECT_EQ(err, "Can't create " + dir.str() + "/planttmp.xml.");
    EXPECT_EQ(read_file(victim), "keep");
}

TEST_F(page_creation, the_engine_mode_report_is_repaired_in_a_copy) {
    // The engine may still write its file: the viewer never appends to it.
    std::string full = pages_text("stock.xml");
    std::string written = full.substr(0, full.find("<SOFT_PAGE/>"));
    std::string report = open_report("stock", "stock.xsl", 2, written);
    the_view.run.engine_mode = 1;
    the_view.xsl_copy = dir.str() + "/gone.xsl";  // no zoom stylesheet can be made
    std::string err;
    create_report_html(err);
    EXPECT_NE(err, "");
    EXPECT_EQ(waits, 5);
    EXPECT_EQ(read_file(report), written);
    // once transformed, the report is deleted as the engine expects
    the_view.xsl_copy = the_view.run.xsl_path;
    create_report_html(err);
    EXPECT_EQ(err, "");
    EXPECT_FALSE(fs::exists(report));
    EXPECT_NE(read_file(engine_page_html()).find("Nuts"), std::string::npos);
    for (auto& e : fs::directory_iterator(work()))
        EXPECT_EQ(e.path().extension() == ".xml" || e.path().filename().string().find(".xml.") != std::string::npos,
                  false)
            << e.path();
}

TEST_F(page_creation, save_as_text_locally_and_from_pages_the_engine_sent) {
    open_report("stock", "stock.xsl", 4);
    std::string err, target = dir.str() + "/pages.txt";
    save_pages_as_text("", 1, 1, err);
    EXPECT_EQ(err, "wrong txt file name.");
    save_pages_as_text(target, 2, 3, err);
    EXPECT_EQ(err, "");
    expect_golden(target, "stock_p2-3.txt");
    loadHeadMsg(err);
    std::string text = pages_text("stock.xml");
    size_t a = text.find("<detail>\n<line><text>Nuts"), b = text.find("</report>");
    std::string sent = dir.write("sent.xml", text.substr(a, b - a));
    the_view.run.engine_mode = 1;
    the_view.print_html = engine_print_html();
    save_received_as_text(sent, target, err);
    EXPECT_EQ(err, "");
    expect_golden(target, "stock_sent.txt");
}

TEST_F(page_creation, a_damaged_report_gives_the_parse_error_in_its_format) {
    std::string full = pages_text("stock.xml");
    std::string damaged = full.substr(0, full.find("<SOFT_PAGE/>") + 12) + "\n<detail><b></detail>\n</report>\n";
    std::string report = open_report("stock", "stock.xsl", 4, damaged);
    std::string err;
    zoom_sheet_restore(40, err);
    createOnePageByParse(1, 3, err);
    EXPECT_EQ(err.rfind("\nFatal Error at (file " + report + ", line ", 0), 0u) << err;
    EXPECT_LE(err.size(), 1004u);
    // the pages before the damage are still made
    createOnePageByParse(1, 2, err);
    EXPECT_EQ(err, "");
    EXPECT_NE(read_file(the_view.page_html).find("Nuts"), std::string::npos);
}
