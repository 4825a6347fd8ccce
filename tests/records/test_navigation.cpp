// GET in its forms and POSITION on memory-file objects, and the walk back over a scroll list.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "format/op_layout.h"
#include "nav_fixture.h"
#include "records/key_image.h"
#include "records/obj_layer.h"
#include "records/scroll.h"

namespace {

// Group A holds C01 to C03, B holds C04 and C05, C holds C06. The order by code and the order by
// group and code are the same, so a case can change keys without changing its neighbours.
const std::vector<std::vector<std::string>> six_items = {
    {"C01", "A"}, {"C02", "A"}, {"C03", "A"}, {"C04", "B"}, {"C05", "B"}, {"C06", "C"}};

class navigation : public items_test {
protected:
    uint32_t by_code = 0;  // GET by key 1 from the code field

    void SetUp() override {
        items_test::SetUp();
        // The operand below names items, so the object has to be made first.
        make_items();
        by_code = b.get_operand(items, 0, 1, 0);
    }
    // Stands on the item by key 1.
    void stand_on(const std::string& code) {
        // The key value is taken from the record buffer, so the field is filled before the read. A
        // successful read then overwrites the buffer's fields. The ASSERT leaves just this helper
        // when it fails, and the test itself runs on.
        put("code", code);
        ASSERT_EQ(get_record(by_code, 2, 0), 0) << code;
    }
    // A chain of key values, each a text pushed by its chain.
    uint32_t key_values(const std::vector<std::string>& values) {
        // Offsets into the operand bytes, not pointers. The nodes follow the order of the key
        // parts, {"A", "C0"} giving the group and then the code, and an empty list returns 0.
        uint32_t head = 0, prev = 0;
        for (const std::string& v : values) {
            uint32_t node = table_bytes(b, KVAL_SIZE);
            put_be24(b.ops.data() + node + KVAL_CHAIN, text_chain(b, v));
            append_node(b, head, prev, node, KVAL_NEXT);
        }
        return head;
    }
};

TEST_F(navigation, GetFormsOnFullAndPartialKeys) {
    // With key 2, parts = 1 limits the comparison to the group, while parts = 0 takes the whole
    // key.
    struct get_case {
        const char* from;  // item stood on first ("" = just positioned at the start)
        int parts, key_no, mode;
        const char* grp;   // key field value set before the GET (nullptr = leave)
        const char* code;
        const char* found;  // expected item, or nullptr for a failure
        int error;
    };
    // SAME from C02 finds C03, still in group A, but from C03 the neighbour C04 is in B and the
    // GET ends. DIFFERENT backwards from C05 passes C04 and lands on C03, the last record of the
    // group before. For the nearest cases with "A" and "C02", one part ignores the code and gives
    // C01, while the full key gives C02.
    const std::vector<get_case> cases = {
        {"", 0, 1, NAV_FIRST, nullptr, nullptr, "C01", 0},
        {"", 0, 1, NAV_LAST, nullptr, nullptr, "C06", 0},
        {"C03", 0, 0, NAV_NEXT, nullptr, nullptr, "C04", 0},
        {"C03", 0, 0, NAV_PREVIOUS, nullptr, nullptr, "C02", 0},
        {"C06", 0, 0, NAV_NEXT, nullptr, nullptr, nullptr, ISE_END},
        {"C01", 0, 0, NAV_PREVIOUS, nullptr, nullptr, nullptr, ISE_END},
        {"C02", 1, 2, NAV_NEXT | NAV_SAME, nullptr, nullptr, "C03", 0},
        {"C03", 1, 2, NAV_NEXT | NAV_SAME, nullptr, nullptr, nullptr, ISE_END},
        {"C04", 1, 2, NAV_PREVIOUS | NAV_SAME, nullptr, nullptr, nullptr, ISE_END},
        {"C01", 1, 2, NAV_NEXT | NAV_DIFFERENT, nullptr, nullptr, "C04", 0},
        {"C05", 1, 2, NAV_PREVIOUS | NAV_DIFFERENT, nullptr, nullptr, "C03", 0},
        {"C06", 1, 2, NAV_NEXT | NAV_DIFFERENT, nullptr, nullptr, nullptr, ISE_END},
        {"C01", 0, 1, 0, nullptr, "C05", "C05", 0},
        {"C01", 0, 1, 0, nullptr, "C07", nullptr, ISE_NO_RECORD},
        // Nearest on a missing key: the next record with the same leading part, else 110.
        {"C01", 1, 2, NAV_NEAREST, "B", "C00", "C04", 0},
        {"C01", 1, 2, NAV_NEAREST, "A", "C02", "C01", 0},
        {"C01", 0, 2, NAV_NEAREST, "A", "C02", "C02", 0},
        {"C01", 1, 2, NAV_NEAREST, "D", "C00", nullptr, ISE_END},
        // FIRST and LAST without key values: the ends of the file on the operand's key.
        {"C03", 0, 2, NAV_LAST, nullptr, nullptr, "C06", 0},
        {"C03", 0, 2, NAV_FIRST, nullptr, nullptr, "C01", 0},
        {"C03", 1, 2, NAV_LAST | NAV_SAME, "B", nullptr, nullptr, ISE_END},
    };
    std::vector<uint32_t> operands;
    // Operands go into the program's bytes before the object is opened; the loop below then pairs
    // them with the cases by index.
    for (const get_case& c : cases) operands.push_back(b.get_operand(items, c.parts, c.key_no, c.mode));
    open(six_items);
    for (size_t i = 0; i < cases.size(); i++) {
        const get_case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        // A case may leave key 2 current, so each one starts again from key 1.
        ASSERT_EQ(set_index(obj(items), 1), 0);
        // obj_start sets a position without choosing a record, so the first two cases show that
        // FIRST and LAST need no current record.
        if (*c.from) stand_on(c.from);
        else ASSERT_EQ(obj_start(obj(items), NAV_FIRST, nullptr, 0), 0);
        // These come after stand_on, whose read would replace them with the fields of the record
        // it found.
        if (c.grp) put("grp", c.grp);
        if (c.code) put("code", c.code);
        int r = get_record(operands[i], 2, 0);
        if (c.found) {
            ASSERT_EQ(r, 0) << iserrno;
            EXPECT_EQ(get("code"), c.found);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(iserrno, c.error);
        }
    }
}

// The key values come from the operand's own list here, not from the record buffer.
TEST_F(navigation, LastWithKeyValuesAndThePrefixForm) {
    struct last_case {
        int parts, mode;
        std::vector<std::string> values;
        const char* found;
        int error;
    };
    // In group A the codes C01, C02 and C03 all begin with "C0", so the last of them is found. No
    // code in group B begins with "C9", and that is ISE_NO_RECORD, not ISE_END.
    const std::vector<last_case> cases = {
        // One of two parts given: the last record of that first part.
        {1, NAV_LAST, {"A"}, "C03", 0},
        {1, NAV_LAST, {"B"}, "C05", 0},
        // LAST over the full key: the last record whose code begins with the text.
        {0, NAV_LAST | NAV_FULL_LAST, {"A", "C0"}, "C03", 0},
        {0, NAV_LAST | NAV_FULL_LAST, {"B", "C04"}, "C04", 0},
        {0, NAV_LAST | NAV_FULL_LAST, {"B", ""}, "C05", 0},
        {0, NAV_LAST | NAV_FULL_LAST, {"B", "C9"}, nullptr, ISE_NO_RECORD},
        {1, NAV_LAST | NAV_FULL_LAST, {"A"}, "C03", 0},
    };
    std::vector<uint32_t> operands;
    for (const last_case& c : cases)
        operands.push_back(b.get_operand(items, c.parts, 2, c.mode, 0, key_values(c.values)));
    open(six_items);
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE("case " + std::to_string(i));
        // No case expects C06, so a GET that left the buffer untouched could not pass as a
        // success.
        stand_on("C06");
        int r = get_record(operands[i], 2, 0);
        if (cases[i].found) {
            ASSERT_EQ(r, 0) << iserrno;
            EXPECT_EQ(get("code"), cases[i].found);
        } else {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(iserrno, cases[i].error);
        }
        // The operands work on key 2; key 1 is made current again for the next round.
        ASSERT_EQ(set_index(obj(items), 1), 0);
    }
}

