// The real tvxquery with a list format hands its extraction file to the real tvxlistfmt.
#include <gtest/gtest.h>

#include "tests/tools/tvxquery/query_dict.h"

namespace {

// Runs whole queries through the query runner and compares what the list formatter makes of the
// extracted rows. Each test starts from the same three customers, writes q.enq and runs it, once
// for an HTML page and once for an XML report with its stylesheet. Expected texts are compared
// from a marker to the end, so a change in the closing tags fails too.
class list_end_to_end : public query_runner {
protected:
    void SetUp() override {
        query_runner::SetUp();
        ASSERT_EQ(fill_customers(3, "Baker"), 0);
    }
};

TEST_F(list_end_to_end, QueryRunnerStartsTheListFormatter) {
    write_query("q.enq",
                "select cname region custno from cust\n"
                "order by region cname\n"
                "format is lst\n"
                "report width 40\n"
                "sub_total custno with breaks on region\n");
    // The sort is by region and then by name, so Able and Carter of AB come before Baker of CD.
    // The subtotal follows each change of region: 1 + 3 = 4 for AB, and 2 for CD.
    EXPECT_EQ(page_from("q", "<PRE>"),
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

// In XML report mode the runner spools to a numbered XML file and the list formatter writes
// there; the dictionary's description of cname is its link template, so each customer's name
// is a link whose words are the description's and the name itself.
TEST_F(list_end_to_end, XmlSpoolFileHasTheDictionaryDescriptionsAsLinks) {
    namespace fs = std::filesystem;
    fs::path spool_dir = root.path() / "spool";
    fs::create_directories(spool_dir);
    // Both variables have to be set before run, since a child process takes its environment when
    // it starts, and the named objects keep them set until the test ends.
    scoped_env dir{"REPORTDIR", spool_dir.c_str()};
    scoped_env mode{"TVXXMLREPORTS", "spool"};
    write_query("q.enq", "select cname region from cust\norder by cname\nformat is lst\nreport width 40\n");
    child_result r = run({"-b", "q"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::vector<fs::path> xml;
    for (const auto& e : fs::directory_iterator(spool_dir))
        if (e.path().extension() == ".xml") xml.push_back(e.path());
    // The name of the spool file is not fixed here, so the directory is searched by extension. It
    // must hold exactly one XML file, and xml[0] below relies on that.
    ASSERT_EQ(xml.size(), 1u);
    EXPECT_EQ(text_from(read_file(xml[0].string()), "<page_detail>"),
              "<page_detail>\r\n"
              "<line><text>           TALVEX SQL/LST - q Page    1</text></line>\r\n"
              "<line><text>           cname             region</text></line>\r\n"
              "<line>&#160;</line>\r\n"
              "<line><text>&#160;   </text><cname><text>Able</text></cname><text>                       AB</text></line>\r\n"
              "<line><text>&#160;   </text><cname><text>Baker</text></cname><text>                      CD</text></line>\r\n"
              "<line><text>&#160;   </text><cname><text>Carter</text></cname><text>                     AB</text></line>\r\n"
              "</page_detail>\r\n</report>\r\n");
    // The stylesheet lies beside the report under the same stem, so only the extension changes, on
    // a copy of the path.
    fs::path xsl = xml[0];
    xsl.replace_extension(".xsl");
    std::string sheet = read_file(xsl.string());
    EXPECT_NE(sheet.find("<xsl:template match=\"cname\">"), std::string::npos) << sheet;
    // The words of the description are fixed text in the template, while the name comes from each
    // record's text element through value-of.
    EXPECT_NE(sheet.find("\" \"Customer\" \"name\" \"<xsl:value-of select=\"text\"/>\" \"\" \"\"</xsl:attribute>"),
              std::string::npos)
        << sheet;
}

}  // namespace
