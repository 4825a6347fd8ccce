// The audit log: lines for inserts, updates and deletes against golden lines, the AUDIT count,
// file names, and failures of the audit file.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <string>

#include "foundation/date.h"
#include "foundation/signals.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "nav_fixture.h"
#include "records/audit.h"
#include "records/level_lists.h"

namespace {

// Being constant, it fixes the date and time columns of the log: 45242 is the days from 1 January
// 1900 to that date, and 80000 is 22*3600 + 13*60 + 20 seconds.
uint32_t fixed_clock() { return 1700000000; }  // 14 November 2023, 22:13:20 UTC

// One memory-file object, staff, whose audit lines repeat byte for byte because the clock, the
// time zone and the user's name are fixed. A test names the log with audit_to, changes records
// through the object layer and compares the file's text.
class audit_log_test : public objects_test {
protected:
    scoped_env tz{"TZ", "UTC"};
    scoped_env audit_dir{"AUDITDIR", dir.str().c_str()};
    char saved_login[sizeof login_name] = {};
    uint32_t staff = 0, staff_list = 0, name_chain = 0;
    // The chain reads this when it runs, so a test can change the log's name after the table has
    // been loaded read-only.
    std::string name_value;

    void SetUp() override {
        objects_test::SetUp();
        chains_clear();
        // The C library takes up the changed TZ here, before times are turned into local ones.
        tzset();
        set_date_clock(fixed_clock);
        std::memcpy(saved_login, login_name, sizeof login_name);
        std::snprintf(login_name, sizeof login_name, "tester");
        b.field("sid", 4, 'A');
        b.field("dept", 3, 'A');
        // Five digits and two decimals take 7 bytes, so "0001250" is 12.50.
        b.field("pay", fld_number_size(FLD_ZONED, 5, 2, false), 'N');
        // Three occurrences of 2 characters, 6 bytes in the record; the second starts at byte 2
        // and is logged as tags[2].
        b.field("tags", 2, 'A', 3);
        // The key has dept before sid, the reverse of their order in the record; the log's key
        // lines follow the key.
        staff = b.object({.name = "staff", .file = "staff", .letter = 'M', .fields = {"sid", "dept", "pay", "tags"},
                          .keys = {{{{"dept", false}, {"sid", false}}, 1}}});
        homes_in_record(b, staff);
        staff_list = b.object_list({staff});
        name_chain = op_record(b, 0);
        chain_define(name_chain, [this] {
            chain_push_text(name_value);
            return 0;
        });
        // Loading copies the builder's bytes, so fields, object, list and chain record must be in
        // place by now.
        load();
        ASSERT_EQ(do_open(obj(staff), 0, OPEN_CREATE, 0, 1), 0);
    }
    void TearDown() override {
        end_audit(0);
        // Must run before the base TearDown, which puts the saved level back into current_level.
        level_lists_end(current_level);
        set_date_clock(nullptr);
        std::memcpy(login_name, saved_login, sizeof login_name);
        chains_clear();
        objects_test::TearDown();
    }

