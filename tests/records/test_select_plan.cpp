// The SELECT planner: key scores, hints, database-only keys, ORDER BY delivered forwards or in
// reverse, its trace, and the limits it refuses.
#include "format/op_layout.h"
#include "select_fixture.h"

namespace {

// Range operators for sb.ranges. An EQ range binds a key part to one value, while a GT range
// leaves it open above.
constexpr uint16_t EQ = 0x1000, GT = 0x2000;

class plan_select_test : public traced_select_test {
protected:
    void SetUp() override {
        traced_select_test::SetUp();
        b.field("a", num_size(), 'N');
        b.field("b", num_size(), 'N');
        b.field("name", 8, 'A');
    }
    // A memory file `name` of the one field, keyed on it (key flags 1: unique).
    uint32_t one_field_object(const std::string& name, const std::string& field, uint16_t key_flags) {
        // The false beside the field name makes the key part ascending. The object name is also
        // the file name, so objects within one test need different names.
        return b.object({.name = name, .file = name, .letter = 'M', .fields = {field}, .keys = {{{{field, false}}, key_flags}}});
    }
};

TEST_F(plan_select_test, KeysAreChosenByScore) {
    struct key_case {
        const char* what;
        std::vector<test_key> keys;
        // Key the SELECT is told to use, counted from 1 like the expected key below; 0 gives no
        // hint.
        int hint;
        // bind_a and bind_b put EQ 5 on a and EQ 50 on b, range_b puts GT 50 on b. No case sets
        // bind_b and range_b together.
        bool bind_a, bind_b, range_b;
        std::vector<std::pair<std::string, bool>> order;  // ORDER BY field, descending
        int key;
        bool backwards, sort;
    };
    // In the third case key 2 carries flag 2, which also rules out key 3 although that one is
    // unique and fully bound, so key 1 is left with nothing bound. In the ORDER BY cases an
    // ascending key (a, b) read backwards gives both parts descending; a DESC, b matches neither
    // direction and has to be sorted.
    const std::vector<key_case> cases = {
        {"the unique key fully bound wins", {{{{"a", false}}, 0}, {{{"a", false}, {"b", false}}, 1}}, 0, true, true,
         false, {}, 2, false, false},
        {"an index hint is the only key scored", {{{{"a", false}}, 0}, {{{"a", false}, {"b", false}}, 1}}, 1, true,
         true, false, {}, 1, false, false},
        {"a database-only key and those after it are never chosen",
         {{{{"name", false}}, 0}, {{{"a", false}}, 2}, {{{"a", false}, {"b", false}}, 1}}, 0, true, true, false, {}, 1,
         false, false},
        {"a range on the first part beats an unbound key", {{{{"name", false}}, 0}, {{{"b", false}}, 0}}, 0, false,
         false, true, {}, 2, false, false},
        {"ORDER BY a DESC, b DESC reads the key backwards", {{{{"a", false}, {"b", false}}, 0}}, 0, false, false,
         false, {{"a", true}, {"b", true}}, 1, true, false},
        {"ORDER BY a DESC, b needs a sort", {{{{"a", false}, {"b", false}}, 0}}, 0, false, false, false,
         {{"a", true}, {"b", false}}, 1, false, true},
        {"ORDER BY b needs a sort", {{{{"a", false}, {"b", false}}, 0}}, 0, false, false, false, {{"b", false}}, 1,
         false, true},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_up_afresh();
        uint32_t t = b.object({.name = "t", .file = "t", .letter = 'M', .fields = {"a", "b", "name"}, .keys = c.keys});
        // A hint takes two settings: bit 0x0008 on the SELECT and the key number on the FROM
        // entry.
        uint32_t sd = sb.select(c.hint ? 0x0008 : 0);
        uint32_t f = sb.from(sd, t, 0, c.hint);
        uint32_t ea = sb.field(sd, "a", f, 0x0001 | (c.bind_a ? 0x0200 : 0) | (c.order.size() && c.order[0].second ? 0x0020 : 0));
        uint32_t eb = sb.field(sd, "b", f, 0x0001 | (c.bind_b ? 0x0200 : 0));
        uint32_t en = sb.field(sd, "name", f, 0x0001);
        if (c.bind_a) sb.ranges(ea, {{{EQ, sb.number(5, num_size())}}});
        if (c.bind_b) sb.ranges(eb, {{{EQ, sb.number(50, num_size())}}});
        if (c.range_b) sb.ranges(eb, {{{GT, sb.number(50, num_size())}}});
        std::vector<uint32_t> order;
        for (auto& [fname, desc] : c.order) {
            uint32_t e = fname == "a" ? ea : eb;
            // The descending bit is ORed into the builder's big-endian bytes, so this has to
            // happen before load(). For a the bit may be set already, which does no harm.
            if (desc) put_be16(b.ops.data() + e + SF_FLAGS, get_be16(b.ops.data() + e + SF_FLAGS) | 0x0020);
            order.push_back(e);
        }
        sb.order_by(sd, order);
        (void)en;
        load();
        create(t);
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(ctx->objects[0]->key, c.key);
        EXPECT_EQ((ctx->objects[0]->flags & SO_BACKWARDS) != 0, c.backwards);
        // Either flag counts as a sort: one already filled while planning, or one that is still to
        // come.
        EXPECT_EQ((ctx->flags & (SEL_SORT_REQUIRED | SEL_SORT_BUILT)) != 0, c.sort);
        free_select(ctx);
        TearDown();
    }
}

TEST_F(plan_select_test, TheTraceShowsTheCombinationsAndTheExtractionOrder) {
    uint32_t t = b.object({.name = "t", .file = "t", .letter = 'M', .fields = {"a", "b", "name"},
                           .keys = {{{{"a", false}}, 0}, {{{"a", false}, {"b", false}}, 1}}});
    uint32_t sd = sb.select(0);
    uint32_t f = sb.from(sd, t);
    uint32_t ea = sb.field(sd, "a", f, 0x0201);
    uint32_t eb = sb.field(sd, "b", f, 0x0201);
    sb.ranges(ea, {{{EQ, sb.number(5, num_size())}}});
    sb.ranges(eb, {{{EQ, sb.number(50, num_size())}}});
    load();
    create(t);
    // Mode -1 lists the combinations tried as well as the extraction order; mode 1, used further
    // down, leaves the combinations out.
    trace(-1);
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    // In "t(2) 2 (0/2)*" the first parentheses hold the key number, the next figure is the score
    // and the one after the slash is the cost. With a single object the cost is its score, 2.
    EXPECT_EQ(lines, (std::vector<std::string>{"Object/Index combinations tried:", "  t(2) 2 (0/2)*", "Extraction order:",
                                               "  t - index 2", "    a - range", "    b - range"}));
    // Both parts of the unique key 2 are bound by EQ, so at most one record can match.
    EXPECT_TRUE(ctx->objects[0]->flags & SO_SINGLE_ROW);
    lines.clear();
    free_select(ctx);
    trace(1);
    ctx = plan_select(sd, nullptr, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"Extraction order:", "  t - index 2", "    a - range", "    b - range"}));
}

