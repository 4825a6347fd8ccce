// The built-ins of program information and of the environment in-process, on state that a
// compiled program cannot yet reach: the environment vector itself, transactions, the current
// screen and mode, report states, objects, numeric arguments the compiler refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/builtins.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "tests/engine/stack_push.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "foundation/value.h"
#include "platform/registry/keystore.h"
#include "records/engine_services.h"
#include "records/obj_info.h"
#include "records/obj_locks.h"
#include "screen/state.h"
#include "tests/records/objects_fixture.h"
#include "tests/support/support.h"

extern char** environ;

namespace {

// Calls the built-in on the values pushed (the stack starts empty): its one result.
struct result {
    double number = 0;
    std::string text;
    uint16_t size = 0, type = 0;
};

result call(int code, int argc) {
    bi_dispatch(code, argc);
    EXPECT_EQ(expr_stack.top, 0) << code;
    result r;
    r.size = expr_stack.size[0];
    r.type = expr_stack.type[0];
    if (fld_is_number(r.size))
        r.number = expr_stack.value[0].number;
    else
        r.text.assign(expr_stack.value[0].text, r.size);
    expr_stack.top = -1;
    return r;
}

result call_text(int code, const char* a) {
    expr_stack.top = -1;
    push_text(a);
    return call(code, 1);
}

result call_texts(int code, const char* a, const char* b) {
    expr_stack.top = -1;
    push_text(a);
    push_text(b);
    return call(code, 2);
}

// Built-in codes.
enum : int {
    C_CD = 10, C_DIR = 23, C_GET_ENV = 34, C_SET_ENV = 77, C_CD_KEEP = 110, C_LOCAL_CD = 129, C_GET_REG = 157, C_SET_REG = 191,
    C_FILE_STATUS = 29, C_ERROR_DESCRIPTION = 105, C_MODE_NAME = 57, C_SCREEN_MODE = 73, C_SEARCH_MODE = 74,
    C_REVIEW_ROW = 72, C_LINE_NO = 46, C_PAGE_NO = 63, C_SPOOL_FILE_NAME = 81, C_REPORT_IS_XML = 188, C_FILE_NAME = 28,
    C_FILE_VERSION = 30, C_DB_TABLE_NAME = 103,
};

size_t env_entries() {
    size_t n = 0;
    while (environ[n]) ++n;
    return n;
}

// A program level of its own, current for the test; what the built-ins kept for it is released
// at the end, which gives the process its environment back.
class builtin_level : public ::testing::Test {
protected:
    prog_ctx level;
    prog_ctx* saved_level = nullptr;
    char** saved_environ = nullptr;
    std::string saved_dir, saved_cwd;

