// SERIAL on a control record and the run order of EXTRACT over groups.
#include <cstring>
#include <string>
#include <vector>

#include "format/op_layout.h"
#include "foundation/value.h"
#include "nav_fixture.h"
#include "records/extract.h"
#include "records/obj_locks.h"
#include "records/serial.h"

namespace {

// The first number counts the digits before the decimal point and the second those after it, one
// byte per digit. So ZONED3 takes 3 bytes and ZONED22 takes 4, with "9998" standing for 99.98; the
// copies of 3 and 4 bytes below depend on this.
const uint16_t ZONED3 = fld_number_size(FLD_ZONED, 3, 0, false);
const uint16_t ZONED22 = fld_number_size(FLD_ZONED, 2, 2, false);

// One control object holds two records, AA and BB, each with a whole counter and one with
// decimals. The tests put a key in the record buffer, run do_serial(), and compare first the
// buffer and then the record in the file.
class serials : public objects_test {
protected:
    uint32_t ctl = 0, by_key = 0, serial_num = 0, serial_dec = 0;

    void SetUp() override {
        objects_test::SetUp();
        b.field("ckey", 2, 'A');
        b.field("cnum", ZONED3, 'N');
        b.field("cdec", ZONED22, 'N');
        ctl = b.object({.name = "ctl", .file = "ctl", .letter = 'M', .fields = {"ckey", "cnum", "cdec"},
                        .keys = {{{{"ckey", false}}, 1}}});
        homes_in_record(b, ctl);
        // Both serial descriptions share this access, which finds the record by the ckey in the
        // buffer and asks for a lock. It is built before load(), like the descriptions, whereas
        // opening and inserting come after.
        by_key = b.get_operand(ctl, 0, 1, NAV_LOOKUP | NAV_LOCK);
        serial_num = description("cnum");
        serial_dec = description("cdec");
        load();
        ASSERT_EQ(do_open(obj(ctl), 0, OPEN_CREATE, 0, 1), 0);
        insert("AA", "998", "9998");
        insert("BB", "999", "9999");
    }
    uint32_t description(const std::string& field) {
        uint32_t d = table_bytes(b, SER_SIZE);
        // b.ops.data() is fetched after table_bytes(), since reserving space may move the table.
        put_be24(b.ops.data() + d + SER_FIELD, b.field_offset(field));
        put_be24(b.ops.data() + d + SER_ACCESS, by_key);
        return d;
    }
    // The address points straight into the object's record buffer, so any read of the object
    // changes what is found there.
    unsigned char* at(const std::string& f) { return record(ctl) + b.member_offset(ctl, f); }
    void insert(const char* key, const char* num, const char* dec) {
        // The lengths are fixed and no terminating zero is copied, so callers must pass exactly 2,
        // 3 and 4 characters.
        std::memcpy(at("ckey"), key, 2);
        std::memcpy(at("cnum"), num, 3);
        std::memcpy(at("cdec"), dec, 4);
        ASSERT_EQ(obj_insert(obj(ctl), 0, nullptr), 0);
    }
    // The stored counters of a control record, read back from the file.
    std::string stored(const char* key) {
        std::memcpy(at("ckey"), key, 2);
        EXPECT_EQ(obj_read_key(obj(ctl), 0, nullptr, 0), 0);
        return std::string(reinterpret_cast<char*>(at("cnum")), 3) + "/" + std::string(reinterpret_cast<char*>(at("cdec")), 4);
    }
};

TEST_F(serials, HandsOutTheStoredNumberAndWrapsPastTheLargest) {
    struct serial_case {
        const char* key;
        bool decimals;
        const char* given;   // what the program receives
        const char* after;   // both stored counters afterwards
    };
    // The cases build on each other and must keep their order: AA hands out 998, then 999, then
    // 000, and stores the number that follows each time. After the largest number comes zero, not
    // an error.
    const std::vector<serial_case> cases = {
        {"AA", false, "998", "999/9998"},
        {"AA", false, "999", "000/9998"},
        {"AA", false, "000", "001/9998"},
        {"BB", true, "9999", "999/0000"},
        {"BB", true, "0000", "999/0100"},  // 1 is added, whatever the decimals
    };
    for (const serial_case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.given);
        // do_serial() looks the record up by the key in the buffer, so the key has to be placed
        // there before the call.
        std::memcpy(at("ckey"), c.key, 2);
        ASSERT_EQ(do_serial(c.decimals ? serial_dec : serial_num, 0, 0), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(at(c.decimals ? "cdec" : "cnum")), c.decimals ? 4 : 3), c.given);
        EXPECT_EQ(info(ctl)->lock_word & LOCK_HELD, 0) << "the lock is released";
        EXPECT_EQ(stored(c.key), c.after);
    }
}

