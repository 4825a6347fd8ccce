// tvxscrdesign run from the install tree on scripted keys (the recording back end): its
// arguments and environment, the object list, and the source left as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/user_root.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"

namespace fs = std::filesystem;

namespace {

const std::string painter_bin = std::string(TVX_BIN_DIR) + "/tvxscrdesign";

// Runs the painter in a copy of the fixture sources with the keys; TVXDICT is set unless told.
keyed_run run_painter(const temp_dir& work, const std::vector<std::string>& args, const std::string& keys,
                      bool dictionary = true) {
    temp_dir files;
    std::string root = make_user_root(files);
    scoped_env install("TALVEX", root.c_str());
    scoped_env d("TVXDICT", dictionary ? work.str().c_str() : nullptr);
    scoped_env u("TVXUSRDICT", nullptr);
    scoped_env t("TEMP", work.str().c_str());
    return run_on_keys(painter_bin, "tvxscrdesign", work.str(), args, keys + "\n");
}

void copy_fixture(const temp_dir& work, const std::string& name) {
    fs::copy_file(fs::path(TVX_TEST_DATA) / "src" / name, work.path() / name);
}

bool work_copies_left(const temp_dir& work) {
    for (const auto& e : fs::directory_iterator(work.path()))
        if (e.path().extension() == ".pnt") return true;
    return false;
}

}  // namespace

