// Whole sessions of the tool in directory mode, played from key scripts: a query added, chosen,
// its comment and title lines edited and saved; the query runner started on it.
#include <sys/stat.h>

#include "foundation/process.h"
#include "qd_fixture.h"

namespace {

class session : public qd_test {};

// Add "sales" with a comment, take the new query's kind (SELECT) and objects, leave the WHERE
// lines as they are, save; choose it again, edit its comments and title lines, save, leave.
const char* const add_and_edit =
    "\"a\" \"sales\" Enter Enter \"Sales by region\" Enter\n"  // Add: name, create, comment
    "Enter\n"                                              // kind: SELECT
    "Esc\n"                                                // WHERE lines: abandoned
    "Esc Enter\n"                                          // leave, save: Yes
    "\"s\"\n"                                                  // Select the new file
    "\"c\" \"Customers by region\" Enter \"Second line\" F4\n"  // Comment
    "\"r\" \"t\" \"\\\"Customer list\\\"\" F4 Esc\n"                // Report menu: title lines
    "Esc Enter\n"                                          // leave, save: Yes
    "Esc\n";                                               // leave the directory screen

TEST_F(session, AddSelectEditCommentAndTitleSaves) {
    qd.pick_objects = pick_cust;
    play(add_and_edit);
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_EQ(gui.script_left(), 0u);
    EXPECT_EQ(read_file((work / "sales.enq").string()), read_file(std::string(TVX_TEST_DATA) + "/golden/sales.enq"))
        << log();
    EXPECT_TRUE(logged("win_show 'TALVEX Query Maintenance'"));
    EXPECT_TRUE(logged("Save changes ?"));
}

TEST_F(session, LeavingAnUnchangedQueryAsksNothing) {
    top.write("queries/sales.enq", read_file(std::string(TVX_TEST_DATA) + "/golden/sales.enq"));
    play("\"s\" Esc Esc");
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_FALSE(logged("Save changes ?")) << log();
}

// Names longer than the list's column are kept whole: the file chosen is the one shown, not
// another with the same first 40 characters.
TEST_F(session, LongFileNamesOpenTheRightFile) {
    std::string stem(44, 'q');
    top.write("queries/" + stem + "_a.enq", "// first\nselect\n\tcust.custname\nfrom\n\tcust\n");
    top.write("queries/" + stem + "_b.enq", "// second\nselect\n\tcust.region\nfrom\n\tcust\n");
    auto list = qd_file_list(work.string());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, stem + "_b.enq");
    EXPECT_EQ(list[1].comment, " second");
    play("Down \"s\" Esc Esc");
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_EQ(qd.current_file, (work / (stem + "_b.enq")).string());
    EXPECT_TRUE(logged("region")) << log();
}

TEST_F(session, RemoveOfALongNameRemovesThatFile) {
    std::string stem(44, 'r');
    top.write("queries/" + stem + "_a.enq", "// a\n");
    top.write("queries/" + stem + "_b.enq", "// b\n");
    play("Down \"r\" \"y\" Esc");  // Remove, Yes
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_TRUE(fs::exists(work / (stem + "_a.enq")));
    EXPECT_FALSE(fs::exists(work / (stem + "_b.enq")));
}

TEST_F(session, AnEmptyDirectoryRefusesTheFileCommands) {
    for (const char* key : {"s", "r", "e", "x", "b"}) {
        SCOPED_TRACE(key);
        gui.calls.clear();
        play("\"" + std::string(key) + "\" Enter Esc");
        EXPECT_EQ(run({"-s", work.string()}), 0);
        EXPECT_TRUE(logged("No Enquiry Files")) << log();
        qd_reset_state();
        qd.dict = test_dictionary();
        qd.end_process = [](int code) -> void { throw qd_ended{code}; };
    }
}

// eXecute starts the real query runner with "-dn" and the file; Batch hands the file to the job
// launcher, whose absence is reported by name.
TEST_F(session, ExecuteRunsTheQueryRunner) {
    top.write("queries/sales.enq", read_file(std::string(TVX_TEST_DATA) + "/golden/sales.enq"));
    fs::create_symlink(std::string(TVX_BIN_DIR) + "/tvxquery", root / "bin" / "tvxquery");
    fs::create_symlink(std::string(TVX_BIN_DIR) + "/tvxmacro", root / "bin" / "tvxmacro");
    play("\"x\" Esc");
    // The runner works in the tool's folder (the data directory).
    fs::path was = fs::current_path();
    fs::current_path(work);
    EXPECT_EQ(run({}), 0) << log();
    fs::current_path(was);
    ASSERT_GE(last_process, 0) << log();
    int status = 0;
    ASSERT_EQ(wait_process(last_process, &status), last_process);
    // The runner ran on the file named with -dn and ended; it leaves its listing beside it.
    EXPECT_EQ(status >> 8, 255);
    EXPECT_TRUE(fs::exists(work / "sales.err"));
    EXPECT_FALSE(logged("Can't execute")) << log();
}

TEST_F(session, BatchWithoutTheJobLauncherSaysSo) {
    top.write("queries/sales.enq", read_file(std::string(TVX_TEST_DATA) + "/golden/sales.enq"));
    play("\"b\" Enter Esc");
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_TRUE(logged("Can't execute '" + (root / "bin" / "tvxjobs").string() + "'")) << log();
}

class windows : public qd_test {};

// The directory picker changes the folder the list shows; Escape in it changes nothing.
TEST_F(windows, DirectoryPickerChangesTheQueryFolder) {
    top.write("queries/sub/inner.enq", "// inside\n");
    play("\"d\" Down Enter Esc");
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_EQ(qd.query_dir, (work / "sub").string());
    EXPECT_TRUE(logged(" inner.enq")) << log();

    qd_reset_state();
    qd.dict = test_dictionary();
    qd.end_process = [](int code) -> void { throw qd_ended{code}; };
    play("\"d\" Down \"g\" Esc Esc");  // Goto stays in the picker; Escape restores
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_EQ(qd.query_dir, work.string());
}

TEST_F(windows, OthersMenuSetsTheEditorAndEscapeRestoresIt) {
    play("\"o\" \"e\" \"/bin/true\" Enter \"-n\" F4 Esc Esc");
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_EQ(qd.editor, "/bin/true");
    EXPECT_EQ(qd.editor_params, "-n");

    qd_reset_state();
    qd.dict = test_dictionary();
    qd.end_process = [](int code) -> void { throw qd_ended{code}; };
    play("\"o\" \"e\" \"/bin/false\" Esc Esc Esc");
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_EQ(qd.editor, std::string(root.c_str()) + "/bin/tvxtext");
}

class recovery : public qd_test {};

// A fatal end while a query chosen from the directory screen is loaded or edited returns to the
// directory screen; in file mode the same ends the tool (AQueryWithErrorsEndsTheTool).
TEST_F(recovery, AnErrorInDirectoryModeShowsTheDirectoryScreenAgain) {
    top.write("queries/bad.enq", "select\n\tcust.custname\nfrom\n\tcust\nformat is bogus\n");
    play("\"s\" Enter Esc");
    EXPECT_EQ(run({"-s", work.string()}), 0) << log();
    EXPECT_TRUE(logged("Errors found - can't modify"));
    int shown = 0;
    for (const std::string& c : gui.calls) shown += c == "win_show 'TALVEX Query Maintenance'";
    EXPECT_EQ(shown, 2) << log();
    EXPECT_EQ(gui.script_left(), 0u);
}

}  // namespace
