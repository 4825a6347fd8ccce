// Shortcuts of the SELECT engine that must give the rows the long way gives: joined records read
// once per key while no statement of the program runs between the reads, groups gathered in
// memory when the sort only brings them together, and the group order taken from an index.
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "select_fixture.h"

namespace {


// Orders (ord, cust, amount) keyed on ord, joined to customers (cust, region) keyed on cust.
class shop_fixture : public select_test {
protected:
    uint32_t ords = 0, cust = 0;
    // Offsets of the SELECT, its two FROM entries and its fields. build() fills them anew, so they
    // hold for the latest SELECT built.
    uint32_t sd = 0, fo = 0, fc = 0, e_ord = 0, e_ocust = 0, e_amount = 0, e_ccust = 0, e_region = 0;

    void SetUp() override {
        select_test::SetUp();
        b.field("ord", num_size(), 'N');
        b.field("cust", num_size(), 'N');
        b.field("amount", num_size(), 'N');
        b.field("region", 4, 'A');
        b.field("total", fld_number_size(FLD_FLOAT, 10, 2, true), 'N');
        ords = b.object({.name = "ords", .file = file_of("ords"), .letter = file_type,
                         .fields = {"ord", "cust", "amount"}, .keys = {{{{"ord", false}}, 1}}});
        cust = b.object({.name = "cust", .file = file_of("cust"), .letter = file_type, .fields = {"cust", "region"},
                         .keys = {{{{"cust", false}}, 1}}});
    }
    // SELECT o.ord, c.region FROM ords o, cust c WHERE c.cust = o.cust, an outer join when asked,
    // ordered by region (through a sort file) when asked.
    void build(uint16_t flags, bool outer, bool by_region) {
        // Entries with flag 0x0001 are the ones selected; those with 0 serve the join and, for
        // amount, the sums of the group tests. The field cust is entered twice, once for each
        // object, because the join compares the two entries.
        sd = sb.select(flags);
        fo = sb.from(sd, ords, 0, 0, 1, 0);
        // For an outer join cust moves into group 2 with group 1 as parent, which keeps it after
        // ords; for an inner join both objects share group 1.
        fc = sb.from(sd, cust, 0, 0, outer ? 2 : 1, outer ? 1 : 0);
        e_ord = sb.field(sd, "ord", fo, 0x0001);
        e_ocust = sb.field(sd, "cust", fo, 0);
        e_amount = sb.field(sd, "amount", fo, 0);
        e_ccust = sb.field(sd, "cust", fc, 0);
        e_region = sb.field(sd, "region", fc, 0x0001);
        sb.join({e_ocust, e_ccust});
        if (by_region) sb.order_by(sd, {e_region});
    }
    // Orders 1..n with the customers given, amounts 10 x ord; customers 1 to 3 in regions R1 to R3.
    void fill(const std::vector<int>& custs) {
        // No customer above 3 is inserted, so a test can pass a number such as 9 to get an order
        // without a match.
        create(ords);
        create(cust);
        for (int c = 1; c <= 3; c++)
            ASSERT_EQ(insert_row(cust, {{"cust", std::to_string(c)}, {"region", "R" + std::to_string(c)}}), 0);
        for (size_t i = 0; i < custs.size(); i++)
            ASSERT_EQ(insert_row(ords, {{"ord", std::to_string(i + 1)}, {"cust", std::to_string(custs[i])},
                                        {"amount", std::to_string(10 * (i + 1))}}),
                      0);
    }
    // Gives customer c a new region through the object layer.
    void move_customer(int c, const std::string& region) {
        // The keyed read makes customer c the current record that the update then changes. It also
        // leaves the object standing there, away from where a running SELECT had it.
        set_num(cust, "cust", c);
        ASSERT_EQ(obj_read_key(obj(cust), 0, nullptr, 0), 0);
        set_str(cust, "region", region);
        ASSERT_EQ(obj_update(obj(cust), 0, nullptr, 0), 0);
    }
    // The customer the object stands on: its current record read again.
    std::string current_customer() {
        if (read_current(obj(cust), 0, nullptr, 0) < 0) return "none";
        double d;
        // Where the number lies in the record comes from the object, its size from the field's
        // definition in the loaded ops, so this works after load().
        fld_to_double(record(cust) + b.member_offset(cust, "cust"), get_be16(level.ops.data() + b.field_offset("cust") + FD_SIZEWORD), &d);
        return std::to_string(static_cast<int>(d));
    }
    uint32_t always_true() {
        return chain([] {
            static const double yes = 1;
            expr_push_double(&yes, 0x4000);
            return 0;
        });
    }
};

using joined_memo = over_file_types<shop_fixture>;
SELECT_OVER_FILE_TYPES(joined_memo, 'M', 'I');

TEST_P(joined_memo, WhileTheSortFileFillsEachJoinedKeyIsReadOnce) {
    build(0, false, true);
    load();
    // Orders 4 and 6 repeat customers that are not the one read last, so remembering a single
    // record would not reach the count below.
    fill({1, 2, 1, 2, 3, 1});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(ctx->flags & SEL_SORT_BUILT);
    // The read counts make sense if ords drives and cust is the object read once per order.
    ASSERT_EQ(ctx->objects[1]->obj, obj(cust));
    EXPECT_EQ(info(cust)->gets, 4u) << "customers 1, 2 and 3, then 1 again: the last row's customer";
    EXPECT_EQ(current_customer(), "1") << "the object stands where the reads would have left it";
    // Orders of one region keep the order in which they were read: 1, 3, 6 for R1.
    EXPECT_EQ(rows(ctx, {e_ord, e_region}), "1,R1 3,R1 6,R1 2,R2 4,R2 5,R3");
}

TEST_P(joined_memo, RowsRejectedWithinOneFetchShareTheirJoinedRecords) {
    build(0, false, false);
    int seen = 0;
    // The condition runs once for each joined row and lets the third and sixth through. Its
    // counter is captured by reference and must outlive the SELECT.
    sb.where(sd, chain([&seen] {
        double pass = ++seen % 3 == 0;  // every third row
        expr_push_double(&pass, 0x4000);
        return 0;
    }));
    load();
    fill({1, 2, 1, 2, 1, 2});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    // With a sort the plan would read all rows at once, and there would be no separate fetches to
    // count.
    ASSERT_FALSE(ctx->flags & SEL_SORT_REQUIRED);
    // This fetch passes over orders 1 and 2 before it delivers 3. Order 3 needs customer 1,
    // already read for order 1, while the object stands on customer 2.
    ASSERT_EQ(select_next(ctx, 1), 0);
    EXPECT_EQ(value(ctx, e_ord), "3");
    EXPECT_EQ(info(cust)->gets, 3u) << "customers 1 and 2, then 1 read again for the row delivered";
    EXPECT_EQ(current_customer(), "1");
    ASSERT_EQ(select_next(ctx, 1), 0);
    EXPECT_EQ(value(ctx, e_ord), "6");
    EXPECT_EQ(info(cust)->gets, 6u) << "a fetch of its own reads its joined records afresh: 2, 1, then 2 again";
    EXPECT_EQ(select_next(ctx, 1), -1);
}

TEST_P(joined_memo, AJoinedRecordChangedBetweenFetchesIsReadAgain) {
    build(0x0040, false, false);
    load();
    // All three orders have the same customer, so a record remembered from one fetch to the next
    // would show as a stale R1.
    fill({1, 1, 1});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(select_next(ctx, 1), 0);
    EXPECT_EQ(value(ctx, e_region), "R1");
    // The write falls between two fetches, where a program's own statements run.
    move_customer(1, "N1");
    ASSERT_EQ(select_next(ctx, 1), 0);
    EXPECT_EQ(value(ctx, e_region), "N1") << "the same key after a write";
    ASSERT_EQ(select_next(ctx, 1), 0);
    EXPECT_EQ(value(ctx, e_region), "N1");
}

TEST_P(joined_memo, AJoinedRecordWrittenWhileTheSortFileFillsIsReadAgain) {
    // A screen SELECT: its objects may be used between its reads (a plain SELECT would end).
    build(0x0040, false, true);
    int seen = 0;
    sb.where(sd, chain([this, &seen] {
        // By the second call customer 1 has been read for order 2, so that row keeps R1. The write
        // must drop what is remembered, or order 4 would show R1 as well.
        if (++seen == 2) move_customer(1, "N1");
        double yes = 1;
        expr_push_double(&yes, 0x4000);
        return 0;
    }));
    load();
    fill({1, 1, 2, 1});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    // Order 4 comes first because N1 sorts before R1.
    EXPECT_EQ(rows(ctx, {e_ord, e_region}), "4,N1 1,R1 2,R1 3,R2")
        << "orders 1 and 2 were complete before the write; order 4 reads the record it wrote";
}

TEST_P(joined_memo, AForUpdateSelectReadsEveryJoinedRecord) {
    // The same orders run both ways, and the delivered rows must agree; the number of reads is
    // what differs.
    for (bool for_update : {false, true}) {
        SCOPED_TRACE(for_update ? "FOR UPDATE" : "not for update");
        set_up_afresh();
        build(0x0040 | (for_update ? 0x0080 : 0), false, true);
        load();
        // Orders 3 and 4 repeat customer 1, which makes four reads when each order reads its own
        // and three when they share.
        fill({1, 2, 1, 1});
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        ASSERT_NE(ctx, nullptr);
        ASSERT_TRUE(ctx->flags & SEL_SORT_BUILT);
        EXPECT_EQ(info(cust)->gets, for_update ? 4u : 3u) << "for update every row, else 1, 2 and 1 again at the end";
        EXPECT_EQ(rows(ctx, {e_ord, e_region}), "1,R1 3,R1 4,R1 2,R2");
        free_select(ctx);
        TearDown();
    }
}

TEST_P(joined_memo, RepeatedMissingKeysOfAnOuterJoinAreNullExtendedEachTime) {
    for (bool outer : {false, true}) {
        SCOPED_TRACE(outer ? "outer join" : "inner join");
        set_up_afresh();
        build(0, outer, true);
        load();
        // Customers 9 and 7 do not exist. A failed lookup counts as a read and is remembered like
        // a found record, so three orders for 9 cost one read.
        fill({9, 1, 9, 9, 1, 7});
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(info(cust)->gets, 3u) << "9, 1 and 7: the last row's customer was the last read";
        // A null-extended row has an empty region, hence "1," with nothing after the comma, and
        // sorts before R1. The inner join drops those orders.
        EXPECT_EQ(rows(ctx, {e_ord, e_region}), outer ? "1, 3, 4, 6, 2,R1 5,R1" : "2,R1 5,R1");
        free_select(ctx);
        TearDown();
    }
}

// Groups of SELECT region, sum(amount) ... GROUP BY region: gathered in memory, or sorted.
class groups_fixture : public shop_fixture {
protected:
    uint32_t e_total = 0;
    void grouped(uint16_t flags, bool descending) {
        build(flags, false, false);
        // The descending bit sits on the region entry itself and has to be in the builder's bytes
        // before load().
        if (descending) put_be16(b.ops.data() + e_region + SF_FLAGS, get_be16(b.ops.data() + e_region + SF_FLAGS) | 0x0020);
        // The argument is evaluated while rows are read, so it captures this and looks up e_amount
        // then.
        uint32_t arg = chain([this] {
            push_sel_field(e_amount, 0);
            return 0;
        });
        uint32_t a = sb.aggregate(sd, 4240, fld_number_size(FLD_FLOAT, 10, 2, true), arg);
        // total belongs to no FROM entry, hence the 0; bit 0x0004 goes with the expression
        // attached below, which pushes the finished aggregate.
        e_total = sb.field(sd, "total", 0, 0x0001 | 0x0004);
        sb.expression(e_total, chain([a] {
            push_aggr(a);
            return 0;
        }));
        sb.group_by(sd, {e_region});
    }
    // Sets the region bytes of customer c as they stand (NULs and control characters too).
    void raw_region(int c, const std::string& bytes) {
        set_num(cust, "cust", c);
        ASSERT_EQ(obj_read_key(obj(cust), 0, nullptr, 0), 0);
        // Copies exactly four bytes, the size of region, so callers pass strings of that length,
        // with an explicit count where they contain NULs.
        std::memcpy(record(cust) + b.member_offset(cust, "region"), bytes.data(), 4);
        ASSERT_EQ(obj_update(obj(cust), 0, nullptr, 0), 0);
    }
};

using gathered_groups = over_file_types<groups_fixture>;
SELECT_OVER_FILE_TYPES(gathered_groups, 'M', 'I');

TEST_P(gathered_groups, GroupsComeInTheSortKeysOrderAscendingOrDescending) {
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "GROUP BY region DESC" : "GROUP BY region");
        set_up_afresh();
        grouped(0, descending);
        load();
        // Amounts run from 10 to 60: R1 gets 20 + 40 + 60 = 120, R2 gets 10 + 50 = 60 and R3 gets
        // 30. No region's orders are all adjacent except the single one of R3, so the groups have
        // to be brought together.
        fill({2, 1, 3, 1, 2, 1});
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        ASSERT_NE(ctx, nullptr);
        EXPECT_TRUE(ctx->flags & SEL_SORT_BUILT);
        EXPECT_EQ(rows(ctx, {e_region, e_total}), descending ? "R3,30 R2,60 R1,120" : "R1,120 R2,60 R3,30");
        // A restart has to begin the totals at zero again; totals carried over would come out
        // doubled in the second listing.
        EXPECT_EQ(restart_select(ctx, 1, 0, 0), 0) << "built again";
        EXPECT_EQ(rows(ctx, {e_region, e_total}), descending ? "R3,30 R2,60 R1,120" : "R1,120 R2,60 R3,30");
        free_select(ctx);
        TearDown();
    }
}

}  // namespace

