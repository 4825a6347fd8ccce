// Writes that keep a screen's SELECT consistent, objects used behind a SELECT's back, a sort
// file closed and reopened, and a data grid's chosen sort order.
#include "select_fixture.h"

namespace {

// The bits can be combined in one condition: LT | EQ is 0x5000, the "at most" that the descending
// key test passes as a number.
constexpr uint16_t LT = 0x4000, EQ = 0x1000, GT = 0x2000;

// Tests call make() for the usual object, SELECT and four rows, and keep the item entries in the
// members to read values back. Those who need another shape call describe_g() alone, or describe
// an object of their own, and then do load(), create() and the inserts themselves.
class grid_fixture : public select_test {
protected:
    uint32_t g = 0, sd = 0, e_seq = 0, e_amount = 0, e_name = 0;

    // The object g (seq, name, amount) keyed by seq, with a field "other" beside it.
    void describe_g() {
        b.field("seq", num_size(), 'N');
        b.field("name", 8, 'A');
        b.field("amount", num_size(), 'N');
        // This field is described but left out of the object's field list below, which makes it a
        // column the SELECT cannot sort by.
        b.field("other", 4, 'A');
        g = b.object({.name = "g", .file = file_of("g"), .letter = file_type, .fields = {"seq", "name", "amount"},
                      .keys = {{{{"seq", false}}, 1}}});
    }
    void make(uint16_t flags, bool order_by_amount, bool filter) {
        describe_g();
        sd = sb.select(flags);
        uint32_t f = sb.from(sd, g);
        e_seq = sb.field(sd, "seq", f, 0x0001);
        e_name = sb.field(sd, "name", f, 0x0001);
        e_amount = sb.field(sd, "amount", f, 0x0001);
        if (order_by_amount) sb.order_by(sd, {e_amount});
        // The amounts inserted below are at most 5, so every row passes "less than 10" at first. A
        // test has to update a row to make it fail the filter.
        if (filter) sb.ranges(e_amount, {{{LT, sb.number(10, num_size())}}});
        load();
        create(g);
        // The amounts are out of step with seq on purpose: by amount the seqs run 4 2 3 1. The
        // last insert leaves seq 4 in the record buffer, which one test depends on. A failing
        // ASSERT here ends make() but not the test that called it.
        for (auto [seq, amount] : std::vector<std::pair<int, int>>{{1, 5}, {2, 3}, {3, 4}, {4, 1}})
            ASSERT_EQ(insert_row(g, {{"seq", std::to_string(seq)}, {"name", "N" + std::to_string(seq)},
                                     {"amount", std::to_string(amount)}}),
                      0);
    }
    std::string seqs(select_ctx* ctx) { return rows(ctx, {e_seq}); }
};

using grid_writes = over_file_types<grid_fixture>;
SELECT_OVER_FILE_TYPES(grid_writes, 'M', 'I');

TEST_P(grid_writes, AnUpdatedGridRowThatNoLongerQualifiesLeavesTheSortFile) {
    make(0x0040 | 0x0080, true, true);
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    screen_select = ctx;
    ASSERT_EQ(select_next(ctx, 1), 0);
    ASSERT_EQ(select_next(ctx, 1), 0);
    EXPECT_EQ(value(ctx, e_seq), "2");
    // The row is brought into the object's record before the field is changed. Done the other way
    // round, loading the row would overwrite the new amount.
    sel_load_row(ctx);
    // 50 fails the filter "less than 10", so the update has to take the row out of the sort file
    // as well as write it.
    set_num(g, "amount", 50);
    EXPECT_EQ(sel_update(obj(g), 0, 0), 0);
    // The row the SELECT stood on has just left the sort file, yet the next fetch must go on from
    // its place to seq 3, amount 4.
    ASSERT_EQ(select_next(ctx, 1), 0);
    sel_load_row(ctx);
    // 2 still passes the filter, but the row now sorts between amounts 1 and 5 with its new value.
    // The restart below reads the sort file again from the front to show both changes.
    set_num(g, "amount", 2);
    EXPECT_EQ(sel_update(obj(g), 0, 0), 0);
    ASSERT_EQ(restart_select(ctx, 0, 0, 0), 0);
    EXPECT_EQ(rows(ctx, {e_seq, e_amount}), "4,1 3,2 1,5") << "seq 2 (now 50) is gone, seq 3 rewritten";
}

TEST_P(grid_writes, AKeyChangeAndTheGridsEndKeepTheStampOfTheLastResync) {
    make(0x0040 | 0x0080, true, false);
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    screen_select = ctx;
    obj_info* info = obj_state(obj(g));
    EXPECT_EQ(info->synced_stamp, 0u);
    ASSERT_EQ(select_next(ctx, 1), 0);
    sel_load_row(ctx);
    set_num(g, "amount", 2);  // not a key field: nothing to re-synchronise
    ASSERT_EQ(sel_update(obj(g), 0, 0), 0);
    EXPECT_EQ(info->synced_stamp, 0u);
    sel_load_row(ctx);
    set_num(g, "seq", 40);  // as an assignment does: the field and the records that hold it
    double forty = 40;
    // The field is written a second time through its own address. Its size is taken from the
    // loaded description, since double_to_fld() needs it to encode the number.
    uint32_t seq = b.field_offset("seq");
    double_to_fld(&forty, get_be16(level.ops.data() + seq + 11), field_addr(nullptr, seq, 0, obj(g)));
    // The stamp must be saved ahead of the update, because the update itself changes it. What
    // synced_stamp receives is the value from before the write, not the new one.
    uint32_t before = info->stamp;
    ASSERT_NE(before, 0u);
    ASSERT_EQ(sel_update(obj(g), 0, 0), 0);
    // only a database object of this process's connection compares its before image
    EXPECT_EQ(info->synced_stamp, GetParam() == 'I' ? before : 0u);
    EXPECT_NE(info->stamp, before);
    // Ending the SELECT copies the stamp the object has at that moment, so it is read before
    // free_select(). The info belongs to the object rather than to the SELECT and can still be
    // examined afterwards.
    uint32_t at_end = info->stamp;
    free_select(ctx);
    EXPECT_EQ(info->synced_stamp, at_end);
    EXPECT_TRUE(info->state & OST_RESYNC);
}

TEST_P(grid_writes, AnInsertIntoAGridsObjectMarksTheScreenForRefresh) {
    make(0x0040 | 0x0080, true, false);
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    screen_refresh_pending = 0;
    // make() inserted seq 4 last, and the key on seq takes no duplicates. A refused insert must
    // leave the refresh flag alone.
    EXPECT_EQ(sel_insert(obj(g)), -1) << "the record buffer still holds seq 4";
    EXPECT_EQ(screen_refresh_pending, 0);
    screen_select = ctx;
    // A seq that is not in the file yet lets the same record go in. The amount still comes from
    // seq 4.
    set_num(g, "seq", 9);
    EXPECT_EQ(sel_insert(obj(g)), 0);
    EXPECT_EQ(screen_refresh_pending, 1);
    // The flag is global, so it is put back for the tests that follow.
    screen_refresh_pending = 0;
}

TEST_P(grid_writes, AnObjectUsedBetweenFetchesEndsAPlainSelectButNotAScreenSelect) {
    for (bool screen : {false, true}) {
        SCOPED_TRACE(screen ? "screen SELECT" : "SELECT block");
        set_up_afresh();
        make(screen ? 0x0040 : 0, false, false);
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        ASSERT_NE(ctx, nullptr);
        ASSERT_EQ(select_next(ctx, 1), 0);
        // Reading the object directly moves it away from the row the SELECT fetched last. A
        // screen's SELECT finds its place again, while a plain one stops the program with error
        // 10002 instead of going on from the wrong row.
        ASSERT_EQ(obj_read_seq(obj(g), NAV_NEXT, nullptr, 0), 0);
        if (screen) {
            EXPECT_EQ(select_next(ctx, 1), 0);
        } else {
            EXPECT_THROW(select_next(ctx, 1), tidy_up_exit);
            EXPECT_EQ(hooks_seen.io_operation, "GET NEXT (SELECT)");
            EXPECT_EQ(iserrno, 10002);
        }
        // This has to happen after the error too: the exception leaves the context planned, and
        // the next turn starts with fresh tables.
        free_select(ctx);
        TearDown();
    }
}

TEST_P(grid_writes, AClosedSortFileReopensOnTheRowItWasOn) {
    make(0, true, false);
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(select_next(ctx, 1), 0);
    ASSERT_EQ(select_next(ctx, 1), 0);
    // The SELECT stands on seq 2, the second of 4 2 3 1. The close drops the handle but not the
    // position, so the rest must read 3 1.
    close_level_sort_files();
    EXPECT_LT(ctx->sort_handle, 0);
    EXPECT_EQ(seqs(ctx), "3 1");
    EXPECT_FALSE(ctx->flags & SEL_NO_CURRENT);
}

TEST_P(grid_writes, AGridsChosenSortOrderStopsAtAColumnItCannotSortBy) {
    make(0x0040, false, false);
    // The columns are taken in turn until one cannot be used: amount is accepted, descending
    // because of its 0, and "other" ends the list, leaving an order of one item. Amounts 5 4 3 1
    // then give the seqs 1 3 2 4.
    std::vector<sel_sort_column> cols = {{b.field_offset("amount"), 0}, {b.field_offset("other"), 1}, {0, 0}};
    select_ctx* ctx = plan_select(sd, cols.data(), 0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(ctx->order_list.size(), 1u);
    EXPECT_TRUE(ctx->order_list[0]->flags & SI_DESC);
    EXPECT_TRUE(ctx->flags & SEL_SORT_BUILT);
    EXPECT_EQ(seqs(ctx), "1 3 2 4");
}

TEST_P(grid_writes, APinnedLeadingPartSkipsPastItsValueWhenTheNextPartEnds) {
    b.field("a", num_size(), 'N');
    b.field("bb", num_size(), 'N');
    uint32_t t = b.object({.name = "t", .file = file_of("t"), .letter = file_type, .fields = {"a", "bb"},
                           .keys = {{{{"a", false}, {"bb", false}}, 0}}});
    uint32_t s = sb.select(0);
    uint32_t f = sb.from(s, t);
    uint32_t ea = sb.field(s, "a", f, 0x0001);
    uint32_t eb = sb.field(s, "bb", f, 0x0001);
    // The outer list holds alternatives and the inner one conditions that must hold together. So a
    // is 1 or 3, while bb has a single alternative with two limits, above 1 and below 3, which
    // leaves just 2.
    sb.ranges(ea, {{{EQ, sb.number(1, num_size())}}, {{EQ, sb.number(3, num_size())}}});
    sb.ranges(eb, {{{GT, sb.number(1, num_size())}, {LT, sb.number(3, num_size())}}});
    load();
    create(t);
    for (int a = 1; a <= 3; a++)
        for (int bb = 1; bb <= 6; bb++)
            ASSERT_EQ(insert_row(t, {{"a", std::to_string(a)}, {"bb", std::to_string(bb)}}), 0);
    select_ctx* ctx = plan_select(s, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(rows(ctx, {ea, eb}), "1,2 3,2");
    // Reading the file from end to end would take 18 rows. The count therefore checks the way the
    // rows are found, which the result alone could not show.
    EXPECT_EQ(info(t)->gets, 6u) << "(1,2) (1,3) (2,1) (3,2) (3,3) and the end: past bb = 3 the scan skips to the next a";
}

TEST_P(grid_writes, AFilterOnANonKeyFieldPassesEitherAlternative) {
    describe_g();
    sd = sb.select(0);
    uint32_t f = sb.from(sd, g);
    e_seq = sb.field(sd, "seq", f, 0x0001);
    e_name = sb.field(sd, "name", f, 0);
    // Name is in no key, so these alternatives cannot position the read and are tested on the rows
    // instead. Both together make one filter, and a row passes when either of them matches.
    sb.ranges(e_name, {{{EQ, sb.text("N2")}}, {{EQ, sb.text("N4")}}});
    load();
    create(g);
    for (int seq = 1; seq <= 5; seq++)
        ASSERT_EQ(insert_row(g, {{"seq", std::to_string(seq)}, {"name", "N" + std::to_string(seq)}}), 0);
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->objects[0]->filters.size(), 1u);
    EXPECT_EQ(seqs(ctx), "2 4");
}

TEST_P(grid_writes, ADescendingKeyPartStartsFromItsUpperBound) {
    b.field("a", num_size(), 'N');
    uint32_t t = b.object({.name = "t", .file = file_of("t"), .letter = file_type, .fields = {"a"}, .keys = {{{{"a", true}}, 0}}});
    uint32_t s = sb.select(0);
    uint32_t f = sb.from(s, t);
    uint32_t ea = sb.field(s, "a", f, 0x0001);
    // The range is above 5 and at most 9. As the key runs downwards, the upper limit is where
    // reading begins and the lower one is where it ends.
    sb.ranges(ea, {{{GT, sb.number(5, num_size())}, {0x5000, sb.number(9, num_size())}}});
    load();
    create(t);
    for (int a = 1; a <= 12; a++) ASSERT_EQ(insert_row(t, {{"a", std::to_string(a)}}), 0);
    select_ctx* ctx = plan_select(s, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(rows(ctx, {ea}), "9 8 7 6");
    // The five reads are 9, 8, 7, 6 and the 5 that fails the lower limit. Starting at the top of
    // the key would add 12, 11 and 10.
    EXPECT_EQ(info(t)->gets, 5u) << "positioned at 9, stopped at 5";
}

TEST(select_extremes, HighAndLowValuesOfKeyParts) {
    desc_builder b;
    struct extreme_case {
        const char* name;
        uint16_t size;
        char type;
        double high, low;
    };
    // The extremes do not follow one rule: four unsigned binary digits reach 65535, more than four
    // nines, while eight signed digits stop at 99999999 on either side.
    const std::vector<extreme_case> cases = {
        {"small", fld_number_size(FLD_BINARY, 4, 0, false), 'N', 65535, 0},
        {"wide", fld_number_size(FLD_BINARY, 8, 0, true), 'N', 99999999, -99999999},
        {"day", fld_number_size(FLD_BINARY, 4, 0, false), 'D', 65535, 0},
    };
    for (const extreme_case& c : cases) b.field(c.name, c.size, c.type);
    b.field("text", 3, 'A');
    const unsigned char* saved = op_table_base;
    // There is no fixture to load the tables, so the base is pointed at the builder's own bytes.
    // This comes after the last b.field(), as adding to the table may move it, and the old base is
    // restored before b goes out of scope.
    op_table_base = b.ops.data();
    for (const extreme_case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char v[8] = {};
        double d;
        set_extreme_value(v, b.field_offset(c.name), true);
        fld_to_double(v, c.size, &d);
        EXPECT_EQ(d, c.high);
        set_extreme_value(v, b.field_offset(c.name), false);
        fld_to_double(v, c.size, &d);
        EXPECT_EQ(d, c.low);
    }
    unsigned char t[3];
    set_extreme_value(t, b.field_offset("text"), true);
    EXPECT_EQ(t[0], 0xFF);
    op_table_base = saved;
}

}  // namespace
