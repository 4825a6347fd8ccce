// The development menu's logic: options and exit codes, the file list, the work file, the
// tool commands (recorded through a spawner) and the filing operations on temporary folders.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>

#include "tools/tvxdevmenu/devmenu.h"

namespace fs = std::filesystem;

namespace {
// One start asked for by the menu. The vectors are copies, so a later change to dm.env does not
// alter what was recorded.
struct spawned {
    std::vector<std::string> argv, env;
    bool wait, quiet;
};
std::vector<spawned> calls;
std::vector<std::string> messages;
// Handed back to the menu as the result of each recorded start. With 0 the tests expect the
// command itself to return 1.
int spawn_result = 0;

// Starts no process, so the tools named under /opt/tvx need not exist for the argument vectors to
// be checked.
int record_spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool wait, bool quiet) {
    calls.push_back({argv, env, wait, quiet});
    return spawn_result;
}
void record_message(const std::string& m) { messages.push_back(m); }
// The reply to each question the menu asks: 1 is the default yes, 0 is no and -1 backs out.
int answer = 1;
std::vector<std::string> questions;
int record_question(const std::string& q, int) {
    questions.push_back(q);
    return answer;
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next line looks at it. An existing file is overwritten.
void touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }
// Reads in binary so that work files can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The static is set on the first call and keeps that value, so the first call has to come before
// any command changes the working directory.
const fs::path& start_dir() {
    static const fs::path here = fs::current_path();
    return here;
}

// The menu's state, its work list, its hooks and the recordings here are globals shared by the
// tests. SetUp brings them to a known state for each test, so that no test depends on the one
// before.
class DevMenu : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dm_reset();
        dm_clear_work_list();
        dm.program_name = "tvxdevmenu";
        dm.perms = PERM_SHELL | PERM_QUERY | PERM_4GL;
        dm.install_dir = "/opt/tvx/";
        dm_spawn.start = record_spawn;
        dm_msg.show = record_message;
        dm_msg.ask_yes_no = record_question;
        questions.clear();
        answer = 1;
        // Called only for its effect: it fixes the folder that TearDown returns to.
        start_dir();
        calls.clear();
        messages.clear();
        spawn_result = 0;
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/devmenuXXXXXX";
        dir = mkdtemp(tmpl);
        // source_dir ends in a slash because file names are appended to it directly, as in
        // dm.source_dir + "prog.spl"; data_dir is kept without one.
        dm.source_dir = dir.string() + "/";
        dm.data_dir = dir.string();
    }
    void TearDown() override {
        // Commands change the working directory into the test folder; leave it before removal.
        fs::current_path(start_dir());
        // The real spawner goes back in, so that code running after this fixture does not land in
        // the recorder.
        dm_spawn.start = dm_spawn_real;
        fs::remove_all(dir);
    }
};
}  // namespace

TEST_F(DevMenu, OptionsAndExitCodes) {
    EXPECT_EQ(dm_parse_options({"-z"}), 255);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Usage: tvxdevmenu [-epr] [-s source directory] [-w work file]");
    EXPECT_EQ(dm_parse_options({"-s", (dir / "missing").string()}), 255);
    EXPECT_EQ(messages.back(), "Directory '" + (dir / "missing").string() + "' not found");
    EXPECT_EQ(dm_parse_options({"-s"}), 255);
    // s and w in one argument take the next two arguments in turn.
    EXPECT_EQ(dm_parse_options({"-SwP", dir.string(), "work.dat"}), 0);
    // Letters of either case are accepted. S took the first argument, which gained its closing
    // slash, and w took the second.
    EXPECT_EQ(dm.source_dir, dir.string() + "/");
    EXPECT_EQ(dm.work_file_name, "work.dat");
    EXPECT_EQ(dm.file_mode, 'S');
    // An argument without '-' ends the options.
    EXPECT_EQ(dm_parse_options({"x", "-z"}), 0);
    EXPECT_EQ(dm_parse_options({"-e"}), 0);
    EXPECT_EQ(dm.file_mode, 'E');
    EXPECT_EQ(dm.ext_slots[0], ".enq");
    dm.perms = PERM_QUERY;
    EXPECT_EQ(dm_parse_options({}), 0);
    EXPECT_EQ(dm.file_mode, 'E');
}

