// The full-report readers and processing on the tagged orders fixture: the section tree, the
// grouping of the chosen columns, and the merged data file with its page-header values.
#include "export_fixture.h"
#include "recording_sink.h"
#include "viewer/export/readers.h"

// Each section becomes one text line, so the whole tree is compared in a single string. Paths read
// from the inside outwards: "<order><report>" is the order section within report. Both pages of
// the fixture are read, yet a section that occurs many times is expected only once.
TEST_F(export_run, section_tree_of_the_full_report) {
    full_export& m = open_full();
    std::string msg;
    full_export_read_pages(m, msg);
    ASSERT_EQ(msg, "");
    std::string tree;
    for (int i = 0; i < m.sections.size(); ++i) {
        export_section* s = m.sections.get(i);
        tree += s->name + " [" + column_path_text(s->path) + "] columns " + column_path_text(s->columns) + " children " +
                column_path_text(s->children) + "\n";
    }
    // report_info adds nothing; "item" under two sections is two column paths.
    EXPECT_EQ(tree,
              "report [] columns  children <page_header><order>\n"
              "page_header [<report>] columns <pageno> children \n"
              "order [<report>] columns <order_no><customer><total> children <line><note>\n"
              "line [<order><report>] columns <item><qty><code> children \n"
              "note [<order><report>] columns <item> children \n");
    // find gives a position, so 0 is a hit too and only a negative result means the path is
    // absent.
    EXPECT_GE(m.all_columns.find(column_path_from_text("<item><note><order><report>")), 0);
    EXPECT_GE(m.all_columns.find(column_path_from_text("<item><line><order><report>")), 0);
}

// Four paths are added but one group of two columns is expected: the second "<qty>" path is
// dropped, the first keeps its place before "<item>", and "<x>", which names no enclosing section,
// forms no group.
TEST_F(export_run, grouping_keeps_selection_order_and_lists_a_column_once) {
    full_export& m = open_full();
    for (const char* c : {"<qty><line><order><report>", "<item><line><order><report>", "<qty><line><order><report>",
                          "<x>"})
        m.selected.add(column_path_from_text(c));
    // open_full sets rebuild to 1; clearing it makes the read below leave the pages alone, so the
    // split groups from the selection only.
    m.rebuild = 0;
    std::string msg;
    std::string xml = m.range_xml;
    full_export_read_pages(m, msg);  // nothing to rebuild
    full_export_split(m, msg);
    ASSERT_EQ(m.grouped.size(), 1);
    EXPECT_EQ(column_path_text(m.grouped.get(0)->columns), "<qty><item>");
}

