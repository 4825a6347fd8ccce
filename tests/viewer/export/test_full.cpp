// The full-report readers and processing on the tagged orders fixture: the section tree, the
// grouping of the chosen columns, and the merged data file with its page-header values.
#include "export_fixture.h"
#include "recording_sink.h"
#include "viewer/export/readers.h"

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
    EXPECT_GE(m.all_columns.find(column_path_from_text("<item><note><order><report>")), 0);
    EXPECT_GE(m.all_columns.find(column_path_from_text("<item><line><order><report>")), 0);
}

TEST_F(export_run, grouping_keeps_selection_order_and_lists_a_column_once) {
    full_export& m = open_full();
    for (const char* c : {"<qty><line><order><report>", "<item><line><order><report>", "<qty><line><order><report>",
                          "<x>"})
        m.selected.add(column_path_from_text(c));
    m.rebuild = 0;
    std::string msg;
    std::string xml = m.range_xml;
    full_export_read_pages(m, msg);  // nothing to rebuild
    full_export_split(m, msg);
    ASSERT_EQ(m.grouped.size(), 1);
    EXPECT_EQ(column_path_text(m.grouped.get(0)->columns), "<qty><item>");
}

TEST_F(export_run, merged_lines_carry_the_enclosing_values_and_the_page_header) {
    full_export& m = open_full();
    std::string msg;
    full_export_read_pages(m, msg);
    ASSERT_EQ(msg, "");
    for (const char* c : {"<pageno><Page_Header><report>", "<order_no><order><report>", "<customer><order><report>",
                          "<item><line><order><report>", "<code><line><order><report>"})
        m.selected.add(column_path_from_text(c));
    m.merge = 1;
    full_export_split(m, msg);
    ASSERT_EQ(msg, "");
    EXPECT_EQ(m.page_header_names, std::vector<std::string>{"<pageno><1>"});  // the first value only
    ASSERT_EQ(m.section_files.size(), 2u);
    EXPECT_EQ(m.section_files[1], m.data_file.substr(0, m.data_file.size() - 4) + "-1.txt");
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
    EXPECT_EQ(read_file(m.data_file),
              "<EXCELDATA><10001>\n<EXCELDATA><007>\n<EXCELDATA><A12>\n<EXCELDATA><10002>\n<EXCELDATA><0042>\n");
}
