// The audit log: lines for inserts, updates and deletes against golden lines, the AUDIT count,
// file names, and failures of the audit file.
#include <time.h>

#include <cstring>
#include <string>

#include "foundation/date.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "nav_fixture.h"
#include "records/audit.h"
#include "records/level_lists.h"

namespace {

uint32_t fixed_clock() { return 1700000000; }  // 14 November 2023, 22:13:20 UTC

class audit_log_test : public objects_test {
protected:
    scoped_env tz{"TZ", "UTC"};
    scoped_env audit_dir{"AUDITDIR", dir.str().c_str()};
    char saved_login[sizeof login_name] = {};
    uint32_t staff = 0, staff_list = 0, name_chain = 0;
    std::string name_value;

    void SetUp() override {
        objects_test::SetUp();
        chains_clear();
        tzset();
        set_date_clock(fixed_clock);
        std::memcpy(saved_login, login_name, sizeof login_name);
        std::snprintf(login_name, sizeof login_name, "tester");
        b.field("sid", 4, 'A');
        b.field("dept", 3, 'A');
        b.field("pay", fld_number_size(FLD_ZONED, 5, 2, false), 'N');
        b.field("tags", 2, 'A', 3);
        staff = b.object({.name = "staff", .file = "staff", .letter = 'M', .fields = {"sid", "dept", "pay", "tags"},
                          .keys = {{{{"dept", false}, {"sid", false}}, 1}}});
        homes_in_record(b, staff);
        staff_list = b.object_list({staff});
        name_chain = op_record(b, 0);
        chain_define(name_chain, [this] {
            chain_push_text(name_value);
            return 0;
        });
        load();
        ASSERT_EQ(do_open(obj(staff), 0, OPEN_CREATE, 0, 1), 0);
    }
    void TearDown() override {
        end_audit(0);
        level_lists_end(current_level);
        set_date_clock(nullptr);
        std::memcpy(login_name, saved_login, sizeof login_name);
        chains_clear();
        objects_test::TearDown();
    }

    unsigned char* at(const std::string& f) { return record(staff) + b.member_offset(staff, f); }
    void fill(const char* sid, const char* dept, const char* pay, const char* tags) {
        std::memcpy(at("sid"), sid, 4);
        std::memcpy(at("dept"), dept, 3);
        std::memcpy(at("pay"), pay, 7);
        std::memcpy(at("tags"), tags, 6);
    }
    int read(const char* dept, const char* sid) {
        std::memcpy(at("dept"), dept, 3);
        std::memcpy(at("sid"), sid, 4);
        return obj_read_key(obj(staff), 0, nullptr, 0);
    }
    std::string log_path() { return dir.str() + "/staff.log"; }
    void audit_to(const std::string& name) {
        name_value = name;
        do_audit(staff_list, name_chain);
    }
};

TEST_F(audit_log_test, InsertUpdateAndDeleteWriteTheGoldenLines) {
    audit_to("$AUDITDIR/staff.log   ");
    EXPECT_EQ(std::string(lists_of_level().audit_file), log_path());
    EXPECT_EQ(read_file(log_path()), "") << "nothing is written before a change";

    fill("S001", "ENG", "0001250", "aabbcc");
    ASSERT_EQ(obj_insert(obj(staff), 0, nullptr), 0);
    fill("S002", "ENG", "0000000", "      ");
    ASSERT_EQ(obj_insert(obj(staff), 0, nullptr), 0);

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

TEST_F(audit_log_test, AuditCountsAndEnds) {
    audit_to(log_path());
    do_audit(staff_list, 0);
    EXPECT_EQ(info(staff)->audit, 2);
    EXPECT_EQ(std::string(lists_of_level().audit_file), log_path()) << "a set name is kept";
    end_audit(staff_list);
    EXPECT_EQ(info(staff)->audit, 1) << "still audited";
    fill("S001", "ENG", "0000100", "      ");
    ASSERT_EQ(obj_insert(obj(staff), 0, nullptr), 0);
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
    for (const failure_case& c : {failure_case{dir.str() + "/missing/staff.log", "Can't open audit log file"},
                                  failure_case{":/dev/full", "Can't write audit log file"}}) {
        SCOPED_TRACE(c.name);
        audit_to(c.name);
        fill("S009", "ENG", "0000100", "      ");
        try {
            obj_insert(obj(staff), 0, nullptr);
            ADD_FAILURE() << "no report";
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
            EXPECT_NE(hooks_seen.fatal_text.find(c.message), std::string::npos) << hooks_seen.fatal_text;
        }
        end_audit(0);
        obj_read_key(obj(staff), 0, nullptr, 0);
        obj_delete(obj(staff));
    }
}

}  // namespace