// The mode decides which files are listed: in mode S those ending in .spl, in either case, shown
// without the extension. Names starting with a dot, prog.spl.bak and the folder a.dir stay out,
// while the folder sub is shown in brackets.
TEST_F(DevMenu, ListKeepsRealNamesAndSortsSigned) {
    touch(dir / "PROG.SPL");
    touch(dir / "alpha.spl");
    touch(dir / "Beta.spl");
    touch(dir / "9lives.spl");
    touch(dir / "prog.spl.bak");
    touch(dir / "other.op6");
    touch(dir / ".hidden.spl");
    touch(dir / "\xe9t\xe9.spl");
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / "a.dir");
    // Names compare by byte: '9' is 0x39, 'B' 0x42, 'P' 0x50, '[' 0x5B and 'a' 0x61, so folders
    // fall between capitals and small letters. As a signed byte 0xE9 is -23, which puts that name
    // first.
    ASSERT_EQ(dm_load_directory(), 1);
    // Signed: a byte above 127 sorts before everything.
    EXPECT_EQ(dm.file_list,
              (std::vector<std::string>{"\xe9t\xe9", "9lives", "Beta", "PROG", "[..]", "[sub]", "alpha"}));
    dm.current_name = "PROG";
    // The list drops the extension, so the file is found again on disk with the case it really
    // has: asking for ".spl" must yield PROG.SPL.
    EXPECT_EQ(dm_real_file(".spl"), dm.source_dir + "PROG.SPL");
    // Mode O lists tables of both kinds, .op5 and .op6. The list is only rebuilt by the load that
    // follows.
    dm_set_mode('O');
    touch(dir / "old.op5");
    ASSERT_EQ(dm_load_directory(), 1);
    EXPECT_EQ(dm.file_list, (std::vector<std::string>{"[..]", "[sub]", "old", "other"}));
}

TEST_F(DevMenu, PagingAndCursor) {
    // Numbers from 100 to 154 all have three digits, so the order by name is also the order by
    // number.
    for (int i = 0; i < 55; ++i) touch(dir / ("f" + std::to_string(100 + i) + ".spl"));
    ASSERT_EQ(dm_load_directory(), 1);
    // 55 files and "[..]" make 56 entries. A page holds 55, so the second page starts at index 55
    // and has one name, f154.
    EXPECT_EQ(dm.file_list.size(), 56u);
    EXPECT_EQ(dm_page_count(), 2);
    EXPECT_FALSE(dm_prev_page());
    EXPECT_TRUE(dm_next_page());
    EXPECT_EQ(dm.list_first, 55);
    EXPECT_FALSE(dm_next_page());
    EXPECT_TRUE(dm_prev_page());
    // Position on a name, then up from row 3 goes to the lowest filled row.
    dm.current_name = "f120";
    dm_position_on_name(false);
    EXPECT_EQ(dm.file_list[dm_current_index()], "f120");
    dm_next_page();
    dm_cursor_up();
    // With f154 alone on the second page, row 3 is also the lowest filled row, and moving up ends
    // where it began.
    EXPECT_EQ(dm.list_row, 3);
    dm.current_name = "zzz";
    dm_position_on_name(true);
    // A name that is not in the list falls back to the first entry.
    EXPECT_EQ(dm.current_name, "[..]");
}

TEST_F(DevMenu, ParentOfRootStays) {
    dm.source_dir = "/";
    dm.current_name = "[..]";
    dm_enter_directory();
    EXPECT_EQ(dm.source_dir, "/");
    // current_name is not set again, so this step also relies on it still being "[..]" after the
    // move that stayed at the root.
    dm.source_dir = "/usr/";
    dm_enter_directory();
    EXPECT_EQ(dm.source_dir, "/");
    dm.current_name = "[lib]";
    dm.source_dir = "/usr/";
    dm_enter_directory();
    // The brackets are taken off and a slash is added: "/usr/" and "[lib]" give "/usr/lib/". The
    // cursor's name goes back to "[..]" for the new folder.
    EXPECT_EQ(dm.source_dir, "/usr/lib/");
    EXPECT_EQ(dm.current_name, "[..]");
}

