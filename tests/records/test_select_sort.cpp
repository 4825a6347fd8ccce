// SELECTs whose order is not delivered by a key: sort files for ORDER BY and DISTINCT, GROUP BY
// with HAVING, and the aggregates.
#include "format/op_layout.h"
#include "foundation/clock.h"
#include "foundation/expr_stack.h"
#include "screen/msg.h"
#include "select_fixture.h"
#include "tests/support/aggregate_item.h"

namespace {

// Tests describe the object and the SELECT first, through b and sb, then call load(), and after
// that put rows in the file and plan. The aggregate list of a SELECT is accordingly read from
// b.ops before load() and from level.ops after it. A test that loops over cases must repeat the
// whole sequence for each case.
class sales_fixture : public dept_rows_test {
protected:
    // Just seq, dept and amount belong to the object. The other six are described without a place
    // in its record and serve as fields for aggregate items. The tests insert several rows with
    // the same dept, so the optional dept key has to accept duplicates, unlike the key on seq.
    void make(bool dept_key) {
        b.field("seq", num_size(), 'N');
        b.field("dept", 4, 'A');
        b.field("amount", num_size(), 'N');
        b.field("total", fld_number_size(FLD_FLOAT, 10, 2, true), 'N');
        b.field("cnt", num_size(), 'N');
        b.field("mean", fld_number_size(FLD_FLOAT, 10, 2, true), 'N');
        b.field("low", num_size(), 'N');
        b.field("high", num_size(), 'N');
        b.field("maxd", 4, 'A');
        std::vector<test_key> keys = {{{{"seq", false}}, 1}};
        if (dept_key) keys.push_back({{{"dept", false}}, 0});
        sl = b.object({.name = "sl", .file = file_of("sl"), .letter = file_type, .fields = {"seq", "dept", "amount"}, .keys = keys});
    }
    // The sales object made (with a key on dept when dept_key) and a select of the flags over
    // it: the select and its FROM entry.
    std::pair<uint32_t, uint32_t> select_from_sales(bool dept_key, uint16_t flags) {
        // make() has to run first because it sets sl, which sb.from() takes below. With dept_key
        // false the file has no key that delivers dept order, which is what forces a sort file in
        // the tests.
        make(dept_key);
        uint32_t sd = sb.select(flags);
        return {sd, sb.from(sd, sl)};
    }
    // An expression item whose value is the aggregate's.
    uint32_t aggregate_item(uint32_t sd, const std::string& field, int function, uint32_t argument_entry) {
        // The size is chosen for the item's value, not copied from the field: cnt, low and high
        // are described with num_size() but their items get the float size. maxd takes 4 because
        // it holds a dept, which is text of that length.
        const uint16_t size = field == "maxd" ? 4 : fld_number_size(FLD_FLOAT, 10, 2, true);
        // The leading :: is needed: inside the class the plain name finds this member, which hides
        // the helper of the same name.
        return ::aggregate_item(sb, sd, field, function, size, argument_entry,
                                [this](std::function<int()> fn) { return chain(std::move(fn)); });
    }
};

using sales_select = over_file_types<sales_fixture>;
SELECT_OVER_FILE_TYPES(sales_select, 'M', 'I');

TEST_P(sales_select, OrderByTwoFieldsOneDescendingGoesThroughASortFile) {
    auto [sd, f] = select_from_sales(false, 0);
    uint32_t d = sb.field(sd, "dept", f, 0x0001);
    // This item carries the extra bit 0x0020, and it is the one whose values come out descending:
    // within d1 the amounts run 7, 5, 5, and within d2 they run 3, 1. The repeated d1,5 stays
    // because nothing here asks for distinct rows.
    uint32_t a = sb.field(sd, "amount", f, 0x0001 | 0x0020);
    sb.order_by(sd, {d, a});
    load();
    fill({{"d2", 1}, {"d1", 5}, {"d1", 7}, {"d2", 3}, {"d1", 5}});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(ctx->flags & SEL_SORT_BUILT);
    EXPECT_EQ(ctx->sort_key.k_nparts, 2);
    EXPECT_EQ(rows(ctx, {d, a}), "d1,7 d1,5 d1,5 d2,3 d2,1");
    // The restart is given 1 to stand at the far end, and rows() is then told to walk the other
    // way. A forward reading after a restart passes 0 in that place, as the grid tests do.
    EXPECT_EQ(restart_select(ctx, 0, 1, 0), 0);
    EXPECT_EQ(rows(ctx, {d, a}, 2), "d2,1 d2,3 d1,5 d1,5 d1,7") << "read backwards from the last row";
}

// A database open that runs out of handles may close the least used sort file; the SELECT
// reopens it where it stood. A SELECT standing on no row keeps its sort file, unless it is a
// screen's.
TEST_F(sales_fixture, ADatabaseOpenMayCloseASortFileThatReopensWhereItStood) {
    auto [sd, f] = select_from_sales(false, 0);
    uint32_t a = sb.field(sd, "amount", f, 0x0001);
    sb.order_by(sd, {a});
    load();
    fill({{"d1", 4}, {"d2", 2}, {"d3", 5}, {"d4", 1}, {"d5", 3}});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_TRUE(ctx->flags & SEL_SORT_BUILT);
    ASSERT_GE(ctx->sort_handle, 0);
    // In sorted order the amounts are 1 2 3 4 5, so two fetches leave the SELECT on 2, the
    // position the reopened sort file must find again.
    ASSERT_EQ(select_next(ctx, 1), 0);
    ASSERT_EQ(select_next(ctx, 1), 0);
    EXPECT_EQ(value(ctx, a), "2");

    EXPECT_EQ(free_file_slot(1, 0), 0) << "a plain open never closes a sort file";
    // The flag is set by hand and the SELECT is not moved. That lets the same context play a
    // SELECT without a row here and still stand on amount 2 once the flag is cleared.
    ctx->flags |= SEL_NO_CURRENT;
    EXPECT_EQ(free_file_slot(1, 1), 0) << "no current row";
    ctx->flags |= SEL_SCREEN;
    EXPECT_EQ(free_file_slot(1, 1), 1) << "a screen's SELECT gives it up even so";
    EXPECT_EQ(ctx->sort_handle, -1);
    // Both flags have to go before reading on, so that the SELECT counts again as standing on
    // amount 2. The next fetch then reopens the file and returns 3, neither repeating 2 nor
    // starting over at 1.
    ctx->flags &= ~(SEL_NO_CURRENT | SEL_SCREEN);
    EXPECT_EQ(rows(ctx, {a}), "3 4 5") << "the reopened sort file goes on after its row";
}

TEST_P(sales_select, DistinctThroughASortFileDropsEqualRows) {
    auto [sd, f] = select_from_sales(false, 0x0001);
    uint32_t d = sb.field(sd, "dept", f, 0x0001);
    uint32_t a = sb.field(sd, "amount", f, 0x0001);
    // Sorting is asked for on amount alone, but rows are equal only when amount and dept both
    // match. Of the six rows the second 1,d2 and the second 5,d1 are dropped, while 5,d1 and 5,d3
    // share an amount and both stay.
    sb.order_by(sd, {a});
    load();
    fill({{"d2", 1}, {"d1", 5}, {"d1", 7}, {"d2", 1}, {"d1", 5}, {"d3", 5}});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(rows(ctx, {a, d}), "1,d2 5,d1 5,d3 7,d1");
}

TEST_P(sales_select, GroupByWithHavingWithOrWithoutASort) {
    for (bool dept_key : {false, true})
        for (bool having : {false, true}) {
            SCOPED_TRACE(std::string(dept_key ? "grouped by the key" : "grouped in a sort file") +
                         (having ? ", having sum > 5" : ""));
            // GoogleTest runs SetUp and TearDown once per test, not per turn of a loop, so each
            // turn builds its own tables here and tears them down at its end. The context is freed
            // before that, while the tables it was planned from still exist.
            set_up_afresh();
            auto [sd, f] = select_from_sales(dept_key, 0);
            uint32_t d = sb.field(sd, "dept", f, 0x0001);
            uint32_t amount = sb.field(sd, "amount", f, 0);
            uint32_t total = aggregate_item(sd, "total", 4240, amount);
            sb.group_by(sd, {d});
            if (having) {
                // The head of the aggregate list is the total, as it is the one aggregate added so
                // far, so this must stay after aggregate_item(). The offset is captured by value
                // because the chain runs long after this block has ended.
                uint32_t a = get_be24(b.ops.data() + sd + SD_AGGRS);
                sb.having(sd, chain([a] {
                    static const double five = 5;
                    // The condition is worked out on the expression stack: the group's sum, then
                    // 5, then the comparison "greater than". With sums of 12, 1 and 6 for d1, d2
                    // and d3, the group d2 is the one left out.
                    push_aggr(a);
                    expr_push_double(&five, 0x4000);
                    expr_compare(0x2000);
                    return 0;
                }));
            }
            load();
            // The two d1 rows are separated by a d2 row, so reading in the order of insertion
            // would split the group. They meet through the dept key or, without it, through the
            // sort file, which is why SEL_SORT_BUILT must be the opposite of dept_key.
            fill({{"d1", 5}, {"d2", 1}, {"d1", 7}, {"d3", 2}, {"d3", 4}});
            select_ctx* ctx = plan_select(sd, nullptr, 0);
            ASSERT_NE(ctx, nullptr);
            EXPECT_EQ((ctx->flags & SEL_SORT_BUILT) != 0, !dept_key);
            EXPECT_EQ(rows(ctx, {d, total}), having ? "d1,12 d3,6" : "d1,12 d2,1 d3,6");
            free_select(ctx);
            TearDown();
        }
}

TEST_P(sales_select, AggregatesWithoutGroupByGiveOneRowOfTotals) {
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no rows" : "five rows");
        set_up_afresh();
        auto [sd, f] = select_from_sales(false, 0x0010);
        uint32_t amount = sb.field(sd, "amount", f, 0);
        uint32_t dept = sb.field(sd, "dept", f, 0);
        // The count has no argument, hence the entry 0. The same function number, 2630, is used
        // below for amount and for dept, so the largest value has to work for numbers (7) and for
        // text (d3).
        uint32_t cnt = aggregate_item(sd, "cnt", 820, 0);
        uint32_t total = aggregate_item(sd, "total", 4240, amount);
        uint32_t mean = aggregate_item(sd, "mean", 350, amount);
        uint32_t low = aggregate_item(sd, "low", 2690, amount);
        uint32_t high = aggregate_item(sd, "high", 2630, amount);
        uint32_t maxd = aggregate_item(sd, "maxd", 2630, dept);
        load();
        // The file must exist before the SELECT is planned, even when it is to hold no rows.
        if (empty) create(sl);
        else fill({{"d1", 5}, {"d2", 1}, {"d1", 7}, {"d3", 2}, {"d3", 4}});
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(ctx->row_b.size(), ctx->row_a.size()) << "a grouping SELECT keeps two row buffers";
        // The five amounts add up to 19, and 19 / 5 gives the mean 3.8.
        EXPECT_EQ(rows(ctx, {cnt, total, mean, low, high, maxd}), empty ? "" : "5,19,3.8,1,7,d3");
        if (empty) {
            uint32_t avg = 0;
            // The aggregates form a list linked by 24-bit offsets, ended by 0. The function number
            // sits in the low 16 bits of the code, so the rest is masked off before it is compared
            // with the 350 given for mean.
            for (uint32_t a = get_be24(level.ops.data() + sd + SD_AGGRS); a; a = get_be24(level.ops.data() + a + AG_NEXT))
                if ((get_be32(level.ops.data() + a + AG_CODE) & 0xFFFF) == 350) avg = a;
            // push_aggr() is passed just the aggregate's offset, so the SELECT it belongs to is
            // set up beforehand. A top of -1 is the empty stack; the average is then read from
            // wherever top points after the push.
            current_select = ctx;
            expr_stack.top = -1;
            push_aggr(avg);
            // A plain 0.0 / 0 would give NaN, which equals nothing, so this also shows that the
            // division by a count of zero does not take place.
            EXPECT_EQ(expr_stack.value[expr_stack.top].number, 0) << "avg over no rows";
            expr_stack.top = -1;
        }
        free_select(ctx);
        TearDown();
    }
}

