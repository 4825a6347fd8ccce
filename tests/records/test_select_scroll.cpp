// Screen SELECTs and FOR UPDATE: scroll lists replayed in both directions, rewinding and
// reseeking onto the program's record, and rows whose records went away.
#include "format/op_layout.h"
#include "records/scroll.h"
#include "select_fixture.h"

namespace {

class grid_select : public select_test {
protected:
    // Entries of the SELECT being tested; next() reads its result through seq_entry, so a test
    // that builds its own SELECT has to set it.
    uint32_t seq_entry = 0, name_entry = 0;

    uint32_t make_object(char letter) {
        b.field("seq", num_size(), 'N');
        b.field("name", 8, 'A');
        b.field("amount", num_size(), 'N');
        std::vector<test_key> keys;
        // Type 'S' gets no key, so tests that include it must position by reading in sequence; the
        // other types have a unique key on seq.
        if (letter != 'S') keys = {{{{"seq", false}}, 1}};
        return b.object({.name = "g", .file = letter == 'I' ? file_of("g") : dir.str() + "/g", .letter = letter, .fields = {"seq", "name", "amount"},
                         .keys = keys});
    }
    // Bit 0x0040 makes it a screen SELECT; callers add 0x0080 for FOR UPDATE.
    uint32_t screen_select_over(uint32_t o, uint16_t flags) {
        uint32_t sd = sb.select(static_cast<uint16_t>(0x0040 | flags));
        uint32_t f = sb.from(sd, o);
        seq_entry = sb.field(sd, "seq", f, 0x0001);
        name_entry = sb.field(sd, "name", f, 0x0001);
        return sd;
    }
    // A failed ASSERT in here leaves fill() alone, and the calling test carries on with the rows
    // inserted so far.
    void fill(uint32_t o, const std::vector<std::pair<int, int>>& rows_in) {
        create(o);
        for (auto [seq, amount] : rows_in)
            ASSERT_EQ(insert_row(o, {{"seq", std::to_string(seq)}, {"name", "N" + std::to_string(seq)},
                                     {"amount", std::to_string(amount)}}),
                      0);
    }
    // Direction 1 fetches forwards and 2 backwards. Any nonzero result, at either end, becomes
    // "-", so a series of fetches can be compared as one string.
    std::string next(select_ctx* ctx, int direction) {
        return select_next(ctx, direction) == 0 ? value(ctx, seq_entry) : "-";
    }
};


TEST_F(grid_select, ASelectOverMemoryFilesOnlyKeepsNoScrollList) {
    uint32_t g = make_object('M');
    uint32_t sd = screen_select_over(g, 0);
    load();
    fill(g, {{1, 0}});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->scroll, nullptr);
    EXPECT_EQ(ctx->order_list.size(), 1u) << "a screen SELECT shows its first object's key order";
}


using grid_over_types = over_file_types<grid_select>;
// The alias names a suite of its own, so the same fixture can run over another list of types
// further down.
SELECT_OVER_FILE_TYPES(grid_over_types, 'M', 'I');

TEST_P(grid_over_types, AForUpdateScanSkipsARowWhoseRecordWasDeleted) {
    uint32_t g = make_object(file_type);
    uint32_t sd = sb.select(0x0080);
    uint32_t f = sb.from(sd, g);
    seq_entry = sb.field(sd, "seq", f, 0x0001);
    uint32_t amount = sb.field(sd, "amount", f, 0x0001);
    // amount is in no key, so the rows go through a sort: seq 4, 2, 3, 1 for amounts 1, 3, 4, 5.
    sb.order_by(sd, {amount});
    load();
    fill(g, {{1, 5}, {2, 3}, {3, 4}, {4, 1}});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(ctx->flags & SEL_SORT_BUILT);
    EXPECT_EQ(ctx->row_length, PB_SIZE + 8) << "the row starts with the record position";
    EXPECT_EQ(next(ctx, 1), "4");
    // The delete goes through the object layer after the sort was built, so the sorted row for seq
    // 3 still exists and its record does not.
    set_num(g, "seq", 3);
    ASSERT_EQ(obj_read_key(obj(g), 0, nullptr, 0), 0);
    ASSERT_EQ(obj_delete(obj(g)), 0);
    std::string rest;
    for (int i = 0; i < 3; i++) rest += next(ctx, 1);
    EXPECT_EQ(rest, "21-") << "seq 3 (amount 4) is gone";
}


using scroll_over_types = over_file_types<grid_select>;
// Memory files are left out because a SELECT over them has no scroll list.
SELECT_OVER_FILE_TYPES(scroll_over_types, 'S', 'I');

