// Row fetch of the SELECT engine over memory files and SQLite tables: key ranges with OR
// alternatives, bounds and LIKE prefixes, filters, joins, outer joins, DISTINCT by key and UNION.
#include <array>

#include "format/op_layout.h"
#include "select_fixture.h"

namespace {

// Plans and runs SELECTs over small filled files and compares the delivered rows, the chosen key
// or object order and, for ranges, the number of records read. Each test describes its SELECT in
// the builder, calls load() and fill(), then plans it with plan_select and collects the rows as
// one text, with commas between fields and blanks between rows. The constants are the bits of a
// bound's comparison, where GE is EQ with GT and LE is EQ with LT.
constexpr uint16_t EQ = 0x1000, GT = 0x2000, LT = 0x4000, GE = 0x3000, LE = 0x5000, LIKE = 0x0004;

class items_fixture : public select_test {
protected:
    uint32_t t1 = 0;

    void SetUp() override {
        select_test::SetUp();
        b.field("a", num_size(), 'N');
        b.field("b", num_size(), 'N');
        b.field("name", 8, 'A');
        t1 = b.object({.name = "t1", .file = file_of("t1"), .letter = file_type, .fields = {"a", "b", "name"},
                       .keys = {{{{"a", false}, {"b", false}}, 0}, {{{"name", false}}, 0}}});
    }
    void fill() {
        create(t1);
        // The names are out of step with a, so the order of the rows shows which key was used: by
        // name, AB, AB1, AB2 and ABZ belong to a = 7, 2, 3 and 5.
        const char* names[] = {"AA", "AB1", "AB2", "AC", "ABZ", "B", "AB", "C", "BA", "D", "E", "F"};
        for (int a = 1; a <= 12; a++)
            ASSERT_EQ(insert_row(t1, {{"a", std::to_string(a)}, {"b", std::to_string(a * 10)}, {"name", names[a - 1]}}), 0);
        // A second row with a = 9, so that an equal bound on the leading key part must go on past
        // its first match.
        ASSERT_EQ(insert_row(t1, {{"a", "9"}, {"b", "91"}, {"name", "G"}}), 0);
    }
};

using items_select = over_file_types<items_fixture>;
SELECT_OVER_FILE_TYPES(items_select, 'M', 'I');

TEST_P(items_select, KeyRangesPositionAndStopTheScan) {
    struct range_case {
        const char* what;
        const char* field;
        // The outer list holds alternatives joined by OR, the inner one the bounds of one
        // alternative, joined by AND.
        std::vector<std::vector<std::pair<uint16_t, std::string>>> alternatives;
        const char* rows;  // a,b of every row
        int key;
        // The most records the scan may read, which shows that it starts at the range and stops
        // soon after it: a >= 11 has two rows and one more read to meet the end, so 3.
        unsigned max_gets;
    };
    // Alternatives given as 9 and 5 still deliver 5 first, in key order. A pattern that starts
    // with % gives no prefix to position on, so the scan may read the thirteen records and the
    // end, 14 reads; its empty rows text means that the number of rows is checked instead.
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
        set_up_afresh();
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

namespace {

// emp and dp share dept, and dp has it as its key, so a join can read dp directly. t1 supplies
// numbers for ranges and for the UNION members.
class staff_fixture : public select_test {
protected:
    uint32_t emp = 0, dp = 0, t1 = 0;

    void SetUp() override {
        select_test::SetUp();
        b.field("en", 6, 'A');
        b.field("dept", 4, 'A');
        b.field("age", fld_number_size(FLD_ZONED, 3, 0, false), 'N');
        b.field("title", 8, 'A');
        b.field("a", num_size(), 'N');
        b.field("name", 8, 'A');
        emp = b.object({.name = "emp", .file = file_of("emp"), .letter = file_type, .fields = {"en", "dept", "age"},
                        .keys = {{{{"en", false}}, 1}}});
        dp = b.object({.name = "dp", .file = file_of("dp"), .letter = file_type, .fields = {"dept", "title"},
                       .keys = {{{{"dept", false}}, 1}}});
        t1 = b.object({.name = "t1", .file = file_of("t1"), .letter = file_type, .fields = {"a", "name"},
                       .keys = {{{{"a", false}}, 1}}});
    }
    void fill() {
        create(emp);
        create(dp);
        create(t1);
        ASSERT_EQ(insert_row(emp, {{"en", "E1"}, {"dept", "D1"}, {"age", "30"}}), 0);
        ASSERT_EQ(insert_row(emp, {{"en", "E2"}, {"dept", "D2"}, {"age", "40"}}), 0);
        // No department D9 exists: this is the row that an inner join drops and an outer join
        // keeps.
        ASSERT_EQ(insert_row(emp, {{"en", "E3"}, {"dept", "D9"}, {"age", "50"}}), 0);
        ASSERT_EQ(insert_row(dp, {{"dept", "D1"}, {"title", "Sales"}}), 0);
        ASSERT_EQ(insert_row(dp, {{"dept", "D2"}, {"title", "Admin"}}), 0);
        for (int a : {1, 2, 12}) ASSERT_EQ(insert_row(t1, {{"a", std::to_string(a)}, {"name", "N" + std::to_string(a)}}), 0);
    }
    // A fresh tree with the SELECT of employees and their departments, joined by department,
    // inner or outer, over the filled files: the select and its fields en, dp.dept and title.
    std::array<uint32_t, 4> staff_join(bool outer) {
        set_up_afresh();
        uint32_t sd = sb.select(0);
        uint32_t fe = sb.from(sd, emp, 0, 0, 1, 0);
        uint32_t fd = sb.from(sd, dp, 0, 0, outer ? 2 : 1, outer ? 1 : 0);
        uint32_t en = sb.field(sd, "en", fe, 0x0001);
        uint32_t d1 = sb.field(sd, "dept", fe, 0);
        uint32_t d2 = sb.field(sd, "dept", fd, 0x0001);
        uint32_t title = sb.field(sd, "title", fd, 0x0001);
        sb.join({d1, d2});
        load();
        fill();
        return {sd, en, d2, title};
    }
};

using staff_select = over_file_types<staff_fixture>;
SELECT_OVER_FILE_TYPES(staff_select, 'M', 'I');

TEST_P(staff_select, JoinsReadTheInnerObjectByTheJoinedKey) {
    for (bool outer : {false, true}) {
        SCOPED_TRACE(outer ? "outer join" : "inner join");
        auto [sd, en, d2, title] = staff_join(outer);
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(ctx->objects.size(), 2u);
        EXPECT_EQ(ctx->objects[0]->obj, obj(emp)) << "the outer object leads";
        // At most one dp row can match each employee, so the plan marks dp as a single read rather
        // than a scan.
        EXPECT_TRUE(ctx->objects[1]->flags & SO_SINGLE_ROW) << "a unique key fully bound by the join";
        // For E3 the outer join still shows D9 as dp.dept, the value it was joined by, with an
        // empty title.
        EXPECT_EQ(rows(ctx, {en, d2, title}), outer ? "E1,D1,Sales E2,D2,Admin E3,D9," : "E1,D1,Sales E2,D2,Admin");
        free_select(ctx);
        TearDown();
    }
}

TEST_P(staff_select, AJoinedKeyMissingBeforeTheLastOuterRowEndsNothing) {
    for (bool outer : {false, true}) {
        SCOPED_TRACE(outer ? "outer join" : "inner join");
        auto [sd, en, d2, title] = staff_join(outer);
        // Added last, but en is the key, so E0 comes before E1. Its failed read of dp must not be
        // taken for the end of the whole SELECT.
        ASSERT_EQ(insert_row(emp, {{"en", "E0"}, {"dept", "D8"}}), 0);  // read first: no such department
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(rows(ctx, {en, d2, title}),
                  outer ? "E0,D8, E1,D1,Sales E2,D2,Admin E3,D9," : "E1,D1,Sales E2,D2,Admin");
        free_select(ctx);
        TearDown();
    }
}

TEST_P(staff_select, ACorrelatedSelectIsReadByTheEnclosingSelectsCurrentRow) {
    uint32_t outer = sb.select(0);
    uint32_t fe = sb.from(outer, emp);
    sb.field(outer, "en", fe, 0x0001);
    sb.field(outer, "dept", fe, 0x0001);
    uint32_t inner = sb.select(0x0004);
    // Links the inner SELECT to the outer one by hand; its fields of emp then take their values
    // from the outer's current row.
    put_be24(b.ops.data() + inner + SD_ENCLOSING, outer);
    uint32_t fd = sb.from(inner, dp);
    uint32_t fe_there = sb.from(inner, emp, 0x0002);  // the enclosing SELECT's object
    uint32_t d2 = sb.field(inner, "dept", fd, 0);
    uint32_t title = sb.field(inner, "title", fd, 0x0001);
    uint32_t outer_dept = sb.field(inner, "dept", fe_there, 0x0010);
    uint32_t outer_en = sb.field(inner, "en", fe_there, 0x0010 | 0x0001);
    sb.join({d2, outer_dept});
    load();
    fill();
    // A correlated SELECT has no row to take values from unless its outer one runs, so planning
    // must give null and leave nothing active.
    EXPECT_EQ(plan_select(inner, nullptr, 1), nullptr) << "no enclosing SELECT is running";
    EXPECT_FALSE(select_active());
    select_ctx* o = plan_select(outer, nullptr, 0);
    ASSERT_NE(o, nullptr);
    std::vector<std::string> lines;
    // The sink lambda captures nothing, so it reaches the local vector through this static
    // pointer.
    static std::vector<std::string>* seen;
    seen = &lines;
    select_info_sink = [](const char* line) { seen->push_back(line); };
    std::string got;
    while (select_next(o, 1) == 0) {
        // Information is asked for until some lines have come, so the text of the first inner plan
        // is kept and the later plans add nothing.
        select_info_mode = lines.empty() ? 1 : 0;
        select_ctx* i = plan_select(inner, nullptr, 0);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->objects.size(), 1u) << "the enclosing object is not read again";
        EXPECT_TRUE(i->objects[0]->flags & SO_SINGLE_ROW) << "the unique key is bound by the enclosing row";
        got += "[" + rows(i, {outer_en, title}) + "]";
        free_select(i);
        // The inner SELECT is done; the outer one has to be the current one again before it is
        // stepped and the next inner one is planned.
        current_select = o;
    }
    EXPECT_EQ(got, "[E1,Sales][E2,Admin][]");
    EXPECT_EQ(lines, (std::vector<std::string>{"Extraction order:", "  dp - index 1", "    dp.dept joined to emp.dept"}));
}

TEST_P(staff_select, ACorrelatedRangeTakesItsBoundFromTheEnclosingRow) {
    uint32_t outer = sb.select(0);
    uint32_t ft = sb.from(outer, t1);
    sb.field(outer, "a", ft, 0x0001);
    uint32_t inner = sb.select(0x0004);
    put_be24(b.ops.data() + inner + SD_ENCLOSING, outer);
    uint32_t fe = sb.from(inner, emp);
    uint32_t en = sb.field(inner, "en", fe, 0x0001);
    uint32_t age = sb.field(inner, "age", fe, 0x0800);
    uint32_t outer_a = sb.field(inner, "a", ft, 0x0010);
    sb.ranges(age, {{{LT, sb.field_ref(outer_a)}}});
    load();
    fill();
    for (int a : {35, 45}) ASSERT_EQ(insert_row(t1, {{"a", std::to_string(a)}}), 0);
    select_ctx* o = plan_select(outer, nullptr, 0);
    ASSERT_NE(o, nullptr);
    std::string got;
    while (select_next(o, 1) == 0) {
        select_ctx* i = plan_select(inner, nullptr, 0);
        ASSERT_NE(i, nullptr);
        // age is in no key of emp, so the bound can't limit the scan and is tested on each row as
        // a filter.
        EXPECT_EQ(i->objects[0]->filters.size(), 1u);
        got += "[" + rows(i, {en}) + "]";
        free_select(i);
        current_select = o;
    }
    EXPECT_EQ(got, "[][][][E1][E1 E2]") << "emp.age < t1.a for a = 1, 2, 12, 35, 45";
}

TEST_P(staff_select, AnOuterJoinedObjectIsNeverPlacedBeforeItsParent) {
    uint32_t sd = sb.select(0);
    // dp is named first although it depends on emp, so following the order of the FROM list would
    // put it in the wrong place.
    uint32_t fd = sb.from(sd, dp, 0, 0, 2, 1);
    uint32_t fe = sb.from(sd, emp, 0, 0, 1, 0);
    uint32_t d2 = sb.field(sd, "dept", fd, 0x0001);
    uint32_t d1 = sb.field(sd, "dept", fe, 0x0001);
    uint32_t en = sb.field(sd, "en", fe, 0x0001);
    sb.join({d1, d2});
    load();
    fill();
    std::vector<std::string> lines;
    select_info_mode = -1;
    static std::vector<std::string>* seen;
    seen = &lines;
    select_info_sink = [](const char* line) { seen->push_back(line); };
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->objects[0]->obj, obj(emp));
    int combinations = 0;
    // Lines with an index belong to the chosen order, as in dp - index 1; those without one are
    // the orders that were costed, and they are counted by the object they start with.
    for (const std::string& l : lines)
        if (l.find(" - index") == std::string::npos && (l.rfind("  emp", 0) == 0 || l.rfind("  dp", 0) == 0))
            combinations++;
    EXPECT_EQ(combinations, 1) << "only emp before dp is costed";
    EXPECT_EQ(rows(ctx, {en, d2}), "E1,D1 E2,D2 E3,D9");
}

TEST_P(staff_select, DistinctByTheLeadingKeyPartSkipsWholePrefixes) {
    uint32_t sd = sb.select(0x0001);
    uint32_t fe = sb.from(sd, emp);
    uint32_t en = sb.field(sd, "en", fe, 0x0001);
    load();
    fill();
    ASSERT_EQ(insert_row(emp, {{"en", "E0"}, {"dept", "D1"}}), 0);
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(ctx->flags & SEL_DISTINCT_BY_KEY);
    // Key order already brings equal values of en together, so DISTINCT needs no sort.
    EXPECT_FALSE(ctx->flags & (SEL_SORT_REQUIRED | SEL_SORT_BUILT));
    EXPECT_EQ(rows(ctx, {en}), "E0 E1 E2 E3");
}

TEST_P(staff_select, AUnionOfThreeDeliversEachMemberInTurnConvertedToTheHeadsTypes) {
    uint32_t head = sb.select(0x0100);
    // The head has no object of its own: its two fields set the types that the members' values are
    // converted to, so age comes out as a and en as name.
    uint32_t ha = sb.field(head, "a", 0, 0x0001);
    uint32_t hn = sb.field(head, "name", 0, 0x0001);
    uint32_t m1 = sb.select(0);
    uint32_t f1 = sb.from(m1, t1);
    uint32_t a1 = sb.field(m1, "a", f1, 0x0201);
    sb.field(m1, "name", f1, 0x0001);
    sb.ranges(a1, {{{EQ, sb.number(1, num_size())}}});
    uint32_t m2 = sb.select(0);
    uint32_t f2 = sb.from(m2, t1);
    uint32_t a2 = sb.field(m2, "a", f2, 0x0001);
    sb.field(m2, "name", f2, 0x0001);
    sb.ranges(a2, {{{GT, sb.number(2, num_size())}}});
    uint32_t m3 = sb.select(0);
    uint32_t f3 = sb.from(m3, emp);
    sb.field(m3, "age", f3, 0x0001);
    sb.field(m3, "en", f3, 0x0001);
    // The first member hangs on the head; each later one is linked to the member before it, and
    // the rows come in that order.
    sb.union_member(head, m1);
    sb.union_member(m1, m2);
    sb.union_member(m2, m3);
    load();
    fill();
    select_ctx* ctx = plan_select(head, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(rows(ctx, {ha, hn}), "1,N1 12,N12 30,E1 40,E2 50,E3");
    free_select(ctx);
    EXPECT_FALSE(select_active()) << "members are freed with the head";
}

TEST_P(staff_select, AUnionWithoutAllIsSortedAndDropsRepeatedRows) {
    uint32_t head = sb.select(0x0100 | 0x0001);
    uint32_t ha = sb.field(head, "a", 0, 0x0001 | 0x0020);
    uint32_t hn = sb.field(head, "name", 0, 0x0001);
    sb.order_by(head, {ha});
    uint32_t prev = head;
    // Both members select a = 1, so the row 1,N1 comes twice and must be delivered once: five rows
    // in, four out.
    for (int i = 0; i < 2; i++) {
        uint32_t m = sb.select(0);
        uint32_t f = sb.from(m, t1);
        uint32_t a = sb.field(m, "a", f, 0x0201);
        sb.field(m, "name", f, 0x0001);
        sb.ranges(a, {{{EQ, sb.number(1, num_size())}}});
        sb.union_member(prev, m);
        prev = m;
    }
    uint32_t m3 = sb.select(0);
    uint32_t f3 = sb.from(m3, emp);
    sb.field(m3, "age", f3, 0x0001);
    sb.field(m3, "en", f3, 0x0001);
    sb.union_member(prev, m3);
    load();
    fill();
    select_ctx* ctx = plan_select(head, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    // The members' rows must be gathered and sorted before the first is delivered: the order runs
    // from 50 down to 1 across the members, and the sort puts repeated rows side by side.
    EXPECT_TRUE(ctx->flags & SEL_SORT_BUILT);
    EXPECT_EQ(rows(ctx, {ha, hn}), "50,E3 40,E2 30,E1 1,N1");
}

}  // namespace