TEST_P(sales_select, ACancelWhileTheSortFileFillsGivesUpTheSelect) {
    auto [sd, f] = select_from_sales(false, 0x0040);
    uint32_t a = sb.field(sd, "amount", f, 0x0001);
    (void)a;
    int seen = 0;
    // The chain accepts each row it sees, so the cancel is the one thing that can stop the
    // filling. It is raised during the second of three rows, and a count of 2 proves that the
    // third was not looked at. Capturing seen by reference works because the chain runs inside
    // plan_select(), while the local is alive.
    sb.where(sd, chain([&seen] {
        if (++seen == 2) sort_cancel = 1;
        static const double yes = 1;
        expr_push_double(&yes, 0x4000);
        return 0;
    }));
    load();
    fill({{"d1", 5}, {"d2", 1}, {"d1", 7}});
    // The list of columns ends with a {0, 0} entry. The 1 beside amount asks for ascending order;
    // a 0 there gives descending order.
    std::vector<sel_sort_column> cols = {{b.field_offset("amount"), 1}, {0, 0}};
    EXPECT_EQ(plan_select(sd, cols.data(), 1), nullptr);
    EXPECT_EQ(seen, 2) << "filling stopped at the cancel";
    // The cancelled path has to undo its global state as the normal one does: no sort may stay
    // marked as interruptible and no SELECT may stay active, since there is no context left to
    // free.
    EXPECT_EQ(sort_interruptible, 0);
    EXPECT_FALSE(select_active());
}

