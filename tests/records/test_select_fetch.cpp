// Row fetch of the SELECT engine over memory-file objects: key ranges with OR alternatives,
// bounds and LIKE prefixes, filters, joins, outer joins, DISTINCT by key and UNION.
#include "select_fixture.h"

namespace {

constexpr uint16_t EQ = 0x1000, GT = 0x2000, LT = 0x4000, GE = 0x3000, LE = 0x5000, LIKE = 0x0004;

class items_select : public select_test {
protected:
    uint32_t t1 = 0;

    void SetUp() override {
        select_test::SetUp();
        b.field("a", num_size(), 'N');
        b.field("b", num_size(), 'N');
        b.field("name", 8, 'A');
        t1 = b.object({.name = "t1", .file = "t1", .letter = 'M', .fields = {"a", "b", "name"},
                       .keys = {{{{"a", false}, {"b", false}}, 0}, {{{"name", false}}, 0}}});
    }
    void fill() {
        create(t1);
        const char* names[] = {"AA", "AB1", "AB2", "AC", "ABZ", "B", "AB", "C", "BA", "D", "E", "F"};
        for (int a = 1; a <= 12; a++)
            ASSERT_EQ(insert_row(t1, {{"a", std::to_string(a)}, {"b", std::to_string(a * 10)}, {"name", names[a - 1]}}), 0);
        ASSERT_EQ(insert_row(t1, {{"a", "9"}, {"b", "91"}, {"name", "G"}}), 0);
    }
};

TEST_F(items_select, KeyRangesPositionAndStopTheScan) {
    struct range_case {
        const char* what;
        const char* field;
        std::vector<std::vector<std::pair<uint16_t, std::string>>> alternatives;
        const char* rows;  // a,b of every row
        int key;
        unsigned max_gets;
    };
    const std::vector<range_case> cases = {
        {"a = 5 or a = 9", "a", {{{EQ, "5"}}, {{EQ, "9"}}}, "5,50 9,90 9,91", 1, 5},
        {"a = 9 or a = 5 (alternatives in any order)", "a", {{{EQ, "9"}}, {{EQ, "5"}}}, "5,50 9,90 9,91", 1, 5},
        {"a > 5 and a <= 9", "a", {{{GT, "5"}, {LE, "9"}}}, "6,60 7,70 8,80 9,90 9,91", 1, 6},
        {"a >= 11", "a", {{{GE, "11"}}}, "11,110 12,120", 1, 3},
        {"a < 3", "a", {{{LT, "3"}}}, "1,10 2,20", 1, 3},
        {"name like 'AB%'", "name", {{{LIKE, "AB%"}}}, "7,70 2,20 3,30 5,50", 2, 5},
        {"name like '%B' reads from the first record", "name", {{{LIKE, "%B"}}}, "", 2, 14},
    };
    for (const range_case& c : cases) {
        SCOPED_TRACE(c.what);
        b = desc_builder{};
        SetUp();
        uint32_t sd = sb.select(0);
        uint32_t f = sb.from(sd, t1);
        uint32_t ea = sb.field(sd, "a", f, 0x0001);
        uint32_t ebb = sb.field(sd, "b", f, 0x0001);
        uint32_t en = std::string(c.field) == "a" ? ea : sb.field(sd, "name", f, 0);
        std::vector<test_alternative> alts;
        for (auto& alt : c.alternatives) {
            test_alternative bounds;
            for (auto& [flags, v] : alt)
                bounds.push_back({flags, std::string(c.field) == "a" ? sb.number(std::stod(v), num_size())
                                                                     : sb.text(v)});
            alts.push_back(bounds);
        }
        sb.ranges(en, alts);
        load();
        fill();
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(ctx->objects[0]->key, c.key);
        std::string got = rows(ctx, {ea, ebb});
        if (*c.rows) EXPECT_EQ(got, c.rows);
        else EXPECT_EQ(std::count(got.begin(), got.end(), ' ') + 1, 13) << got;
        EXPECT_LE(info(t1)->gets, c.max_gets);
        EXPECT_EQ(iserrno, ISE_END);
        free_select(ctx);
        TearDown();
    }
}

}  // namespace
