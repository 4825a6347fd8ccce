// The viewer's command line: the writers' lines, the lookup at pair boundaries, and the run
// settings and refusals read from whole argument texts.
#include "viewer/common/cmdline.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {
// The folder has a space in its name and the text ends with a blank after the closing quote, so a
// test can append its pairs directly and every lookup must first get past a quoted path that
// cannot be split at blanks.
const std::string prog = "\"/opt/my tvx/Util/leafscope\" ";
}

TEST(viewer_cmdline, writers_give_the_documented_lines) {
    // The program path is written twice, and the values go in as they are: "lp;2" below keeps its
    // semicolon. The printer "*" becomes DEFAULTPRINTER. An orientation of 5 is written as
    // orien=0, while 2 is kept.
    EXPECT_EQ(cmdline_start("/u", "/r/1.xml", "/r/1.xsl", 3, ""),
              "\"/u/leafscope\" \"/u/leafscope\" xml=/r/1.xml;xsl=/r/1.xsl;num=3;mode=;");
    EXPECT_EQ(cmdline_print("/u", "a.xml", "a.xsl", 1, 2, "*", 1, 5),
              "\"/u/leafscope\" \"/u/leafscope\" xml=a.xml;xsl=a.xsl;fromPage=1;toPage=2;"
              "printerName=DEFAULTPRINTER;copy=1;orien=0;pMode=TRUE;");
    EXPECT_EQ(cmdline_spool("/u", "a.xml", "a.xsl", 1, 2, "lp;2", 3, 2),
              "\"/u/leafscope\" \"/u/leafscope\" xml=a.xml;xsl=a.xsl;fromPage=1;toPage=2;"
              "printerName=lp;2;copy=3;orien=2;flag=spool;");
    // Only the first of the two quoted paths is dropped, so the argument text still begins with a
    // program path, which is the form the lookups below read.
    std::string line = cmdline_start("/u", "x.xml", "x.xsl", 1, "TRUE");
    EXPECT_EQ(cmdline_argument_text(line), "\"/u/leafscope\" xml=x.xml;xsl=x.xsl;num=1;mode=TRUE;");
}

TEST(viewer_cmdline, keys_match_only_at_pair_boundaries) {
    // Each row gives an argument text, the key looked up and the value expected, "" standing for a
    // key that is absent or empty. A printer name may hold semicolons, so it runs up to ";copy=":
    // "HP;floor 2;copy=2;" gives "HP;floor 2". Without a copy pair it takes the rest of the text,
    // closing semicolon included. A value of 600 characters is cut to 511.
    struct { std::string args; const char* key; std::string value; } cases[] = {
        {prog + "xsl=b.xsl;xml=a.xml;", "xml", "a.xml"},                  // any order
        {prog + "xml=/r/num=7/a.xml;num=2;", "num", "2"},                 // key inside an earlier value
        {"\"/opt/xml=1/leafscope\" xml=a.xml;", "xml", "a.xml"},          // key inside the path
        {prog + "XML=a.xml;", "xml", ""},                                 // case-sensitive keys
        {prog + "printerName=HP;floor 2;copy=2;orien=1;", "printerName", "HP;floor 2"},
        {prog + "printerName=HP;floor 2;orien=1;", "printerName", "HP;floor 2;orien=1;"},
        {prog + "printerName=HP;copy=2;", "copy", "2"},
        {prog + "xml=;xsl=b;", "xml", ""},
        {prog + "junk;xml=a", "xml", "a"},                                // no closing ';'
        {prog + "xml=" + std::string(600, 'p') + ";", "xml", std::string(511, 'p')},
        // A line stored in the queue: two quoted paths, then the pairs.
        {"\"/u/leafscope\" \"/u/leafscope\" xml=q.xml;xsl=q.xsl;", "xsl", "q.xsl"},
    };
    for (auto& c : cases) EXPECT_EQ(cmdline_value(c.args, c.key), c.value) << c.args;
    // Reading stops at the first character that is not part of the number, so "12abc" gives 12,
    // and text without a leading number gives 0.
    EXPECT_EQ(cmdline_number(prog + "num=12abc;", "num"), 12);
    EXPECT_EQ(cmdline_number(prog + "num=-3;", "num"), -3);
    EXPECT_EQ(cmdline_number(prog + "num=x;", "num"), 0);
    std::string folder;
    // The program name is matched whatever its case, unlike the keys, and the folder comes back
    // without a closing slash.
    EXPECT_TRUE(cmdline_folder("\"/opt/my tvx/Util/LeafScope\" xml=a;", folder));
    EXPECT_EQ(folder, "/opt/my tvx/Util");
}

