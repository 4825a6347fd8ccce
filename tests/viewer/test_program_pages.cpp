// Page files cut out of report fixtures: by the page index, by the scan while a report grows,
// and by parsing (markers inside open elements); the head texts; damaged reports.
#include "pages_fixture.h"
#include "viewer/program/page_index.h"
#include "viewer/program/page_parse.h"
#include "tests/support/cases.h"

#include <filesystem>
#include <tuple>

namespace fs = std::filesystem;

using page_files = pages_run;

TEST(page_marker, the_first_marker_of_a_line_is_found_in_either_case) {
    // The marker's kind, where it starts and where the line goes on after it.
    using marker = std::tuple<int, int, int>;
    // Both offsets start at 9, a value no row expects, so the zeros in the rows without a marker
    // prove that the function sets them even when it finds nothing.
    auto found = [](const char* line) {
        int s = 9, a = 9;
        int kind = find_page_marker(line, s, a);
        return marker(kind, s, a);
    };
    // Each row gives the kind, the start and the offset just past the marker. The kinds are 1 for
    // page, 2 for soft_page, 0 for the closing report tag and -1 for none. In the second row the
    // marker follows two blanks and is 12 characters long, so it starts at 2 and the line goes on
    // at 14. A blank or an attribute inside the tag makes it no marker.
    expect_results<const char*, marker>(found, {
        {"<page/>\n", {1, 0, 7}},
        {"  <SOFT_PAGE/>x", {2, 2, 14}},
        {"<Page/><soft_page/>", {1, 0, 7}},
        {"text</REPORT>", {0, 4, 13}},
        {"<page />", {-1, 0, 0}},
        {"<page a=\"1\"/>", {-1, 0, 0}},
        {"<pages/>", {-1, 0, 0}},
        {"", {-1, 0, 0}},
    });
    // These stay unset because a null line is checked by its return value alone.
    int s, a;
    EXPECT_EQ(find_page_marker(nullptr, s, a), -1);
}

TEST_F(page_files, each_page_of_a_complete_report_by_the_index) {
    std::string report = open_report("stock", "stock.xsl", 4);
    std::string page = the_view.page_xml, err;
    struct {
        int first, last;
        const char* golden;
    } cases[] = {{1, 1, "stock_p1.xml"}, {2, 2, "stock_p2.xml"}, {3, 3, "stock_p3.xml"},
                 {4, 4, "stock_p4.xml"}, {2, 3, "stock_p2-3.xml"}, {1, 4, "stock_p1-4.xml"}};
    // Each call replaces the same page file. The range 1 to 4 has to stay the last case, because
    // the comparison after the loop reads what it left behind.
    for (const auto& c : cases) {
        buildXmlPages(1, report, page, c.first, c.last, err);
        EXPECT_EQ(err, "") << c.golden;
        expect_golden(page, c.golden);
    }
    // the whole report cut as one range is the report itself
    EXPECT_EQ(read_file(page), read_file(report));
}

TEST_F(page_files, the_index_holds_the_offsets_of_the_marker_lines_and_is_only_extended) {
    std::string report = open_report("stock", "stock.xsl", 4);
    std::string text = read_file(report), err;
    buildXmlPages(1, report, the_view.page_xml, 2, 2, err);
    ASSERT_EQ(err, "");
    // Entry n is the offset where page n starts, and page 1 starts at 0. Cutting page 2 takes its
    // own start and that of page 3, so the index stops at three entries although the report has a
    // fourth page.
    const std::vector<std::string> two = {"0", std::to_string(text.find("<page/><page_header>")),
                                          std::to_string(text.find("<SOFT_PAGE/>"))};
    EXPECT_EQ(the_view.page_index.items(), two);
    // the same page again reads no further, and gives the same file
    std::string first = read_file(the_view.page_xml);
    buildXmlPages(1, report, the_view.page_xml, 2, 2, err);
    EXPECT_EQ(the_view.page_index.items(), two);
    EXPECT_EQ(read_file(the_view.page_xml), first);
    buildXmlPages(1, report, the_view.page_xml, 4, 4, err);
    std::vector<std::string> all = two;
    // Page 4 adds its own start and nothing more, since the end of the report gets no entry.
    all.push_back(std::to_string(text.find("<page/>\n<detail>\n<line><text>Washers")));
    EXPECT_EQ(the_view.page_index.items(), all);
    // a page past the markers
    buildXmlPages(1, report, the_view.page_xml, 5, 5, err);
    EXPECT_EQ(err, "Can't find page 5. Method(buildXmlPages)");
    // The failed search for page 5 has read to the end of the report, yet it must leave the four
    // entries as they were.
    EXPECT_EQ(the_view.page_index.items(), all);
}

