// Opening objects: refusals of layouts the buffers cannot hold, driver choice, file names,
// opens on demand and temporary files.
#include <filesystem>
#include <string>

#include "foundation/value.h"
#include "objects_fixture.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"

namespace {

// Opens objects of several file types and checks what is refused, which driver and file name are
// chosen, and which state bits result. Each test describes its fields and objects, calls load(),
// and then goes through do_open, a read that opens on demand, or a single step such as
// load_key_desc, obj_check_layout or set_file_driver. Refusals come back as -1 with the reason in
// iserrno, or as a tidy_up_exit exception when the error is fatal. The current driver, the
// statement name and the server's lock flag are globals shared by the calls, so the order of steps
// within a test matters.
class object_opens : public objects_test {};

TEST_F(object_opens, RecordsLongerThanTheWorkBuffersAreRefused) {
    b.field("blob", 2000, 'A');
    b.field("tail", 96, 'A');
    b.field("over", 1, 'A');
    b.field("code", 4, 'A');
    uint32_t fits = b.object({.name = "fits", .file = "fits", .fields = {"blob", "blob", "tail"},
                              .keys = {{{{"tail", false}}, 1}}});
    // One byte decides: fits has 2000 + 2000 + 96 = 4096 bytes and opens, big has 4097 and is
    // refused.
    uint32_t big = b.object({.name = "big", .file = "big", .fields = {"blob", "blob", "tail", "over"},
                             .keys = {{{{"tail", false}}, 1}}});
    // A length beyond 32767 is still a length, not a negative number.
    uint32_t huge = b.object({.name = "huge", .file = "huge", .fields = std::vector<std::string>(17, "blob"),
                              .keys = {{{{"blob", false}}, 1}}});
    load();
    EXPECT_EQ(obj_reclen(obj(fits)), 4096);
    // 17 fields of 2000 bytes. Held in a signed 16-bit number, 34000 would turn into -31536 and
    // slip under an upper limit.
    EXPECT_EQ(obj_reclen(obj(huge)), 34000);
    for (int flags : {int(OPEN_CREATE), 0}) {
        EXPECT_EQ(do_open(obj(huge), 0, flags, 0, 1), -1);
        EXPECT_EQ(iserrno, ISE_RECORD_TOO_LONG);
    }
    EXPECT_EQ(do_open(obj(fits), 0, OPEN_CREATE, 0, 1), 0);
    EXPECT_EQ(do_open(obj(big), 0, OPEN_CREATE, 0, 1), -1);
    EXPECT_EQ(iserrno, ISE_RECORD_TOO_LONG);
    EXPECT_EQ(info(big)->handle, -1);
    EXPECT_EQ(obj_read_seq(obj(big), NAV_NEXT, nullptr, 0), -1) << "an open on demand is refused too";
    EXPECT_EQ(iserrno, ISE_RECORD_TOO_LONG);

    struct row {
        const char* statement;
        int flags;
        const char* text;
    };
    for (row r : {row{nullptr, OPEN_CREATE, "OPEN (CREATE/TRUNCATE)"}, row{nullptr, 0, "OPEN"},
                  row{"GET", 0, "OPEN (GET)"}}) {
        stmt_name = r.statement;
        try {
            // The last argument is 0 here, so the refusal ends in a tidy_up_exit instead of the -1
            // returned when it is 1.
            do_open(obj(big), 0, r.flags, 0, 0);
            // ADD_FAILURE lets the loop go on to reset stmt_name; FAIL would leave the function
            // with the global still set.
            ADD_FAILURE() << "returned";
        } catch (const tidy_up_exit&) {
            EXPECT_EQ(hooks_seen.io_operation, r.text);
        }
        stmt_name = nullptr;
    }
}

TEST_F(object_opens, KeysTheDriversCannotHoldAreRefusedWith102) {
    std::vector<std::string> names;
    for (int i = 0; i < 9; i++) names.push_back(b.field("p" + std::to_string(i), 1, 'A') ? "p" + std::to_string(i) : "");
    test_key eight, nine;
    // The two keys differ by one part: eight parts are accepted, nine are not.
    for (int i = 0; i < 9; i++) {
        if (i < 8) eight.parts.push_back({names[i], false});
        nine.parts.push_back({names[i], false});
    }
    uint32_t ok = b.object({.name = "ok", .file = "ok", .fields = names, .keys = {eight}});
    // The first key fits and the second does not, so the check has to go past the first key.
    uint32_t wide = b.object({.name = "wide", .file = "wide", .fields = names, .keys = {eight, nine}});
    uint32_t wide_db = b.object({.name = "wide_db", .file = "wide_db", .letter = 'I', .fields = names, .keys = {nine}});
    // A descending part is compared through "desc$" and the column name: 23 characters at most.
    b.field("abcdefghijklmnopqr", 1, 'A');
    // With the 5 characters of "desc$", the 18-letter name above makes 23 and still fits; this one
    // has 19 letters and makes 24.
    b.field("abcdefghijklmnopqrs", 1, 'A');
    uint32_t col_ok = b.object({.name = "col_ok", .file = "t1", .letter = 'I', .fields = {"abcdefghijklmnopqr"},
                                .keys = {{{{"abcdefghijklmnopqr", true}}, 1}}});
    uint32_t col_long = b.object({.name = "col_long", .file = "t2", .letter = 'I', .fields = {"abcdefghijklmnopqrs"},
                                  .keys = {{{{"abcdefghijklmnopqrs", true}}, 1}}});
    load();
    EXPECT_EQ(do_open(obj(ok), 0, OPEN_CREATE, 0, 1), 0);
    EXPECT_EQ(do_open(obj(wide), 0, OPEN_CREATE, 0, 1), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    // Cleared so that the same code below must come from load_key_desc and not from the refused
    // open before it.
    iserrno = 0;
    EXPECT_EQ(load_key_desc(obj(wide_db)), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
    // A refused description leaves no partly filled key list behind.
    EXPECT_TRUE(info(wide_db)->keys.empty());
    EXPECT_EQ(obj_check_layout(obj(col_ok), info(col_ok)), 0);
    EXPECT_EQ(obj_check_layout(obj(col_long), info(col_long)), -1);
    EXPECT_EQ(iserrno, ISE_BAD_ARG);
}

TEST_F(object_opens, KeyDescriptionsFollowTheKeyNodes) {
    b.field("a", 4, 'A');
    b.field("n", fld_number_size(FLD_BINARY, 9, 0, true), 'N');
    // The number after each key's parts sets its kind: 1 gives k_flags 0, 0 gives k_flags 1, and 2
    // marks a key that exists only in the database.
    uint32_t t = b.object({.name = "t", .file = "t", .letter = 'I', .fields = {"a", "n"},
                           .keys = {{{{"a", false}}, 1}, {{{"n", true}, {"a", false}}, 0}, {{{"a", false}}, 2}}});
    load();
    ASSERT_EQ(load_key_desc(obj(t)), 0);
    const std::vector<keydesc>& k = info(t)->keys;
    ASSERT_EQ(k.size(), 2u) << "stops at the first key that exists only in the database";
    EXPECT_EQ(k[0].k_flags, 0);
    EXPECT_EQ(k[1].k_flags, 1);
    ASSERT_EQ(k[1].k_nparts, 2);
    // Parts stand in key order but point at record offsets: n leads the key, yet starts at 4,
    // behind the four bytes of a.
    EXPECT_EQ(k[1].k_part[0].kp_start, 4);
    uint16_t n = fld_number_size(FLD_BINARY, 9, 0, true);
    EXPECT_EQ(k[1].k_part[0].kp_leng, fld_size_bytes(n));
    // A descending part carries 0x80 on top of its type; the ascending part after it has plain
    // type 0.
    EXPECT_EQ(k[1].k_part[0].kp_type, key_part_type(n, fld_size_bytes(n)) | 0x80);
    EXPECT_EQ(k[1].k_part[1].kp_start, 0);
    EXPECT_EQ(k[1].k_part[1].kp_type, 0);
    info(t)->state |= OST_DB_LOCAL;
    // The second call rebuilds the list. Adding to the two keys already there would give five, not
    // three.
    ASSERT_EQ(load_key_desc(obj(t)), 0);
    EXPECT_EQ(info(t)->keys.size(), 3u) << "a database object of this process sees every key";
}

TEST_F(object_opens, AnUnknownFileTypeIsFatal) {
    b.field("a", 4, 'A');
    uint32_t odd = b.object({.name = "odd", .file = "odd", .letter = 'Q', .fields = {"a"}, .keys = {}});
    load();
    try {
        // The unknown letter passes load() and is noticed on first use, when a driver has to be
        // chosen.
        obj_read_seq(obj(odd), NAV_NEXT, nullptr, 0);
        FAIL() << "returned";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.code, -1);
        EXPECT_EQ(hooks_seen.fatal_text, "FILE TYPE OF 'Q' FOR OBJECT 'odd' IS UNKNOWN");
    }
}

// The driver an object's kind names, whichever way the kind changed since the last choice, and
// a driver registered after that choice.
int stand_in_driver(int, int, int, void*, int, void*, int, unsigned char*, int) { return 0; }

TEST_F(object_opens, TheDriverFollowsTheObjectsKind) {
    b.field("a", 4, 'A');
    uint32_t seq = b.object({.name = "seq", .file = "seq", .letter = 'S', .fields = {"a"}, .keys = {}});
    uint32_t other = b.object({.name = "other", .file = "other", .letter = 'T', .fields = {"a"}, .keys = {}});
    load();
    unsigned char* o = obj(seq);
    obj_info* in = info(seq);
    // Sets the kind directly, lets set_file_driver choose, and returns the global cur_driver that
    // the choice leaves behind.
    auto chosen = [&](char kind) {
        in->kind = kind;
        set_file_driver(o, in);
        EXPECT_EQ(cur_obj_desc, o);
        return cur_driver;
    };
    // The sequence repeats M without a change and comes back to S and M after other kinds, so a
    // remembered choice must be dropped when the kind changes and still hold when it does not.
    for (char kind : {'S', 'M', 'I', 'S', 'T', 'M', 'M', 'E', 'S'})
        EXPECT_EQ(chosen(kind), file_type_driver(kind)) << kind;
    EXPECT_EQ(chosen(0), file_type_driver('S')) << "no kind: the descriptor's letter";
    EXPECT_EQ(in->kind, 'S');
    // The kind of seq stays S while cur_driver moves to the other object's driver, so the next
    // choice for seq may not rely on an unchanged kind alone.
    set_file_driver(obj(other), info(other));
    EXPECT_EQ(cur_driver, file_type_driver('T')) << "another object's choice";
    EXPECT_EQ(chosen('S'), file_type_driver('S'));

    io_driver was = file_type_driver('S');
    file_type_register('S', stand_in_driver);
    EXPECT_EQ(chosen('S'), &stand_in_driver) << "a driver registered after the choice";
    // The table of drivers is not tied to one object, so the real driver is put back; otherwise
    // later calls for S would reach a function that does nothing and returns 0.
    file_type_register('S', was);
    EXPECT_EQ(chosen('S'), was);
}

TEST_F(object_opens, FileNamesCarryAPrintableVersionCharacter) {
    b.field("a", 4, 'A');
    uint32_t v1 = b.object({.name = "v1", .file = "data/cust", .letter = 'S', .fields = {"a"}, .keys = {}, .version = '1'});
    uint32_t blank = b.object({.name = "blank", .file = "data/cust", .letter = 'S', .fields = {"a"}, .keys = {}});
    uint32_t none = b.object({.name = "none", .file = "", .letter = 'S', .fields = {"a"}, .keys = {}, .version = '2'});
    load();
    EXPECT_STREQ(obj_file_name(obj(v1)), "data/cust1");
    EXPECT_STREQ(obj_file_name(obj(blank)), "data/cust");
    info(v1)->state |= OST_NO_VERSION;
    EXPECT_STREQ(obj_file_name(obj(v1)), "data/cust");
    info(v1)->open_name = "other";
    info(v1)->state &= ~OST_NO_VERSION;
    EXPECT_STREQ(obj_file_name(obj(v1)), "other1") << "OPEN's name comes first";
    // An empty name still gets its version character, which leaves "2" alone.
    EXPECT_STREQ(obj_file_name(obj(none)), "2");
    info(blank)->open_name = ":local/file";
    // The leading colon is cut off and recorded as OST_LOCAL. This call has to come before the two
    // checks below, which look at the state it sets.
    EXPECT_STREQ(resolve_obj_file(obj(blank)), "local/file");
    EXPECT_TRUE(info(blank)->state & OST_LOCAL);
    EXPECT_EQ(obj_io_flags(obj(blank)) & IOF_LOCAL, IOF_LOCAL);
}

TEST_F(object_opens, ALocalPathWithAColonIsNoFileServer) {
    scoped_env none("TVXSERVER", nullptr);
    b.field("a", 8, 'A');
    // The colon stands inside the file name here, not in front, so it must stay part of the path.
    std::string path = dir.write("report:2024.S", "rec-0001rec-0002");
    uint32_t report = b.object({.name = "report", .file = path, .letter = 'S', .fields = {"a"}, .keys = {}});
    load();
    ASSERT_EQ(obj_read_seq(obj(report), NAV_NEXT, nullptr, 0), 0) << iserrno;
    EXPECT_EQ(text_at(record(report), report, "a", 8), "rec-0001");
    EXPECT_EQ(info(report)->state & OST_SLOT, 0u);
}

TEST_F(object_opens, CreateWhenMissingAndTemporaryFiles) {
    b.field("a", 8, 'A');
    std::string path = dir.str() + "/made";
    uint32_t made = b.object({.name = "made", .file = path, .letter = 'S', .fields = {"a"}, .keys = {}});
    uint32_t tmp = b.object({.name = "tmp", .file = dir.str() + "/unused", .letter = 'S', .fields = {"a"}, .keys = {}});
    load();
    EXPECT_EQ(do_open(obj(made), 0, 0, 0, 1), -1) << "missing and not to be created";
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(do_open(obj(made), 0, OPEN_CREATE_MISSING, 0, 1), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(info(made)->state & OST_OPENED);

    // The object's own file name is passed over: the file is made under a new name, which is kept
    // in open_name.
    ASSERT_EQ(do_open(obj(tmp), 0, OPEN_CREATE | OPEN_TEMPORARY, 0, 1), 0);
    std::string name = info(tmp)->open_name;
    ASSERT_FALSE(name.empty()) << "a temporary create takes a fresh name";
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(obj_io_flags(obj(tmp)) & 0x1000, 0x1000);
    close_level_objects(0);
    EXPECT_TRUE(std::filesystem::exists(name)) << "a non-final close keeps it";
    // The object was closed by the call before, so the final close must erase the file from what
    // it still knows about it. The file of made was opened without OPEN_TEMPORARY and stays.
    close_level_objects(1);
    EXPECT_FALSE(std::filesystem::exists(name)) << "the final close erases it";
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(object_opens, ADatabaseLockedByTheFileServerRefusesCreatesAndWrites) {
    b.field("a", 8, 'A');
    std::string path = dir.write("s", "rec-0001");
    uint32_t s = b.object({.name = "s", .file = path, .letter = 'S', .fields = {"a"}, .keys = {}});
    load();
    srv_db_locked = 1;
    // The refusal has to come before the file is truncated, since a create would otherwise wipe
    // the existing record.
    EXPECT_EQ(do_open(obj(s), 0, OPEN_CREATE, 0, 1), -1);
    EXPECT_EQ(iserrno, ISE_DB_LOCKED);
    EXPECT_EQ(read_file(path), "rec-0001") << "not truncated";
    EXPECT_EQ(do_open(obj(s), 0, OPEN_CREATE_MISSING, 0, 1), 0);
    EXPECT_TRUE(info(s)->state & OST_READ_ONLY) << "a plain open becomes read-only";
    // Makes a record current, so that the rewrite and delete below fail because of the read-only
    // open and not for want of a record.
    ASSERT_EQ(obj_read_seq(obj(s), NAV_NEXT, nullptr, 0), 0);
    EXPECT_EQ(obj_insert(obj(s), 0, nullptr), -1);
    EXPECT_EQ(iserrno, ISE_NOT_OPEN);
    EXPECT_EQ(obj_update(obj(s), 0, nullptr, 0), -1);
    EXPECT_EQ(iserrno, ISE_NOT_OPEN);
    EXPECT_EQ(obj_delete(obj(s)), -1);
    EXPECT_EQ(iserrno, ISE_NOT_OPEN);
}

TEST_F(object_opens, AnObjectOnIndexTwoOpensBeforeTheFirstRecordOfThatIndex) {
    b.field("code", 4, 'A');
    b.field("town", 6, 'A');
    uint32_t c = b.object({.name = "c", .file = "cs", .fields = {"code", "town"},
                           .keys = {{{{"code", false}}, 1}, {{{"town", false}}, 0}}});
    load();
    ASSERT_EQ(do_open(obj(c), 0, OPEN_CREATE, 0, 1), 0);
    for (auto [code, town] : {std::pair{"C1", "Oslo"}, {"C2", "Alta"}, {"C3", "Moss"}}) {
        set_text(record(c), c, "code", code, 4);
        set_text(record(c), c, "town", town, 6);
        ASSERT_EQ(obj_insert(obj(c), 0, nullptr), 0);
    }
    ASSERT_EQ(close_object(obj(c), 0), 0);
    // Set while the object is closed, so the open on demand has to position by index 2. By town
    // the order is Alta, Moss, Oslo; starting on index 1 would bring C1 of Oslo.
    info(c)->cur_key = 2;
    ASSERT_EQ(obj_read_seq(obj(c), NAV_NEXT, nullptr, 0), 0);
    EXPECT_EQ(text_at(record(c), c, "town", 6), "Alta");
}

}  // namespace