TEST_P(scroll_over_types, ScrollingBackReplaysRowsWithoutReadingTheObject) {
    uint32_t g = make_object(file_type);
    uint32_t sd = screen_select_over(g, 0);
    load();
    fill(g, {{1, 0}, {2, 0}, {3, 0}, {4, 0}});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_NE(ctx->scroll, nullptr);
    EXPECT_EQ(sel_row_state(ctx), -1);
    std::string seen;
    for (int d : {1, 1, 1}) seen += next(ctx, d);
    // The read counter is noted here; the three fetches back must leave it unchanged.
    unsigned gets = info(g)->gets;
    for (int d : {2, 2, 2}) seen += next(ctx, d);
    EXPECT_EQ(sel_row_state(ctx), -1) << "before the first row";
    EXPECT_EQ(info(g)->gets, gets) << "replayed from the scroll list";
    // From before the first row, 1, 2 and 3 come again, 4 is new, and the fifth fetch finds the
    // end.
    for (int d : {1, 1, 1, 1, 1}) seen += next(ctx, d);
    EXPECT_EQ(seen, "12321-1234-");
    EXPECT_EQ(sel_row_state(ctx), 1) << "after the last row";
}

TEST_P(grid_over_types, ReseekingStartsFromTheProgramsCurrentRecord) {
    uint32_t g = make_object(file_type);
    uint32_t sd = screen_select_over(g, 0);
    load();
    fill(g, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    std::string first = next(ctx, 1);
    first += next(ctx, 1);
    EXPECT_EQ(first, "12");
    set_num(g, "seq", 4);
    ASSERT_EQ(reseek_select(ctx, 0, 1, 0), 0);
    EXPECT_EQ(value(ctx, seq_entry), "4");
    // The qualified name picks the program's field; the plain value() used above takes a SELECT
    // entry.
    EXPECT_EQ(get_be32(objects_test::value("seq")), 4u) << "the row is loaded into the program";
    std::string after = next(ctx, 1);
    after += next(ctx, 1);
    EXPECT_EQ(after, "5-");

    set_num(g, "seq", 3);
    // The second argument turns the SELECT round, so the rows now run from seq 3 down to 1.
    ASSERT_EQ(reseek_select(ctx, 1, 0, 0), 0) << "reversed";
    EXPECT_TRUE(ctx->flags & SEL_REVERSE);
    std::string back = value(ctx, seq_entry);
    for (int i = 0; i < 3; i++) back += next(ctx, 2);
    // with rows in a scroll list (tables keep one) the row already shown is skipped
    EXPECT_EQ(back, ctx->scroll ? "21--" : "321-");
    // Ties the expectation chosen above to the file type, so a scroll list lost for tables cannot
    // pass unnoticed.
    EXPECT_EQ(ctx->scroll != nullptr, file_type == 'I');
}

TEST_P(scroll_over_types, AForUpdateGridReplaySkipsRowsThatNoLongerQualify) {
    uint32_t g = make_object(file_type);
    uint32_t sd = screen_select_over(g, 0x0080);
    // screen_select_over() does not return its FROM entry, so the offset is read back from the
    // SELECT's 24-bit field.
    uint32_t amount = sb.field(sd, "amount", get_be24(b.ops.data() + sd + SD_FROM), 0x0001);
    // Amounts 1 to 4 pass this range against 10; the 50 written later does not.
    sb.ranges(amount, {{{0x4000, sb.number(10, num_size())}}});
    load();
    fill(g, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_NE(ctx->scroll, nullptr);
    // An item holds positions and no field values, so a replay has to read the record again and
    // can find that it no longer qualifies.
    EXPECT_EQ(ctx->scroll->item_size, PBS_SIZE) << "record position and sort position";
    std::string seen;
    for (int i = 0; i < 3; i++) seen += next(ctx, 1);
    // Starting at the first record and reading twice lands on seq 2; a keyed read would not do for
    // type 'S', which has no key.
    ASSERT_EQ(obj_start(obj(g), NAV_FIRST, nullptr, 0), 0);
    ASSERT_EQ(obj_read_seq(obj(g), NAV_NEXT, nullptr, 0), 0);
    ASSERT_EQ(obj_read_seq(obj(g), NAV_NEXT, nullptr, 0), 0);
    set_num(g, "amount", 50);
    ASSERT_EQ(obj_update(obj(g), 0, nullptr, 0), 0);
    // The row shown last is seq 3, so one step back passes over seq 2 and delivers seq 1.
    seen += next(ctx, 2);
    EXPECT_EQ(sel_row_state(ctx), 0);
    for (int i = 0; i < 3; i++) seen += next(ctx, 1);
    EXPECT_EQ(seen, "123" "1" "34-") << "seq 2 left the SELECT and is skipped both ways";
    // Items count from 0, so 1 is the item of seq 2.
    ctx->scroll->current = 1;
    EXPECT_EQ(sel_row_state(ctx), -2) << "the gone row's item keeps an empty record position";
}

}  // namespace