    void SetUp() override {
        saved_level = current_level;
        saved_environ = environ;
        saved_dir = current_dir;
        char cwd[300];
        saved_cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
        level.level = &level;
        level.tables = &level;
        level.env_start = environ;
        std::snprintf(level.cwd, sizeof level.cwd, "%s", saved_cwd.c_str());
        set_level(&level);
        expr_stack.top = -1;
    }
    void TearDown() override {
        txn_state = 0;
        bi_level_release(&level);
        set_level(saved_level);
        EXPECT_EQ(chdir(saved_cwd.c_str()), 0);
        std::snprintf(current_dir, sizeof current_dir, "%s", saved_dir.c_str());
        expr_stack.top = -1;
    }
};

// A variable set twice has one entry; more new variables than the first copy has room for make
// it grow, and every variable stays readable; new names go in name order.
TEST_F(builtin_level, SetEnvReplacesInPlaceAndGrows) {
    size_t before = env_entries();
    EXPECT_EQ(call_texts(C_SET_ENV, "BI_M", "1").number, 1);
    char** copy = environ;
    EXPECT_NE(copy, saved_environ) << "the level's own copy is the environment now";
    EXPECT_EQ(env_entries(), before + 1);
    EXPECT_EQ(call_texts(C_SET_ENV, "BI_M", "2").number, 1);
    EXPECT_EQ(env_entries(), before + 1);
    EXPECT_EQ(environ, copy);
    EXPECT_STREQ(getenv("BI_M"), "2");
    for (int i = 0; i < 25; ++i) {
        std::string name = "BI_G" + std::to_string(100 + i), value = "v" + std::to_string(i);
        EXPECT_EQ(call_texts(C_SET_ENV, name.c_str(), value.c_str()).number, 1) << i;
    }
    EXPECT_EQ(env_entries(), before + 26);
    for (int i = 0; i < 25; ++i) {
        std::string name = "BI_G" + std::to_string(100 + i);
        ASSERT_NE(getenv(name.c_str()), nullptr) << name;
        EXPECT_EQ(std::string(getenv(name.c_str())), "v" + std::to_string(i));
    }
    EXPECT_STREQ(getenv("BI_M"), "2");
    EXPECT_EQ(call_text(C_GET_ENV, "BI_G124").text, "v24");
    // Each new name went in before the first entry that does not compare lower.
    size_t at_100 = 0, at_101 = 0;
    for (size_t i = 0; environ[i]; ++i) {
        if (std::strncmp(environ[i], "BI_G100=", 8) == 0) at_100 = i;
        if (std::strncmp(environ[i], "BI_G101=", 8) == 0) at_101 = i;
    }
    EXPECT_EQ(at_101, at_100 + 1);
    // At the level's end the environment it started with is the process's again.
    bi_level_release(&level);
    EXPECT_EQ(environ, saved_environ);
    EXPECT_EQ(getenv("BI_M"), nullptr);
}

// A refused name changes nothing: no copy is made and no entry added.
TEST_F(builtin_level, RefusedNamesLeaveTheEnvironment) {
    size_t before = env_entries();
    for (const char* name : {"BI=X", "BI X", " BI", "", "\t", "BI\tX"})
        EXPECT_EQ(call_texts(C_SET_ENV, name, "v").number, 0) << name;
    EXPECT_EQ(environ, saved_environ);
    EXPECT_EQ(env_entries(), before);
}

// The result of get_env is a copy: setting the variable again does not change a value taken.
TEST_F(builtin_level, ValuesTakenStayWhenTheVariableIsSetAgain) {
    call_texts(C_SET_ENV, "BI_K", "first");
    result taken = call_text(C_GET_ENV, "BI_K");
    expr_stack.top = -1;
    push_text("BI_K");
    bi_dispatch(C_GET_ENV, 1);
    const char* held = expr_stack.value[0].text;
    push_text("BI_K");
    push_text("second");
    bi_dispatch(C_SET_ENV, 2);
    EXPECT_EQ(std::string(held, 5), "first");
    expr_stack.top = -1;
    EXPECT_EQ(taken.text, "first");
}

// A new program search path: every table of the level finds again the element it comes from.
TEST_F(builtin_level, NewSearchPathRefreshesPathIndexes) {
    temp_dir d;
    std::filesystem::create_directories(d.path() / "a");
    d.write("b/prog.op6", "x");
    std::snprintf(level.requested, sizeof level.requested, "prog.op6");
    std::string list = d.str() + "/a;" + d.str() + "/b";
    EXPECT_EQ(call_texts(C_SET_ENV, "TVXPATH", list.c_str()).number, 1);
    EXPECT_EQ(level.path_index, 1);
    d.write("a/prog.op6", "x");
    EXPECT_EQ(call_texts(C_SET_ENV, "TVXPATH", list.c_str()).number, 1);
    EXPECT_EQ(level.path_index, 0);
}

// cd and local_cd during a transaction end the program; the variants that keep files open
// change the directory.
TEST_F(builtin_level, CdDuringTransaction) {
    temp_dir d;
    txn_state = 1;
    for (int code : {C_CD, C_LOCAL_CD}) {
        try {
            call_text(code, d.str().c_str());
            ADD_FAILURE() << code;
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
            EXPECT_EQ(e.message, "CD during TRANSACTION (transaction rolled back)");
        }
        expr_stack.top = -1;
    }
    EXPECT_EQ(std::string(level.cwd), saved_cwd);
    EXPECT_EQ(call_text(C_CD_KEEP, d.str().c_str()).number, 1);
    std::string canonical = std::filesystem::canonical(d.path()).string();
    EXPECT_EQ(std::string(level.cwd), canonical);
    EXPECT_EQ(call(C_DIR, 0).text, canonical);
    EXPECT_STREQ(current_dir, canonical.c_str());
    EXPECT_STREQ(getenv("CWD"), canonical.c_str());
}

// A value that is not there is one NUL byte; a number as the value writes nothing.
TEST_F(builtin_level, RegistryMissingValueAndNumericValue) {
    temp_dir d;
    ks_set_root_dir(ks_root::local_machine, d.str());
    result missing = call_text(C_GET_REG, "/HKEY_LOCAL_MACHINE/Software/BiTest/None");
    EXPECT_EQ(missing.size, 1);
    EXPECT_EQ(missing.text, std::string(1, '\0'));
    EXPECT_EQ(missing.type, 'S');
    expr_stack.top = -1;
    push_text("/HKEY_LOCAL_MACHINE/Software/BiTest/Number");
    push_number(42);
    EXPECT_EQ(call(C_SET_REG, 2).number, 0);
    std::string value;
    EXPECT_FALSE(ks_get(ks_root::local_machine, "Software/BiTest", "Number", value));
    EXPECT_EQ(call_texts(C_SET_REG, "/HKEY_LOCAL_MACHINE/Software/BiTest/Text", "42").number, 1);
    result text = call_text(C_GET_REG, "/HKEY_LOCAL_MACHINE/Software/BiTest/Text");
    EXPECT_EQ(text.text, "42");
    EXPECT_EQ(text.type, 'S');
    ks_set_root_dir(ks_root::local_machine, "");
}

// The global error number as a signed 16-bit value; error texts kept apart within one
// expression.
TEST_F(builtin_level, FileStatusAndErrorDescription) {
    int saved = iserrno;
    for (auto [set, shown] : {std::pair{111, 111}, {-1400, -1400}, {0, 0}}) {
        iserrno = set;
        EXPECT_EQ(call(C_FILE_STATUS, 0).number, shown);
    }
    iserrno = saved;
    push_number(111);
    bi_dispatch(C_ERROR_DESCRIPTION, 1);
    push_number(2);
    bi_dispatch(C_ERROR_DESCRIPTION, 1);
    ASSERT_EQ(expr_stack.top, 1);
    EXPECT_EQ(std::string(expr_stack.value[0].text, expr_stack.size[0]), "File error 111 - Record not found");
    EXPECT_EQ(std::string(expr_stack.value[1].text, expr_stack.size[1]), "System error 2 - No such file or directory");
    EXPECT_EQ(expr_stack.type[0], 'S');
}

// The current screen and its mode, from a table made by hand: a screen (kind 1 in the first
// flags word) at 100, a mode at 300 named at 400, a report at 200.
class builtin_screen : public builtin_level {
protected:
    std::vector<unsigned char> ops = std::vector<unsigned char>(600, 0);