TEST_F(export_run, merged_lines_carry_the_enclosing_values_and_the_page_header) {
    // A fatal assertion inside the helper returns from the helper alone. The wrapper ends this
    // test as well, so the split never runs on a model that failed to load.
    ASSERT_NO_FATAL_FAILURE(open_full_choosing({"<pageno><Page_Header><report>", "<order_no><order><report>",
                                                "<customer><order><report>", "<item><line><order><report>",
                                                "<code><line><order><report>"}));
    full_export& m = the_export.full;
    std::string msg;
    m.merge = 1;
    full_export_split(m, msg);
    ASSERT_EQ(msg, "");
    EXPECT_EQ(m.page_header_names, std::vector<std::string>{"<pageno><1>"});  // the first value only
    ASSERT_EQ(m.section_files.size(), 2u);
    // The last four characters of the data file's name, its extension, give way to the section's
    // index: "a.txt" would give "a-1.txt" for the second file.
    EXPECT_EQ(m.section_files[1], m.data_file.substr(0, m.data_file.size() - 4) + "-1.txt");
    // Merging removes the section files from disk, while their names stay in section_files.
    for (const std::string& f : m.section_files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    expect_golden(m.data_file, "orders_full_merged.txt");
    recording_sink::log log;
    recording_sink s(log);
    the_export.basic_kind = 0;
    run_full_excel_export(the_export, s);
    expect_golden_text(log.text(), "orders_full_merged_sink.log");
}

TEST_F(export_run, without_field_names_the_data_file_holds_only_data_lines) {
    full_export& m = open_full();
    std::string msg;
    full_export_read_pages(m, msg);
    for (const char* c : {"<order_no><order><report>", "<code><line><order><report>"})
        m.selected.add(column_path_from_text(c));
    m.field_names = 0;
    full_export_split(m, msg);
    ASSERT_EQ(msg, "");
    // The "<EXCELCOLUMNNAME>" line is missing, order and line records stand on lines of their own
    // in document order, and codes keep their leading zeros.
    EXPECT_EQ(read_file(m.data_file),
              "<EXCELDATA><10001>\n<EXCELDATA><007>\n<EXCELDATA><A12>\n<EXCELDATA><10002>\n<EXCELDATA><0042>\n");
}

// The merged form across page markers: an order continued on the next page without its own
// order values. After a soft page break the continuation repeats the values remembered from
// the page before, in the outer block (no order line) and in the inner block (no item line);
// after a hard break they are forgotten and blanks stand in. The repeat lasts only while the
// remembered values are used: a complete order after the soft break ends it.
TEST_F(export_run, merged_lines_after_soft_and_hard_page_breaks) {
    // A complete first order precedes every body, so each case starts with 1, ACME, Bolts and 120
    // as the values that may be repeated.
    auto report = [](const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<report>\n<report_info>\n<title>Orders tagged</title>\n"
               "<style_sheet_type>full</style_sheet_type>\n</report_info>\n"
               "<order>\n<order_no>1</order_no><customer>ACME</customer>\n"
               "<line>\n<item>Bolts</item><qty>120</qty>\n</line>\n</order>\n" +
               body + "</report>\n";
    };
    const std::string lines_only = "<order>\n<line>\n<item>Nuts</item><qty>30</qty>\n</line>\n</order>\n";
    const std::string values_only = "<order>\n<order_no>2</order_no><customer>Baker</customer>\n</order>\n";
    const std::string complete =
        "<order>\n<order_no>3</order_no><customer>Carr</customer>\n<line>\n<item>Pins</item><qty>5</qty>\n</line>\n"
        "</order>\n";
    const std::string first = "<EXCELCOLUMNNAME><order_no><customer><item><qty>\n<EXCELDATA><1><ACME><Bolts><120>\n";
    // Missing outer values become "< >" after a hard break, but a missing inner block just ends
    // the row early, as in "<2><Baker>". With both markers in a row the hard one wins in either
    // order.
    struct {
        const char* what;
        std::string body, data;
    } cases[] = {
        {"soft break, order lines only", "<soft_page/>\n" + lines_only, first + "<EXCELDATA><1><ACME><Nuts><30>\n"},
        {"hard break, order lines only", "<page/>\n" + lines_only, first + "<EXCELDATA>< >< ><Nuts><30>\n"},
        {"soft break, order values only", "<soft_page/>\n" + values_only, first + "<EXCELDATA><2><Baker><Bolts><120>\n"},
        {"hard break, order values only", "<page/>\n" + values_only, first + "<EXCELDATA><2><Baker>\n"},
        {"soft break, two continuations", "<soft_page/>\n" + lines_only + lines_only,
         first + "<EXCELDATA><1><ACME><Nuts><30>\n<EXCELDATA><1><ACME><Nuts><30>\n"},
        {"soft break ended by a complete order", "<soft_page/>\n" + complete + lines_only,
         first + "<EXCELDATA><3><Carr><Pins><5>\n<EXCELDATA>< >< ><Nuts><30>\n"},
        {"hard break after a soft one", "<soft_page/>\n<page/>\n" + lines_only, first + "<EXCELDATA>< >< ><Nuts><30>\n"},
        {"soft break after a hard one", "<page/>\n<soft_page/>\n" + lines_only, first + "<EXCELDATA>< >< ><Nuts><30>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int pages = 1;
        // The search text matches both "<page/>" and "<soft_page/>", so each marker adds a page: a
        // soft one followed by a hard one gives 3.
        for (size_t at = c.body.find("page/>"); at != std::string::npos; at = c.body.find("page/>", at + 1)) ++pages;
        open_report("orders_breaks", "orders.xsl", pages, report(c.body));
        full_export& m = the_export.full;
        // All cases share one global model, so it is reset here; otherwise the columns selected by
        // the previous case would carry over. The paths are set again afterwards because the reset
        // discards them.
        m = full_export();
        full_export_set_paths(m);
        m.first_page = 1;
        m.last_page = pages;
        m.rebuild = 1;
        std::string msg;
        full_export_read_pages(m, msg);
        ASSERT_EQ(msg, "");
        for (const char* col : {"<order_no><order><report>", "<customer><order><report>", "<item><line><order><report>",
                                "<qty><line><order><report>"})
            m.selected.add(column_path_from_text(col));
        m.merge = 1;
        full_export_split(m, msg);
        ASSERT_EQ(msg, "");
        // A mismatch here lets the remaining cases run, whereas a failed ASSERT above ends the
        // whole test; the trace names the case at fault.
        EXPECT_EQ(read_file(m.data_file), c.data);
        for (const std::string& f : m.section_files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    }
}
