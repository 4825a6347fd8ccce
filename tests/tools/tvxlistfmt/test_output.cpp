// tvxlistfmt's output beyond the plain file: link columns in an XML report, the screen window
// with the reader's waits, and the exit status a compile error leaves.
#include <gtest/gtest.h>

#include "tests/tools/tvxreportfmt/fmt_fixture.h"

namespace {

class list_output : public formatter {};

// In an XML report a column whose extracted title is a link template links the text of each
// record's value, with the value of the field its template names; the headings, the subtotal
// and total lines and a column without a template carry none.
TEST_F(list_output, LinkColumnsInAnXmlReport) {
    scoped_env xml_on{"TVXXMLREPORTS", "spool"};
    write_link_extract("orders.enq %region% %cust%",
                       {{"North", "Able", "10.50"}, {"North", "Baker Bros", "20.00"}, {"South", "Carter", "5.25"}});
    write("q.enq", "select a from t\nformat is lst\nreport width 60\nsub_total amount with breaks on region\ntotal amount\n");
    expect_xml_links("tvxlistfmt", "q.enq", "<cust><text>Baker Bros</text><region>North</region></cust>");
}

// A list on the screen, wider and narrower than the screen's 80 columns, is shown in full in a
// window titled with the report title. A full window waits for the reader: Enter goes on,
// Escape ends the formatter with exit code 0 and nothing more is shown.
TEST_F(list_output, ScreenWindowAndTheReadersWaits) {
    // More lines than the window's 22: the full window waits for the reader.
    std::vector<std::vector<std::string>> rows;
    for (int i = 1; i <= 30; ++i) rows.push_back({"rec" + std::to_string(100 + i), "edge"});
    write_extract(in_work("x.xtr"), {{"cust", 'A', 8}, {"mark", 'A', 4}}, rows);
    struct {
        int width;
        const char* keys;
        bool second_page;
        const char* detail;
    } cases[] = {{132, "Enter Enter", true, "rec101                                          edge"},
                 {132, "Esc", false, "rec101                                          edge"},
                 {70, "Enter Enter", true, "                   rec101                      edge"},
                 {70, "Esc", false, "                   rec101                      edge"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + c.keys);
        write("q.enq", "select a from t\nformat is lst\nreport width " + std::to_string(c.width) + "\n");
        std::string log;
        child_result r = run_keys("tvxlistfmt", {"q.enq", "x.xtr"}, c.keys, &log);
        EXPECT_EQ(r.code, 0) << r.out << r.err << log;
        EXPECT_NE(log.find("win_show 'TALVEX SQL/LST - q.enq'"), std::string::npos) << log;
        // Two columns of 8 and 4 spread over the page, the page number at its end: the whole
        // width is on the window.
        EXPECT_NE(log.find("'" + std::string(c.detail) + "'"), std::string::npos) << log;
        EXPECT_NE(log.find(std::string(static_cast<size_t>((c.width - 22) / 2), ' ') + "TALVEX SQL/LST - q.enq"),
                  std::string::npos) << log;
        EXPECT_EQ(log.find("rec130") != std::string::npos, c.second_page) << log;
    }
}

// The exit status of a compile error is its line, in 8 bits (from line 255 on 255); an error met
// at the end of the file takes the line of the file's last word.
TEST_F(list_output, CompileErrorLinesAsExitStatuses) {
    write_extract(in_work("x.xtr"), {{"region", 'A', 6}, {"amount", 'N', fx_number(3, 0, false)}}, {{"North", "5"}});
    auto at_line = [](int n) { return error_at_line("select a from t\nformat is lst\n", n, "set region = \"x\"\n"); };
    expect_exit_statuses("tvxlistfmt",
                         {
                             {at_line(4), 4},
                             {at_line(254), 254},
                             {at_line(256), 255},
                             {at_line(300), 255},
                             {"select a from t\nformat is lst\nif amount > 1\nset x = 1\n", 4},
                         });
}

}  // namespace
