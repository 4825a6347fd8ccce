// Object records at run time: SET between an object's record and the program's own fields, and
// between two objects, compiled by the real tvxcompile and run by the real tvxrun -b.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_run.h"

namespace {

struct run_case {
    std::vector<std::string> args;
    std::string params;  // the parameters file the run leaves
};

// Compiles a program of the test folder and runs it with each case's arguments: each run ends
// with status 0 and leaves the case's parameters.
void expect_runs(const std::string& program, const std::vector<run_case>& cases) {
    engine_root root;
    std::string name = root.copy_test_program(std::string("programs/") + program + ".spl");
    ASSERT_EQ(root.compile(name), 0);
    for (const run_case& c : cases) {
        run_result r = root.run(program, c.args);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.params, c.params) << c.args[0] << "\n" << r.output;
    }
}

}  // namespace

// record_copy with a code and a quantity: the program's fields after a round trip through two
// records, one record's code, the other's quantity plus one.
TEST(object_records, SetCopiesRecordsAndProgramFields) {
    expect_runs("record_copy", {{{"AB12", "42"}, "AB12\n42\nAB12\n43\n"}, {{"zz", "0"}, "zz\n0\nzz\n1\n"}});
}

// no_joins_copy with a name and a balance: the program's own fields after set * = cust.* from a
// NO-FIELD-JOINS record, the record after the own fields were written, and the fields around.
TEST(object_records, NoJoinsFieldsHaveValuesOfTheirOwn) {
    expect_runs("no_joins_copy", {{{"Ada", "42"}, "Ada\n42\nAda\n42\nfirst\nlast\n"},
                                  {{"Blaise", "99999"}, "Blaise\n99999\nBlaise\n99999\nfirst\nlast\n"}});
}

// extract_sales with n sales: the total, the regions seen, the north's total through BEFORE and
// AFTER groups, and the sales above 20 through a WHERE condition.
TEST(object_records, ExtractRunsItsSectionsAndBreakGroups) {
    expect_runs("extract_sales", {{{"5"}, "150\n2\n60\n3\n"}, {{"2"}, "30\n1\n30\n0\n"}});
}

// two_memory with n rows: two memory objects without a file name open side by side, each holding
// only its own records (n pets, 2n toys), the first also after it was closed and opened again.
TEST(object_records, TwoMemoryObjectsWithoutFileNamesKeepTheirOwnRecords) {
    expect_runs("two_memory", {{{"3"}, "3\n6\n6\n1200\n"}, {{"1"}, "1\n2\n1\n200\n"}});
}