TEST_F(navigation, SameStopsAtTheGroupEndThenRefusesWithoutReading) {
    uint32_t next_same = b.get_operand(items, 1, 2, NAV_NEXT | NAV_SAME);
    open(six_items);
    ASSERT_EQ(set_index(obj(items), 2), 0);
    stand_on("C04");
    // From C04 the next record by group and code is C05, also in group B. The one after it is C06
    // in group C, which ends the walk.
    ASSERT_EQ(get_record(next_same, 2, 0), 0);
    EXPECT_EQ(get("code"), "C05");
    EXPECT_EQ(get_record(next_same, 2, 0), -1);
    EXPECT_EQ(iserrno, ISE_END);
    EXPECT_EQ(get("code"), "C05") << "the record buffer keeps the group's last record";
    // Taken after the first failure, because finding the end of the group may itself cost a read.
    // From here on the count must not move.
    uint32_t reads = info(items)->reads;
    EXPECT_EQ(get_record(next_same, 2, 0), -1);
    // The error changes from ISE_END to ISE_LIST_START on the repeated call, so a caller can tell
    // reaching the end from asking again after it.
    EXPECT_EQ(iserrno, ISE_LIST_START);
    EXPECT_EQ(info(items)->reads, reads) << "no read once the group has ended";
}

