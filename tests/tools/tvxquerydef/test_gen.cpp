// Lst->Rpt's report program generator on fixture list queries: the generated report program
// equals the golden one, and the real tvxreportfmt compiles it (-c) with exit 0.
#include <cstdlib>
#include <fstream>

#include "qd_fixture.h"
#include "tests/tools/tvxreportfmt/fmt_fixture.h"
#include "tests/support/golden.h"

namespace {

struct gen_case {
    const char* name;
    const char* query;
};

// The list queries: each golden file under golden/gen/ is the generator's text for it.
const gen_case gen_cases[] = {
    // No report width, title lines or totals: the date line at the fixed columns, the columns
    // spread over 132 positions.
    {"plain", "select\n\tcust.custname\n\tcust.region\nfrom\n\tcust\n"},
    // A report width of 80 and a 30-wide title line 1: tod(), "Pageno." and pageno() at 58, 68
    // and 76; a total, a subtotal with its breaks and a new page on the same field.
    {"width80",
     "// credit by region\nselect\n\tcust.region\n\tcust.custname\n\tcust.credit\nfrom\n\tcust\n"
     "order by region \nformat is lst\nreport width is 80\n"
     "title line 1 is \"Credit of customers by region.\"\n"
     "title line 2 is \"Second\"\n"
     "total on credit\nsubtotal on credit\n\twith breaks on region\nnew page on region\n"},
    // Fields wider than the page: gap 1, first column 1; a title wider than its field is
    // re-flowed; the field titles given stay as they are.
    {"narrow",
     "select\n\tcust.custname\n\tcust.region\n\tcust-name = cust.region\n\tcust.used\nfrom\n\tcust\n"
     "format is lst\nreport width is 40\nfield title of custname is \"Name of\" \"the customer\"\n"
     "display pic of used is \"ZZZ9.99\"\n"},
    // An array field with three occurrences and a total; a unique field; a subtotal on the
    // fields of the unique record, whose detail line goes to that group's after section.
    {"unique",
     "select\n\tcust.region\n\tcust.custname\n\tcust.arr\n\tcust.used\nfrom\n\tcust\n"
     "format is lst\nunique region\nunique record on region custname\n"
     "total on arr[1]\ntotal on arr[2]\ntotal on arr[3]\nsubtotal on used\n\twith breaks on region custname\n"
     "suppress used\nsubtotal on arr\n\twith breaks on region\n"},
};

class generator_test : public qd_test {
protected:
    std::string generate(const std::string& text) {
        loaded l;
        load_text(l, text);
        EXPECT_EQ(l.result, 1) << l.messages();
        EXPECT_FALSE(l.q.error_flag) << l.messages();
        std::string out;
        EXPECT_TRUE(gen_report_program(l.q, out));
        return out;
    }
};

TEST_F(generator_test, GeneratedProgramsAreGoldenAndCompile) {
    // The extraction file the formatter checks the program against: the fixture's columns.
    std::string xtr = (top.path() / "x.xtr").string();
    write_extract(xtr,
                  {{"custname", 'A', 30}, {"region", 'A', 2}, {"credit", 'N', 0x2400 | 8 << 5 | 2},
                   {"used", 'N', 0x2000 | 8 << 5 | 2}, {"arr", 'N', 0x2000 | 4 << 5, 3}, {"cust-name", 'A', 2}},
                  {{"Able", "AB", "1", "2", "3", "4", "5", "AB"}});
    for (const gen_case& c : gen_cases) {
        SCOPED_TRACE(c.name);
        std::string text = generate(c.query);
        std::string golden = std::string(TVX_TEST_DATA) + "/golden/gen/" + c.name + ".enq";
        expect_golden_file(golden, text);
        std::string file = top.write(std::string("queries/") + c.name + ".enq", text);
        child_result r = run_child(std::string(TVX_BIN_DIR) + "/tvxreportfmt", "tvxreportfmt", work.string(),
                                   {"-b", "-c", file, xtr, "out.spool"});
        EXPECT_EQ(r.code, 0) << r.out << r.err << text;
    }
}

}  // namespace
