// The report painter run from the install tree on scripted keys (the recording back end): the
// section list's commands and the paint editor's, checked by the files they leave.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "tests/support/support.h"
#include "tests/support/user_root.h"
#include "tests/tools/child.h"
#include "tests/tools/tvxrptdesign/work_files.h"

namespace fs = std::filesystem;

namespace {

// Runs the painter in the folder on the keys; EDIT names the editor when one is given.
// With own_root false the install root, dictionary and TEMP are the caller's.
keyed_run run_keys_in(const std::string& work, const std::string& file, const std::string& keys,
                      const std::string& editor, bool own_root) {
    temp_dir files;
    std::string root = own_root ? make_user_root(files) : std::getenv("TALVEX");
    scoped_env install("TALVEX", root.c_str());
    std::string dict = own_root ? work : std::getenv("TVXDICT");
    std::string temp = own_root ? work : std::getenv("TEMP");
    scoped_env d("TVXDICT", dict.c_str());
    scoped_env u("TVXUSRDICT", nullptr);
    scoped_env t("TEMP", temp.c_str());
    scoped_env e("EDIT", editor.empty() ? nullptr : editor.c_str());
    scoped_env x("DISPLAY", nullptr);
    scoped_env w("WAYLAND_DISPLAY", nullptr);
    scoped_env q("QT_QPA_PLATFORM", nullptr);
    return run_on_keys(std::string(TVX_BIN_DIR) + "/tvxrptdesign", "tvxrptdesign", work, {file}, keys + "\n");
}

keyed_run run_keys(const temp_dir& work, const std::string& file, const std::string& keys,
                     const std::string& editor = "") {
    return run_keys_in(work.str(), file, keys, editor, true);
}

std::string data(const std::string& name) { return read_file(std::string(TVX_TEST_DATA) + "/data/" + name); }

struct paint_case {
    const char* name;    // the golden file under data/paint
    const char* source;  // the fixture under data
    const char* keys;
};

// Each script runs on a fresh copy of the fixture; the file it leaves equals the golden one.
void run_cases(const std::vector<paint_case>& cases) {
    for (const paint_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir work;
        std::string path = work.write(c.source, data(c.source));
        chmod(path.c_str(), 0640);
        keyed_run r = run_keys(work, c.source, c.keys);
        EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
        std::string golden = std::string(TVX_TEST_DATA) + "/data/paint/" + c.name;
        std::string got = read_file(path);
        if (std::getenv("RPT_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << got;
        EXPECT_EQ(got, read_file(golden)) << r.log;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_FALSE(work_files_left(work));
    }
}

}  // namespace

TEST(RptPaint, SectionListCommands) {
    run_cases({
        // Add, the kind "before" (the second offered), Select on region, Home, Home, Home.
        {"add_before.enq", "fix.enq", "\"a\" Down Enter Enter Home Home Home"},
        // The new group painted at once: text typed into it asks after which line it goes (1, the
        // heading).
        {"add_and_type.enq", "fix.enq",
         "\"a\" Down Enter Enter Home Home Down \"p\" \"i\" \"Reg\" Enter \"1\" Enter \"ZZ\" Home"},
        // Others, every value kept: only header statements are rewritten, the define stays.
        {"others_kept.enq", "fix.enq", "\"o\" Enter Enter Enter Enter Enter Home"},
        // Others with a width and a font: the statements follow the kept lines.
        {"others_set.enq", "fix.enq", "\"o\" Backspace \"80\" Enter Enter Enter Enter \"3\" Enter Home"},
        // Remove the report footer (two lines: Yes to the question).
        {"remove_footer.enq", "fix.enq", "Down Down \"r\" \"y\" Home"},
    });
}

TEST(RptPaint, TypingAndItems) {
    run_cases({
        // Text typed on the empty row below the detail, and on a row past a gap (a skip line).
        {"typed.enq", "fix.enq", "Down \"p\" \"jj\" \"i\" \"Hi\" Enter \"jj\" \"i\" \"x\" Enter \"ZZ\" Home"},
        // An expression with a picture and bold on a new row.
        {"expr_added.enq", "fix.enq", "Down \"p\" \"jj\" \"e\" \"qty\" Enter \"999\" Enter \"b\" Enter \"ZZ\" Home"},
        // dd on the middle item of the second print, X on the first character of "Qty".
        {"deleted.enq", "fix.enq", "Down \"p\" \"j\" \"llll\" \"dd\" \"B\" \"X\" \"ZZ\" Home"},
        // The text "units" moved to column 30, then Qty and units swapped.
        {"moved.enq", "fix.enq", "Down \"p\" \"j\" \"FBllllllllll\" \"T\" \"llll\" \"T\" \"ZZ\" Home"},
        // e on region: the expression kept, a picture and underline given.
        {"expr_modified.enq", "fix.enq", "Down \"p\" \"e\" Enter \"x(5)\" Enter \"u\" Enter \"ZZ\" Home"},
        // N to the next item (amount, beside region), dd on it.
        {"next_deleted.enq", "fix.enq", "Down \"p\" \"N\" \"dd\" \"ZZ\" Home"},
        // Qty and the field beside it swapped: the pair keeps its outer columns.
        {"swapped.enq", "fix.enq", "Down \"p\" \"j\" \"s\" Right Right Right Right \"s\" \"ZZ\" Home"},
        // Two blank columns inserted before qty; "o" with a count of 3 below the first row.
        {"shifted.enq", "fix.enq", "Down \"p\" \"j\" \"llll\" \"2 \" \"k\" \"3o\" \"ZZ\" Home"},
        // R on the second row, confirmed.
        {"row_removed.enq", "fix.enq", "Down \"p\" \"j\" \"R\" \"y\" Enter \"ZZ\" Home"},
        // Home after a change, and No to the save question: the file stays as it was.
        {"not_saved.enq", "fix.enq", "Down \"p\" \"j\" \"dd\" Home Right Enter Home"},
    });
}

// A character typed into the one-cell gap between two texts joins them into one literal; "X"
// on a text of one character and "dd" on the only item of a row each leave a skip line, so the
// layout keeps the row.
TEST(RptPaint, JoinsAndSkipLines) {
    run_cases({
        // "aa" and "bb" typed with a gap of one cell, "-" typed into the gap.
        {"joined.enq", "fix.enq",
         "Down \"p\" \"jj\" \"i\" \"aa\" Enter \"lll\" \"i\" \"bb\" Enter \"h\" \"i\" \"-\" Enter \"ZZ\" Home"},
        // "x" and "y" on two new rows, X on the "x".
        {"char_deleted.enq", "fix.enq",
         "Down \"p\" \"jj\" \"i\" \"x\" Enter \"j\" \"i\" \"y\" Enter \"k\" \"X\" \"ZZ\" Home"},
        // dd on "SALES", the report header's only item.
        {"only_item_deleted.enq", "fix.enq", "\"p\" \"dd\" \"ZZ\" Home"},
    });
}

// Changing an expression, Down and Up move between the expression, picture and attribute
// fields, wrapping around; the changes are applied as when the fields are entered in turn.
TEST(RptPaint, ModifyWindowFieldMoves) {
    run_cases({
        // Down three times comes back to the expression: as "e Enter x(5) Enter u Enter".
        {"expr_modified.enq", "fix.enq", "Down \"p\" \"e\" Down Down Down Enter \"x(5)\" Enter \"u\" Enter \"ZZ\" Home"},
        // Down twice reaches the attributes; Up from the expression reaches them too.
        {"expr_underlined.enq", "fix.enq", "Down \"p\" \"e\" Down Down \"u\" Enter \"ZZ\" Home"},
        {"expr_underlined.enq", "fix.enq", "Down \"p\" \"e\" Up \"u\" Enter \"ZZ\" Home"},
        // Down after a letter typed in the attributes keeps it and wraps round to the expression.
        {"expr_modified.enq", "fix.enq",
         "Down \"p\" \"e\" Down Down \"u\" Down Down \"x(5)\" Enter Enter \"ZZ\" Home"},
    });
}

// Saving writes the new text beside the file under a temporary name and renames it over the
// file: a second name of the old file (a hard link) still reads the old text, which a file
// rewritten in place would not.
TEST(RptPaint, SaveReplacesTheFileByRename) {
    temp_dir work;
    std::string path = work.write("fix.enq", data("fix.enq"));
    std::string link = (work.path() / "old.lnk").string();
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    keyed_run r = run_keys(work, "fix.enq", "Down \"p\" \"jj\" \"i\" \"Hi\" Enter \"jj\" \"i\" \"x\" Enter \"ZZ\" Home");
    EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
    EXPECT_EQ(read_file(path), data("paint/typed.enq")) << r.log;
    EXPECT_EQ(read_file(link), data("fix.enq"));
    EXPECT_FALSE(work_files_left(work));
}

// F4 (End, -3) and Page Down accept the expression window once the field entered is sound, the
// fields after it keeping what they hold; changing an expression, Page Up accepts it as well,
// without the field being entered. An invalid picture is refused first.
TEST(RptPaint, ExpressionWindowAcceptKeys) {
    run_cases({
        {"expr_pictured.enq", "fix.enq", "Down \"p\" \"e\" Down \"x(5)\" F4 \"ZZ\" Home"},
        {"expr_pictured.enq", "fix.enq", "Down \"p\" \"e\" Down \"x(5)\" PgDn \"ZZ\" Home"},
        {"expr_pictured.enq", "fix.enq", "Down \"p\" \"e\" Down \"x(5)\" Enter PgUp \"ZZ\" Home"},
        {"expr_pictured.enq", "fix.enq", "Down \"p\" \"e\" Down \"x(5)\" Enter Up Up \"qty\" PgUp \"ZZ\" Home"},
        {"expr_pictured.enq", "fix.enq", "Down \"p\" \"e\" Down \"((\" F4 Backspace Backspace \"x(5)\" F4 \"ZZ\" Home"},
        {"expr_modified.enq", "fix.enq", "Down \"p\" \"e\" Down \"x(5)\" Enter \"u\" F4 \"ZZ\" Home"},
        {"expr_replaced.enq", "fix.enq", "Down \"p\" \"e\" \"qty\" F4 \"ZZ\" Home"},
        // Adding, F4 after the expression: no picture, no attributes.
        {"expr_added_end.enq", "fix.enq", "Down \"p\" \"jj\" \"e\" \"qty\" F4 \"ZZ\" Home"},
    });
}

// A mouse code that means nothing to a field of the expression window reads the field again:
// a click while adding (no field is clicked to), a double click while changing.
TEST(RptPaint, ExpressionWindowReadsAgainAfterAStrayMouseCode) {
    const std::string added = "Down \"p\" \"jj\" \"e\"" + mouse_key(KEY_MOUSE_POS, 20, 30) + "\"qty\" F4 \"ZZ\" Home";
    const std::string changed =
        "Down \"p\" \"e\"" + mouse_key(KEY_TEXT_DBLCLICK, 19, 20) + "Down" + mouse_key(KEY_TEXT_DBLCLICK, 20, 20) + "\"x(5)\" F4 \"ZZ\" Home";
    run_cases({
        {"expr_added_end.enq", "fix.enq", added.c_str()},
        {"expr_pictured.enq", "fix.enq", changed.c_str()},
    });
}

// The key script used up inside the expression window: the window and the program end (the
// back end answers Escape from then on) and the file stays as it was.
TEST(RptPaint, ScriptUsedUpInTheExpressionWindow) {
    for (const char* keys : {"Down \"p\" \"e\" Down \"x(5)\"", "Down \"p\" \"e\" Down \"((\" F4",
                             "Down \"p\" \"jj\" \"e\"", "Down \"p\" \"e\" Down Down \"q\" F4"}) {
        SCOPED_TRACE(keys);
        temp_dir work;
        std::string path = work.write("fix.enq", data("fix.enq"));
        keyed_run r = run_keys(work, "fix.enq", keys);
        EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
        EXPECT_EQ(read_file(path), data("fix.enq")) << r.log;
        EXPECT_FALSE(work_files_left(work));
    }
}

// Changing an expression, a click on the picture's or the attribute's place moves to that
// field; a click elsewhere reads the same field again. The window's fields are on screen rows
// 19 to 21 from column 15.
TEST(RptPaint, ModifyWindowClicks) {
    auto click = [](int row, int col) { return mouse_key(KEY_MOUSE_POS, row, col); };
    const std::string scripts[][2] = {
        {"expr_modified.enq", "Down \"p\" \"e\"" + click(20, 30) + "\"x(5)\" Enter \"u\" Enter \"ZZ\" Home"},
        {"expr_modified.enq", "Down \"p\" \"e\"" + click(19, 5) + "Enter \"x(5)\" Enter \"u\" Enter \"ZZ\" Home"},
        {"expr_underlined.enq", "Down \"p\" \"e\"" + click(21, 15) + "\"u\" Enter \"ZZ\" Home"},
        {"expr_underlined.enq", "Down \"p\" \"e\" Down Down" + click(21, 16) + "\"u\" Enter \"ZZ\" Home"},
    };
    std::vector<paint_case> cases;
    for (const auto& s : scripts) cases.push_back({s[0].c_str(), "fix.enq", s[1].c_str()});
    run_cases(cases);
}

// E on an item: its statement goes to the editor named by EDIT (a script that takes its time),
// and what the editor left comes back into the section once it has ended.
TEST(RptPaint, EditStatementWaitsForTheEditor) {
    temp_dir work;
    std::string path = work.write("fix.enq", data("fix.enq"));
    std::string editor = work.write("editor", "#!/bin/sh\nsleep 1\necho 'print \"edited\"' >> \"$1\"\n");
    chmod(editor.c_str(), 0755);
    keyed_run r = run_keys(work, "fix.enq", "Down \"p\" \"E\" \"ZZ\" Home", editor);
    EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
    std::string want = data("fix.enq");
    std::string line = "print region amount\n";
    want.insert(want.find(line) + line.size(), "print \"edited\"\n");
    EXPECT_EQ(read_file(path), want) << r.log;
    EXPECT_FALSE(work_files_left(work));
}

// An edit that does not fit the section's 500 lines is refused: the section keeps its text, and
// the edited file is left for the developer, named in the message.
TEST(RptPaint, EditBeyondTheLineTableIsRefused) {
    temp_dir work;
    std::string path = work.write("fix.enq", data("fix.enq"));
    std::string editor = work.write(
        "editor", "#!/bin/sh\ni=0\nwhile [ $i -lt 600 ]; do echo 'print \"x\"' >> \"$1\"; i=$((i+1)); done\n");
    chmod(editor.c_str(), 0755);
    keyed_run r = run_keys(work, "fix.enq", "Down \"p\" \"E\" \"ZZ\" Home", editor);
    EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
    EXPECT_EQ(read_file(path), data("fix.enq"));
    EXPECT_NE(r.log.find("Too many lines added in editor - some lost"), std::string::npos) << r.log;
    bool kept = false;
    for (const auto& e : fs::directory_iterator(work.path())) {
        std::string n = e.path().filename().string();
        if (n.rfind("R2", 0) == 0 && n.back() == '3') {
            kept = read_file(e.path().string()).find("print \"x\"") != std::string::npos;
            EXPECT_NE(r.log.find(n), std::string::npos) << r.log;
        }
    }
    EXPECT_TRUE(kept);
}

// Multi-Paint with a factor of 2 on the report header paints it with the detail; a marked group
// (Display) is drawn under the group painted next. Neither painting changes the file.
TEST(RptPaint, MultiPaintAndTheBackdrop) {
    struct {
        const char* keys;
        const char* shown;  // a canvas row the painting draws
    } cases[] = {
        {"\"m\" Backspace \"2\" Enter \"ZZ\" Home", "'  Qty _ units'"},
        {"\"d\" Down \"p\" \"ZZ\" Home", "'  _A_ES'"},  // SALES under the detail's fields
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        temp_dir work;
        std::string path = work.write("fix.enq", data("fix.enq"));
        keyed_run r = run_keys(work, "fix.enq", c.keys);
        EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
        EXPECT_NE(r.log.find(c.shown), std::string::npos) << r.log;
        EXPECT_EQ(read_file(path), data("fix.enq"));
        EXPECT_FALSE(work_files_left(work));
    }
}

// F2 in the paint editor pages the help file of the install tree, 22 lines a page with an
// acknowledgement after each page; painting goes on and the file stays as it was. Without the
// file its path is named.
TEST(RptPaint, HelpKeyPagesTheHelpFile) {
    for (bool present : {true, false}) {
        SCOPED_TRACE(present);
        temp_dir work, files;
        std::string path = work.write("fix.enq", data("fix.enq"));
        std::string root = make_user_root(files);
        fs::remove(fs::path(root) / "bin");
        fs::create_directories(fs::path(root) / "bin");
        std::string help;
        for (int i = 1; i <= 23; ++i) help += "help line " + std::to_string(i) + "\n";
        if (present) files.write("root/bin/tvxrptdesign.hlp", help);
        scoped_env install("TALVEX", root.c_str());
        scoped_env d("TVXDICT", work.str().c_str());
        scoped_env t("TEMP", work.str().c_str());
        keyed_run r = run_keys_in(work.str(), "fix.enq",
                                    present ? "Down \"p\" F2 Enter Enter \"ZZ\" Home" : "Down \"p\" F2 \"ZZ\" Home", "",
                                    false);
        EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
        if (present) {
            EXPECT_NE(r.log.find("help line 22"), std::string::npos) << r.log;
            EXPECT_NE(r.log.find("help line 23"), std::string::npos) << r.log;
            size_t acks = 0;
            for (size_t p = r.log.find("Press OK to continue"); p != std::string::npos;
                 p = r.log.find("Press OK to continue", p + 1))
                ++acks;
            EXPECT_GE(acks, 2u) << r.log;
        } else {
            std::string said = "Help file '" + (fs::path(root) / "bin/tvxrptdesign.hlp").string() + "' not found";
            EXPECT_NE(r.log.find(said), std::string::npos) << r.log;
        }
        EXPECT_EQ(read_file(path), data("fix.enq"));
        EXPECT_FALSE(work_files_left(work));
    }
}

// Clicks in the paint window: a click puts the cursor on the cell ("X" there takes the last
// letter of "units"), a double click on a text opens its attributes ("b": bold).
TEST(RptPaint, ClicksMoveTheCursorAndOpenTheItem) {
    run_cases({
        {"clicked.enq", "fix.enq", "Down \"p\" mouse -20 1 12 \"X\" mouse -23 1 3 \"b\" Enter \"ZZ\" Home"},
    });
}

// The insert window over a text that shares its first cell with another: the text is typed
// over character by character, and the text under it stays as it was.
TEST(RptPaint, InsertOverAnOverlappedTextKeepsTheOtherText) {
    run_cases({
        {"overtyped.enq", "overlap.enq", "\"p\" Up \"C\" \"New\" Enter \"ZZ\" Home"},
    });
}

// Two texts that start on the same cell overlap there: the one shown is drawn highlighted
// (reverse video), as a text of its own; the items of rows without an overlap are drawn plain.
TEST(RptPaint, OverlappingItemsAreHighlighted) {
    temp_dir work;
    work.write("overlap.enq", data("overlap.enq"));
    scoped_env flags("TVXKEYLOGFLAGS", "1");
    keyed_run r = run_keys(work, "overlap.enq", "\"p\" \"ZZ\" Home");
    EXPECT_EQ(r.result.code, 0) << r.result.err << r.log;
    EXPECT_NE(r.log.find("sobj_show kind=2 row=1 col=2 flags=0x20 'Same'\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("sobj_show kind=2 row=1 col=6 flags=0x0 '             _'\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("sobj_show kind=2 row=2 col=0 flags=0x0 'Plain'\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("flags=0x20 'Plain'"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("flags=0x20 'ABC"), std::string::npos) << r.log;
}

// The section list's mouse: a click on an entry makes it current (a plain click, or one the
// list's bar reports because it lands on none of its buttons), a double click on an entry
// paints it, a click off the entries moves nothing. Each script paints the second entry as the Down "p" one does.
TEST(RptPaint, ClicksInTheSectionList) {
    const std::string in_paint = mouse_key(KEY_MOUSE_POS, 1, 12) + "\"X\" " + mouse_key(KEY_TEXT_DBLCLICK, 1, 3) + "\"b\" Enter \"ZZ\" Home";
    // The list window's entries are on rows 2 on from column 3; the second entry is on row 3.
    const std::string scripts[] = {
        mouse_key(KEY_MOUSE_POS, 3, 5) + "\"p\"" + in_paint,
        mouse_key(KEY_MOUSE_POS, 18, 5) + mouse_key(KEY_MOUSE_POS, 3, 40) + "\"p\"" + in_paint,
        mouse_key(KEY_BUTTON, 3, 5) + "\"p\"" + in_paint,
        mouse_key(KEY_TEXT_DBLCLICK, 3, 40) + in_paint,
        mouse_key(KEY_BUTTON, 18, 5) + mouse_key(KEY_TEXT_DBLCLICK, 3, 1) + "Down \"p\"" + in_paint,
    };
    std::vector<paint_case> cases;
    for (const std::string& s : scripts) cases.push_back({"clicked.enq", "fix.enq", s.c_str()});
    run_cases(cases);
}