TEST(viewer_cmdline, settings_and_refusals) {
    temp_dir dir;
    std::string xml = dir.write("00001.xml", "<r/>");
    std::string empty_xml = dir.write("00002.xml", "<r/>");
    // Stands in for the page counter that read_view_settings calls for a print run: 10 pages for
    // the first file and 0 for any other name, which is how the second file comes to be refused as
    // empty although it exists.
    auto pages = [&](const std::string& f) { return f == xml ? 10 : 0; };
    struct row {
        std::string args;
        std::string error;  // "" = accepted
    };
    const std::string p = prog;
    // The rows follow the order of the checks: program path, xml, xsl, then the page numbers. A
    // printerName makes a row a print run, and only there is the report file looked up, so the
    // view rows can name files that do not exist. A page count of 0 passes only with mode=TRUE in
    // capitals.
    row rows[] = {
        {"", "Can't get xml file, xsl file and page count."},
        {"\"/opt/viewer\" xml=a;xsl=b;num=1;", "Can't get full path of leafScope.exe. comline(\"/opt/viewer\" xml=a;xsl=b;num=1;)"},
        {p + "xsl=b;num=1;", "Can't get xml file. comline(" + p + "xsl=b;num=1;)"},
        {p + "xml=a;num=1;", "Can't get xsl file. comline(" + p + "xml=a;num=1;)"},
        {p + "xml=a;xsl=b;num=0;", "Invalid page number."},
        {p + "xml=a;xsl=b;num=0;mode=TRUE;", ""},
        {p + "xml=a;xsl=b;num=0;mode=true;", "Invalid page number."},
        {p + "xml=a;xsl=b;num=4;", ""},
        {p + "xml=" + dir.str() + "/none.xml;xsl=b;printerName=x;copy=1;",
         "Can't find file(" + dir.str() + "/none.xml) to print report. Method(getAttrs)"},
        {p + "xml=" + empty_xml + ";xsl=b;printerName=x;copy=1;",
         "Total pages is 0 in file (" + empty_xml + "). Method(getAttrs)"},
        {p + "xml=" + xml + ";xsl=b;fromPage=9;toPage=3;printerName=x;copy=1;", "invalid Page number for printing."},
        {p + "xml=" + xml + ";xsl=b;fromPage=0;toPage=0;printerName=x;copy=0;orien=0;pMode=false;", ""},
    };
    for (const row& r : rows) {
        // Made anew for each row, so that no setting or message of the row before can satisfy a
        // check.
        view_settings s;
        std::string error;
        bool ok = read_view_settings(r.args, pages, s, error);
        EXPECT_EQ(ok, r.error.empty()) << r.args;
        if (!ok) {
            EXPECT_EQ(error, r.error) << r.args;
        }
    }

    // The same settings object serves all the calls below, so they also show that a later call
    // replaces what an earlier one left.
    view_settings s;
    std::string error;
    ASSERT_TRUE(read_view_settings(p + "xml=a;xsl=b;num=0;mode=TRUE;", pages, s, error));
    EXPECT_TRUE(s.client_mode);
    EXPECT_FALSE(s.print_run);
    EXPECT_EQ(s.folder, "/opt/my tvx/Util");

    ASSERT_TRUE(read_view_settings(p + "xml=" + xml + ";xsl=b;fromPage=0;toPage=0;printerName=x;copy=0;orien=0;pMode=false;",
                                   pages, s, error));
    EXPECT_TRUE(s.print_run);
    // Pages 0 to 0 stand for the whole report, here 1 to 10 by the page counter, and a copy count
    // of 0 becomes 1.
    EXPECT_EQ(s.from_page, 1);
    EXPECT_EQ(s.to_page, 10);
    EXPECT_EQ(s.copies, 1);
    EXPECT_FALSE(s.keep_xml);  // only FALSE keeps the report file
    EXPECT_FALSE(s.spool);

    // The file may be empty but has to exist, since an info name is taken over only when its file
    // is there.
    std::string info = dir.write("job.info", "");
    ASSERT_TRUE(read_view_settings(p + "xml=" + xml + ";xsl=b;fromPage=2;toPage=99;printerName=lp;copy=2;orien=2;"
                                       "fontname=Mono;unit=1;left=5;flag=spool;pMode=FALSE;info=" + info + ";",
                                   pages, s, error));
    // The last page asked for, 99, is cut to the report's 10.
    EXPECT_EQ(s.to_page, 10);
    EXPECT_EQ(s.copies, 2);
    EXPECT_EQ(s.font_name, "Mono");
    // The line above holds no 1.2, so this value is filled in by the reader.
    EXPECT_EQ(s.line_height, "1.2");
    EXPECT_EQ(s.left, "5");
    EXPECT_TRUE(s.spool);
    EXPECT_TRUE(s.keep_xml);
    EXPECT_EQ(s.info, info);
    ASSERT_TRUE(read_view_settings(p + "xml=" + xml + ";xsl=b;printerName=lp;copy=1;info=" + dir.str() + "/gone;",
                                   pages, s, error));
    // The call before had set a name here, so the empty result shows that a missing info file
    // clears it and is no reason to refuse the print.
    EXPECT_EQ(s.info, "");
}
