// tvxlistfmt run from the install tree: the layout of the columns, subtotals with breaks and
// bands, totals, summary lines, labels, headings off, HTML pages and the command line.
#include <gtest/gtest.h>

#include "tests/tools/tvxreportfmt/fmt_fixture.h"
#include "tests/support/html_parse_py.h"
#include "tests/support/cases.h"

namespace {

// Writes small extraction files and list definitions, runs tvxlistfmt on them and checks the spool
// file, the HTML page or the refusal. Most layouts are compared with golden files, one per entry
// of a table of definitions; the column arithmetic, error messages and exit codes are checked
// directly. The list fixture puts the same two opening lines before each definition, which fixes
// the line numbers that errors report. Splitting into lines keeps complete lines only: text after
// the last newline is dropped, so the last element is the last finished line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(text.substr(at, nl - at));
    return lines;
}

class list : public formatter {
protected:
    child_result list_run(const std::string& definition, const std::vector<std::string>& args) {
        write("q.enq", "select a from t\nformat is lst\n" + definition);
        return run_program("tvxlistfmt", args);
    }
    // Reads out.spool only, so it serves runs that were given that name as their output.
    std::string spooled() { return spool_text(spool_body(read("out.spool"))); }
};

// Three columns of widths 10, 8 and 6: on 132 columns the gaps are 27 and nothing is left over;
// on 133 one column is left over, so the first column starts at 27 and the second one further.
TEST_F(list, WorkedLayouts) {
    write_extract(in_work("x.xtr"), {{"a", 'A', 10}, {"b", 'A', 8}, {"c", 'A', 6}}, {{"aaaaaaaaaa", "bbbbbbbb", "cccccc"}});
    child_result r = list_run("", {"-b", "q.enq", "x.xtr", "out.spool"});
    ASSERT_EQ(r.code, 0) << r.out;
    std::vector<std::string> l = lines_of(spooled());
    // Also guards l.back() below, which is undefined on an empty vector.
    ASSERT_GE(l.size(), 4u) << spooled();
    // The row starts at offset 0, so the second column begins at 0 + 10 + 27 = 37 and the third at
    // 37 + 8 + 27 = 72.
    EXPECT_EQ(l.back(), std::string(0, ' ') + "aaaaaaaaaa" + std::string(27, ' ') + "bbbbbbbb" + std::string(27, ' ') + "cccccc");
    r = list_run("report width 133\n", {"-b", "q.enq", "x.xtr", "out.spool"});
    ASSERT_EQ(r.code, 0) << r.out;
    l = lines_of(spooled());
    // The columns take 24 of the 133 characters. The other 109 are four gaps of 27 and one spare,
    // which goes between the first two columns: the second begins at 27 + 10 + 28 = 65.
    EXPECT_EQ(l.back(), std::string(27, ' ') + "aaaaaaaaaa" + std::string(28, ' ') + "bbbbbbbb" + std::string(27, ' ') + "cccccc");
    expect_folder_golden("layout133.spool", read("out.spool"));
}

struct list_case {
    const char* name;
    // Statements that list_run appends to the opening lines; each needs its own newline.
    const char* definition;
    const char* golden;
};

// All entries run on the same four records, so a change to those records touches every golden file
// named here.
const list_case cases[] = {
    {"TotalsAndSubtotals", "report width 40\nsub_total amount with breaks on region\ntotal amount\n", "totals.txt"},
    {"BandsOfOneHundredAndTwoHundred",
     "report width 40\nsort on amount\nsub_total amount with breaks on amount within 100 200\n", "bands.txt"},
    {"SummaryPerRegion", "report width 40\nunique record on region\nsub_total amount with breaks on region\n",
     "summary.txt"},
    {"GroupIndication", "report width 40\nunique region\n", "unique.txt"},
    {"HeadingsOff", "no heading\n", "noheading.txt"},
    {"FieldTitlesAndOrder",
     "report width 50\nfield title of cust is \"Customer\" \"name\"\nfield order region amount\nsuppress region\n"
     "title line 1 \"Sales list\"\n",
     "titles.txt"},
    {"NewPageAndDisplayPicture", "report width 40\nnew page on region\ndisplay pic of amount is 9,999.99\n",
     "newpage.txt"},
    {"LabelsThreeAcross", "label width 12 repeating 3 times\nlabel line 1 cust\nlabel line 2 region amount\n",
     "labels.txt"},
    {"ComputedColumns",
     "report width 60\nset tax = amount * 0.1\nif amount > 100\n set size = \"large\"\nelse_if amount > 60\n"
     " set size = \"mid\"\nelse\n set size = \"small\"\nend\nset run += amount\ntotal amount\ntotal tax\n"
     "set total share = total of amount / 4\n",
     "computed.txt"},
    {"SubtotalDefinition",
     "report width 40\nsub_total amount with breaks on region\n"
     "set sub_total half = sub_total of amount / 2 with breaks on region\n",
     "subdef.txt"},
    {"TitleItemExpressions",
     "report width 50\ntitle line 1 \"List of \" cust \" twice \" amount * 2 pic 9999\ntitle line 2 amount + 1\n",
     "titleexpr.txt"},
    {"SortOnAComputedColumn", "report width 40\nset tax = amount * 0.1\nsort on desc tax\n", "sortcomputed.txt"},
};

