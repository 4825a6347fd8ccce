// Object records at run time: SET between an object's record and the program's own fields, and
// between two objects, compiled by the real tvxcompile and run by the real tvxrun -b.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/engine_run.h"

// record_copy with a code and a quantity: the program's fields after a round trip through two
// records, one record's code, the other's quantity plus one.
TEST(object_records, SetCopiesRecordsAndProgramFields) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/record_copy.spl");
    ASSERT_EQ(root.compile(name), 0);
    const std::pair<const char*, const char*> cases[] = {{"AB12", "42"}, {"zz", "0"}};
    for (auto& [code, qty] : cases) {
        run_result r = root.run(name.substr(0, name.size() - 4), {code, qty});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.params, std::string(code) + "\n" + qty + "\n" + code + "\n" + std::to_string(std::stoi(qty) + 1) + "\n")
            << r.output;
    }
}

// no_joins_copy with a name and a balance: the program's own fields after set * = cust.* from a
// NO-FIELD-JOINS record, the record after the own fields were written, and the fields around.
TEST(object_records, NoJoinsFieldsHaveValuesOfTheirOwn) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/no_joins_copy.spl");
    ASSERT_EQ(root.compile(name), 0);
    const std::pair<const char*, const char*> cases[] = {{"Ada", "42"}, {"Blaise", "99999"}};
    for (auto& [who, balance] : cases) {
        run_result r = root.run(name.substr(0, name.size() - 4), {who, balance});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.params, std::string(who) + "\n" + balance + "\n" + who + "\n" + balance + "\nfirst\nlast\n")
            << r.output;
    }
}

// extract_sales with n sales: the total, the regions seen, the north's total through BEFORE and
// AFTER groups, and the sales above 20 through a WHERE condition.
TEST(object_records, ExtractRunsItsSectionsAndBreakGroups) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/extract_sales.spl");
    ASSERT_EQ(root.compile(name), 0);
    const std::pair<const char*, const char*> cases[] = {{"5", "150\n2\n60\n3\n"}, {"2", "30\n1\n30\n0\n"}};
    for (auto& [n, expect] : cases) {
        run_result r = root.run(name.substr(0, name.size() - 4), {n});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.params, expect) << n << "\n" << r.output;
    }
}

// two_memory with n rows: two memory objects without a file name open side by side, each holding
// only its own records (n pets, 2n toys), the first also after it was closed and opened again.
TEST(object_records, TwoMemoryObjectsWithoutFileNamesKeepTheirOwnRecords) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/two_memory.spl");
    ASSERT_EQ(root.compile(name), 0);
    const std::pair<const char*, const char*> cases[] = {{"3", "3\n6\n6\n1200\n"}, {"1", "1\n2\n1\n200\n"}};
    for (auto& [n, expect] : cases) {
        run_result r = root.run(name.substr(0, name.size() - 4), {n});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.params, expect) << n << "\n" << r.output;
    }
}