TEST_F(navigation, DifferentJumpsOverALargeGroupWithOneStart) {
    uint32_t next_different = b.get_operand(items, 1, 2, NAV_NEXT | NAV_DIFFERENT);
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 50; i++) {
        char code[8];
        // The zero padding makes the text order of the codes equal to the number order, A000 to
        // A049.
        std::snprintf(code, sizeof code, "A%03d", i);
        rows.push_back({code, "A"});
    }
    rows.push_back({"B001", "B"});
    open(rows);
    ASSERT_EQ(set_index(obj(items), 2), 0);
    stand_on("A000");
    // stand_on reads through a key 1 operand, so key 2 is selected again before the counters are
    // noted.
    ASSERT_EQ(set_index(obj(items), 2), 0);
    // Noted after all positioning, so the differences belong to the one GET that follows.
    uint32_t reads = info(items)->reads, starts = info(items)->starts;
    ASSERT_EQ(get_record(next_different, 2, 0), 0);
    EXPECT_EQ(get("code"), "B001");
    // Walking record by record from A000 would take 50 reads, A001 to A049 and then B001. One
    // start past the group needs at most two.
    EXPECT_EQ(info(items)->starts - starts, 1u);
    EXPECT_LE(info(items)->reads - reads, 2u);
}

TEST_F(navigation, PositionPlacesWithoutReading) {
    uint32_t position_code = b.get_operand(items, 0, 1, 0);
    uint32_t position_values = b.get_operand(items, 1, 2, 0, 0, key_values({"B"}));
    // Names no key of its own: it goes on from the position and the key that the last POSITION
    // left, first key 1 and then key 2.
    uint32_t next = b.get_operand(items, 0, 0, NAV_NEXT);
    open(six_items);
    put("code", "C03");
    // A marker: any read of C03 would replace it with that record's own name.
    put("name", "kept");
    ASSERT_EQ(position_object(position_code), 0);
    EXPECT_EQ(get("name"), "kept");
    // The position lies in front of the matching record, so NEXT returns C03 itself and not C04.
    ASSERT_EQ(get_record(next, 2, 0), 0);
    EXPECT_EQ(get("code"), "C03");

    // The buffer holds C03 with group A at this point. Positioning by the value "B" changes the
    // key and the group field, and NEXT then gives C04, the first record of B.
    ASSERT_EQ(position_object(position_values), 0);
    EXPECT_EQ(info(items)->cur_key, 2);
    EXPECT_EQ(get("grp"), "B") << "the key value goes back into the key field";
    ASSERT_EQ(get_record(next, 2, 0), 0);
    EXPECT_EQ(get("code"), "C04");
}