namespace {

class memory_groups : public groups_fixture {};

TEST_F(memory_groups, KeysEqualToTheSortButNotByteForByteStartNewGroupsAsTheGroupBreakSees) {
    grouped(0, false);
    load();
    fill({1, 2, 1, 3, 2, 2});
    // The explicit length keeps the two NULs, which a plain literal would lose.
    raw_region(2, std::string("R1\0\0", 4));  // the sort file takes it for "R1", the group break does not
    raw_region(3, "R0  ");
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    // sorted: R0 (4), then the R1 rows in their order: 1 (R1), 2 (R1\0), 3 (R1), 5 and 6 (R1\0)
    EXPECT_EQ(rows(ctx, {e_region, e_total}), "R0,40 R1,10 R1,20 R1,30 R1,110");
}

TEST_F(memory_groups, AControlCharacterInAKeyOrTooManyGroupsSortTheRowsAfterAll) {
    grouped(0, false);
    load();
    fill({1, 2, 1, 3, 2});
    // The tab is below any printable character, so this group sorts ahead of R1.
    raw_region(2, std::string("R\t\0\0", 4));
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    // One pass over five orders takes six reads, counting the one that finds the end; more than
    // that means a pass was abandoned and started over.
    EXPECT_GT(info(ords)->gets, 6u) << "the plan ran again after the second row";
    EXPECT_EQ(rows(ctx, {e_region, e_total}), "R\t,70 R1,40 R3,40");
    free_select(ctx);
    TearDown();

    // one group per row: after a few thousand rows, sorted instead
    set_up_afresh();
    // A new SELECT over ords alone replaces the joined one, so cust need not be created in this
    // half.
    sd = sb.select(0);
    uint32_t f = sb.from(sd, ords);
    uint32_t amount = sb.field(sd, "amount", f, 0x0001);
    uint32_t ord = sb.field(sd, "ord", f, 0);
    // This aggregate takes no argument and counts rows, so each group of one order shows 1.
    uint32_t a = sb.aggregate(sd, 820, num_size(), 0);
    uint32_t count = sb.field(sd, "total", 0, 0x0001 | 0x0004);
    sb.expression(count, chain([a] {
        push_aggr(a);
        return 0;
    }));
    sb.group_by(sd, {amount});
    (void)ord;
    load();
    create(ords);
    // 7 and 5000 have no common factor, so i * 7 mod 5000 takes each value from 0 to 4999 once: as
    // many groups as rows, with 0 coming from the last order.
    const int n = 5000;
    for (int i = 1; i <= n; i++)
        ASSERT_EQ(insert_row(ords, {{"ord", std::to_string(i)}, {"amount", std::to_string((i * 7) % n)}}), 0);
    ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_GT(info(ords)->gets, static_cast<unsigned>(n)) << "gave up gathering, ran again";
    std::string got = rows(ctx, {amount, count});
    EXPECT_EQ(got.substr(0, 12), "0,1 1,1 2,1 ");
    // rows() puts one space between rows and none at the end, so the rows number one more than the
    // spaces.
    EXPECT_EQ(std::count(got.begin(), got.end(), ' ') + 1, n);
}

}  // namespace