TEST_F(DevMenu, WorkFileRoundTripsByteForByte) {
    // Sixteen entries go into a list of fifteen, newest first: prog15 is at index 0, prog1 at
    // index 14, and prog0 has dropped out.
    for (int i = 0; i < 16; ++i) {
        dm.current_name = "prog" + std::to_string(i);
        dm.file_mode = i % 2 ? 'E' : 'S';
        dm_remember_work_entry();
    }
    EXPECT_EQ(dm_work_count(), 15);
    EXPECT_EQ(dm_work_field(0, WE_NAME), "prog15");
    EXPECT_EQ(dm_work_field(14, WE_NAME), "prog1");
    fs::path f = dir / "work.dat";
    ASSERT_EQ(dm_save_work_file(f.string()), 1);
    std::string first = slurp(f);
    ASSERT_EQ(first.size(), static_cast<size_t>(WORK_FILE_SIZE));
    // Emptied so that the second save can only write what the load brought back.
    dm_clear_work_list();
    ASSERT_EQ(dm_load_work_file(f.string()), 1);
    fs::path g = dir / "again.dat";
    ASSERT_EQ(dm_save_work_file(g.string()), 1);
    EXPECT_EQ(slurp(g), first);
    // A longer existing file keeps the bytes after the list.
    { std::ofstream(g, std::ios::app) << "tail"; }
    ASSERT_EQ(dm_save_work_file(g.string()), 1);
    EXPECT_EQ(slurp(g), first + "tail");
}

TEST_F(DevMenu, WorkFileFieldsEndAndBadTypesDropped) {
    // No field has an end mark, since every byte is 'A'. The load must therefore cut each field at
    // its own width, or a name would run on into the fields after it.
    std::string raw(WORK_FILE_SIZE, 'A');
    raw[1 * WE_SIZE + WE_TYPE] = 'S';
    raw[0 * WE_SIZE + WE_TYPE] = 'Q';
    raw[2 * WE_SIZE + WE_TYPE] = 'O';
    fs::path f = dir / "bad.dat";
    { std::ofstream(f, std::ios::binary) << raw.substr(0, 3 * WE_SIZE); }
    ASSERT_EQ(dm_load_work_file(f.string()), 1);
    // Of the three records the first has type Q and is dropped. The others close up, S to index 0
    // and O to index 1.
    EXPECT_EQ(dm_work_count(), 2);
    EXPECT_EQ(dm_work_field(0, WE_NAME), std::string(29, 'A'));
    EXPECT_EQ(dm_work_field(0, WE_LOCAL).size(), 259u);
    EXPECT_EQ(work_list[0][WE_TYPE], 'S');
    EXPECT_EQ(work_list[1][WE_TYPE], 'O');
}

TEST_F(DevMenu, ToolCommandsRecordArgvAndEnvironment) {
    dm.current_name = "prog";
    touch(dir / "prog.spl");
    dm_set_env("TVXDICT", "/d/main");
    struct {
        int code;
        std::vector<std::string> argv;
        bool quiet;
    } cases[] = {
        {16, {"/opt/tvx/bin/tvxscrdesign", dm.source_dir + "prog.spl"}, false},
        {25, {"/opt/tvx/bin/tvxjobs", "-q", "s", "-b", "2", dm.source_dir + "prog"}, true},
        {20, {"/opt/tvx/bin/tvxjobs", "-q", "c", "-b", "2", "/opt/tvx/bin/tvxcompile", "-ls", dm.source_dir + "prog"}, true},
        {26, {"/opt/tvx/bin/tvxjobs", "-q", "c", "-b", "2", "/opt/tvx/bin/tvxcompile", "-lsd", dm.source_dir + "prog"}, true},
        {3, {"/opt/tvx/bin/tvxcompile", "-s", dm.source_dir + "prog"}, false},
    };
    // The queue name appears after -b in the jobs cases below; the direct starts, 16 and 3, do not
    // use it.
    dm.batch_queue = "2";
    // Codes 20 and 26 wrap the compiler in a tvxjobs call and differ only in -ls against -lsd.
    // Only code 16 passes the name with its extension. The record is cleared for each code, so
    // calls[0] belongs to the code being tried.
    for (const auto& c : cases) {
        calls.clear();
        EXPECT_EQ(dm_spl_command(c.code), 1) << c.code;
        ASSERT_EQ(calls.size(), 1u) << c.code;
        EXPECT_EQ(calls[0].argv, c.argv) << c.code;
        EXPECT_EQ(calls[0].quiet, c.quiet) << c.code;
        EXPECT_EQ(calls[0].env, dm.env);
        EXPECT_NE(std::find(calls[0].env.begin(), calls[0].env.end(), "TVXDICT=/d/main"), calls[0].env.end());
    }
    // A file name with shell characters stays one argument.
    calls.clear();
    dm.current_name = "a;rm -rf $HOME";
    dm_spl_command(25);
    EXPECT_EQ(calls[0].argv.back(), dm.source_dir + "a;rm -rf $HOME");
    EXPECT_EQ(calls[0].argv[0], "/opt/tvx/bin/tvxjobs");
    // Execute an operations table without a source: tvxrun, not waited for.
    calls.clear();
    dm.current_name = "run";
    touch(dir / "run.op6");
    dm_spl_command(24);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"/opt/tvx/bin/tvxrun", dm.source_dir + "run.op6"}));
    EXPECT_FALSE(calls[0].wait);
}

