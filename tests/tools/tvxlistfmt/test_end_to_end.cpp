// The real tvxquery with a list format hands its extraction file to the real tvxlistfmt.
#include <gtest/gtest.h>

#include "tests/tools/tvxquery/query_dict.h"

namespace {

class list_end_to_end : public query_runner {
protected:
    void SetUp() override {
        query_runner::SetUp();
        ASSERT_EQ(fill_query_object("cust", {{{"custno", "1"}, {"cname", "Able"}, {"region", "AB"}},
                                             {{"custno", "2"}, {"cname", "Baker"}, {"region", "CD"}},
                                             {{"custno", "3"}, {"cname", "Carter"}, {"region", "AB"}}}),
                  0);
    }
};

TEST_F(list_end_to_end, QueryRunnerStartsTheListFormatter) {
    write_query("q.enq",
                "select cname region custno from cust\n"
                "order by region cname\n"
                "format is lst\n"
                "report width 40\n"
                "sub_total custno with breaks on region\n");
    child_result r = run({"-h", "out.htm", "q"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::string page = read_file((work / "out.htm").string());
    size_t pre = page.find("<PRE>");
    ASSERT_NE(pre, std::string::npos) << page;
    EXPECT_EQ(page.substr(pre),
              "<PRE>\n"
              "<FONT COLOR=#000000 FACE=Verdana[,Helvetica[,Arial]] SIZE=2 >\n"
              "           TALVEX SQL/LST - q\n"
              "<BR>       cname          region  custno\n"
              "<BR>\n"
              "Able                    AB        1\n"
              "Carter                  AB        3\n"
              "                              -----\n"
              "                                  4\n"
              "Baker                   CD        2\n"
              "                              -----\n"
              "                                  2\n"
              "</PRE>\n</BODY>\n</HTML>\n");
}

}  // namespace