namespace {

// GROUP BY over keys of the driving object: the group order taken from the index, or a sort.
class index_groups : public traced_select_test {
protected:
    void SetUp() override {
        traced_select_test::SetUp();
        b.field("a", num_size(), 'N');
        b.field("b", num_size(), 'N');
        b.field("amount", num_size(), 'N');
        b.field("total", fld_number_size(FLD_FLOAT, 10, 2, true), 'N');
    }
};

using group_order = over_file_types<index_groups>;
SELECT_OVER_FILE_TYPES(group_order, 'M', 'I');

TEST_P(group_order, AGroupOrderGivenByTheIndexNeedsNoSortAndTheTraceSaysSo) {
    struct group_case {
        const char* what;
        // In a key part and in a GROUP BY field alike, true stands for descending.
        std::vector<test_key> keys;
        std::vector<std::pair<std::string, bool>> group;  // GROUP BY field, descending
        // Expected plan: whether a sort is built, and whether the key is read backwards.
        bool sort, backwards;
        const char* groups;  // group values and totals
    };
    // rows (a, b, amount): (1,1,1) (2,1,2) (1,2,4) (2,2,8) (3,1,16) (1,1,32)
    const std::vector<group_case> cases = {
        {"GROUP BY a over a key (a)", {{{{"a", false}}, 0}}, {{"a", false}}, false, false, "1,37 2,10 3,16"},
        {"GROUP BY a over a key (a, b): the leading part", {{{{"a", false}, {"b", false}}, 0}}, {{"a", false}}, false,
         false, "1,37 2,10 3,16"},
        {"GROUP BY a, b over a key (a, b)", {{{{"a", false}, {"b", false}}, 0}}, {{"a", false}, {"b", false}}, false,
         false, "1,1,33 1,2,4 2,1,2 2,2,8 3,1,16"},
        {"GROUP BY a over a descending key (a DESC): read backwards", {{{{"a", true}}, 0}}, {{"a", false}}, false, true,
         "1,37 2,10 3,16"},
        {"GROUP BY a DESC over a key (a): read backwards", {{{{"a", false}}, 0}}, {{"a", true}}, false, true,
         "3,16 2,10 1,37"},
        {"GROUP BY b over a key (a, b): not the leading part", {{{{"a", false}, {"b", false}}, 0}}, {{"b", false}},
         true, false, "1,51 2,12"},
        {"GROUP BY a, b over a key (a) alone", {{{{"a", false}}, 0}}, {{"a", false}, {"b", false}}, true, false,
         "1,1,33 1,2,4 2,1,2 2,2,8 3,1,16"},
        {"GROUP BY a, b DESC over a key (a, b)", {{{{"a", false}, {"b", false}}, 0}}, {{"a", false}, {"b", true}}, true,
         false, "1,2,4 1,1,33 2,2,8 2,1,2 3,1,16"},
    };
    for (const group_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_up_afresh();
        uint32_t t = b.object({.name = "t", .file = file_of("t"), .letter = file_type, .fields = {"a", "b", "amount"},
                               .keys = c.keys});
        uint32_t sd = sb.select(0);
        uint32_t f = sb.from(sd, t);
        std::vector<uint32_t> group, shown;
        uint32_t ea = 0, eb = 0;
        // Entries are made in GROUP BY order; ea and eb remember which of the two fields already
        // has one.
        for (auto& [name, desc] : c.group) {
            uint32_t e = sb.field(sd, name, f, 0x0001 | (desc ? 0x0020 : 0));
            (name == "a" ? ea : eb) = e;
            group.push_back(e);
        }
        uint32_t amount = sb.field(sd, "amount", f, 0);
        // An offset of 0 means the field is not grouped; it still gets an entry, unselected, so
        // both key fields are known to the SELECT in each case.
        if (!ea) sb.field(sd, "a", f, 0);
        if (!eb) sb.field(sd, "b", f, 0);
        uint32_t arg = chain([amount] {
            push_sel_field(amount, 0);
            return 0;
        });
        uint32_t a = sb.aggregate(sd, 4240, fld_number_size(FLD_FLOAT, 10, 2, true), arg);
        uint32_t total = sb.field(sd, "total", 0, 0x0001 | 0x0004);
        sb.expression(total, chain([a] {
            push_aggr(a);
            return 0;
        }));
        sb.group_by(sd, group);
        load();
        create(t);
        int seq = 0;
        for (auto [va, vb] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 1}, {1, 1}})
            ASSERT_EQ(insert_row(t, {{"a", std::to_string(va)}, {"b", std::to_string(vb)},
                                     {"amount", std::to_string(1 << seq++)}}),
                      0);
        lines.clear();
        select_info_mode = 1;
        select_info_sink = collect_select_trace;
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        // The mode is global, so it is switched off before the ASSERT, which could leave the test
        // early.
        select_info_mode = 0;
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ((ctx->flags & SEL_SORT_BUILT) != 0, c.sort);
        EXPECT_EQ((ctx->objects[0]->flags & SO_BACKWARDS) != 0, c.backwards);
        ASSERT_FALSE(lines.empty());
        // The trace closes with the verdict on the grouping, so the last line is enough here.
        EXPECT_EQ(lines.back(), c.sort ? "Sort required" : "Groups given by the index");
        // Done after group_by() has taken its list: total is no group field, it just has to be
        // shown behind the group values.
        group.push_back(total);
        EXPECT_EQ(rows(ctx, group), c.groups);
        free_select(ctx);
        TearDown();
    }
}

TEST_P(group_order, AnOrderGivenByTheIndexIsTraced) {
    uint32_t t = b.object({.name = "t", .file = file_of("t"), .letter = file_type, .fields = {"a", "b"},
                           .keys = {{{{"a", false}, {"b", false}}, 0}}});
    uint32_t sd = sb.select(0);
    uint32_t f = sb.from(sd, t);
    uint32_t ea = sb.field(sd, "a", f, 0x0001);
    sb.field(sd, "b", f, 0x0001);
    // a is the leading part of key (a, b), so reading the key forwards already gives this order.
    sb.order_by(sd, {ea});
    load();
    create(t);
    select_info_mode = 1;
    select_info_sink = collect_select_trace;
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    // No field has a range, so no line follows the index line before the verdict on the order.
    EXPECT_EQ(lines, (std::vector<std::string>{"Extraction order:", "  t - index 1", "Order given by the index"}));
}

}  // namespace