// TEST_P needs a fixture that is both a test and the holder of its parameter; deriving from list
// adds the helpers.
class list_cases : public list, public ::testing::WithParamInterface<list_case> {};

TEST_P(list_cases, Golden) {
    const list_case& c = GetParam();
    // The records are already in order of region, so equal regions are adjacent where a definition
    // breaks on region without sorting. The amounts add up to 200 for North, 160 for South and 250
    // for West, 610 in all. In the computed columns case 50 is small and the other three amounts,
    // being above 100, are large.
    write_extract(in_work("x.xtr"), {{"region", 'A', 6}, {"cust", 'A', 8}, {"amount", 'N', fx_number(3, 0, false)}},
                  {{"North", "Able", "50"}, {"North", "Baker", "150"}, {"South", "Carter", "160"}, {"West", "Dale", "250"}});
    child_result r = list_run(c.definition, {"-b", "q.enq", "x.xtr", "out.spool"});
    ASSERT_EQ(r.code, 0) << r.out;
    expect_folder_golden(c.golden, spooled());
}

// The name becomes the last part of the test's name, as in
// statements/list_cases.Golden/HeadingsOff. GoogleTest requires these names to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(statements, list_cases, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<list_case>& i) { return std::string(i.param.name); });

// The checks of computed columns and their expressions: the message and the first error's line.
TEST_F(list, ComputedColumnErrors) {
    // One text and one numeric column are enough to provoke both the type errors and the errors
    // about totals.
    write_extract(in_work("x.xtr"), {{"region", 'A', 6}, {"amount", 'N', fx_number(3, 0, false)}}, {{"North", "5"}});
    // The formatter's output on a definition it refuses without writing a spool file.
    auto refusal = [&](const char* definition) {
        write("bad.enq", std::string("select a from t\nformat is lst\n") + definition);
        child_result r = run_program("tvxlistfmt", {"-b", "bad.enq", "x.xtr", "out.spool"});
        EXPECT_GE(r.code, 3) << r.out;
        EXPECT_LE(r.code, 5) << r.out;
        // The cases share one work directory, so a spool file left by one of them would fail the
        // later ones as well.
        EXPECT_FALSE(fs::exists(work / "out.spool"));
        return r.out;
    };
    expect_results<const char*, containing>(refusal, {
        {"set region = \"x\"\n", "Can't change an extracted field"},
        {"set total t = total of amount\n", "Field not totalled"},
        {"set s = sub_total of amount\n", "Field not subtotalled"},
        {"set x = sum(amount)\n", "Field name expected"},
        {"set x = amount + region\n", "Mixed numeric and alpha operands"},
        {"if region\nset x = 1\nend\n", "Invalid operator"},
        {"if amount > 1\ntotal amount\nend\n", "END missing or statment invalid within an IF"},
        {"if amount > 1\nset total t = 1\nend\n", "Statement is not conditional"},
        {"set region2 += \"a\"\n", "Mixed numeric and alpha operands"},
        {"title line 1 amount + region\n", "Mixed numeric and alpha operands"},
    });
    // An IF without its end at the end of the file.
    write("bad.enq", "select a from t\nformat is lst\nif amount > 1\nset x = 1\n");
    child_result r = run_program("tvxlistfmt", {"-b", "bad.enq", "x.xtr", "out.spool"});
    EXPECT_NE(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("END missing"), std::string::npos) << r.out;
}