    void SetUp() override {
        builtin_level::SetUp();
        put_be16(ops.data() + 100 + PROC_FLAGS_A, PROC_KIND_SCREEN);
        put_be16(ops.data() + 100 + PROC_REVIEW_ROW, 5);
        put_be24(ops.data() + 300 + MODE_NAME, 400);
        std::memcpy(ops.data() + 400, "next-scr", 9);
        level.ops = ops.data();
        set_level(&level);
    }
    void TearDown() override {
        screen_state = screen_state_view{};
        bi_report_state = nullptr;
        level.ops = nullptr;
        builtin_level::TearDown();
    }
};

TEST_F(builtin_screen, ModesAndReviewRow) {
    EXPECT_EQ(call(C_MODE_NAME, 0).text, "show");
    EXPECT_EQ(call(C_SCREEN_MODE, 0).number, -1);
    screen_state.desc = ops.data() + 100;
    EXPECT_EQ(call(C_MODE_NAME, 0).text, "show");  // a screen without a current mode
    EXPECT_EQ(call(C_SEARCH_MODE, 0).number, -1);
    screen_state.mode = 300;
    EXPECT_EQ(call(C_MODE_NAME, 0).text, "next-scr");
    EXPECT_EQ(call(C_SCREEN_MODE, 0).number, 300);
    EXPECT_EQ(call(C_SEARCH_MODE, 0).number, 300);
    screen_state.search = 1;
    EXPECT_EQ(call(C_SEARCH_MODE, 0).number, 0);
    EXPECT_EQ(call(C_SCREEN_MODE, 0).number, 300);
    screen_state.review_line = 2;
    screen_state.review_scroll = 3;
    // The kind SCREEN sets the low bit of the first flags word: that is no review area.
    EXPECT_EQ(call(C_REVIEW_ROW, 0).number, 0);
    put_be16(ops.data() + 100 + PROC_FLAGS_B, 0x0001);  // REVIEW
    EXPECT_EQ(call(C_REVIEW_ROW, 0).number, 10);
}

struct fake_report {
    bi_report_info info;
};

bool fake_state(const void* slot, bi_report_info* info) {
    *info = static_cast<const fake_report*>(slot)->info;
    return true;
}

TEST_F(builtin_screen, ReportStates) {
    put_be16(ops.data() + OPH_REPORT_COUNT, 2);
    put_be16(ops.data() + 200 + REP_NUMBER, 1);
    put_be16(ops.data() + 250 + REP_NUMBER, 0);
    fake_report state{{"/var/spool/tvx/#P1234.xml", "Sales summary", 3, 17, 0}};
    void* slots[2] = {nullptr, &state};
    level.reports = slots;
    scoped_env xml("TVXXMLREPORTS", nullptr);
    int saved_batch = batch_mode;
    batch_mode = 0;
    // Without a report writer no report has a state.
    push_number(200);
    EXPECT_EQ(call(C_LINE_NO, 1).number, 0);
    bi_report_state = fake_state;
    push_number(200);
    EXPECT_EQ(call(C_LINE_NO, 1).number, 17);
    push_number(200);
    EXPECT_EQ(call(C_PAGE_NO, 1).number, 3);
    push_number(200);
    EXPECT_EQ(call(C_SPOOL_FILE_NAME, 1).text, "#P1234.xml");
    push_number(200);
    EXPECT_EQ(call(C_REPORT_IS_XML, 1).number, 1);
    // The current report when no argument names one; a report without a state.
    EXPECT_EQ(call(C_LINE_NO, 0).number, 0);
    level.cur_report = 200;
    EXPECT_EQ(call(C_PAGE_NO, 0).number, 3);
    push_number(250);
    EXPECT_EQ(call(C_PAGE_NO, 1).number, 0);
    push_number(250);
    EXPECT_EQ(call(C_SPOOL_FILE_NAME, 1).text, "");
    state.info.spool_path = "reports\\#P77";
    EXPECT_EQ(call(C_SPOOL_FILE_NAME, 0).text, "#P77");
    state.info.flags = BI_REPORT_SECOND_NAME | BI_REPORT_NOT_XML;
    result second = call(C_SPOOL_FILE_NAME, 0);
    EXPECT_EQ(second.text, "Sales summary");
    EXPECT_EQ(second.type, 'S');
    EXPECT_EQ(call(C_REPORT_IS_XML, 0).number, 0);
    push_number(250);
    EXPECT_EQ(call(C_REPORT_IS_XML, 1).number, 1);
    {
        scoped_env off("TVXXMLREPORTS", "No");
        push_number(250);
        EXPECT_EQ(call(C_REPORT_IS_XML, 1).number, 0);
        batch_mode = 1;
        push_number(250);
        EXPECT_EQ(call(C_REPORT_IS_XML, 1).number, 1);  // on in batch mode whatever the setting
    }
    batch_mode = saved_batch;
    level.reports = nullptr;
}

// An object's file name (the one given when it was opened comes first), its version character
// (a blank once cleared) and its database table name.
class builtin_objects : public objects_test {};

TEST_F(builtin_objects, FileNameVersionAndTableName) {
    b.field("code", 8, 'A');
    uint32_t orders = b.object({"orders", "data/orders.dat", 'S', {"code"}, {}, 0, 'b'});
    uint32_t accounts = b.object({"accounts", "$BIDATA/ledger/accounts", 'S', {"code"}, {}, 0, ' '});
    uint32_t none = b.object({"scratch", "", 'S', {"code"}, {}, 0, ' '});
    load();
    scoped_env data("BIDATA", "/srv/app");
    expr_stack.top = -1;
    // The built-in of that code called on the object.
    auto of = [&](int code, uint32_t object) {
        push_number(object);
        return call(code, 1);
    };
    result name = of(C_FILE_NAME, orders);
    EXPECT_EQ(name.text, "data/orders.dat");
    EXPECT_EQ(name.type, 'S');
    EXPECT_EQ(of(C_FILE_VERSION, orders).text, "b");
    obj_state(level.ops.data() + orders)->state |= OST_NO_VERSION;
    EXPECT_EQ(of(C_FILE_VERSION, orders).text, " ");
    obj_state(level.ops.data() + orders)->open_name = "/tmp/other.dat";
    EXPECT_EQ(of(C_FILE_NAME, orders).text, "/tmp/other.dat");
    EXPECT_EQ(of(C_FILE_NAME, accounts).text, "$BIDATA/ledger/accounts");
    result table = of(C_DB_TABLE_NAME, accounts);
    EXPECT_EQ(table.text, "ledger.accounts");
    EXPECT_EQ(table.type, 'S');
    EXPECT_EQ(of(C_DB_TABLE_NAME, orders).text, "tmp_other_dat");
    EXPECT_EQ(of(C_FILE_NAME, none).text, "");
    EXPECT_EQ(of(C_DB_TABLE_NAME, none).text, "");
}

}  // namespace