// A busy window as the screen run time installs it: counts its calls, and its Cancel button
// is pressed at the poll given.
struct test_busy {
    static inline int opened = 0, kind = 0, polls = 0, closed = 0, cancel_at = 0, interruptible = 0;
    static inline uint64_t now = 0;
    static void open(int k) {
        ++opened;
        kind = k;
        // Clearing the flag as the window opens keeps a Cancel from an earlier sort from ending
        // the new one.
        sort_cancel = 0;
    }
    static void poll() {
        // The value is copied while the sort runs, because sort_interruptible is back at 0 by the
        // time plan_select() returns.
        interruptible = sort_interruptible;
        // The count is raised before the comparison, so it is at least 1 here and a cancel_at of 0
        // means that Cancel is not pressed.
        if (++polls == cancel_at) sort_cancel = 1;
    }
    static void close() { ++closed; }
    static void reset(int cancel) {
        opened = kind = polls = closed = interruptible = 0;
        cancel_at = cancel;
    }
};
const sort_busy_window test_busy_window = {test_busy::open, test_busy::poll, test_busy::close};

class busy_sort : public sales_fixture {
protected:
    uint32_t sd = 0, e_amount = 0;
    void SetUp() override {
        sales_fixture::SetUp();
        make(false);
        batch_mode = 1;  // messages go to the batch output
        test_busy::now = 1'000'000;
        // The clock advances when it is read, not with real time, so sorting eight rows passes for
        // a long sort without the test having to wait.
        set_clock([] { return test_busy::now += 1000; });  // a second passes at every look
        set_sort_busy_window(&test_busy_window);
    }
    // The window, the clock and batch_mode are global to the process, so they are put back before
    // the base class cleans up; otherwise later tests would run with them.
    void TearDown() override {
        set_sort_busy_window(nullptr);
        set_clock(nullptr);
        status_clear();
        batch_mode = 0;
        sales_fixture::TearDown();
    }
    // A SELECT of amounts over eight rows, of a screen or not, ordered by amount or not.
    void build(uint16_t flags, bool order) {
        sd = sb.select(flags);
        uint32_t f = sb.from(sd, sl);
        e_amount = sb.field(sd, "amount", f, 0x0001);
        if (order) sb.order_by(sd, {e_amount});
        load();
        fill({{"d1", 5}, {"d2", 1}, {"d1", 7}, {"d3", 2}, {"d2", 9}, {"d1", 4}, {"d3", 3}, {"d2", 8}});
    }
};

