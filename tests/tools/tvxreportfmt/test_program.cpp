// tvxreportfmt run from the install tree: golden spool and HTML files, the command line, the
// exit statuses, the extraction header checks and the HTML format file.
#include <gtest/gtest.h>

#include "tests/tools/tvxreportfmt/fmt_fixture.h"
#include "tests/support/html_parse_py.h"

namespace {

// Runs the real formatter as a child process in a scratch folder and judges it by exit status,
// printed messages and the files it leaves. The definition below and the sales rows are written
// anew for each test, which then varies the options, the extraction file or the HTML format file.
// Full pages are compared with golden files, so a change to this definition or to the shared rows
// changes those too. The rows sum to 132.00 over 5 records, an average of 26.40, with North at
// 30.50, South at 105.25 and West at -3.75.
const char* const sales_spec =
    "// sales by region\n"
    "select region cust amount from sales\n"
    "format is rpt\n"
    "width 60\n"
    "depth 12\n"
    "report header\n"
    "  page\n"
    "header\n"
    "  print \"Sales by region\" col 20\n"
    "  print \"Region\" col 1 \"Customer\" col 10 \"Amount\" col 30\n"
    "  skip\n"
    "footer\n"
    "  print \"page total\" col 10 sum(amount) col 30\n"
    "before region\n"
    "  print region col 1 bold\n"
    "after region\n"
    "  print \"Total\" col 10 sum(amount) col 30\n"
    "  skip\n"
    "detail\n"
    "  print cust col 10 amount col 30\n"
    "report footer\n"
    "  print \"Grand total\" col 10 sum(amount) col 30 \"Count\" col 45 count col 52\n"
    "  print \"Average\" col 10 average(amount) col 30\n";

class program : public formatter {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the work folder that the two files below
        // are written into.
        formatter::SetUp();
        write_extract(in_work("x.xtr"), sales_columns(), sales_rows());
        write("spec.enq", sales_spec);
    }
};

