// The report operations in process: the PCL form conversion, printing with a banner and page
// ranges to a file device, removal after a print only when it succeeded, the printed flag, and
// the recipient list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/install.h"
#include "foundation/user.h"
#include "reports/printer.h"
#include "screen/state.h"
#include "spooler/printers.h"
#include "spooler/recipients.h"
#include "spooler/report_list.h"
#include "spooler/report_text.h"
#include "spooler/spool_ops.h"
#include "tests/spooler/spooler_run.h"

namespace {

std::string pcl_convert(const std::string& in, bool wide) {
    FILE* i = fmemopen(const_cast<char*>(in.data()), in.size(), "rb");
    char* buf = nullptr;
    size_t len = 0;
    FILE* o = open_memstream(&buf, &len);
    int r = pcl_copy_to_form(i, o, wide);
    std::fclose(i);
    std::fclose(o);
    std::string out(buf, len);
    std::free(buf);
    return r == 0 ? out : "failed";
}

const std::string normal_tail = "\x1b*p0X\x1b*p0Y\x1b&l1E\x1b&a1R\x1b&a1C\x1b(s0P\x1b(s12V\x1b&k2G\x1b&l6D";
const std::string wide_tail = "\x1b*p0X\x1b*p0Y\x1b&l1E\x1b&a1R\x1b&a1C\x1b(s0P\x1b(s16.66H\x1b(s8.5V\x1b&k2G\x1b&l6D";

// A report directory of fixtures, listed; the printers of the private root; batch mode.
class report_ops : public ::testing::Test {
protected:
    void SetUp() override {
        install_root_reset();
        saved_batch = batch_mode;
        batch_mode = 1;
        std::snprintf(login_name, sizeof login_name, "%s", "root");
        security_level = 3;
        load_printers();
    }
    void TearDown() override {
        if (printer_current) printer_abort(false);
        free_report_list();
        spool_confirm = nullptr;
        spool_read_only = 0;
        batch_mode = saved_batch;
        report_dir.clear();
        install_root_reset();
    }
    void list() {
        free_report_list();
        report_dir = root.reports();
        std::snprintf(report_pattern, sizeof report_pattern, "?*");
        report_user[0] = '\0';
        scan_reports();
        ASSERT_NE(reports, nullptr);
        sort_reports();
    }
    spooler_root root;
    int saved_batch = 0;
};

std::vector<std::string> questions;
bool answer = false;
bool record_question(const char*, const char* question) {
    questions.push_back(question);
    return answer;
}

}  // namespace

// Resets, paper source selection and form feeds go; a raster block is copied unchanged even
// when it holds form feeds and escapes; the second reset ends the copy.
TEST(pcl_form, ConversionGoldenBytes) {
    const std::string in = "AB\f\x1b" "EP\fPx\x1b&l1H\x1b&l26A\x1b*b5W\f\x1b" "E\fZ\x1b(s0P\x1b" "Erest";
    const std::string body = "ABPPx\x1b&l26A\x1b*b5W\f\x1b" "E\fZ\x1b(s0P";
    EXPECT_EQ(pcl_convert(in, false), body + normal_tail);
    EXPECT_EQ(pcl_convert(in, true), body + wide_tail);
    // Bytes collected at the end of the file are written; a number cut by the end ends the copy.
    EXPECT_EQ(pcl_convert("x\x1b&", false), "x\x1b&" + normal_tail);
    EXPECT_EQ(pcl_convert("x\x1b*b12", false), "x\x1b*b12" + normal_tail);
}

TEST(html_lines, EscapesAndClosesTags) {
    EXPECT_EQ(clean_line_html("a<b>&c", 6), "a&lt;b&gt;&amp;c");
    // A tag opened by an attribute change is closed by the next change and at the line's end.
    EXPECT_EQ(clean_line_html("\x01\x04i\x01\x02" "b\x01\x00n\n", 11), "<I>i</I><B>b</B>n");
    EXPECT_EQ(clean_line_html("\x01\x03x", 3), "<U>x</U>");
    EXPECT_EQ(html_escape("a\"<&>", true), "a&quot;&lt;&amp;&gt;");
    EXPECT_EQ(clean_line_text("\x19\x83\x1a\x05\x02" "Fz", 7), "|---+z");
}

TEST_F(report_ops, BannerAndPageRanges) {
    std::string pages;
    for (int p = 1; p <= 5; p++) pages += (p > 1 ? "\f" : "") + std::string("page ") + std::to_string(p) + "\n";
    root.put("#P00001", plain_spool(' ', "Five pages", 5, pages));
    list();
    ASSERT_EQ(stat_report("#P00001", 1, 1), 0);
    const std::string device = root.root() + "/device.out";
    struct row {
        int from, to;
        std::string bytes;
    };
    const row rows[] = {
        {1, 0, "page 1\r\n\fpage 2\r\n\fpage 3\r\n\fpage 4\r\n\fpage 5\r\n\f"},
        {3, 5, "page 3\r\n\fpage 4\r\n\fpage 5\r\n\f"},
        {2, 3, "page 2\r\n\fpage 3\r\n\f"},
    };
    auto clear = [&] { std::fclose(std::fopen(device.c_str(), "w")); };
    for (const row& r : rows) {
        clear();
        ASSERT_EQ(print_plain_report("", "file", "", "", 1, r.from, r.to), 0) << r.from;
        EXPECT_EQ(read_file(device), r.bytes) << r.from << "-" << r.to;
    }
    // Two copies: each starts again at page 1.
    clear();
    ASSERT_EQ(print_plain_report("", "file", "", "", 2, 1, 1), 0);
    EXPECT_EQ(read_file(device), "page 1\r\n\fpage 1\r\n\f");
    // From page 0: the banner page, then the whole report.
    clear();
    ASSERT_EQ(print_plain_report("", "file", "", "", 1, 0, 0), 0);
    std::string out = read_file(device);
    std::string x80(80, 'X');
    std::string pad(20, ' ');
    std::string head = x80 + "\r\n" + x80 + "\r\n" + x80 + "\r\n" + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + pad + "Job name  : Five pages\r\n" + pad +
                       "File name : #P00001\r\n" + pad + "Printed by: root\r\n" + pad + "Queued at : ";
    ASSERT_EQ(out.substr(0, head.size()), head) << out;
    size_t rest = out.find("\r\n\r\n\f", head.size());
    ASSERT_NE(rest, std::string::npos) << out;
    EXPECT_EQ(out.substr(rest + 5), rows[0].bytes);
}