TEST_F(navigation, LookupFormReadsIntoTheKeyImageOnly) {
    uint32_t lookup_next = b.get_operand(items, 0, 0, NAV_NEXT | NAV_LOOKUP);
    open(six_items);
    stand_on("C02");
    ASSERT_EQ(get_record(lookup_next, 2, 0), 0);
    // The record found goes to the key image while the record buffer still shows C02, so a lookup
    // does not disturb the data being worked on.
    EXPECT_EQ(in_key_image("code"), "C03");
    EXPECT_EQ(get("code"), "C02");
}

TEST_F(navigation, FailuresAreReportedUnlessTheErrorBranchTakesThem) {
    uint32_t next_same = b.get_operand(items, 1, 2, NAV_NEXT | NAV_SAME);
    uint32_t missing = b.get_operand(items, 0, 1, 0);
    open(six_items);
    ASSERT_EQ(set_index(obj(items), 2), 0);
    stand_on("C06");
    try {
        // With 0 as the second argument the failure goes to the report hook, which leaves by
        // throwing tidy_up_exit. A normal return would therefore be an error, hence the FAIL.
        get_record(next_same, 0, 0);
        FAIL() << "no report";
    } catch (const tidy_up_exit&) {
    }
    // The reported name is put together from the operand's mode: NEXT and SAME are added to GET,
    // while the plain keyed read below reports just "GET".
    EXPECT_EQ(hooks_seen.io_operation, "GET NEXT SAME");
    EXPECT_EQ(report_open_failures, 0);

    put("code", "C99");
    try {
        get_record(missing, 0, 0);
        FAIL() << "no report";
    } catch (const tidy_up_exit&) {
    }
    EXPECT_EQ(hooks_seen.io_operation, "GET");

    // Back on the last record, so that NEXT SAME has something to fail on again.
    stand_on("C06");
    EXPECT_EQ(get_record(next_same, 2, 0), -1) << "the error branch takes it silently";
    // Error branch 1 asks for a report when the object cannot be opened. The object is open here,
    // so a failed read still comes back silently.
    EXPECT_EQ(get_record(next_same, 1, 0), -1);
    EXPECT_EQ(report_open_failures, 0);
}