// Both objects are listed; Escape leaves the list, the program ends with 0 and the source is
// byte for byte what it was; the work copy is gone.
TEST(scrdesign_driver, lists_both_objects_and_leaves_the_source_alone) {
    struct {
        std::vector<std::string> args;
        const char* keys;
    } cases[] = {
        {{"-S", "two_screens.spl"}, "Esc"},
        {{"-I", "two_screens"}, "Esc"},       // ".spl" is added
        {{"two_screens.spl"}, "Enter Esc"},  // the include question comes first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back() + " " + c.keys);
        temp_dir work;
        copy_fixture(work, "two_screens.spl");
        std::string before = read_file((work.path() / "two_screens.spl").string());
        keyed_run r = run_painter(work, c.args, c.keys);
        EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
        EXPECT_NE(r.log.find("win_show 'TALVEX Screen Painter'"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("sobj_show kind=2 row=0 col=1 'SCREENS IN FILE'"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("sobj_show kind=2 row=2 col=2 'entry_screen "), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("sobj_show kind=2 row=3 col=2 'list_screen "), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("ERROR"), std::string::npos) << r.log;
        EXPECT_EQ(read_file((work.path() / "two_screens.spl").string()), before);
        EXPECT_FALSE(work_copies_left(work));
    }
}

TEST(scrdesign_driver, wrong_arguments_and_no_dictionary_end_with_minus_one) {
    temp_dir work;
    copy_fixture(work, "two_screens.spl");
    keyed_run usage = run_painter(work, {"-X", "two_screens.spl"}, "Enter Enter");
    EXPECT_EQ(usage.result.code, 255);
    EXPECT_NE(usage.log.find("Usage: tvxscrdesign [-I] file.spl, I-including include file processing"),
              std::string::npos)
        << usage.log;
    EXPECT_NE(usage.log.find("Usage: tvxscrdesign [-S] file.spl, S-skiping include file processing"),
              std::string::npos)
        << usage.log;
    keyed_run bare = run_painter(work, {"-S", "two_screens.spl"}, "Enter", false);
    EXPECT_EQ(bare.result.code, 255);
    EXPECT_NE(bare.log.find("TVXDICT environment not set"), std::string::npos) << bare.log;
    keyed_run missing = run_painter(work, {"-S", "none.spl"}, "Enter");
    EXPECT_EQ(missing.result.code, 255);
    EXPECT_NE(missing.log.find("The file doesn't exist"), std::string::npos) << missing.log;
    EXPECT_FALSE(work_copies_left(work));
}

// A file with more errors than the reporter's limit: the painter stops reporting, lists the
// objects and ends normally, and the source is left as it was.
TEST(scrdesign_driver, a_file_past_the_error_limit_is_still_listed) {
    temp_dir work;
    std::string src = "screen broken\n";
    for (int i = 0; i < 45; ++i) src += "  box @ 1, 1 @ 2, 2\n";
    src += "end-screen\nscreen whole\nend-screen\n";
    // The errors of the first pass: boxes are read in the object pass only, so the first pass
    // is given statements of its own in error.
    std::string first = "";
    for (int i = 0; i < 45; ++i) first += "screen 'bad'\n";
    work.write("broken.spl", first + src);
    keyed_run r = run_painter(work, {"-S", "broken.spl"}, "Esc");
    EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
    EXPECT_NE(r.log.find("Error limit exceeded - aborting , NOT save changes"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("'whole "), std::string::npos) << r.log;
    EXPECT_EQ(read_file((work.path() / "broken.spl").string()), first + src);
    EXPECT_FALSE(work_copies_left(work));
}

// The painter in the real window (offscreen): its main frame shows the object list, which is
// saved as a picture (build/.../artifacts/scrdesign_objects.png); Escape leaves it and the
// program ends with 0, the source as it was.
TEST(scrdesign_driver, the_object_list_in_the_real_window) {
    temp_dir work;
    copy_fixture(work, "two_screens.spl");
    std::string before = read_file((work.path() / "two_screens.spl").string());
    fs::create_directories(TVX_ARTIFACTS);
    fs::remove(fs::path(TVX_ARTIFACTS) / "scrdesign_objects.png");
    temp_dir files;
    std::string root = make_user_root(files);
    std::string runtime = (files.path() / "run").string();
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    scoped_env install("TALVEX", root.c_str());
    scoped_env platform("QT_QPA_PLATFORM", "offscreen");
    scoped_env xdg("XDG_RUNTIME_DIR", runtime.c_str());
    scoped_env keys("TVXKEYSCRIPT", nullptr);
    scoped_env d("TVXDICT", work.str().c_str());
    scoped_env t("TEMP", work.str().c_str());
    scoped_env shots("TVXSHOTDIR", TVX_ARTIFACTS);
    scoped_env name("TVXSHOTNAME", "scrdesign_objects");
    child_result r = run_child(TVX_SHOOTER, "tvxscrdesign", work.str(), {"-S", "two_screens.spl"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_GT(fs::file_size(fs::path(TVX_ARTIFACTS) / "scrdesign_objects.png"), 1000u);
    std::string shown = read_file((fs::path(TVX_ARTIFACTS) / "scrdesign_objects.txt").string());
    EXPECT_NE(shown.find("entry_screen"), std::string::npos) << shown;
    EXPECT_NE(shown.find("list_screen"), std::string::npos) << shown;
    EXPECT_EQ(read_file((work.path() / "two_screens.spl").string()), before);
    EXPECT_FALSE(work_copies_left(work));
}

// A file of one object is painted at once: its canvas is drawn, "Z" typed twice (or Escape) on
// the unchanged object ends the session without a question, and the source is byte for byte
// what it was, its time stamp too; no work file is left.
TEST(scrdesign_driver, painting_an_unchanged_object_leaves_the_source_alone) {
    for (const char* keys : {"\"ZZ\"", "Esc"}) {
        SCOPED_TRACE(keys);
        temp_dir work;
        copy_fixture(work, "canvas.spl");
        fs::path source = work.path() / "canvas.spl";
        fs::last_write_time(source, fs::last_write_time(source) - std::chrono::hours(1));
        auto stamp = fs::last_write_time(source);
        std::string before = read_file(source.string());
        keyed_run r = run_painter(work, {"-S", "canvas.spl"}, keys);
        EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
        EXPECT_NE(r.log.find("'Name:'"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("'Command'"), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("Save changes"), std::string::npos) << r.log;
        EXPECT_EQ(read_file(source.string()), before);
        EXPECT_EQ(fs::last_write_time(source), stamp);
        EXPECT_FALSE(work_copies_left(work));
        size_t files = 0;
        for (const auto& e : fs::directory_iterator(work.path())) files += e.is_regular_file();
        EXPECT_EQ(files, 1u);
    }
}

// A work copy left by an earlier run is not started over: the painter ends with -1 and the work
// copy and the source stay as they were.
TEST(scrdesign_driver, a_left_work_copy_is_kept) {
    temp_dir work;
    copy_fixture(work, "canvas.spl");
    std::string before = read_file((work.path() / "canvas.spl").string());
    work.write("canvas.pnt", "unsaved\n");
    keyed_run r = run_painter(work, {"-S", "canvas.spl"}, "\"ZZ\"");
    EXPECT_EQ(r.result.code, 255) << r.result.err << r.log;
    EXPECT_NE(r.log.find("contains new file"), std::string::npos) << r.log;
    EXPECT_EQ(read_file((work.path() / "canvas.pnt").string()), "unsaved\n");
    EXPECT_EQ(read_file((work.path() / "canvas.spl").string()), before);
}

// The object list: 25 objects fill one page of 24 and one more; the right arrow from the right
// column of the first page turns to the second. "o" sorts the list by name.
TEST(scrdesign_driver, the_object_list_pages_and_sorts) {
    temp_dir work;
    std::string src;
    for (int i = 25; i >= 1; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%02d", i);
        src += std::string("screen ") + name + "\n  display 'x' @ 1, 1\nend-screen\n";
    }
    work.write("many.spl", src);
    keyed_run r = run_painter(work, {"-S", "many.spl"}, "Right Right Esc");
    EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
    EXPECT_NE(r.log.find("row=0 col=71 'more ->'"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("row=0 col=68 '<- more'"), std::string::npos) << r.log;
    // The second page holds the 25th object of the file alone.
    EXPECT_NE(r.log.find("row=2 col=2 's01 "), std::string::npos) << r.log;
    keyed_run sorted = run_painter(work, {"-S", "many.spl"}, "\"o\" Esc");
    size_t at = sorted.log.find("row=2 col=2 's01 ");
    EXPECT_NE(at, std::string::npos) << sorted.log;
    EXPECT_EQ(read_file((work.path() / "many.spl").string()), src);
}

// Enter on the second entry paints that object; what is changed there is saved when the
// painter is left with the answer yes.
TEST(scrdesign_driver, the_object_list_paints_the_object_under_the_cursor) {
    temp_dir work;
    copy_fixture(work, "two_screens.spl");
    keyed_run r = run_painter(work, {"-S", "two_screens.spl"},
                                "Down Enter \"jjjjl\" \"dd\" \"ZZ\" Esc Enter");
    EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
    std::string now = read_file((work.path() / "two_screens.spl").string());
    EXPECT_EQ(now.find("display qty @ 5, 2 bold"), std::string::npos) << now << r.log;
    EXPECT_NE(now.find("display 'Hello' @ 4, 2"), std::string::npos) << now;
    EXPECT_FALSE(work_copies_left(work));
}

// The object list's command pane: "Display" reads the second object for display only (its
// entry shows "*", and its prompt is drawn under the first object when that is painted);
// "Locate" makes the entry holding the typed text current, and says "No match" for a text no
// name holds; a double click on an entry paints it.
TEST(scrdesign_driver, the_object_list_displays_locates_and_takes_clicks) {
    temp_dir work;
    copy_fixture(work, "two_screens.spl");
    std::string before = read_file((work.path() / "two_screens.spl").string());
    scoped_env flags("TVXKEYLOGFLAGS", "1");
    keyed_run r = run_painter(work, {"-S", "two_screens.spl"},
                                "Down \"d\" Up Enter \"ZZ\" \"l\" \"list\" Enter \"l\" \"zzz\" Enter Enter "
                                "mouse -23 2 5 \"ZZ\" Esc");
    EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
    const std::string& log = r.log;
    size_t star = log.find("row=3 col=0 flags=0x0 '*'");
    ASSERT_NE(star, std::string::npos) << log;
    // The first object painted over the second's background: "Note" is the second's prompt.
    size_t note = log.find("'Note'", star);
    EXPECT_NE(note, std::string::npos) << log;
    size_t located = log.find("win_destroy 'Locate Screen/Procedure/Menu'", note);
    ASSERT_NE(located, std::string::npos) << log;
    EXPECT_NE(log.find("row=3 col=2 flags=0x20 'list_screen", located), std::string::npos) << log;
    size_t no_match = log.find("'No match'", located);
    ASSERT_NE(no_match, std::string::npos) << log;
    // The double click on the first entry paints it again.
    EXPECT_NE(log.find("'Hello'", no_match), std::string::npos) << log;
    EXPECT_EQ(read_file((work.path() / "two_screens.spl").string()), before);
    EXPECT_FALSE(work_copies_left(work));
}