TEST_F(page_files, failures_of_the_index_cutter) {
    std::string report = open_report("stock", "stock.xsl", 4), err;
    buildXmlPages(0, dir.str() + "/none.xml", the_view.page_xml, 1, 1, err);
    EXPECT_EQ(err, "Can't open file: " + dir.str() + "/none.xml. Method(buildXmlPages)");
    std::string target = dir.str() + "/no/page.xml";
    // The report itself can be read here. The folder of the target does not exist, so it is the
    // opening for writing that fails.
    buildXmlPages(1, report, target, 1, 1, err);
    EXPECT_EQ(err, "Can't open file: " + target + " to write. Mehtod(buildXmlPages)");
}

TEST_F(page_files, a_growing_report_is_cut_by_the_scan) {
    std::string full = pages_text("stock.xml");
    // the engine has written up to the middle of page 3
    std::string growing = full.substr(0, full.find("<line><text>Screws"));
    std::string report = open_report("stock", "stock.xsl", 2, growing);
    // The flag marks the report as still being written. The text was cut before the Screws line,
    // so pages 1 and 2 are followed by their markers while page 3 has a start but no end.
    the_view.run.report_complete = 0;
    std::string page = the_view.page_xml, err;
    buildXmlPagesDuringRun(report, page, 1, 1, err);
    EXPECT_EQ(err, "");
    expect_golden(page, "stock_p1.xml");  // the same file as the index cuts
    buildXmlPagesDuringRun(report, page, 2, 2, err);
    EXPECT_EQ(err, "");
    expect_golden(page, "stock_p2.xml");
    // the end of page 3 is not written yet: no closing tag
    buildXmlPagesDuringRun(report, page, 3, 3, err);
    EXPECT_EQ(err, "");
    expect_golden(page, "stock_growing_p3.xml");
    // Only a missing start is an error for the scan: page 3 without an end was cut with an empty
    // error text, while page 5 has no start in the file.
    buildXmlPagesDuringRun(report, page, 5, 5, err);
    EXPECT_EQ(err, "Can't find startPage. Method(buildXmlPagesDuringRun)");
}

TEST_F(page_files, the_head_texts_and_what_they_tell) {
    open_report("stock", "stock.xsl", 4);
    page_context c;
    c.report_path = the_view.run.report_base;
    // The buffers begin with other text, so the exact comparisons below also show that reading the
    // head replaces the contents and does not append to them.
    strbuf head("string1"), info("string1");
    read_report_head(c, head, info);
    // text() is dereferenced below, so a null pointer has to end the test here.
    ASSERT_TRUE(head.text() && info.text());
    // The head is the prolog with an empty report element. The report_info element is left out of
    // it and comes back separately in info.
    EXPECT_EQ(*head.text(),
              "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"stock.xsl\" ?>\n<report></report>");
    std::string text = pages_text("stock.xml");
    // The 14 is the length of the closing report_info tag, so b lies just past it and the
    // substring takes in both tags.
    size_t a = text.find("<report_info>"), b = text.find("</report_info>") + 14;
    EXPECT_EQ(*info.text(), text.substr(a, b - a));
    EXPECT_EQ(the_view.report_kind, 1);
    EXPECT_EQ(the_view.stylesheet_width, 40);
}

TEST_F(page_files, damaged_heads_are_refused) {
    struct {
        const char* text;
        const char* error;  // "%s" = the file
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<report kind=\"x\">\n<report_info/>\n</report>\n", "Can't find <report>."},
        {"", "Can't find <report>."},
        {nullptr, "Can't find %s."},
    };
    for (const auto& c : cases) {
        // The run is first set up with a placeholder report, which is then overwritten or removed,
        // so the damage is met by load_head_text and not by the setup.
        open_report("bad", "stock.xsl", 1, "x");
        std::string file = the_view.run.report_base + ".xml";
        if (c.text) dir.write("bad.xml", c.text);
        else fs::remove(file);
        page_context ctx;
        ctx.report_path = the_view.run.report_base;
        std::string expected = c.error;
        if (size_t p = expected.find("%s"); p != std::string::npos) expected.replace(p, 2, file);
        try {
            load_head_text(ctx);
            ADD_FAILURE() << "no exception for " << expected;
        } catch (const TalvexXMLException& e) {
            EXPECT_EQ(std::string(e.what()), expected);
            // After a refusal the context must not hold part of a head.
            EXPECT_EQ(ctx.head, "");
        }
    }
}