TEST_F(DevMenu, PermissionGates) {
    dm.current_name = "prog";
    dm.perms = PERM_SHELL;
    for (int code : {1, 3, 16, 18, 20, 26}) {
        // Cleared for each code so that the message checked comes from this refusal and not from
        // the one before.
        messages.clear();
        EXPECT_EQ(dm_spl_command(code), 0) << code;
        EXPECT_EQ(messages.back(), "Sorry, you do not have permission to develop 4GL applications");
    }
    // Shows that the permission is checked before anything is started, not just reported
    // afterwards.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(dm_dict_command(), 0);
    EXPECT_EQ(messages.back(), "You must have SQL or 4GL development access");
    dm_set_mode('E');
    EXPECT_EQ(dm_enq_command(5), 0);
    EXPECT_EQ(dm_enq_command(1), 0);
    EXPECT_TRUE(calls.empty());
    // Code 3 is let through without PERM_QUERY, while 5 and 1 are refused. The file prog.enq is
    // not created here: its name is handed to tvxquery as it is.
    EXPECT_EQ(dm_enq_command(3), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"/opt/tvx/bin/tvxquery", "-c", "-d", "-n", dm.source_dir + "prog.enq"}));
}

TEST_F(DevMenu, QueryEditHidesShell) {
    dm.current_name = "q";
    // PERM_SHELL is missing, so the editor's environment must carry SHELL=notallowed.
    dm.perms = PERM_QUERY;
    dm.editor = "/usr/bin/ed";
    dm_set_env("SHELL", "/bin/bash");
    dm_set_mode('E');
    ASSERT_EQ(dm_enq_command(5), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(std::find(calls[0].env.begin(), calls[0].env.end(), "SHELL=notallowed"), calls[0].env.end());
    // The replacement is for the child alone; the menu's own value has to be as before once the
    // command returns.
    EXPECT_STREQ(dm_getenv("SHELL"), "/bin/bash");
}

TEST_F(DevMenu, FilingCopyRenameDelete) {
    touch(dir / "prog.spl", "source");
    touch(dir / "prog.op6", "table");
    touch(dir / "prog.hlp", "help");
    // Copy takes .spl and .op6 (mode S flags), not .hlp.
    ASSERT_EQ(dm_copy_files("prog", "copy"), 1);
    EXPECT_EQ(slurp(dir / "copy.spl"), "source");
    EXPECT_EQ(slurp(dir / "copy.op6"), "table");
    EXPECT_FALSE(fs::exists(dir / "copy.hlp"));
    // An existing second or third target refuses the whole copy and is left as it was.
    touch(dir / "new.op6", "keep me");
    EXPECT_EQ(dm_copy_files("prog", "new"), 0);
    EXPECT_EQ(messages.back(), "File '" + dm.source_dir + "new.op6' already exists");
    // new.spl was free and would have been written before the clash at new.op6. Its absence shows
    // that all targets are checked before the first file is copied.
    EXPECT_FALSE(fs::exists(dir / "new.spl"));
    EXPECT_EQ(slurp(dir / "new.op6"), "keep me");
    touch(dir / "moved.hlp", "keep too");
    EXPECT_EQ(dm_rename_files("prog", "moved"), 0);
    // The clash is at the third target, moved.hlp, yet prog.spl is still in place: a refused
    // rename moves nothing.
    EXPECT_TRUE(fs::exists(dir / "prog.spl"));
    EXPECT_EQ(slurp(dir / "moved.hlp"), "keep too");
    // Rename takes all three.
    ASSERT_EQ(dm_rename_files("prog", "other"), 1);
    EXPECT_EQ(slurp(dir / "other.spl"), "source");
    EXPECT_EQ(slurp(dir / "other.op6"), "table");
    EXPECT_EQ(slurp(dir / "other.hlp"), "help");
    EXPECT_FALSE(fs::exists(dir / "prog.spl"));
    EXPECT_FALSE(fs::exists(dir / "prog.hlp"));
    // Delete takes all three; a name with ".." is refused.
    ASSERT_EQ(dm_delete_files("other"), 1);
    EXPECT_FALSE(fs::exists(dir / "other.spl"));
    EXPECT_FALSE(fs::exists(dir / "other.op6"));
    EXPECT_FALSE(fs::exists(dir / "other.hlp"));
    EXPECT_EQ(dm_delete_files("../x"), 0);
    EXPECT_EQ(messages.back(), "Must give full path name");
    // The source copy.spl exists, so the refusal comes from the target's 21 characters and not
    // from a missing file.
    EXPECT_EQ(dm_copy_files("copy", "averyveryverylongname"), 0);
    EXPECT_EQ(messages.back(), "File name too long");
}

TEST_F(DevMenu, OutOfDateTableAsksAndNoRunsTheOldOne) {
    touch(dir / "p.op6");
    // Access and modification time are set to 1000 seconds after the epoch, so the source written
    // next is newer without any waiting.
    struct timespec old[2] = {{1000, 0}, {1000, 0}};
    utimensat(AT_FDCWD, (dir / "p.op6").c_str(), old, 0);
    touch(dir / "p.spl");
    dm.current_name = "p";
    // No to the question still runs the program, but from the old table; only backing out cancels
    // the start.
    answer = 0;
    dm_spl_command(0);
    EXPECT_EQ(questions.size(), 1u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"/opt/tvx/bin/tvxrun", dm.source_dir + "p.op6"}));
    EXPECT_EQ(dm.redraw, 1);
    // Backing out runs nothing.
    calls.clear();
    answer = -1;
    dm_spl_command(0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DevMenu, SettingsReachTheNextChild) {
    EXPECT_EQ(dm_apply_setting(SET_DATA_DIR, (dir / "nowhere").string()), 0);
    // A folder that cannot be entered makes the setting return 0 with this message.
    EXPECT_EQ(messages.back(), "Can't change to directory '" + (dir / "nowhere").string() + "'");
    EXPECT_EQ(dm_apply_setting(SET_DATA_DIR, dir.string()), 1);
    EXPECT_EQ(dm_apply_setting(SET_GLOBAL_DICT, "/d/g"), 1);
    EXPECT_TRUE(dm.panel_dirty);
    // The setting above may have moved the process into the data folder. Going back first means
    // that the CWD found in the child's environment comes from the setting, not from where the
    // process happens to be.
    fs::current_path(start_dir());
    dm.current_name = "x";
    dm_set_mode('H');
    dm_hlp_command(24);
    ASSERT_EQ(calls.size(), 1u);
    const auto& env = calls[0].env;
    EXPECT_NE(std::find(env.begin(), env.end(), "CWD=" + dir.string()), env.end());
    EXPECT_NE(std::find(env.begin(), env.end(), "TVXDICT=/d/g"), env.end());
}

