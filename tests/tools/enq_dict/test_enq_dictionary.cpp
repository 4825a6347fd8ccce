// The definition reader asks the open dictionaries: object fields in record order, occurrence
// counts and size words come from the dictionary tables.
#include <gtest/gtest.h>

#include "tests/files/dict_support.h"
#include "tools/enq/reader.h"
#include "tools/enq/writer.h"

namespace {

// Puts dictionary tables behind the reader: sample() describes them, make() creates them under a
// prefix and open_dict() opens them before enq_files_dictionary() is taken. The test queries that
// accessor directly, then passes it to enq_load_text and checks the field list it leads to.
class enq_dictionary_test : public dict_engines {};

dict_content sample() {
    dict_content c;
    c.objects = {{"cust", 7, 60, "/data/sales/cust", 'I'}, {"stock", 9, 20, "/data/sales/stock", 'I'}};
    // The names in the expected lists depend on these rows: balance occurs 3 times, so it must
    // give three fields, while the two others give one each.
    c.fields = {{"cust_no", 3, 0x2080, -1, 'N', 1, ""},
                {"cust_name", 4, 30, -1, 'A', 1, ""},
                {"balance", 5, 0x2480 | 2, -1, 'N', 3, ""}};
    // Record order differs from field numbers: name, number, balance.
    c.members = {{7, 4, 0}, {7, 3, 30}, {7, 5, 32}, {9, 4, 0}};
    return c;
}

}  // namespace

TEST_P(enq_dictionary_test, FieldsOfAnObjectComeInRecordOrderWithTheirSizes) {
    std::string p = prefix("main");
    ASSERT_EQ(sample().make(p), 0);
    ASSERT_EQ(open_dict(p.c_str(), 1), 0);
    const enq_dictionary* d = enq_files_dictionary();
    EXPECT_EQ(d->object_dict("cust"), 0);
    EXPECT_EQ(d->object_dict("nothing"), -1);
    enq_field_info info;
    ASSERT_TRUE(d->field(-1, "balance", &info));
    EXPECT_EQ(info.occurs, 3);
    EXPECT_EQ(info.type, 'N');
    EXPECT_EQ(info.size, 0x2480 | 2);
    EXPECT_FALSE(d->field(-1, "nothing", &info));

    query_def q;
    enq_diag diag;
    ASSERT_EQ(enq_load_text(q, "select * from cust", "t.enq", d, diag), 1);
    std::vector<std::string> names;
    // The occurrence number is appended to the name, so the three records of balance show as
    // balance1, balance2 and balance3 and can be told apart.
    for (sel_field* f = q.fields; f; f = f->next) names.push_back(f->name + std::to_string(f->occurrence));
    EXPECT_EQ(names, (std::vector<std::string>{"cust_name1", "cust_no1", "balance1", "balance2", "balance3"}));
    EXPECT_EQ(q.fields->width, 30);

    // The same q is loaded a second time. A count of 1 also shows that none of the five fields of
    // the first text is left.
    ASSERT_EQ(enq_load_text(q, "select stock.* from stock", "t.enq", d, diag), 1);
    EXPECT_EQ(list_count(q.fields), 1);
    EXPECT_EQ(enq_write_text(q), "select\n\tstock.cust_name\nfrom\n\tstock\nformat is lst\n");
}

INSTANTIATE_TEST_SUITE_P(engines, enq_dictionary_test, ::testing::Values(rdbms_engine::sqlite),
                         [](const auto& i) { return std::string(engine_name(i.param)); });