TEST_F(plan_select_test, OuterJoinGroupsStayContiguousAndAfterTheirParent) {
    uint32_t oa = one_field_object("oa", "a", 0);
    uint32_t ob = one_field_object("ob", "a", 0);
    uint32_t oc = one_field_object("oc", "b", 0);
    uint32_t sd = sb.select(0);
    // The last two arguments are the join group and its parent. oa and oc form group 1 and ob
    // alone is group 2 below it, so plain FROM order (oa ob oc) would split group 1.
    uint32_t fa = sb.from(sd, oa, 0, 0, 1, 0);
    uint32_t fb = sb.from(sd, ob, 0, 0, 2, 1);
    sb.from(sd, oc, 0, 0, 1, 0);
    sb.join({sb.field(sd, "a", fa, 0x0001), sb.field(sd, "a", fb, 0x0001)});
    load();
    for (uint32_t o : {oa, ob, oc}) create(o);
    trace(-1);
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    std::vector<std::string> combinations;
    // Combination lines are told from extraction lines by the slash in their cost. The first four
    // characters give the leading object, enough to tell the two permitted orders apart.
    for (const std::string& l : lines)
        if (l.rfind("  ", 0) == 0 && l.find('/') != std::string::npos) combinations.push_back(l.substr(0, 4));
    EXPECT_EQ(combinations, (std::vector<std::string>{"  oa", "  oc"})) << "oa oc ob, then oc oa ob";
    // ob comes third in both orders, so this holds whichever of them wins.
    EXPECT_EQ(ctx->objects[2]->obj, obj(ob));
    EXPECT_EQ(ctx->objects[2]->group_leader, ctx->objects[2].get());
}