TEST_F(serials, AMissingControlRecordTakesTheErrorBranchOrIsReported) {
    std::memcpy(at("ckey"), "CC", 2);
    // The second argument decides how a failure ends: with 1 the caller gets -1 and finds the
    // reason in iserrno, with 0 the error is reported and the program is left.
    EXPECT_EQ(do_serial(serial_num, 1, 0), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    // The key is set again so that the second call does not depend on what the failed one left in
    // the buffer.
    std::memcpy(at("ckey"), "CC", 2);
    EXPECT_THROW(do_serial(serial_num, 0, 0), tidy_up_exit);
    EXPECT_EQ(hooks_seen.io_operation, "SERIAL (GET)");
}

// EXTRACT over items by group (key 2), with chains that log what runs.
class extracts : public items_test {
protected:
    uint32_t full = 0, detail_only = 0, locked = 0;
    uint32_t break_op = 0, continue_op = 0, other_op = 0;
    // The chains look at these strings when they run, not when they are built, so one loaded set
    // of tables serves all cases and a test can set them right before do_extract().
    std::string finish_at, skip, break_at, continue_at, stop_at;  // codes where the chains act

    void SetUp() override {
        items_test::SetUp();
        make_items();
        break_op = op_record(b, OP_BREAK);
        continue_op = op_record(b, OP_CONTINUE);
        other_op = op_record(b, 33);
        uint32_t grp_list = b.field_list({{"grp", 0}});
        // The chains answer through the stack. For finish, 1 ends the walk at this record; for
        // where, 1 keeps the record and 0 passes over it.
        uint32_t finish = chain([this] {
            chain_push_number(get("code") == finish_at ? 1 : 0);
            return 0;
        });
        uint32_t where = chain([this] {
            chain_push_number(get("code") == skip ? 0 : 1);
            return 0;
        });
        uint32_t detail = chain([this] { return note("DETAIL"); });
        uint32_t before = group(grp_list, chain([this] { return note("BEFORE"); }));
        uint32_t after = group(grp_list, chain([this] { return note("AFTER"); }));
        full = description(b.get_operand(items, 0, 2, NAV_NEXT), where, finish, detail, before, after);
        // A 0 in place of a chain means that there is none: this description has no filter, no
        // finish and no BEFORE, and its log lacks those entries.
        detail_only = description(b.get_operand(items, 0, 2, NAV_NEXT), 0, 0, detail, 0, after);
        locked = description(b.get_operand(items, 0, 2, NAV_NEXT | NAV_LOCK), where, finish, detail, before, after);
    }

    // The entry is logged before the return value is chosen, so the chain that suspends still
    // appears in the log. 0 lets the walk go on; otherwise the offset of an operation record tells
    // do_extract() what ended the chain.
    int note(const char* what) {
        std::string code = get("code");
        chain_log.push_back(std::string(what) + " " + code);
        if (std::string(what) == "DETAIL" && code == break_at) return int(break_op);
        if (std::string(what) == "BEFORE" && code == continue_at) return int(continue_op);
        if (std::string(what) == "DETAIL" && code == stop_at) return int(other_op);
        return 0;
    }
    // The offset of an otherwise plain operation record stands for the chain, and the function
    // given is registered to run under it.
    uint32_t chain(chain_fn fn) {
        uint32_t c = op_record(b, 0);
        chain_define(c, std::move(fn));
        return c;
    }
    uint32_t group(uint32_t fields, uint32_t chain_at) {
        uint32_t g = table_bytes(b, GRP_SIZE);
        put_be24(b.ops.data() + g + GRP_FIELDS, fields);
        put_be24(b.ops.data() + g + GRP_CHAIN, chain_at);
        return g;
    }
    uint32_t description(uint32_t operand, uint32_t where, uint32_t finish, uint32_t detail, uint32_t before,
                         uint32_t after) {
        uint32_t d = table_bytes(b, EXTRACT_BLOCK_SIZE);
        // The pointer is taken once the block has been reserved and stays good for the six writes
        // because nothing is added to the table between them.
        unsigned char* p = b.ops.data() + d;
        put_be24(p + EXB_ACCESS, operand);
        put_be24(p + EXB_WHERE, where);
        put_be24(p + EXB_FINISH, finish);
        put_be24(p + EXB_DETAIL, detail);
        put_be24(p + EXB_BEFORE, before);
        put_be24(p + EXB_AFTER, after);
        return d;
    }
};

const std::vector<std::vector<std::string>> a_a_b = {{"C01", "A"}, {"C02", "A"}, {"C03", "B"}};

TEST_F(extracts, RunOrderOverGroups) {
    struct extract_case {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        std::string finish_at, skip, break_at, continue_at;
        std::vector<std::string> log;
        const char* holds;  // the object's record afterwards
    };
    // The end of a group shows only when a record of the next group turns up, yet AFTER must see
    // the last record of its own group: C02, or C01 when where passes over C02. CONTINUE in BEFORE
    // skips the detail of C01 but leaves group A begun, so C02 gets no second BEFORE. BREAK ends
    // the walk without an AFTER. With finish, group A is still closed, and C03 is the record left
    // in the buffer.
    const std::vector<extract_case> cases = {
        {"groups", a_a_b, "", "", "", "",
         {"BEFORE C01", "DETAIL C01", "DETAIL C02", "AFTER C02", "BEFORE C03", "DETAIL C03", "AFTER C03"}, "C03"},
        {"finish", {{"C01", "A"}, {"C02", "A"}, {"C03", "A"}}, "C03", "", "", "",
         {"BEFORE C01", "DETAIL C01", "DETAIL C02", "AFTER C02"}, "C03"},
        {"where", a_a_b, "", "C02", "", "",
         {"BEFORE C01", "DETAIL C01", "AFTER C01", "BEFORE C03", "DETAIL C03", "AFTER C03"}, "C03"},
        {"break", a_a_b, "", "", "C02", "", {"BEFORE C01", "DETAIL C01", "DETAIL C02"}, "C02"},
        {"continue", a_a_b, "", "", "", "C01",
         {"BEFORE C01", "DETAIL C02", "AFTER C02", "BEFORE C03", "DETAIL C03", "AFTER C03"}, "C03"},
        {"no records", {}, "", "", "", "", {}, ""},
    };
    std::vector<uint8_t> saved_operand;
    load();
    for (const extract_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tables are loaded once, but each case has its own file: it is created here and
        // removed at the end of the turn, so the rows of one case cannot reach the next.
        ASSERT_EQ(do_open(obj(items), 0, OPEN_CREATE, 0, 1), 0);
        for (const auto& row : c.rows) {
            put("code", row[0]);
            put("grp", row[1]);
            ASSERT_EQ(obj_insert(obj(items), 0, nullptr), 0);
        }
        put("code", "");
        finish_at = c.finish_at;
        skip = c.skip;
        break_at = c.break_at;
        continue_at = c.continue_at;
        chain_log.clear();
        // The description begins with the 24-bit offset of its GET operand. The operand's bytes
        // are copied before the run so that any change made to them during the walk can be shown
        // to have been undone, as the same description is run again in the next case.
        std::vector<unsigned char> operand(level.ops.begin() + get_be24(obj(full)),
                                           level.ops.begin() + get_be24(obj(full)) + ACC_SIZE);
        EXPECT_EQ(do_extract(full), 0);
        EXPECT_EQ(chain_log, c.log);
        EXPECT_EQ(get("code"), c.holds);
        EXPECT_EQ(info(items)->state & OST_HELD, 0u);
        EXPECT_TRUE(std::equal(operand.begin(), operand.end(), level.ops.begin() + get_be24(obj(full))))
            << "the GET operand is as compiled again";
        ASSERT_EQ(close_object(obj(items), 0), 0);
        ASSERT_EQ(remove_object(obj(items)), 0);
    }
}

TEST_F(extracts, AnotherSuspendingOperationEndsTheWalkAndIsReturned) {
    stop_at = "C02";
    open(a_a_b);
    // Unlike BREAK, which ends the walk with a result of 0, an operation that EXTRACT does not
    // handle itself is passed up to the caller. No AFTER runs for the group that was open.
    EXPECT_EQ(do_extract(detail_only), int(other_op));
    EXPECT_EQ(chain_log, (std::vector<std::string>{"DETAIL C01", "DETAIL C02"}));
}

TEST_F(extracts, WithoutFiltersAndWithTheLockReRead) {
    open(a_a_b);
    EXPECT_EQ(do_extract(detail_only), 0);
    EXPECT_EQ(chain_log, (std::vector<std::string>{"DETAIL C01", "DETAIL C02", "AFTER C02", "DETAIL C03", "AFTER C03"}));
    // The log is emptied because both runs use the same open object. The second one has to start
    // again from C01 although the first has read to the end.
    chain_log.clear();
    // Locking must not change what the chains see: the log is the same as in the "groups" case,
    // which runs without a lock.
    EXPECT_EQ(do_extract(locked), 0);
    EXPECT_EQ(chain_log, (std::vector<std::string>{"BEFORE C01", "DETAIL C01", "DETAIL C02", "AFTER C02", "BEFORE C03",
                                                   "DETAIL C03", "AFTER C03"}));
}

}  // namespace