TEST_F(page_files, parsing_closes_and_reopens_the_elements_open_at_a_marker) {
    open_report("nested", "full.xsl", 3);
    for (int p = 1; p <= 3; ++p) {
        page_context c;
        c.report_path = the_view.run.report_base;
        // The return value is the number of the last page written, not a count: the range 2 to 3
        // below returns 3 for its two pages.
        EXPECT_EQ(create_pages_by_parse(c, 1, page_writer_handler::one_page, p, p), p);
        expect_golden(the_view.page_xml, "nested_p" + std::to_string(p) + ".xml");
    }
    // a range into the display page file keeps the markers between its pages
    page_context c;
    c.report_path = the_view.run.report_base;
    EXPECT_EQ(create_pages_by_parse(c, 1, page_writer_handler::display_range, 2, 3), 3);
    expect_golden(the_view.page_xml, "nested_p2-3.xml");
    // a last page past the report's end is the report's last page
    page_context d;
    d.report_path = the_view.run.report_base;
    EXPECT_EQ(create_pages_by_parse(d, 1, page_writer_handler::display_range, 2, 9), 3);
    expect_golden(the_view.page_xml, "nested_p2-3.xml");
}

TEST_F(page_files, the_print_subset_by_parsing_and_the_line_break_after_report_info) {
    open_report("stock", "stock.xsl", 4);
    page_context c;
    c.report_path = the_view.run.report_base;
    EXPECT_EQ(create_pages_by_parse(c, 1, page_writer_handler::print_range, 2, 3), 3);
    // A print range goes to a file of its own in the work folder, not to the display page's file.
    std::string subset = work() + "/stockxmlSolR1.xml";
    expect_golden(subset, "stock_subset_p2-3.xml");
    page_context d;
    d.report_path = the_view.run.report_base;
    EXPECT_EQ(create_pages_by_parse(d, 1, page_writer_handler::one_page, 1, 1), 1);
    // Pages made by parsing have the page header directly after the closing report_info tag, with
    // no line break between them.
    EXPECT_NE(read_file(the_view.page_xml).find("</report_info><page_header>"), std::string::npos)
        << read_file(the_view.page_xml);
}

TEST_F(page_files, a_report_cut_off_in_mid_element_still_gives_its_last_page) {
    std::string full = pages_text("stock.xml");
    // Adding 3 keeps the first three characters of the closing text tag, so the file ends in the
    // middle of a tag and the parser must fail there.
    std::string cut = full.substr(0, full.find("</text></line>\n</detail>\n<page/>\n<detail>") + 3);
    open_report("stock", "stock.xsl", 3, cut);
    page_context c;
    c.report_path = the_view.run.report_base;
    page_writer_handler h;
    // The handler belongs to the test so that it outlives the exception. It still knows which
    // elements are open, and the flush needs that to finish the page file, so the file is compared
    // only after the flush.
    EXPECT_THROW(create_pages_with_handler(c, h, 1, page_writer_handler::one_page, 3, 3), TalvexXMLException);
    page_writer_end_flush(h);
    expect_golden(the_view.page_xml, "stock_cut_p3.xml");
    // the page file is well-formed: its open elements were closed
    std::string err;
    close_open_elements(the_view.page_xml, err);
    EXPECT_EQ(read_file(the_view.page_xml), pages_text("golden/stock_cut_p3.xml"));
}

TEST_F(page_files, export_extraction_can_leave_out_the_page_headers) {
    std::string report = open_report("stock", "stock.xsl", 4);
    // The prefix opens the report element, and the extraction writes it ahead of the pages in
    // place of a head read from the report.
    std::string out = dir.str() + "/export.xml", err, prefix = "<?xml version=\"1.0\"?>\n<report>";
    EXPECT_EQ(export_page_extract(report, out, &prefix, 1, 2, 101, err), 0);
    EXPECT_EQ(err, "");
    expect_golden(out, "stock_export_p1-2.xml");
    EXPECT_EQ(read_file(out).find("page_header"), std::string::npos);
    // The error text is searched and not compared whole, so it may hold more than this sentence.
    export_page_extract(report, dir.str() + "/no/x.xml", &prefix, 1, 2, 1, err);
    EXPECT_NE(err.find("Can't create " + dir.str() + "/no/x.xml."), std::string::npos) << err;
}