// The Print command on one report: the removal question follows a print that succeeded, never
// one that failed (the spool file would be the only copy of the report).
TEST_F(report_ops, RemovalOfferedOnlyAfterASuccessfulPrint) {
    root.put("#P00001", plain_spool(' ', "Only copy", 1, "data\n"));
    list();
    spool_confirm = record_question;
    questions.clear();
    answer = true;
    reports->current = 0;
    EXPECT_EQ(print_one_report("nowhere", 1, 1, 0), 0);
    EXPECT_TRUE(questions.empty());
    ASSERT_TRUE(root.exists("#P00001"));
    EXPECT_EQ(read_file(root.report("#P00001"))[0], ' ');
    // Printed, answered "No": the report stays, marked printed.
    answer = false;
    EXPECT_EQ(print_one_report("file", 1, 1, 0), 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Remove the report ?");
    EXPECT_EQ(read_file(root.report("#P00001"))[0], 'P');
    // Printed, answered "Yes": removed.
    answer = true;
    EXPECT_EQ(print_one_report("file", 1, 1, 0), 1);
    EXPECT_FALSE(root.exists("#P00001"));
    EXPECT_EQ(report_count(), 0);
    // Read-only: no question.
    root.put("#P00002", plain_spool(' ', "Kept", 1, "data\n"));
    list();
    spool_read_only = 1;
    questions.clear();
    EXPECT_EQ(print_one_report("file", 1, 1, 0), 1);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(root.exists("#P00002"));
}

TEST_F(report_ops, FlagTogglesTaggedReports) {
    root.put("#P00001", plain_spool(' ', "A", 1, "a\n"), 3);
    root.put("#P00002", plain_spool('P', "B", 1, "b\n"), 2);
    root.put("#P00003", plain_spool('S', "C", 1, "c\n"), 1);
    list();
    reports->in_list_screen = 1;
    for (int i = 0; i < 3; i++) toggle_tag(i);
    // The report being spooled needs the warning answered; unset, it is refused.
    EXPECT_EQ(flag_reports(), 2);
    EXPECT_EQ(read_file(root.report("#P00001"))[0], 'P');
    EXPECT_EQ(read_file(root.report("#P00002"))[0], ' ');
    EXPECT_EQ(read_file(root.report("#P00003"))[0], 'S');
    EXPECT_EQ(report_at(0)->status, RPT_PRINTED);
    EXPECT_EQ(report_at(1)->status, RPT_UNPRINTED);
    // Remove the tagged ones after the question.
    spool_confirm = record_question;
    answer = true;
    EXPECT_EQ(remove_reports(true), 3);
    EXPECT_EQ(report_count(), 0);
}

TEST_F(report_ops, RecipientsOfTheUserFile) {
    root.write_user_file("zed:3:N::Zed Z::A:ext.person@example.org:\n"
                         "amy:3:N::Amy A::A:@hosta:\n"
                         "bob:3:N::Bob B::A:@hostb\n"
                         ":3:N::nobody:\n");
    install_root_reset();
    recipient_list* list = recipient_list_new();
    ASSERT_EQ(list->entries.size(), 3u);
    EXPECT_EQ(list->entries[0]->user_name, "amy");
    EXPECT_EQ(recipient_address(list->entries[0]), "amy@hosta");
    EXPECT_EQ(recipient_address(list->entries[1]), "bob");  // no colon after the eighth field
    EXPECT_EQ(list->entries[2]->full_name, "Zed Z");
    EXPECT_EQ(find_recipient(list, "ext.person@example.org"), 2);
    EXPECT_EQ(find_recipient(list, "amy@hosta"), 0);
    EXPECT_EQ(find_recipient(list, "nobody"), -1);
    list->entries[0]->selected = 1;
    list->entries[1]->selected = 1;
    EXPECT_EQ(recipient_field_text(list, "x@y.org typed"), "x@y.org amy bob");
    EXPECT_EQ(recipient_field_text(list, std::string(40, 'a') + "@b.c"), std::string(40, 'a') + "@b.c amy...");
    clear_recipient_selection(list);
    EXPECT_EQ(collect_recipients(list, {"bob", "someone", "a@b.c", "bob"}), "someone a@b.c");
    EXPECT_EQ(count_selected_recipients(list), 1);
    EXPECT_EQ(collect_recipients(list, {std::string(45, 'q'), "abcd", "z"}), std::string(45, 'q'));
    recipient_list_free(list);
}