// A keyed GET opens its object on demand: an open that fails is reported for a caller that takes
// every failure itself (SERIAL, EXTRACT: error branch 1), and handed back silently to a
// statement's error branch; an open that succeeds reads on.
TEST_F(navigation, AKeyedGetOfAnObjectNotOpenedReportsItsOpenForTheCallersThatAsk) {
    load();  // the memory file was never made: its open fails
    put("code", "C01");
    // Emptied so that the check after the silent call can tell that nothing was reported.
    hooks_seen.io_operation.clear();
    EXPECT_EQ(get_record(by_code, 2, 0), -1) << "the error branch takes it silently";
    EXPECT_EQ(hooks_seen.io_operation, "");
    // A negative handle means not open. The failed attempt leaves it so, and the next GET tries
    // the open again.
    EXPECT_LT(info(items)->handle, 0);
    try {
        get_record(by_code, 1, 0);
        FAIL() << "no report";
    } catch (const tidy_up_exit&) {
    }
    // rfind with start position 0 can match only at the beginning, so this tests that the
    // operation's name starts with OPEN, whatever follows.
    EXPECT_EQ(hooks_seen.io_operation.rfind("OPEN", 0), 0u) << hooks_seen.io_operation;
    // Reset so that the check at the end speaks for the successful GET alone.
    report_open_failures = 0;

    // Creates the memory file the first two GETs could not find. The insert stores the buffer,
    // whose code is still C01 from the start of the test.
    ASSERT_EQ(do_open(obj(items), 0, OPEN_CREATE, 0, 1), 0);
    ASSERT_EQ(obj_insert(obj(items), 0, nullptr), 0);
    // Closing the object makes its handle negative again but keeps the memory file and its record,
    // which is the state in which a GET must open by itself.
    close_level_objects(0);
    ASSERT_LT(info(items)->handle, 0);
    EXPECT_EQ(get_record(by_code, 1, 0), 0) << "opened on demand and read";
    EXPECT_EQ(get("code"), "C01");
    EXPECT_EQ(report_open_failures, 0);
}

// A memory-file object treated as a database object of this process, with a scroll list of
// positions as a data grid keeps it.
class listed_navigation : public navigation {
protected:
    uint32_t next = 0, previous = 0, other = 0;
    void SetUp() override {
        navigation::SetUp();
        // A second object over the same memory file with the same keys. A delete made through it
        // reaches the file without passing through the scroll list of items.
        other = b.object({.name = "other", .file = "items", .letter = 'M', .fields = {"code", "grp", "name"},
                          .keys = {{{{"code", false}}, 1}, {{{"grp", false}, {"code", false}}, 0}},
                          .flags = 0x0020});
        next = b.get_operand(items, 0, 0, NAV_NEXT);
        previous = b.get_operand(items, 0, 0, NAV_PREVIOUS);
    }
    void listed(const std::vector<std::vector<std::string>>& rows) {
        open(rows);
        // Set after open, on the state of the object just opened. The list must be in place before
        // the first GET, or that record would be absent from it.
        info(items)->state |= OST_DB_LOCAL;
        info(items)->scroll = scroll_new(PB_SIZE);
        ASSERT_NE(info(items)->scroll, nullptr);
    }
    void TearDown() override {
        // info can be null when a test stopped before loading. The list is freed before the base
        // class takes the object down, and the pointer is cleared so that nobody meets the freed
        // list.
        if (info(items)) {
            scroll_free(info(items)->scroll);
            info(items)->scroll = nullptr;
        }
        navigation::TearDown();
    }
};

TEST_F(listed_navigation, WalksBackOverTheListThenContinuesInTheFile) {
    listed(six_items);
    stand_on("C03");
    ASSERT_EQ(get_record(next, 2, 0), 0);
    ASSERT_EQ(get_record(next, 2, 0), 0);
    EXPECT_EQ(get("code"), "C05");
    scroll_list* list = info(items)->scroll;
    // The keyed read of C03 starts the list, and the two NEXT reads add C04 and C05.
    EXPECT_EQ(list->count, 3);

    for (const char* expected : {"C04", "C03"}) {
        ASSERT_EQ(get_record(previous, 2, 0), 0);
        EXPECT_EQ(get("code"), expected);
        EXPECT_EQ(list->count, 3) << "taken from the list";
    }
    // C03 is the first listed record, so the list has nothing further back and the object must
    // find the neighbour in the file by itself.
    ASSERT_EQ(get_record(previous, 2, 0), 0) << iserrno;
    EXPECT_EQ(get("code"), "C02") << "before the first listed key, from the file";
    ASSERT_EQ(get_record(previous, 2, 0), 0);
    EXPECT_EQ(get("code"), "C01");
    ASSERT_EQ(get_record(next, 2, 0), 0);
    EXPECT_EQ(get("code"), "C02");
}

