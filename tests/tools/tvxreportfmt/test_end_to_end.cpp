// The real tvxquery with FORMAT IS RPT hands its extraction file to the real tvxreportfmt,
// which writes the report as an HTML page.
#include <gtest/gtest.h>

#include "tests/tools/tvxquery/query_dict.h"

namespace {

// Checks the hand-over from a query to its report: the query runner extracts joined rows, starts
// the report writer because the query says format is rpt, and the finished HTML page is compared
// from its title's end onward. The set-up fills the customers and orders first, since the query
// joins the two on custno. Customer names hold & and <B>, so the same comparison also covers
// escaping on the way through both programs.
class end_to_end : public query_runner {
protected:
    void SetUp() override {
        query_runner::SetUp();
        ASSERT_EQ(fill_query_object("cust", {{{"custno", "1"}, {"cname", "Able & Co"}, {"region", "AB"}},
                                             {{"custno", "2"}, {"cname", "Baker <B>"}, {"region", "CD"}},
                                             {{"custno", "3"}, {"cname", "Carter"}, {"region", "AB"}}}),
                  0);
        ASSERT_EQ(fill_orders(), 0);
    }
};

// Region AB spans two customers, so its total is 12.50 + 7.25 + 100.00 = 119.75 while CD has 1.00,
// and the footer counts all 4 orders. Amounts line up by displayed characters: "Able & Co" takes 9
// columns although its escaped form is longer. The comparison starts at </TITLE> to leave the
// title's file name out.
TEST_F(end_to_end, QueryRunnerStartsTheReportWriter) {
    write_query("q.enq",
                "// orders by region\n"
                "select cust.region cust.cname orders.amount from cust orders\n"
                "where cust.custno = orders.custno\n"
                "order by region cname\n"
                "format is rpt\n"
                "report header\n"
                "  print \"Orders\" col 1 no_new_line\n"
                "  print \"by region\" col 8\n"
                "before region\n"
                "  print region col 1\n"
                "after region\n"
                "  print \"total\" col 4 sum(amount) col 20\n"
                "detail\n"
                "  print cname col 4 amount col 20\n"
                "report footer\n"
                "  print \"orders\" col 4 count col 20\n");
    // The title names the preprocessed copy the runner hands over.
    EXPECT_EQ(page_from("q", "</TITLE>"),
              std::string("</TITLE>\n</HEAD>\n<BODY BGCOLOR=#FFFFFF>\n<PRE>\n"
                  "<FONT COLOR=#000000 FACE=Verdana[,Helvetica[,Arial]] SIZE=2 >\n"
                  "Orders by region\n"
                  "</FONT>\n"
                  "<BR><FONT COLOR=#000000 FACE=Verdana[,Helvetica[,Arial]] SIZE=2 >\n"
                  "AB\n"
                  "</FONT>\n"
                  "<BR><FONT COLOR=#000000 FACE=Verdana[,Helvetica[,Arial]] SIZE=0 >\n"
                  "   Able &amp; Co           12.50\n"
                  "   Able &amp; Co            7.25\n"
                  "   Carter             100.00\n"
                  "   total              119.75\n"
                  "CD\n"
                  "   Baker &lt;B&gt;            1.00\n"
                  "   total                1.00\n"
                  "   orders                 4\n"
                  "</PRE>\n</BODY>\n</HTML>\n"));
}

}  // namespace
