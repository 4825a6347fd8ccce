// tvxreportfmt's output beyond the plain file: links of field columns in an XML report, the
// screen window with the reader's waits, and the exit status a compile error leaves.
#include <gtest/gtest.h>

#include "reports/rpt_ctx.h"
#include "screen/screen.h"
#include "tests/tools/tvxreportfmt/fmt_fixture.h"
#include "tools/fmtcommon/fmt_output.h"

namespace {

class output : public formatter {};

const char* const links_spec =
    "select region cust amount from sales\n"
    "format is rpt\n"
    "width 60\n"
    "report header\n"
    "  page\n"
    "header\n"
    "  print \"First customer\" col 1 cust col 20\n"
    "detail\n"
    "  print region col 1 cust col 10 amount col 30 amount + 1 col 45\n";

// In an XML report a bare field whose extracted title is a link template links the columns of
// its text: cust's template names region, whose value goes with each link; amount's template
// has no field word, so the link gets cust's own value appended as its last word. A field
// without a title, a literal and an expression are plain text. The stylesheet gets one link
// template per field.
TEST_F(output, FieldsWithATitleAreLinksInAnXmlReport) {
    scoped_env xml_on{"TVXXMLREPORTS", "spool"};
    write_link_extract("  orders.enq %region% %cust%", {{"North", "Able", "10.50"}, {"South", "Baker Bros", "20.00"}});
    write("links.enq", links_spec);
    expect_xml_links("tvxreportfmt", "links.enq", "<cust><text>Baker Bros</text><region>South</region></cust>");
}

// With XML reports off (the fixture's setting) no link is kept: the spool file is plain.
TEST_F(output, NoLinksWithoutXmlReports) {
    write_extract(in_work("x.xtr"), {{"region", 'A', 6}, {"cust", 'A', 12, 1, "orders.enq %region% %cust%"}},
                  {{"North", "Able"}});
    write("links.enq", "select region cust from sales\nformat is rpt\ndetail\n  print cust col 1\n");
    child_result r = run({"-b", "links.enq", "x.xtr", "out.spool"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(spool_body(read("out.spool")), "Able\n");
}

// A report on the screen, wider and narrower than the screen's 80 columns, is shown in full in a
// window titled with the report title. Each page waits for the reader: Enter goes on to the
// next page, Escape ends the formatter with exit code 0 and nothing more is shown.
TEST_F(output, ScreenWindowAndTheReadersWaits) {
    write_extract(in_work("x.xtr"), sales_columns(), sales_rows());
    struct {
        int width;
        const char* keys;
        bool second_page;
    } rows[] = {{132, "Enter Enter", true}, {132, "Esc", false}, {70, "Enter Enter", true}, {70, "Esc", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " " + row.keys);
        std::string at = std::to_string(row.width - 8);
        write("wide.enq", "select region cust amount from sales\nformat is rpt\nwidth " + std::to_string(row.width) +
                              "\ndepth 3\ndetail\n  print cust col 1 \"edge\" col " + at + "\n");
        std::string log;
        child_result r = run_keys("tvxreportfmt", {"wide.enq", "x.xtr"}, row.keys, &log);
        EXPECT_EQ(r.code, 0) << r.out << r.err << log;
        EXPECT_NE(log.find("win_show 'TALVEX SQL/RPT - wide.enq'"), std::string::npos) << log;
        EXPECT_NE(log.find("'Able" + std::string(static_cast<size_t>(row.width - 13), ' ') + "edge'"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("'Dale") != std::string::npos, row.second_page) << log;
    }
}

// The window both formatters give a report on the screen with XML reports off: a page wider
// than the screen's 80 columns gets a window of its own, as high as the screen less one row and
// as wide as the page; a narrower page the default window. Escape at a wait then ends the
// program. With XML reports on the report output chooses for itself.
TEST(screen_window, AsWideAsThePageWhenWiderThanTheScreen) {
    scr_reset_state();
    {
        scoped_env xml{"TVXXMLREPORTS", "no"};
        const struct {
            int page, width;
            bool own;
        } rows[] = {{132, 132, true}, {255, 255, true}, {81, 81, true}, {80, 80, false}, {40, 80, false}};
        for (const auto& row : rows) {
            xml_report r;
            scr_window* made = nullptr;
            ASSERT_TRUE(fmt_screen_window(r, row.page, "TALVEX SQL/RPT - x.enq", &made)) << row.page;
            ASSERT_NE(r.window, nullptr);
            EXPECT_EQ(r.window->width_c, row.width) << row.page;
            EXPECT_EQ(r.window->height_c, SCR_NOMINAL_ROWS - 1) << row.page;
            EXPECT_EQ(made == r.window, row.own) << row.page;
            EXPECT_EQ(r.window == scr_default, !row.own) << row.page;
            EXPECT_TRUE(r.escape_ends);
            if (made) win_delete(made);
        }
    }
    scoped_env xml{"TVXXMLREPORTS", "spool"};
    xml_report r;
    scr_window* made = nullptr;
    EXPECT_TRUE(fmt_screen_window(r, 132, "x", &made));
    EXPECT_EQ(r.window, nullptr);
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(r.escape_ends);
    scr_reset_state();
}

// The exit status of a compile error is its line, in 8 bits: from line 255 on it is 255 like
// any other failure (line 256 would read as success); an error met at the end of the file
// takes the line of the file's last word.
TEST_F(output, CompileErrorLinesAsExitStatuses) {
    write_extract(in_work("x.xtr"), sales_columns(), sales_rows());
    auto at_line = [](int n) {
        return error_at_line("select region from sales\nformat is rpt\ndetail\n", n, "  print nosuch col 1\n");
    };
    expect_exit_statuses("tvxreportfmt",
                         {
                             {at_line(5), 5},
                             {at_line(254), 254},
                             {at_line(255), 255},
                             {at_line(256), 255},
                             {at_line(300), 255},
                             {"select region from sales\nformat is rpt\ndetail\n  print region col\n", 4},
                             {"select region from sales\nformat is rpt\ndetail\n  print region\n  set\n\n", 5},
                         });
}

}  // namespace