TEST_F(busy_sort, ALongSortOfTheScreensSelectShowsTheBusyWindowAndItsCancelWorks) {
    build(0x0040, false);
    std::vector<sel_sort_column> by_amount = {{b.field_offset("amount"), 1}, {0, 0}};
    test_busy::reset(2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(plan_select(sd, by_amount.data(), 1), nullptr) << "cancelled";
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(test_busy::opened, 1);
    EXPECT_EQ(test_busy::kind, 1) << "Sorting...";
    EXPECT_EQ(test_busy::polls, 2) << "the cancel is seen after the row it came with";
    EXPECT_EQ(test_busy::closed, 1);
    EXPECT_EQ(test_busy::interruptible, 1) << "a user-chosen sort of the screen";
    EXPECT_EQ(sort_interruptible, 0);
    EXPECT_NE(out.find("Reverting to default sort order!"), std::string::npos) << out;
    EXPECT_FALSE(select_active());

    // Not cancelled: the window closes when the sort file is built.
    test_busy::reset(0);
    select_ctx* ctx = plan_select(sd, by_amount.data(), 1);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(test_busy::opened, 1);
    EXPECT_GT(test_busy::polls, 0);
    EXPECT_EQ(test_busy::closed, 1);
    EXPECT_EQ(rows(ctx, {e_amount}), "1 2 3 4 5 7 8 9");
    free_select(ctx);
}

TEST_F(busy_sort, OtherSortsShowNoBusyWindow) {
    build(0, true);
    // Cancel would be pressed at the very first poll, so if this sort did poll the window it would
    // be given up and the plan would fail. The third argument of plan_select() is 1, as in the
    // test above, so that argument alone does not bring up the window.
    test_busy::reset(1);
    select_ctx* ctx = plan_select(sd, nullptr, 1);
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(ctx->flags & SEL_SORT_BUILT);
    EXPECT_EQ(test_busy::opened, 0);
    EXPECT_EQ(rows(ctx, {e_amount}), "1 2 3 4 5 7 8 9");
    free_select(ctx);
}

}  // namespace