// A GET by key on a listed object: the record already current keeps the list as it is; another
// record, or none, starts the list again.
TEST_F(listed_navigation, AKeyedReadKeepsTheListOnlyWhenItStaysOnTheCurrentRecord) {
    // After C03, C04, C05 the current record is C05. Reading C05 again keeps all three, while C04,
    // although listed, starts a new list of one. The missing C09 leaves the list empty, and
    // PREVIOUS then finds C06, the last record below that key. Nothing precedes C01, so that case
    // skips the PREVIOUS.
    struct keyed_case {
        const char* code;
        int result;
        int count;             // the list's length after the read
        const char* previous;  // what a PREVIOUS then reads
    } cases[] = {
        {"C05", 0, 3, "C04"},
        {"C04", 0, 1, "C03"},
        {"C01", 0, 1, nullptr},
        {"C09", -1, 0, "C06"},
    };
    listed(six_items);
    for (const keyed_case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case gets a list of its own, so the counts do not depend on the case before.
        scroll_free(info(items)->scroll);
        info(items)->scroll = scroll_new(PB_SIZE);
        ASSERT_EQ(obj_start(obj(items), NAV_FIRST, nullptr, 0), 0);  // forward again
        // The C04 case ends on C03. Reading C03 straight away would then be a read of the current
        // record and would not start the list, so the position moves to C02 first.
        stand_on("C02");  // away from where the last case ended
        stand_on("C03");
        ASSERT_EQ(get_record(next, 2, 0), 0);
        ASSERT_EQ(get_record(next, 2, 0), 0);
        ASSERT_EQ(info(items)->scroll->count, 3);
        put("code", c.code);
        EXPECT_EQ(get_record(by_code, 2, 0), c.result);
        EXPECT_EQ(info(items)->scroll->count, c.count);
        if (c.previous) {
            EXPECT_EQ(get_record(previous, 2, 0), 0) << iserrno;
            EXPECT_EQ(get("code"), c.previous);
        }
    }
}

TEST_F(listed_navigation, AListedRecordDeletedMeanwhileIsSkippedAndEmptied) {
    listed(six_items);
    stand_on("C03");
    ASSERT_EQ(get_record(next, 2, 0), 0);
    ASSERT_EQ(get_record(next, 2, 0), 0);
    // Another instance of the file deletes C04.
    ASSERT_EQ(do_open(obj(other), 0, 0, 0, 1), 0) << iserrno;
    set_text(record(other), other, "code", "C04", 4);
    // The delete works on the current record of this object, so C04 has to be read by key first.
    ASSERT_EQ(obj_read_key(obj(other), 0, nullptr, 0), 0);
    ASSERT_EQ(obj_delete(obj(other)), 0);

    // The current record is C05. The listed position of C04 no longer leads to a record, so the
    // same call goes on to C03 instead of failing.
    ASSERT_EQ(get_record(previous, 2, 0), 0);
    EXPECT_EQ(get("code"), "C03");
    scroll_list* list = info(items)->scroll;
    unsigned char item[PB_SIZE];
    // Items count from 0: C03 is item 0, the deleted C04 item 1 and C05 item 2.
    list->current = 1;
    ASSERT_EQ(scroll_get(list, item, 0), 0);
    EXPECT_TRUE(pos_is_null(item)) << "the gone record's item is emptied";
}

