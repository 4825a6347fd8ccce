// The built-ins of program, user, machine, environment, directory, file and registry
// information as programs use them: each table of expressions becomes one program whose
// RETURNING fields take the expressions' values in turn, compiled by the real tvxcompile and run
// by the real tvxrun -b; the values in the -p file are compared with the table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/date.h"
#include "foundation/user.h"
#include "platform/registry/keystore.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/expr_table.h"

namespace fs = std::filesystem;

namespace {

struct row {
    std::string expression;  // a 4GL expression
    char kind;               // 'A' a text, 'N' a number
    std::string expected;    // the value as the -p file shows it; "?" checked by the test itself
};

// Writes the program, compiles and runs it: the value of every row, in order.
std::vector<std::string> run_rows(engine_root& root, const std::string& name, const std::vector<row>& rows,
                                  const std::vector<std::string>& args = {}) {
    program_table t;
    for (const row& r : rows)
        t.cases.push_back({r.expression, r.kind == 'A' ? "pic x(300)" : "pic s9(12).9(6)", r.expected});
    compile_table(root, name, t);
    return run_table(root, name, t, args);
}

std::string login() {
    std::string name = os_login_name() ? os_login_name() : "unknown";
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string host() {
    char name[80] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// The program's arguments, the user, the machine and the fixed answers; and with no screen and
// no report running, what the screen and report functions give then.
TEST(info_env_programs, ProgramUserMachineScreenAndReport) {
    engine_root root(9);
    // Whether the user's mailbox holds mail, as the run's user sees it.
    std::string saved = login_name;
    std::snprintf(login_name, sizeof login_name, "%s", login().c_str());
    std::string mail = std::to_string(mail_waiting());
    std::snprintf(login_name, sizeof login_name, "%s", saved.c_str());
    std::vector<row> rows = {
        {"get_param(0)", 'A', "info"},
        {"get_param(2)", 'A', "Two"},
        {"get_param(2.4)", 'A', "Two"},
        {"get_param(3)", 'A', ""},
        {"get_param(-1)", 'A', ""},
        {"param_count", 'N', "2"},
        {"find_param(\"ONE\")", 'N', "1"},
        {"find_param(\"two\")", 'N', "2"},    // the argument has trailing blanks
        {"find_param(\"one  \")", 'N', "1"},  // and the text has them
        {"find_param(\"on\")", 'N', "0"},     // a prefix of an argument
        {"find_param(\"ones\")", 'N', "0"},
        {"batch", 'N', "1"},
        {"escape", 'N', "0"},
        {"exit_status", 'N', "0"},
        {"error_description(111)", 'A', "File error 111 - Record not found"},
        {"login_id", 'A', login()},
        {"user_group", 'A', "A"},
        {"security_level", 'N', "9"},
        {"talvex_user_flags", 'N', "0"},
        {"uid", 'N', "1"},
        {"gid", 'N', "1"},
        {"tty", 'N', "0"},
        {"active_pid(4711)", 'N', "0"},
        {"have_mouse", 'N', "1"},
        {"can_dde", 'N', "1"},
        {"can_do_graphics", 'N', "0"},
        {"can_ole", 'N', "0"},
        {"pid", 'N', "?"},
        {"node_name", 'A', host()},
        {"operating_system", 'A', "WINDOWS"},
        {"db_type", 'A', "ORACLE"},
        {"talvex_release", 'N', "6.5"},
        {"currency_sign", 'A', "$"},
        {"local_no", 'A', "N"},
        {"local_yes", 'A', "Y"},
        {"mail", 'N', mail},
        {"mouse_column", 'N', "1"},
        {"mouse_row", 'N', "1"},
        {"wait_for_input", 'N', "-1"},
        {"sleep(0)", 'N', "0"},
        {"mode_name", 'A', "show"},
        {"screen_mode", 'N', "-1"},
        {"search_mode", 'N', "-1"},
        {"review_row", 'N', "0"},
        {"line_no", 'N', "0"},
        {"page_number", 'N', "0"},
        {"spool_file_name", 'A', ""},
        {"drill_down_level", 'N', "0"},
        {"report_is_xml", 'N', "1"},  // always in batch mode
    };
    std::vector<std::string> got = run_rows(root, "info", rows, {"one", "Two  "});
    ASSERT_EQ(rows[27].expression, "pid");
    long pid = std::atol(got[27].c_str());
    EXPECT_GT(pid, 0);
    EXPECT_LT(pid, 65536);
}

// get_env and set_env: names with "=" or inner or leading blanks are refused and change
// nothing; trailing blanks are cut; a second set replaces the value; more new variables than
// the first copy of the environment has room for keep every earlier one readable.
TEST(info_env_programs, EnvironmentVariables) {
    engine_root root(9);
    scoped_env given("BI_GIVEN", "from the caller");
    scoped_env gone("BI_NONE", nullptr);
    std::vector<row> rows = {
        {"get_env(\"BI_NONE\")", 'A', ""},
        {"get_env(\"BI_GIVEN\")", 'A', "from the caller"},
        {"get_environment(\"BI_GIVEN   \")", 'A', "from the caller"},
        {"set_env(\"BI_A\", \"one\")", 'N', "1"},
        {"get_env(\"BI_A\")", 'A', "one"},
        {"set_env(\"BI_A\", \"two  \")", 'N', "1"},
        {"get_env(\"BI_A\")", 'A', "two"},
        {"set_env(\"BI=A\", \"x\")", 'N', "0"},
        {"set_env(\"BI A\", \"x\")", 'N', "0"},
        {"set_env(\" BI_A\", \"x\")", 'N', "0"},
        {"set_env(\"   \", \"x\")", 'N', "0"},
        {"get_env(\"BI_A\")", 'A', "two"},
        {"get_env(\"BI\")", 'A', ""},
        {"set_environment(\"BI_T  \", \"trailing\")", 'N', "1"},
        {"get_env(\"BI_T\")", 'A', "trailing"},
        {"set_env(\"bi_a\", \"lower\")", 'N', "1"},  // another variable on this platform
        {"get_env(\"BI_A\")", 'A', "two"},
        {"get_env(\"bi_a\")", 'A', "lower"},
        {"set_env(\"BI_EMPTY\", \" \")", 'N', "1"},  // blanks only: an empty value
        {"get_env(\"BI_EMPTY\")", 'A', ""},
    };
    for (int i = 1; i <= 12; ++i) {
        std::string n = "BI_V" + std::to_string(i);
        rows.push_back({"set_env(\"" + n + "\", \"value " + std::to_string(i) + "\")", 'N', "1"});
    }
    for (int i : {1, 6, 11, 12})
        rows.push_back({"get_env(\"BI_V" + std::to_string(i) + "\")", 'A', "value " + std::to_string(i)});
    rows.push_back({"get_env(\"BI_GIVEN\")", 'A', "from the caller"});
    rows.push_back({"get_env(\"BI_A\")", 'A', "two"});
    rows.push_back({"get_env(\"BI_T\")", 'A', "trailing"});
    rows.push_back({"get_env(\"bi_a\")", 'A', "lower"});
    // A value taken from the environment stays the same while a later part of the expression
    // sets the variable again.
    rows.push_back({"set_env(\"BI_U\", \"old\")", 'N', "1"});
    rows.push_back({"if_then_else(get_env(\"BI_U\") = if_then_else(set_env(\"BI_U\", \"new\") = 1, \"old\", \"x\"), 1, 0)", 'N', "1"});
    rows.push_back({"get_env(\"BI_U\")", 'A', "new"});
    run_rows(root, "environment", rows);
}

// cd and dir, directories and files, the directory search and the diary.
TEST(info_env_programs, DirectoriesAndFiles) {
    engine_root root(9);
    std::string work = root.dir();
    fs::create_directories(work + "/sub/deeper");
    fs::create_directories(work + "/listing/inner.txt");
    fs::create_directories(work + "/full/child");
    for (const char* n : {"listing/a.txt", "listing/b.txt", "listing/c.dat", "listing/a.txt.bak", "plain.txt"})
        std::fclose(std::fopen((work + "/" + n).c_str(), "w"));
    utimbuf times{1000000000, 1000000000};
    utime((work + "/plain.txt").c_str(), &times);
    std::string sub = work + "/sub", deeper = work + "/sub/deeper";
    std::vector<row> rows = {
        {"dir", 'A', work},
        {"local_dir", 'A', work},
        {"cd(\"nosuch\")", 'N', "0"},
        {"dir", 'A', work},
        {"cd(\" \")", 'N', "0"},
        {"cd(\"sub\")", 'N', "1"},
        {"dir", 'A', sub},
        {"get_env(\"CWD\")", 'A', sub},
        {"cd(\"deeper\")", 'N', "1"},  // relative to the new directory
        {"dir", 'A', deeper},
        {"local_dir", 'A', deeper},
        {"cd_without_close_all(\"../..\")", 'N', "1"},
        {"dir", 'A', work},
        {"cd(\"SUB\\DEEPER\")", 'N', "1"},  // '\' separates and case does not matter
        {"dir", 'A', deeper},
        {"local_cd(\"" + work + "\")", 'N', "1"},
        {"dir", 'A', work},
        {"local_cd_without_close_all(\"sub\")", 'N', "1"},
        {"cd(\"..\")", 'N', "1"},
        {"mk_dir(\"made\")", 'N', "0"},
        {"is_a_dir(\"made\")", 'N', "1"},
        {"mk_dir(\"made\")", 'N', std::to_string(EEXIST)},
        {"mk_dir(\"MADE\")", 'N', std::to_string(EEXIST)},
        {"mk_dir(\"nosuch/made\")", 'N', std::to_string(ENOENT)},
        {"is_a_directory(\"plain.txt\")", 'N', "0"},
        {"is_a_dir(\"nosuch\")", 'N', "0"},
        {"rm_dir(\"Made\")", 'N', "0"},
        {"is_a_dir(\"made\")", 'N', "0"},
        {"rm_dir(\"made\")", 'N', std::to_string(ENOENT)},
        {"rm_dir(\"full\")", 'N', std::to_string(ENOTEMPTY)},
        {"file_exists(\"plain.txt\", 0)", 'N', "1"},
        {"file_exists(\"PLAIN.TXT\", 7)", 'N', "1"},  // the mode is not used
        {"file_exists(\"sub\", 1)", 'N', "1"},
        {"file_exists(\"nosuch\", 0)", 'N', "0"},
        {"modification_time(\"plain.txt\")", 'N', "1000000000"},
        {"modification_time(\"nosuch\")", 'N', "0"},
        {"next_dir_entry", 'A', ""},
        {"finish_dir_search", 'N', "1"},
        {"start_dir_search(\"listing\", \"\\.txt$\")", 'N', "1"},
        {"next_dir_entry", 'A', "?"},
        {"next_dir_entry", 'A', "?"},
        {"next_dir_entry", 'A', "?"},
        {"next_dir_entry", 'A', ""},
        {"next_dir_entry", 'A', ""},
        {"start_dir_search(\"LISTING\", \"^c\")", 'N', "1"},
        {"next_dir_entry", 'A', "c.dat"},
        {"finish_dir_search", 'N', "1"},
        {"next_dir_entry", 'A', ""},
        {"start_dir_search(\"nosuch\", \" \")", 'N', "0"},
        {"next_dir_entry", 'A', ""},
        {"diary", 'N', "0"},
    };
    std::vector<std::string> got = run_rows(root, "files", rows);
    size_t first = 39;
    ASSERT_EQ(rows[first].expression, "next_dir_entry");
    std::set<std::string> listed(got.begin() + first, got.begin() + first + 3);
    EXPECT_EQ(listed, (std::set<std::string>{"a.txt", "b.txt", "inner.txt"}));
    EXPECT_FALSE(fs::exists(work + "/made"));
}

// A diary entry of today for the user: a file under the install root that is not empty.
TEST(info_env_programs, DiaryOfToday) {
    engine_root root(9);
    std::string root_dir = fs::path(root.dir()).parent_path().string() + "/root";
    std::string folder = root_dir + "/diary/" + login();
    fs::create_directories(folder);
    long today = static_cast<long>(time_now_local() / 86400u);
    // Yesterday's and tomorrow's too, so that a run across midnight still finds one of them.
    for (long d : {today - 1, today, today + 1}) {
        FILE* f = std::fopen((folder + "/" + std::to_string(d)).c_str(), "w");
        std::fputs("meeting\n", f);
        std::fclose(f);
    }
    std::fclose(std::fopen((folder + "/empty").c_str(), "w"));
    run_rows(root, "diary", {{"diary", 'N', "1"}});
    for (long d : {today - 1, today, today + 1}) {
        FILE* f = std::fopen((folder + "/" + std::to_string(d)).c_str(), "w");
        std::fclose(f);
    }
    run_rows(root, "diary", {{"diary", 'N', "0"}});
}

// Registry values stored, read and deleted, in the machine tree under the install root and in
// the user's tree under a configuration folder of the test's own.
TEST(info_env_programs, RegistryStoreAndRead) {
    engine_root root(9);
    std::string config = root.dir() + "/config";
    scoped_env xdg("XDG_CONFIG_HOME", config.c_str());
    const std::string machine = "/HKEY_LOCAL_MACHINE/Software/BiTest/Colour";
    const std::string user = "/HKEY_CURRENT_USER/Software/BiTest/Settings/Width";
    std::vector<row> rows = {
        {"get_registry_value(\"" + machine + "\")", 'A', ""},
        {"set_registry_value(\"" + machine + "\", \"blue\")", 'N', "1"},
        {"get_registry_value(\"" + machine + "\")", 'A', "blue"},
        {"set_registry_value(\"" + machine + "   \", \"green  \")", 'N', "1"},
        {"get_registry_value(\"/hkey_local_machine\\SOFTWARE\\bitest\\COLOUR\")", 'A', "green"},
        {"set_registry_value(\"" + machine + "2\", \"kept\")", 'N', "1"},
        {"delete_registry_value(\"" + machine + "\")", 'N', "1"},
        {"get_registry_value(\"" + machine + "\")", 'A', ""},
        {"delete_registry_value(\"" + machine + "\")", 'N', "0"},
        {"set_registry_value(\"" + user + "\", \"80\")", 'N', "1"},
        {"get_registry_value(\"" + user + "\")", 'A', "80"},
        {"set_registry_value(\"/HKEY_NOWHERE/Software/x\", \"1\")", 'N', "0"},
        {"get_registry_value(\"/HKEY_NOWHERE/Software/x\")", 'A', ""},
    };
    run_rows(root, "registry", rows);
    std::string root_dir = fs::path(root.dir()).parent_path().string() + "/root";
    std::string value;
    ks_set_root_dir(ks_root::local_machine, root_dir + "/lib/");
    EXPECT_TRUE(ks_get(ks_root::local_machine, "Software\\BiTest", "Colour2", value));
    EXPECT_EQ(value, "kept");
    EXPECT_FALSE(ks_get(ks_root::local_machine, "Software\\BiTest", "Colour", value));
    ks_set_root_dir(ks_root::local_machine, "");
    ks_set_root_dir(ks_root::current_user, config + "/talvex/");
    EXPECT_TRUE(ks_get(ks_root::current_user, "Software/BiTest/Settings", "Width", value));
    EXPECT_EQ(value, "80");
    ks_set_root_dir(ks_root::current_user, "");
}

}  // namespace
