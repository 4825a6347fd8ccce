// The SELECT block statement: BEFORE, DETAIL and AFTER sections with control breaks, section
// aggregates, break and continue, and writes from inside the sections.
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/keywords.h"
#include "select_fixture.h"

namespace {

// Runs the SELECT block statement over a small table of departments and amounts and checks the
// order in which its sections run. Each section is a chain that calls back into the test; the
// logging callbacks add what they see to one shared log, such as B:a for a BEFORE section in group
// a, and the log is compared as a whole. The SELECT, sections and aggregates are built first, then
// load() and the file's rows follow, and do_select runs the statement to its end.
class block_fixture : public dept_rows_test {
protected:
    uint32_t sd = 0, e_dept = 0, e_amount = 0, e_seq = 0;
    std::string log;

    void SetUp() override {
        dept_rows_test::SetUp();
        b.field("seq", num_size(), 'N');
        b.field("dept", 4, 'A');
        b.field("amount", num_size(), 'N');
        sl = b.object({.name = "sl", .file = file_of("sl"), .letter = file_type, .fields = {"seq", "dept", "amount"},
                       .keys = {{{{"seq", false}}, 1}}});
        sd = sb.select(0);
        uint32_t f = sb.from(sd, sl);
        e_seq = sb.field(sd, "seq", f, 0x0001);
        e_dept = sb.field(sd, "dept", f, 0x0001);
        e_amount = sb.field(sd, "amount", f, 0x0001);
    }
    // The program's current value of a field (what the statements of the sections see).
    std::string field_value(const std::string& name) {
        uint32_t fld = b.field_offset(name);
        const unsigned char* at = level.data.data() + b.value_at(name);
        uint16_t size = get_be16(level.ops.data() + fld + FD_SIZEWORD);
        if (fld_is_number(size)) {
            double d;
            fld_to_double(at, size, &d);
            // The fraction is cut off, so an amount of 1.0 logs as 1.
            return std::to_string(static_cast<long>(d));
        }
        std::string s(reinterpret_cast<const char*>(at), get_be16(level.ops.data() + fld + FD_ELEMENT));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // The result is what the chain returns to the statement: 0 goes on, the offset of a break or
    // continue operation changes the flow. tag and field are captured by value, as the chain runs
    // after this call has returned.
    uint32_t logger(const std::string& tag, const std::string& field, int result = 0) {
        return chain([this, tag, field, result] {
            log += (log.empty() ? "" : " ") + tag + field_value(field);
            return result;
        });
    }
};

using block_select = over_file_types<block_fixture>;
SELECT_OVER_FILE_TYPES(block_select, 'M', 'I');

TEST_P(block_select, SectionsRunAtControlBreaksAndSeeTheirGroupsRow) {
    uint32_t sum = sb.aggregate(sd, 4240, fld_number_size(FLD_FLOAT, 10, 0, true),
                                chain([this] {
                                    push_sel_field(e_amount, 0);
                                    return 0;
                                }));
    uint32_t before = 0, after = 0;
    sb.section(before, {e_dept}, logger("B:", "dept"));
    // A break shows when a row of the next group is read, yet the AFTER section must still see the
    // closing group: A:a:3 has dept a and the sum 1 + 2, and comes before B:b.
    sb.section(after, {e_dept}, chain([this, sum] {
        push_aggr(sum);
        log += " A:" + field_value("dept") + ":" + std::to_string(static_cast<long>(expr_stack.value[expr_stack.top].number));
        // Empties the expression stack again, so the pushed aggregate isn't left for what runs
        // next.
        expr_stack.top = -1;
        return 0;
    }), {sum});
    uint32_t detail = logger("D:", "amount");
    load();
    fill({{"a", 1}, {"a", 2}, {"b", 3}});
    EXPECT_EQ(do_select(sd, detail, before, after), 0);
    EXPECT_EQ(log, "B:a D:1 D:2 A:a:3 B:b D:3 A:b:3");
    EXPECT_FALSE(select_active());
}

TEST_P(block_select, AnAverageReadTwiceInOneGroupGivesTheSameValue) {
    uint32_t avg = sb.aggregate(sd, KW_AVERAGE, fld_number_size(FLD_FLOAT, 10, 2, true),
                                chain([this] {
                                    push_sel_field(e_amount, 0);
                                    return 0;
                                }));
    uint32_t after = 0;
    sb.section(after, {e_dept}, chain([this, avg] {
        // Reading must not change the running totals: group b has (3 + 6 + 9) / 3 = 6 at each of
        // the three reads.
        for (int i = 0; i < 3; ++i) {
            push_aggr(avg);
            log += " " + field_value("dept") + ":" + std::to_string(expr_stack.value[expr_stack.top].number);
            expr_stack.top = -1;
        }
        return 0;
    }), {avg});
    load();
    fill({{"a", 2}, {"a", 4}, {"b", 3}, {"b", 6}, {"b", 9}});
    EXPECT_EQ(do_select(sd, logger("D:", "amount"), 0, after), 0);
    EXPECT_EQ(log, "D:2 D:4 a:3.000000 a:3.000000 a:3.000000 D:3 D:6 D:9 b:6.000000 b:6.000000 b:6.000000");
}

TEST_P(block_select, BreakAndContinueLeaveTheLoopOrSkipTheDetail) {
    struct flow_case {
        const char* what;
        int before_result, detail_result;  // 0, or the operation code
        const char* log;
    };
    // Continue in BEFORE drops D:1 but not D:2, as the section runs once per group, and the AFTER
    // sections still run. Break ends the statement at once, so even A:a is missing.
    const std::vector<flow_case> cases = {
        {"continue in BEFORE skips that row's DETAIL", 21, 0, "B:a D:2 A:a B:b A:b"},
        {"break in DETAIL runs no further sections", 0, 20, "B:a D:1"},
        {"no suspension", 0, 0, "B:a D:1 D:2 A:a B:b D:3 A:b"},
    };
    for (const flow_case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        set_up_afresh();
        // Made after set_up_afresh(), as the operation must belong to the tree this case runs.
        uint32_t bop = c.before_result ? sb.op(c.before_result) : 0;
        uint32_t dop = c.detail_result ? sb.op(c.detail_result) : 0;
        uint32_t before = 0, after = 0;
        sb.section(before, {e_dept}, logger("B:", "dept", static_cast<int>(bop)));
        sb.section(after, {e_dept}, logger("A:", "dept"));
        uint32_t detail = logger("D:", "amount", static_cast<int>(dop));
        load();
        fill({{"a", 1}, {"a", 2}, {"b", 3}});
        EXPECT_EQ(do_select(sd, detail, before, after), 0);
        EXPECT_EQ(log, c.log);
        TearDown();
    }
}

TEST_P(block_select, ABlockOverNoRowsRunsNoSection) {
    uint32_t before = 0, after = 0;
    sb.section(before, {e_dept}, logger("B:", "dept"));
    sb.section(after, {e_dept}, logger("A:", "dept"));
    load();
    // The file exists but has no rows; the statement still succeeds, with an empty log.
    create(sl);
    EXPECT_EQ(do_select(sd, logger("D:", "dept"), before, after), 0);
    EXPECT_EQ(log, "");
}

TEST_P(block_select, AnUpdateInAnAfterSectionFindsNoCurrentRecord) {
    std::vector<std::pair<int, int>> detail_updates, after_updates;
    uint32_t after = 0;
    sb.section(after, {e_dept}, chain([this, &after_updates] {
        int r = sel_update(obj(sl), 0, 0);
        // The AFTER section runs between rows, with no current one to update, so the error number
        // is kept beside the result.
        after_updates.push_back({r, iserrno});
        return 0;
    }));
    uint32_t detail = chain([this, &detail_updates] {
        int r = sel_update(obj(sl), 0, 0);
        // iserrno counts only after a failure, as a success may leave an older value in it; so a
        // good update is noted as 0, 0.
        detail_updates.push_back({r, r < 0 ? iserrno : 0});
        return 0;
    });
    load();
    fill({{"a", 1}, {"b", 2}});
    EXPECT_EQ(do_select(sd, detail, 0, after), 0);
    ASSERT_EQ(after_updates.size(), 2u);
    for (auto [r, err] : after_updates) {
        EXPECT_EQ(r, -1);
        EXPECT_EQ(err, ISE_NO_CURRENT);
    }
    EXPECT_EQ(detail_updates, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
    EXPECT_FALSE(info(sl)->state & OST_SEL_HELD) << "the hold ends with the sections";
}

}  // namespace
