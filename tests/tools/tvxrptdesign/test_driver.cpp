// The driver: the program's start-up checks, and the work files through which a section goes
// back into the file.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "screen/init.h"
#include "tests/support/user_root.h"
#include "tests/tools/child.h"
#include "tests/tools/tvxrptdesign/rpt_fixture.h"
#include "tests/tools/tvxrptdesign/work_files.h"

namespace fs = std::filesystem;

namespace {

const std::string three_groups =
    "select a from t\nformat is rpt\nheader\nprint \"H\"\ndetail\nprint a\nfooter\nprint \"F\"\n";

// Runs the program in the folder, with an install root whose user file knows the user.
child_result run_painter(const temp_dir& dir, const std::vector<std::string>& args) {
    temp_dir files;
    std::string root = make_user_root(files);
    scoped_env install("TALVEX", root.c_str());
    scoped_env d("TVXDICT", dir.str().c_str());
    scoped_env t("TEMP", dir.str().c_str());
    scoped_env x("DISPLAY", nullptr);
    scoped_env w("WAYLAND_DISPLAY", nullptr);
    return run_child(std::string(TVX_BIN_DIR) + "/tvxrptdesign", "tvxrptdesign", dir.str(), args);
}

TEST(RptDriver, FormatNotRptEndsTheProgram) {
    temp_dir dir;
    dir.write("q.enq", "select a from t\nformat is lst\ndetail\nprint a\n");
    child_result r = run_painter(dir, {"q.enq"});
    EXPECT_EQ(r.code, 255);
    EXPECT_FALSE(work_files_left(dir));
}

TEST(RptDriver, FormatNotRptInTheReader) {
    rpt_fixture f;
    try {
        f.open_text("q.enq", "select a from t\nformat lst\n");
        FAIL() << "no exit";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(e.code, -1);
    }
    EXPECT_TRUE(f.said(20082));
}

TEST(RptDriver, OneSectionRunsAndLeavesTheFileAsItWas) {
    temp_dir dir;
    std::string text = "select a from t\nformat is rpt\ndetail\nprint \"x\" a\n";
    dir.write("q.enq", text);
    child_result r = run_painter(dir, {"q.enq"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(read_file((dir.path() / "q.enq").string()), text);
    EXPECT_FALSE(work_files_left(dir));
}

TEST(RptDriver, WrongArgumentsAreUsage) {
    temp_dir dir;
    dir.write("q.txt", "x\n");
    EXPECT_EQ(run_painter(dir, {"q.txt"}).code, 255);
    EXPECT_EQ(run_painter(dir, {}).code, 255);
}

TEST(RptDriver, SavingTheFirstGroupCopiesTheOthersBack) {
    rpt_fixture f;
    std::string path = f.open_text("q.enq", three_groups);
    chmod(path.c_str(), 0640);
    rm.cur_group = rm.sections;
    rm.group_index = 0;
    ASSERT_EQ(load_section_text(), 1);
    struct stat st {};
    ASSERT_EQ(stat(rs.work1.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(rm.line_count, 2);
    std::snprintf(rm.src_lines[1], SRC_LINE_BYTES, "print \"New head\"\n");
    save_section();
    EXPECT_EQ(read_file(path), "select a from t\nformat is rpt\nheader\nprint \"New head\"\ndetail\nprint a\n"
                               "footer\nprint \"F\"\n");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(work_files_left(f.dir));
    EXPECT_EQ(rm.group_total, 3);  // read again
}

TEST(RptDriver, RepeatingFactorTwoEndsBeforeTheThirdGroup) {
    rpt_fixture f;
    f.open_text("q.enq", three_groups);
    rm.cur_group = rm.sections;
    rm.group_index = 0;
    rm.repeat_count = 2;
    ASSERT_EQ(load_section_text(), 1);
    EXPECT_EQ(rm.line_count, 4);
    EXPECT_STREQ(rm.src_lines[3], "print a\n");
}

// The file cannot be replaced (a folder now stands at its name): it stays as it is and work
// file 1 keeps the new text.
TEST(RptDriver, NewFileThatCannotBeWrittenStaysInTheWorkFile) {
    rpt_fixture f;
    std::string path = f.open_text("q.enq", three_groups);
    rm.cur_group = rm.sections->next->next;
    rm.group_index = 2;
    ASSERT_EQ(load_section_text(), 1);
    std::string work = rs.work1;
    fs::remove(path);
    fs::create_directories(fs::path(path) / "kept");
    save_section();
    EXPECT_TRUE(f.said(20161));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(read_file(work), three_groups);  // the only copy of the new text
    for (const auto& e : fs::directory_iterator(f.dir.path()))
        EXPECT_NE(e.path().filename().string().rfind(".R3", 0), 0u) << e.path();
    fs::remove(work);
}

// The editor (a script that takes its time) runs to its end before its text is spliced back.
TEST(RptDriver, EditWaitsForTheEditor) {
    rpt_fixture f;
    screen_init();
    std::string editor = f.dir.write("editor", "#!/bin/sh\nsleep 1\necho 'print \"edited\"' >> \"$1\"\n");
    chmod(editor.c_str(), 0755);
    std::string path = f.open_text("q.enq", three_groups);
    rs.editor = editor;
    rm.cur_group = rm.sections->next;
    rm.group_index = 1;
    rm.repeat_count = 2;  // Edit takes one group whatever the factor
    ASSERT_EQ(edit_section(), 0);
    EXPECT_EQ(read_file(path), "select a from t\nformat is rpt\nheader\nprint \"H\"\ndetail\nprint a\n"
                               "print \"edited\"\nfooter\nprint \"F\"\n");
    EXPECT_FALSE(work_files_left(f.dir));
}

}  // namespace