TEST_F(listed_navigation, LongListsSpillToAFileAndWalkBackThroughIt) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 130; i++) {
        char code[8];
        std::snprintf(code, sizeof code, "R%03d", i);
        rows.push_back({code, "A"});
    }
    listed(rows);
    stand_on("R000");
    // R000 is listed by stand_on and these 129 reads add the rest, which makes 130.
    for (int i = 1; i < 130; i++) ASSERT_EQ(get_record(next, 2, 0), 0) << i;
    EXPECT_EQ(get("code"), "R129");
    scroll_list* list = info(items)->scroll;
    EXPECT_EQ(list->count, 130);
    // A null items pointer with a file name set marks a list that lives in its file; the count
    // covers the whole list either way.
    ASSERT_EQ(list->items, nullptr) << "moved to the file";
    ASSERT_FALSE(list->file_name.empty());
    struct stat st{};
    ASSERT_EQ(stat(list->file_name.c_str(), &st), 0);
    // Each item takes 18 bytes in the file, so 130 items make 2340 bytes.
    EXPECT_EQ(st.st_size, 130 * 18);
    // Only the owner may read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    uint32_t reads_from_list = 0;
    // Starts at 128 because R129 is the current record, so there are 129 steps back to R000.
    for (int i = 128; i >= 0; i--) {
        ASSERT_EQ(get_record(previous, 2, 0), 0) << i;
        char code[8];
        std::snprintf(code, sizeof code, "R%03d", i);
        ASSERT_EQ(get("code"), code);
        // Adds 1 for each step that leaves the list at its full length. All 129 steps must do so,
        // which shows that the walk used the list and did not start it again.
        reads_from_list += list->count == 130;
    }
    EXPECT_EQ(reads_from_list, 129u);
}

}  // namespace

namespace {

TEST_F(navigation, PrimaryObjectOfADataGridStartsAsTheScreenSays) {
    struct grid_case {
        const char* name;
        int flags1, flags2, parts, direction;
        int read;            // the grid's first read
        const char* found;
        bool stale;
    };
    // Every case stands on C04, in group B. Forward at the key value B, NEXT gives C04, the
    // group's first record; with direction 0 the start lies behind the group, so PREVIOUS gives
    // C05, its last. The two cases that keep to the current record also give C04, and the stale
    // mark on the scroll list tells them apart from the first case.
    const std::vector<grid_case> cases = {
        {"at the key values, forward", 0x0200, 0, 1, 1, NAV_NEXT, "C04", false},
        {"at the key values, from the start", 0x0200, 0, 1, 0, NAV_PREVIOUS, "C05", false},
        {"first record", 0, 0x0010, 0, -1, NAV_NEXT, "C01", false},
        {"last record", 0, 0x0004, 0, -1, NAV_PREVIOUS, "C06", false},
        {"stay on the current record", 0, 0, 0, -1, NAV_NEXT, "C04", true},
        {"forward from the record's key", 0, 0, 0, 1, NAV_NEXT, "C04", true},
    };
    std::vector<uint32_t> screens;
    for (const grid_case& c : cases) {
        // The screen is a bare table in the operand bytes, with the fields that matter here filled
        // in: the primary object, the two flag words, the number of key parts and key 2.
        uint32_t s = table_bytes(b, PROC_SIZE);
        put_be24(b.ops.data() + s + PROC_PRIMARY, items);
        put_be16(b.ops.data() + s + PROC_FLAGS_A, c.flags1);
        put_be16(b.ops.data() + s + PROC_FLAGS_B, c.flags2);
        b.ops[s + PROC_KEY_FIELDS] = static_cast<unsigned char>(c.parts);
        b.ops[s + PROC_KEY_NUMBER] = 2;
        screens.push_back(s);
    }
    open(six_items);
    for (size_t i = 0; i < cases.size(); i++) {
        const grid_case& c = cases[i];
        SCOPED_TRACE(c.name);
        // stand_on works by key 1, and key 2, the one the screen names, is selected after it.
        ASSERT_EQ(set_index(obj(items), 1), 0);
        stand_on("C04");
        ASSERT_EQ(set_index(obj(items), 2), 0);
        position_primary(screens[i], c.direction);
        EXPECT_EQ(info(items)->cur_key, 2);
        EXPECT_EQ((info(items)->state & OST_SCROLL_STALE) != 0, c.stale);
        // Read at the object level and not through get_record, so the result shows where
        // position_primary left the object.
        ASSERT_EQ(obj_read_seq(obj(items), c.read, nullptr, 0), 0);
        EXPECT_EQ(get("code"), c.found);
    }
}

TEST_F(navigation, CountFieldsCountsEachFieldOnce) {
    // grp stands in the list twice, so three entries give a count of 2. Offset 0 means no list and
    // counts 0.
    uint32_t list = b.field_list({{"grp", 0}, {"code", 0}, {"grp", 0}});
    load();
    EXPECT_EQ(count_fields(list), 2);
    EXPECT_EQ(count_fields(0), 0);
}

}  // namespace