TEST_F(program, SpoolFileIsGolden) {
    child_result r = run({"-b", "spec.enq", "x.xtr", "out.spool"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    expect_folder_golden("sales.spool", read("out.spool"));
}

TEST_F(program, PreformattedHtmlIsGolden) {
    // The keys come in both cases, and values with and without quotes, with a blank line between.
    // An unknown key would end the run with 255, so exit status 0 below also shows that each of
    // these is accepted.
    write("fmt.ini", "page_color=\"#EEEEEE\"\n\nHEADING_SIZE=3\ntable_text_color=#112233\n");
    child_result r = run({"-b", "-h", "spec.enq", "x.xtr", "out.htm", "fmt.ini"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    expect_folder_golden("sales_pre.htm", read("out.htm"));
}

TEST_F(program, TableHtmlIsGoldenWithTheDefaultFormatFile) {
    // Three words after -H: the format file is lib/html_format1.ini under the install root.
    top.write("root/lib/html_format1.ini", "table_color=#C0C0C0\ntable_border=5\n");
    child_result r = run({"-H", "spec.enq", "x.xtr", "out.htm"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::string page = read("out.htm");
    // The colour can only come from the file, as the built-in one is #00FFFF. The border is
    // expected to be 1 even though the file says 5.
    EXPECT_NE(page.find("<TABLE BORDER= 1 CELLSPACING= 1 BGCOLOR= #C0C0C0 >\n"), std::string::npos) << page;
    expect_folder_golden("sales_table.htm", page);
}

TEST_F(program, UsageAndExitStatuses) {
    const std::string usage =
        "Usage: tvxreportfmt report-spec header-file [spool-file]\n"
        "Usage: tvxreportfmt -h|H report-spec header-file [output-file-name]\n"
        "Usage: tvxreportfmt -h|H report-spec header-file [output-file-name] [html_format_file]\n";
    // One word is too few: a definition and an extraction file are both required. The failures in
    // this test end with 255, which is -1 in the 8 bits of an exit status.
    child_result r = run({"spec.enq"});
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, usage);
    // Five words without -h or -H, and four words without them.
    r = run({"-b", "spec.enq", "x.xtr", "a", "b", "c"});
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, usage);
    // A fourth word would be the HTML format file, which is accepted only together with -h or -H.
    r = run({"-b", "spec.enq", "x.xtr", "a", "b"});
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out, usage);
    // No output file in batch or HTML mode.
    r = run({"-b", "spec.enq", "x.xtr"});
    // Two words pass the count check, so the refusal here is about the missing output file and not
    // the usage text. The -h run below is refused in the same way without -b.
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("Can't output to screen in batch queue"), std::string::npos) << r.out;
    r = run({"-h", "spec.enq", "x.xtr"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("Can't output to screen in batch queue"), std::string::npos) << r.out;
    // A definition that cannot be opened.
    r = run({"-b", "none.enq", "x.xtr", "out.spool"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("can't open 'none.enq'"), std::string::npos) << r.out;
}

TEST_F(program, CheckOnlyListsErrorsAndEndsWithTheFirstErrorLine) {
    write("bad.enq", "select region from sales\nformat is rpt\ndetail\n  print nosuch col 1\n  print region\n"
                     "  print other col 5\n");
    // The listing takes its name from the -f word: query.enq gives query.err, although the
    // definition compiled is bad.enq.
    child_result r = run({"-b", "-c", "-f", "query.enq", "bad.enq", "x.xtr", "out.spool"});
    EXPECT_EQ(r.code, 4) << r.out;
    std::string listing = read("query.err");
    EXPECT_NE(listing.find("nosuch"), std::string::npos) << listing;
    EXPECT_NE(listing.find("other"), std::string::npos) << listing;
    EXPECT_FALSE(fs::exists(work / "out.spool"));
    // A correct definition with -c compiles and runs nothing.
    r = run({"-b", "-c", "spec.enq", "x.xtr", "out.spool"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(fs::exists(work / "out.spool"));
}

TEST_F(program, ExtractionHeaderChecks) {
    write("plain.enq", "select a from t\nformat is rpt\ndetail\n  print \"x\" col 1\n");
    // 4999 bytes of record are accepted, 5000 are not.
    write_extract(in_work("long.xtr"), {{"a", 'A', 2000}, {"b", 'A', 2000}, {"c", 'A', 999}}, {{"x", "y", "z"}});
    // The columns add up to 2000 + 2000 + 999 = 4999 bytes, the longest record accepted.
    child_result r = run({"-b", "plain.enq", "long.xtr", "out.spool"});
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string good = read("long.xtr");
    std::string h = good;
    // Bytes 8 and 9 of the header hold the record length, low byte first: 5000 is 0x1388, stored
    // as 0x88 0x13. The rest of the file stays as written, so only the length can be refused.
    h[8] = static_cast<char>(5000 & 0xFF);
    h[9] = static_cast<char>(5000 >> 8);
    write("bad_length.xtr", h);
    r = run({"-b", "plain.enq", "bad_length.xtr", "out.spool"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("tvxreportfmt: data record length invalid (5000)"), std::string::npos) << r.out;
    // No fields; a wrong magic; a short header; a missing file.
    std::string none = h.substr(0, 12);
    // Bytes 2 and 3 hold the number of fields. This copy still carries the length 5000, so the
    // expected message also fixes that the field count is reported ahead of the length.
    none[2] = none[3] = 0;
    write("none.xtr", none);
    r = run({"-b", "plain.enq", "none.xtr", "out.spool"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("No fields defined in extraction file"), std::string::npos) << r.out;
    std::string magic = good;
    magic[0] = 1;
    write("magic.xtr", magic);
    r = run({"-b", "plain.enq", "magic.xtr", "out.spool"});
    EXPECT_NE(r.out.find("tvxreportfmt: invalid extraction header magic number"), std::string::npos) << r.out;
    // Seven bytes end before the record length at byte 8, so the header itself cannot be read.
    write("short.xtr", good.substr(0, 7));
    r = run({"-b", "plain.enq", "short.xtr", "out.spool"});
    EXPECT_NE(r.out.find("tvxreportfmt: error reading extraction header"), std::string::npos) << r.out;
    // A hundred bytes hold the whole fixed header, which fits in the 12 bytes used above. Reading
    // fails further on, hence the different message.
    write("cut.xtr", good.substr(0, 100));
    r = run({"-b", "plain.enq", "cut.xtr", "out.spool"});
    EXPECT_NE(r.out.find("Error reading 'cut.xtr'"), std::string::npos) << r.out;
    r = run({"-b", "plain.enq", "missing.xtr", "out.spool"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("tvxreportfmt: Can't open extraction file 'missing.xtr'"), std::string::npos) << r.out;
}

// Blank lines of the format file are passed over; an unknown key still ends the run.
TEST_F(program, FormatFileBlankLinesAndUnknownKeys) {
    write("blank.ini", "\n\ntable_color=#010203\n   \n");
    child_result r = run({"-H", "spec.enq", "x.xtr", "out.htm", "blank.ini"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(read("out.htm").find("BGCOLOR= #010203 >"), std::string::npos);
    // The valid first line does not save the run, and the message repeats the whole offending
    // line, not just its key.
    write("colour.ini", "table_color=#010203\ncolour=red\n");
    r = run({"-H", "spec.enq", "x.xtr", "out2.htm", "colour.ini"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("Unsupported attribute format--colour=red\n"), std::string::npos) << r.out;
    // A missing format file keeps the defaults.
    r = run({"-H", "spec.enq", "x.xtr", "out3.htm", "missing.ini"});
    EXPECT_EQ(r.code, 0) << r.out;
    std::string page = read("out3.htm");
    EXPECT_NE(page.find("<BODY BGCOLOR=#FFFFFF>"), std::string::npos);
    EXPECT_NE(page.find("BGCOLOR= #00FFFF >"), std::string::npos);
    EXPECT_NE(page.find("<H4>"), std::string::npos);
}

// A page that cannot be written fails the run instead of leaving a truncated page behind a
// successful exit.
TEST_F(program, HtmlWriteErrorEndsWithMinusOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full opens normally but refuses the data written to it, so this run reaches the write
    // error. The next one fails earlier, when the file is created in a folder that does not exist.
    child_result r = run({"-h", "spec.enq", "x.xtr", "/dev/full"});
    EXPECT_EQ(r.code, 255) << r.out;
    r = run({"-h", "spec.enq", "x.xtr", "nodir/out.htm"});
    EXPECT_EQ(r.code, 255) << r.out;
    EXPECT_NE(r.out.find("Can't create html file 'nodir/out.htm'"), std::string::npos) << r.out;
}

// Data holding markup characters: the page stays well-formed, checked by Python's own HTML
// parser (no element comes from the data, and the texts read back as they were).
TEST_F(program, MarkupInDataIsEscaped) {
    // The names are 25 and 20 characters long and fit the 30 of the column, so they reach the page
    // uncut and can be searched for whole.
    write_extract(in_work("m.xtr"), {{"who", 'A', 30}, {"amount", 'N', fx_number(5, 2)}},
                  {{"<script>alert(1)</script>", "1"}, {"Smith & \"Sons\" <Ltd>", "2"}});
    // The header's literal holds markup characters as well, so text from the definition is covered
    // along with the data.
    write("m.enq", "select who amount from t\nformat is rpt\nreport header\n  print \"A<B & C\" col 1\n"
                   "detail\n  print who col 1 amount col 40\n");
    // The set lists the tags the formatter itself may write, and whatever remains is printed after
    // "tags:". A new tag in the formatter's pages must be added here, or the test takes it for one
    // that came from the data.
    write("check.py", std::string(html_parse_py) +
          "bad = p.tags - {'html','head','title','body','center','font','h4','pre','br','table','tr','td','p','b'}\n"
          "print('tags:' + ','.join(sorted(bad)))\n"
          "for want in ['<script>alert(1)</script>', 'Smith & \"Sons\" <Ltd>', 'A<B & C']:\n"
          "    print(want + (' found' if want in p.text else ' missing'))\n");
    for (const char* mode : {"-h", "-H"}) {
        child_result r = run({mode, "m.enq", "m.xtr", "m.htm"});
        ASSERT_EQ(r.code, 0) << r.out;
        child_result py = run_child("/usr/bin/python3", "python3", work.string(), {"check.py", "m.htm"});
        // An exact match demands an empty tag list and all three texts found. A script that fails
        // prints something else, and its error output is then shown with the page.
        EXPECT_EQ(py.out,
                  "tags:\n<script>alert(1)</script> found\nSmith & \"Sons\" <Ltd> found\nA<B & C found\n")
            << mode << "\n" << py.err << read("m.htm");
    }
}

}  // namespace