TEST_F(DevMenu, ChoosingAWorkEntry) {
    std::string other = dm.source_dir + "q/";
    dm.current_name = "one";
    // An entry keeps the name, folder and mode in force at this moment, so those are set before
    // each call.
    dm_remember_work_entry();
    dm.source_dir = other;
    dm.file_mode = 'E';
    dm.current_name = "two";
    dm_remember_work_entry();
    dm.current_name = "three";
    dm_remember_work_entry();
    // Entries: three, two, one. "two" is marked for deletion; "one" (type S) is chosen.
    work_list[1][WE_MARK] = 'd';
    // Set to E so that the S expected below can only come from the chosen entry.
    dm_set_mode('E');
    // The index counts in the list as it stands before the marked entry goes: three, two, one
    // becomes one, three, with the chosen entry moved to the front.
    dm_choose_work_entry(2);
    EXPECT_EQ(dm_work_count(), 2);
    EXPECT_EQ(dm_work_field(0, WE_NAME), "one");
    EXPECT_EQ(dm_work_field(1, WE_NAME), "three");
    EXPECT_EQ(dm.current_name, "one");
    EXPECT_EQ(dm.source_dir, dir.string() + "/");
    EXPECT_EQ(dm.file_mode, 'S');
    // The chosen entry changed both folder and mode, so the file list held until now no longer
    // fits and must be read again.
    EXPECT_TRUE(dm.reload);
}