namespace {

TEST_F(listed_navigation, AGridThatStaysReturnsTheCurrentRecordFirst) {
    uint32_t screen = table_bytes(b, PROC_SIZE);
    put_be24(b.ops.data() + screen + PROC_PRIMARY, items);
    b.ops[screen + PROC_KEY_NUMBER] = 1;
    listed(six_items);
    stand_on("C04");
    // Positioning puts C04 on the list without moving past it. The first NEXT therefore returns
    // C04 again, so the grid shows it as its first row, and the second one goes on to C05.
    position_primary(screen, -1);
    EXPECT_EQ(info(items)->scroll->count, 1) << "the current record is listed";
    ASSERT_EQ(get_record(next, 2, 0), 0);
    EXPECT_EQ(get("code"), "C04");
    ASSERT_EQ(get_record(next, 2, 0), 0);
    EXPECT_EQ(get("code"), "C05");
}

}  // namespace

namespace {

// A GET copies the record it read into the other records that hold its fields, not into an
// object that keeps a record of its own, and copies nothing when it reads nothing.
TEST_F(navigation, AGetJoinsWhatItReadIntoTheOtherRecords) {
    // Each case has its own receiving object, named after the case, and looks at that object's
    // record alone.
    struct join_case {
        const char* name;
        int flags;  // the other object's flags
        const char* code;
        int result;
        const char* joined;  // the other record's code after the GET
    } cases[] = {
        {"joined", 0, "C04", 0, "C04"},
        {"own_record", OBJF_NO_JOINS, "C04", 0, "X"},
        {"missing", 0, "C09", -1, "X"},
    };
    std::vector<uint32_t> others;
    for (const join_case& c : cases)
        others.push_back(b.object({.name = c.name, .file = "items", .letter = 'M', .fields = {"code", "grp"},
                                   .keys = {{{{"code", false}}, 1}}, .flags = uint16_t(c.flags)}));
    open(six_items);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const join_case& c = cases[i];
        SCOPED_TRACE(c.name);
        uint32_t other = others[i];
        // Refilled in every round, because a successful GET also copies C04 into the joining
        // objects of the other cases. An X that is still there afterwards means nothing was copied
        // in this round.
        for (uint32_t o : others) set_text(record(o), o, "code", "X", 4);
        put("code", c.code);
        EXPECT_EQ(get_record(by_code, 2, 0), c.result);
        EXPECT_EQ(text_at(record(other), other, "code", 4), c.joined);
    }
}

TEST_F(navigation, LastOverTheFullKeyWithAValueThatFillsItsPart) {
    uint32_t last_bb = b.get_operand(items, 1, 2, NAV_LAST | NAV_FULL_LAST, 0, key_values({"BB"}));
    // Two records share BB, so stopping at D02 would show a group cut short, and D04 behind them
    // shows that the search does not run past the group. Unlike the one-letter groups of the other
    // LAST cases, BB leaves no room in its key part.
    open({{"D01", "AA"}, {"D02", "BB"}, {"D03", "BB"}, {"D04", "CC"}});
    stand_on("D04");
    ASSERT_EQ(get_record(last_bb, 2, 0), 0) << iserrno;
    EXPECT_EQ(get("code"), "D03") << "the parts after the given one do not cut the group short";
}

}  // namespace