TEST_F(plan_select_test, CostsPastThirtyTwoBitsStillCompareRight) {
    // Outer-join groups leave two orders: oa ob oc od, whose cost 500 x 76 x 201 x 652 passes
    // 2^32, and ob oa oc od, cheaper (20 x 552 x 201 x 652, plus a third for the new order).
    uint32_t oa = one_field_object("oa", "a", 0);
    uint32_t ob = one_field_object("ob", "b", 1);
    uint32_t oc = one_field_object("oc", "a", 1);
    uint32_t od = one_field_object("od", "b", 0);
    uint32_t sd = sb.select(0);
    uint32_t fa = sb.from(sd, oa, 0, 0, 1, 0);
    uint32_t fb = sb.from(sd, ob, 0, 0, 1, 0);
    // oc sits in group 2 below group 1, and od in group 3 below group 2, so both keep their places
    // and just oa and ob can change theirs.
    uint32_t fc = sb.from(sd, oc, 0, 0, 2, 1);
    uint32_t fd = sb.from(sd, od, 0, 0, 3, 2);
    sb.field(sd, "a", fa, 0x0001);
    uint32_t eb = sb.field(sd, "b", fb, 0x0001);
    // This range makes ob cheap to start from: it scores 20 as first object, against 500 for oa.
    sb.ranges(eb, {{{GT, sb.number(50, num_size())}}});
    sb.field(sd, "a", fc, 0x0001);
    sb.field(sd, "b", fd, 0x0001);
    load();
    for (uint32_t o : {oa, ob, oc, od}) create(o);
    trace(-1);
    select_ctx* ctx = plan_select(sd, nullptr, 0);
    ASSERT_NE(ctx, nullptr);
    std::vector<std::string> combinations;
    for (const std::string& l : lines)
        if (l.rfind("  o", 0) == 0 && l.find('/') != std::string::npos) combinations.push_back(l);
    // The first object counts with its score, later ones with score plus one, which gives
    // 4979976000 for the first line. Cut to 32 bits that would be 685008704, less than the second
    // cost, and oa would wrongly stay in front. The star marks an order that beats those before
    // it.
    EXPECT_EQ(combinations, (std::vector<std::string>{"  oa(1) 500 ob(1) 75 oc(1) 200 od(1) 651 (0/4979976000)*",
                                                      "  ob(1) 20 oa(1) 551 oc(1) 200 od(1) 651 (0/1929085640)*"}));
    EXPECT_EQ(ctx->objects[0]->obj, obj(ob));
    EXPECT_EQ(ctx->objects[1]->obj, obj(oa));
}

TEST_F(plan_select_test, TwentyObjectsWithLongNamesTraceLinesCutAtTheirBuffer) {
    uint32_t sd = sb.select(0);
    std::vector<uint32_t> objs;
    for (int i = 0; i < 21; i++) {
        // Counting from 100000 keeps every name at 30 characters, so twenty names alone take 600,
        // more than a trace line holds.
        std::string name = "object_with_a_long_name_" + std::to_string(100000 + i);
        objs.push_back(b.object({.name = name, .file = name, .letter = 'M', .fields = {"a"}, .keys = {{{{"a", false}}, 0}}}));
    }
    // Each object has its own group with the previous one as parent, which leaves a single order
    // to try instead of the permutations of twenty.
    for (int i = 0; i < 20; i++) sb.from(sd, objs[i], 0, 0, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i));
    load();
    for (int i = 0; i < 20; i++) create(objs[i]);
    trace(-1);
    select_ctx* ctx = plan_select(sd, nullptr, 1);
    ASSERT_NE(ctx, nullptr);
    bool long_line = false;
    for (const std::string& l : lines) {
        EXPECT_LT(l.size(), 512u);
        // A line of exactly 511 characters has filled its 512-byte buffer up to the terminator.
        long_line = long_line || l.size() == 511;
    }
    EXPECT_TRUE(long_line) << "the combination line was cut";
    free_select(ctx);

    sb.from(sd, objs[20], 0, 0, 21, 20);
    // The added FROM entry reaches the planner through a second load.
    load();
    // The third argument is 1 here too, yet this limit still ends the program, unlike the row
    // length in the next test.
    EXPECT_THROW(plan_select(sd, nullptr, 1), tidy_up_exit);
    EXPECT_EQ(hooks_seen.fatal_text, "Too many objects in FROM list");
}

TEST_F(plan_select_test, ARowOf32768BytesIsRefusedWhenPlanned) {
    // big takes 16 x 2047 = 32752 bytes, 16 short of 32768; the 2047 bytes of more carry the row
    // past it.
    b.field("big", 2047, 'A', 16);
    b.field("more", 2047, 'A', 1);
    uint32_t t = b.object({.name = "t", .file = "t", .letter = 'M', .fields = {"a", "big", "more"},
                           .keys = {{{{"a", false}}, 0}}});
    uint32_t sd = sb.select(0);
    uint32_t f = sb.from(sd, t);
    sb.field(sd, "big", f, 0x0001);
    uint32_t more = sb.field(sd, "more", f, 0x0001);
    (void)more;
    load();
    // With 1 as third argument the refusal comes back as a null plan and an iserrno; with 0, as in
    // the last call, the same refusal throws.
    EXPECT_EQ(plan_select(sd, nullptr, 1), nullptr);
    EXPECT_EQ(iserrno, 132);
    // A refused plan must not stay behind as an active SELECT.
    EXPECT_FALSE(select_active());
    EXPECT_THROW(plan_select(sd, nullptr, 0), tidy_up_exit);
}

}  // namespace