    unsigned char* at(const std::string& f) { return record(staff) + b.member_offset(staff, f); }
    // Copies fixed widths with no regard to a terminator, so the texts must have at least 4, 3, 7
    // and 6 characters; blanks have to be written out.
    void fill(const char* sid, const char* dept, const char* pay, const char* tags) {
        std::memcpy(at("sid"), sid, 4);
        std::memcpy(at("dept"), dept, 3);
        std::memcpy(at("pay"), pay, 7);
        std::memcpy(at("tags"), tags, 6);
    }
    // Puts the key's columns into the record and reads by them; 0 means the row was found and the
    // record now holds it.
    int read(const char* dept, const char* sid) {
        std::memcpy(at("dept"), dept, 3);
        std::memcpy(at("sid"), sid, 4);
        return obj_read_key(obj(staff), 0, nullptr, 0);
    }
    std::string log_path() { return dir.str() + "/staff.log"; }
    // The name is set first because do_audit gets it by running the chain. Each call with a name
    // also adds to the object's audit count.
    void audit_to(const std::string& name) {
        name_value = name;
        do_audit(staff_list, name_chain);
    }
};

TEST_F(audit_log_test, InsertUpdateAndDeleteWriteTheGoldenLines) {
    // The variable is expanded and the trailing blanks are cut, as the next check shows.
    audit_to("$AUDITDIR/staff.log   ");
    EXPECT_EQ(std::string(lists_of_level().audit_file), log_path());
    EXPECT_EQ(read_file(log_path()), "") << "nothing is written before a change";

    fill("S001", "ENG", "0001250", "aabbcc");
    ASSERT_EQ(obj_insert(obj(staff), 0, nullptr), 0);
    fill("S002", "ENG", "0000000", "      ");
    ASSERT_EQ(obj_insert(obj(staff), 0, nullptr), 0);

    // The row as read is what an update is compared with, so the changes are made after this read.
    ASSERT_EQ(read("ENG", "S001"), 0);
    std::memcpy(at("pay"), "0001375", 7);
    std::memcpy(at("tags") + 2, "xx", 2);
    ASSERT_EQ(obj_update(obj(staff), 0, nullptr, 0), 0);
    ASSERT_EQ(obj_update(obj(staff), 0, nullptr, 0), 0) << "compared with the same image again";
    ASSERT_EQ(read("ENG", "S002"), 0);
    ASSERT_EQ(obj_update(obj(staff), 0, nullptr, 0), 0) << "nothing changed: nothing written";
    ASSERT_EQ(obj_delete(obj(staff)), 0);

    EXPECT_EQ(read_file(log_path()), read_file(std::string(TVX_TEST_DATA) + "/golden/audit.log"));
}

// A '|', a carriage return, a line feed or a backslash in a column (the user's name, a value)
// stays inside it: written as \|, \r, \n and \\, the log keeps one line per line written.
// (Control characters of a text value are shown as '?' by its default format.)
TEST_F(audit_log_test, SeparatorsAndLineEndsStayInTheirColumn) {
    std::snprintf(login_name, sizeof login_name, "te|st\r\n3|x");
    audit_to(log_path());
    // Each value fills its column exactly: the sid is CR, LF, A and a bar, the dept is x, one
    // backslash and y.
    fill("\r\nA|", "x\\y", "0001250", "aabbcc");
    ASSERT_EQ(obj_insert(obj(staff), 0, nullptr), 0);
    ASSERT_EQ(read("x\\y", "\r\nA|"), 0);
    std::memcpy(at("tags") + 2, "|\n", 2);
    ASSERT_EQ(obj_update(obj(staff), 0, nullptr, 0), 0);

    std::vector<std::string> lines;
    std::string log = read_file(log_path());
    // Splits at CR LF; a tail without a line end is not collected, which the length check below
    // would reveal.
    for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(log.substr(at, end - at));
    // An insert gives a header and one line per key column; the update adds a line with the old
    // and new value of the changed occurrence.
    const std::vector<std::string> expected = {
        "1|I|te\\|st\\r\\n3\\|x||45242|80000|staff", "2|dept|x\\\\y", "2|sid|??A\\|",
        "1|U|te\\|st\\r\\n3\\|x||45242|80000|staff", "2|dept|x\\\\y", "2|sid|??A\\|",
        "3|tags[2]|bb|\\|?",
    };
    EXPECT_EQ(lines, expected);
    size_t written = 0;
    for (const std::string& l : lines) written += l.size() + 2;
    EXPECT_EQ(log.size(), written) << "nothing but those lines";
}

// Another process creates the log and writes its lines between this one's failed open and its
// create (simulated by a signal handled at the end of the failed open): the create keeps them.
std::string racing_log;
// A signal handler takes no argument of the test's, so the path and the outcome pass through
// globals.
bool raced = false;
void write_meanwhile(int) {
    int fd = ::open(racing_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0) return;
    // True only when the whole 22-byte line was written; the test asserts it, so it cannot pass
    // without the race having happened.
    raced = ::write(fd, "1|D|other||1|2|staff\r\n", 22) == 22;
    ::close(fd);
}

TEST_F(audit_log_test, CreatingTheMissingLogKeepsLinesWrittenMeanwhile) {
    audit_to(log_path());
    racing_log = log_path();
    raced = false;
    ASSERT_EQ(sig_catch(SIGUSR1, write_meanwhile), 0);
    // A destructor restores the default handling even when a failed ASSERT leaves the test early.
    struct restore {
        ~restore() { sig_catch(SIGUSR1, nullptr); }
    } restore_default;
    fill("S001", "ENG", "0000100", "      ");
    raise(SIGUSR1);  // noted; handled at the next safe point, the end of the first open
    // Called directly, so that no work of an insert on the memory file comes between the raised
    // signal and the log's first open.
    audit_write(AUDIT_INSERT, obj(staff), 0, record(staff), record(staff), 0);
    audit_write(AUDIT_CLOSE, obj(staff), 0, nullptr, nullptr, 0);
    ASSERT_TRUE(raced);
    EXPECT_EQ(read_file(log_path()),
              "1|D|other||1|2|staff\r\n1|I|tester||45242|80000|staff\r\n2|dept|ENG\r\n2|sid|S001\r\n");
}

TEST_F(audit_log_test, AuditCountsAndEnds) {
    audit_to(log_path());
    // Without a name chain the object is counted again, 1 to 2, and the level's file name stays.
    do_audit(staff_list, 0);
    EXPECT_EQ(info(staff)->audit, 2);
    EXPECT_EQ(std::string(lists_of_level().audit_file), log_path()) << "a set name is kept";
    end_audit(staff_list);
    EXPECT_EQ(info(staff)->audit, 1) << "still audited";
    fill("S001", "ENG", "0000100", "      ");
    ASSERT_EQ(obj_insert(obj(staff), 0, nullptr), 0);
    // The second end takes the count from 1 to 0, so S001, inserted before it, is logged and S002,
    // inserted after it, is not.
    end_audit(staff_list);
    EXPECT_EQ(info(staff)->audit, 0);
    EXPECT_EQ(lists_of_level().audit_file[0], '\0') << "no audited object: the name goes";
    fill("S002", "ENG", "0000100", "      ");
    ASSERT_EQ(obj_insert(obj(staff), 0, nullptr), 0);
    std::string log = read_file(log_path());
    EXPECT_NE(log.find("|S001\r\n"), std::string::npos);
    EXPECT_EQ(log.find("S002"), std::string::npos);

    audit_to("   ");
    EXPECT_EQ(lists_of_level().audit_file[0], '\0') << "a blank name changes nothing";
}

TEST_F(audit_log_test, NamesWithAColonBypassTheServerCheck) {
    // The colon is not part of the path: the lines arrive in the file named after it.
    audit_to(":" + log_path());
    fill("S001", "ENG", "0000100", "      ");
    ASSERT_EQ(obj_insert(obj(staff), 0, nullptr), 0);
    EXPECT_EQ(read_file(log_path()).substr(0, 10), "1|I|tester");
}

TEST_F(audit_log_test, OpenAndWriteFailuresEndTheProgram) {
    struct failure_case {
        std::string name;
        const char* message;
    };
    // The first name fails on open because its folder does not exist; /dev/full opens but refuses
    // the write for lack of space, so the second failure comes later.
    for (const failure_case& c : {failure_case{dir.str() + "/missing/staff.log", "Can't open audit log file"},
                                  failure_case{":/dev/full", "Can't write audit log file"}}) {
        SCOPED_TRACE(c.name);
        audit_to(c.name);
        fill("S009", "ENG", "0000100", "      ");
        try {
            // The report must leave by the exception; a plain return counts as a failure.
            obj_insert(obj(staff), 0, nullptr);
            ADD_FAILURE() << "no report";
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
            EXPECT_NE(hooks_seen.fatal_text.find(c.message), std::string::npos) << hooks_seen.fatal_text;
        }
        // A set name is kept while the object is audited, so auditing ends here to let the next
        // case set its own and to keep the delete below out of the failing log.
        end_audit(0);
        // The record still holds the key of S009. Removing that row lets the next case insert the
        // same unique key; the results are ignored, so it does not matter whether the failed
        // insert stored it.
        obj_read_key(obj(staff), 0, nullptr, 0);
        obj_delete(obj(staff));
    }
}

}  // namespace