TEST_F(list, HtmlPagesAreGoldenAndEscaped) {
    // The values hold an ampersand and a pair of tags, which a page must escape to show them as
    // written.
    write_extract(in_work("x.xtr"), {{"cust", 'A', 12}, {"amount", 'N', fx_number(3, 0, false)}},
                  {{"Able & Co", "5"}, {"<b>Baker</b>", "7"}});
    child_result r = list_run("total amount\n", {"-h", "q.enq", "x.xtr", "pre.htm"});
    ASSERT_EQ(r.code, 0) << r.out;
    expect_folder_golden("pre.htm", read("pre.htm"));
    r = list_run("total amount\n", {"-H", "q.enq", "x.xtr", "table.htm"});
    ASSERT_EQ(r.code, 0) << r.out;
    expect_folder_golden("table.htm", read("table.htm"));
    // Without headings the page has an empty title.
    r = list_run("no heading\n", {"-H", "q.enq", "x.xtr", "bare.htm"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(read("bare.htm").find("<TITLE></TITLE>"), std::string::npos) << read("bare.htm");
    // The script parses the page instead of searching its source. Finding the second name with its
    // tags in the parsed text shows that they were escaped and not read as markup.
    write("check.py", std::string(html_parse_py) +
          "print('b' in p.tags, 'Able & Co' in p.text, '<b>Baker</b>' in p.text)\n");
    for (const char* page : {"pre.htm", "table.htm"}) {
        // The script and the pages are given by bare names, relative to the work directory passed
        // here.
        child_result py = run_child("/usr/bin/python3", "python3", work.string(), {"check.py", page});
        // The table's own bold cells use <B>: only the pre page is free of it.
        std::string want = std::string(page) == "pre.htm" ? "False True True\n" : "True True True\n";
        EXPECT_EQ(py.out, want) << page << py.err;
    }
}

TEST_F(list, CommandLineAndHeader) {
    write_extract(in_work("x.xtr"), {{"a", 'A', 4}}, {{"x"}});
    write("q.enq", "format is lst\n");
    // A definition that cannot be opened is an error.
    child_result r = run_program("tvxlistfmt", {"-b", "none.enq", "x.xtr", "out.spool"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("can't open 'none.enq'"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(work / "out.spool"));
    // With the extraction file missing from the arguments the usage text is the whole output, so
    // it is compared in full.
    r = run_program("tvxlistfmt", {"q.enq"});
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out,
              "Usage: tvxlistfmt [-b] file.enq file.xtr [spool-file]\n"
              "Usage: tvxlistfmt [-h|H] file.enq file.xtr [output-file-name]\n"
              "Usage: tvxlistfmt [-h|H] file.enq file.xtr [output-file-name][html_format_file]\n");
    // A batch run has no screen to show the list on, so leaving out the spool file is an error.
    r = run_program("tvxlistfmt", {"-b", "q.enq", "x.xtr"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("Can't display to screen if batched"), std::string::npos) << r.out;
    std::vector<fx_column> many;
    // Supplies the names f0 to f50 for 51 columns of one character each.
    for (int i = 0; i < 51; ++i) many.push_back({"f" + std::to_string(i), 'A', 1});
    extract_layout layout;
    for (const fx_column& c : many) {
        extract_column e;
        e.name = c.name;
        e.size_word = 1;
        e.element_length = 1;
        layout.columns.push_back(e);
    }
    layout.record_length = 51;
    int at = 0;
    // The columns lie side by side without gaps: offsets 0 to 50 in a record of 51 bytes.
    for (extract_column& e : layout.columns) e.offset = at++;
    std::vector<unsigned char> bytes = extract_header_bytes(layout);
    // The file is a header with no records after it, so the refusal has to come from the column
    // count alone.
    write("many.xtr", std::string(bytes.begin(), bytes.end()));
    r = run_program("tvxlistfmt", {"-b", "q.enq", "many.xtr", "out.spool"});
    EXPECT_EQ(r.code, 255);
    EXPECT_NE(r.out.find("tvxlistfmt: too many fields in data set"), std::string::npos) << r.out;
    // Errors in the statements: the exit status is the first error's line.
    write("bad.enq", "select a from t\nformat is lst\ntotal a\n");
    r = run_program("tvxlistfmt", {"-b", "bad.enq", "x.xtr", "out.spool"});
    // The total statement is the third line of bad.enq, and column a is text, which cannot be
    // totalled.
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find("Field must be numeric"), std::string::npos) << r.out;
}

}  // namespace
