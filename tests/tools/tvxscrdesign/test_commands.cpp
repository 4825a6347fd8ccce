// The paint commands on scripted keys, run in the real program over a one-object file: each
// script's saved source against its golden file, and each saved source compiled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "foundation/install.h"
#include "foundation/value.h"
#include "tests/engine/engine_run.h"
#include "tests/files/dict_support.h"
#include "tests/support/support.h"
#include "tests/support/user_root.h"
#include "tests/tools/child.h"
#include "tests/support/golden.h"

namespace fs = std::filesystem;

namespace {

const std::string painter_bin = std::string(TVX_BIN_DIR) + "/tvxscrdesign";
const std::string compiler_bin = std::string(TVX_BIN_DIR) + "/tvxcompile";

// The keys that take the cursor from the top left corner to the 0-based canvas position.
std::string to(int row, int col) {
    std::string keys = "\"" + std::string(size_t(row), 'j') + std::string(size_t(col), 'l') + "\"";
    return row + col ? keys + " " : "";
}

// The painter on work's `file` with the script text `keys`; the environment is the caller's.
keyed_run paint_keys(const temp_dir& work, const std::string& keys, const std::string& file = "prog.spl") {
    return run_on_keys(painter_bin, "tvxscrdesign", work.str(), {"-S", file}, keys);
}

struct painted {
    child_result run;
    std::string source, log, compiled;
};

// Paints the fixture with the keys, then "ZZ"; the file is compiled after.
painted paint(const std::string& keys, const std::string& editor = "", const std::string& fixture = "commands.spl") {
    temp_dir work, files;
    std::string edit_script;
    if (!editor.empty()) {
        edit_script = files.write("editor", "#!/bin/sh\n" + editor + "\n");
        fs::permissions(edit_script, fs::perms::owner_all);
    }
    scoped_env edit("EDIT", editor.empty() ? nullptr : edit_script.c_str());
    fs::copy_file(fs::path(TVX_TEST_DATA) / "src" / fixture, work.path() / "prog.spl");
    std::string root = make_user_root(files);
    scoped_env install("TALVEX", root.c_str());
    scoped_env d("TVXDICT", work.str().c_str());
    scoped_env u("TVXUSRDICT", nullptr);
    scoped_env t("TEMP", work.str().c_str());
    keyed_run run = paint_keys(work, keys + " \"ZZ\"\n");
    painted p;
    p.run = run.result;
    p.source = read_file((work.path() / "prog.spl").string());
    p.log = run.log;
    scoped_env no_dict("TVXDICT", nullptr);
    child_result c = run_child(compiler_bin, "tvxcompile", work.str(), {"-n", "prog.spl"});
    p.compiled = c.code == 0 ? "" : c.out + c.err;
    for (const auto& e : fs::directory_iterator(work.path())) {
        std::string name = e.path().filename().string();
        if (name != "prog.spl" && name != "prog.op6" && name.rfind("prog.", 0) != 0) p.compiled += "left: " + name + "\n";
    }
    return p;
}

// The painter ended cleanly, and its source equals the golden file and compiles.
void expect_painted(const painted& p, const std::string& golden) {
    EXPECT_EQ(p.run.code, 0) << p.run.err << p.log;
    expect_folder_golden(golden, p.source);
    EXPECT_EQ(p.compiled, "") << p.source;
}

// A script of keys, the name of the golden file of what it paints (after the test's prefix) and
// the fixture it starts from, when not the test's own.
struct script_case {
    const char* name;
    std::string keys;
    const char* fixture = nullptr;
};

// Paints each script from its fixture and expects the golden source; with every_key_valid, no
// key may be refused as invalid on its position.
void expect_scripts_painted(const std::string& prefix, const std::vector<script_case>& cases,
                            const char* fixture = "commands.spl", bool every_key_valid = false) {
    for (const script_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.keys);
        painted p = paint(c.keys, "", c.fixture ? c.fixture : fixture);
        if (every_key_valid) EXPECT_EQ(p.log.find("Invalid on current position"), std::string::npos) << p.log;
        expect_painted(p, prefix + c.name + ".spl");
    }
}

}  // namespace

// Every command of the table on the fixture, each from the start; the saved text is compared
// with its golden file and must compile.
TEST(scrdesign_commands, each_script_gives_its_golden_source) {
    expect_scripts_painted("cmd_", {
        // "12 " moves the rest of row 5 twelve columns right; "3x" three columns left.
        {"count_blank", to(4, 0) + "\"12 \""},
        {"count_x", to(4, 0) + "\"3x\""},
        // "3R" is no counted command: nothing is removed.
        {"count_refused", to(4, 0) + "\"3R\""},
        // A box between rows 14 and 16 and columns 41 and 50, its second corner above and left of the first.
        {"box_add", to(15, 49) + "\"B\" Up Up Left Left Left Left Left Left Left Left Left \"B\""},
        // The bottom right corner of the box moved two rows down and ten columns right.
        {"box_reshape", to(12, 30) + "\"t\" \"jjllllllllll\" \"t\""},
        {"box_delete", to(10, 2) + "\"dd\""},
        // "Title" moved to row 2, column 1.
        {"transfer", to(0, 9) + "\"t\" \"jhhhhhhhhh\" \"t\""},
        // "AB" and "CDEF" on one row exchange places, the room between them kept.
        {"swap", to(4, 4) + "\"s\" \"llll\" \"s\""},
        {"open_at_row", to(4, 0) + "\"O\""},
        {"open_below_row", to(4, 0) + "\"2o\""},
        // The row of "qty" removed after the question, the rows below moved up.
        {"remove_row", to(2, 0) + "\"R\" \"y\""},
        {"delete_text", to(8, 1) + "\"dd\""},
        {"delete_display_item", to(4, 9) + "\"dd\""},
        {"delete_field", to(6, 19) + "\"dd\""},
        // The deletion undone; a second "U" does nothing.
        {"undo", to(8, 1) + "\"dd\" \"U\" \"U\""},
        // Attribute letters typed on the status line become the text's attribute words, for a
        // statement's first item and for a later one.
        {"attributes", to(0, 9) + "\"a\" \"BU\" Enter"},
        {"attributes_later_item", to(4, 9) + "\"a\" \"i\" Enter"},
        // During a box addition "h" is refused, Escape cancels it; nothing is written.
        {"box_cancelled", to(3, 3) + "\"B\" \"h\" Esc"},
        // A click puts the cursor on "Below", which "dd" deletes; a double click on it opens
        // its text for a change (the result of the editor's change above).
        {"delete_text", "mouse -20 8 1 \"dd\""},
        {"edit_statement", "mouse -23 8 1 \"Under\" Enter"},
        // A block of rows 1 to 5 moved one row down and two columns right.
        {"block_move", "\"T\" \"jjjjlllllllllllllllllllllllllllllllll\" \"T\" \"jll\" \"T\""},
    });
}

// Field prompts and the confirm block move like other items: a prompt's own position is
// rewritten; a prompt without one, which stands in front of its field, gets one after its
// text, and the field keeps its place; the confirm block takes the place it is swapped to.
TEST(scrdesign_commands, prompts_and_the_confirm_transfer_and_swap) {
    expect_scripts_painted("cmd_", {
        // "Note" from row 5 to row 7.
        {"prompt_transfer", to(4, 4) + "\"t\" \"jj\" \"t\""},
        // "Qty:" (in front of its field at row 3) to row 9, column 20; the field stays at column 24.
        {"prompt_transfer_unplaced", to(2, 19) + "\"t\" \"jjjjjj\" \"t\""},
        // "Note" and "Here" exchange places.
        {"prompt_swap", to(4, 4) + "\"s\" \"jjj" + std::string(25, 'l') + "\" \"s\""},
        // The confirm block and "Here" exchange places.
        {"confirm_swap", to(11, 42) + "\"s\" \"kkkk" + std::string(13, 'h') + "\" \"s\""},
    }, "prompts.spl", true);
}

// "E" hands the item's statement (or, on an empty position, the object's whole text) to the
// editor named by EDIT; what the editor changed comes back into the object, and an editor that
// changes nothing leaves the source as it was. No work file is left.
TEST(scrdesign_commands, editing_in_the_external_editor) {
    struct {
        const char* name;
        std::string keys, editor;
    } cases[] = {
        {"edit_statement", to(8, 1) + "\"E\"", "sed -i 's/Below/Under/' \"$1\""},
        {"edit_unchanged", to(8, 1) + "\"E\"", "exit 0"},
        {"edit_whole", to(20, 60) + "\"E\"", "sed -i \"s/^end-screen/  display 'More' @ 20, 1\\nend-screen/\" \"$1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        painted p = paint(c.keys, c.editor);
        expect_painted(p, std::string("cmd_") + c.name + ".spl");
    }
}

// The help key in paint mode pages the help file of the install tree; painting goes on after it
// and the source stays as it was.
TEST(scrdesign_commands, the_help_key_pages_the_help_file) {
    temp_dir work, files;
    fs::copy_file(fs::path(TVX_TEST_DATA) / "src" / "commands.spl", work.path() / "prog.spl");
    std::string root = make_user_root(files);
    fs::remove(fs::path(root) / "bin");
    fs::create_directories(fs::path(root) / "bin");
    files.write("root/bin/tvxscrdesign.hlp", "Help line one\nHelp line two\n");
    scoped_env install("TALVEX", root.c_str());
    scoped_env d("TVXDICT", work.str().c_str());
    scoped_env t("TEMP", work.str().c_str());
    keyed_run r = paint_keys(work, "F2 Enter \"ZZ\"\n");
    EXPECT_EQ(r.result.code, 0) << r.result.err;
    const std::string& shown = r.log;
    EXPECT_NE(shown.find("Help line two"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Press OK to continue"), std::string::npos) << shown;
    EXPECT_EQ(read_file((work.path() / "prog.spl").string()),
              read_file((fs::path(TVX_TEST_DATA) / "src" / "commands.spl").string()));
}

// Refusals of the key table, each shown in the library's message box (acknowledged with Enter):
// options in a screen, "d" followed by another key, a count before a command that takes none,
// other commands during a transfer (letters still move the cursor) and during a box addition.
// Escape during a transfer ends paint mode with nothing changed; during a swap it cancels the
// swap and painting goes on.
TEST(scrdesign_commands, refusals_and_cancels) {
    struct {
        const char* label;
        std::string keys;
        std::vector<std::string> shown;
        const char* golden;  // null: the source as it was
    } cases[] = {
        {"options in a screen", "\"m\" Enter", {"Can't put options in a screen"}, nullptr},
        {"fields in a menu", "\"f\" Enter", {"Can't put fields in a menu"}, nullptr},
        {"d then x", "\"dx\" Enter", {"Unknown command - try F2 for help"}, nullptr},
        {"a count before R", "\"3R\" Enter", {"Unknown command - try F2 for help"}, nullptr},
        {"during a transfer",
         to(4, 4) + "\"t\" \"H\" Enter \"h\" Esc",
         {"Position cursor then press t to transfer", "Command invalid during a transfer"},
         nullptr},
        {"during a box addition", "\"B\" \"h\" Enter Esc", {"Command invalid while adding a box"}, nullptr},
        {"escape cancels a swap", to(4, 4) + "\"s\" \"x\" Enter Esc \"jjjjhhh\" \"dd\"",
         {"Position cursor then press s to swap", "Command invalid during a swap"}, "cmd_delete_text.spl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        painted p = paint(c.keys, "", std::string(c.label) == "fields in a menu" ? "menu.spl" : "commands.spl");
        EXPECT_EQ(p.run.code, 0) << p.run.err << p.log;
        for (const std::string& s : c.shown) EXPECT_NE(p.log.find("'" + s + "'"), std::string::npos) << s << "\n" << p.log;
        std::string fixture = std::string(c.label) == "fields in a menu" ? "menu.spl" : "commands.spl";
        std::string expected = c.golden ? read_file(std::string(TVX_TEST_DATA) + "/golden/" + c.golden)
                                        : read_file(std::string(TVX_TEST_DATA) + "/src/" + fixture);
        EXPECT_EQ(p.source, expected);
        EXPECT_EQ(p.log.find("Save changes"), std::string::npos);
    }
}

// "P": the display settings form; answering Y for pictures draws fields as their pictures. The
// settings change no text.
TEST(scrdesign_commands, the_display_settings_form) {
    painted p = paint("\"P\" Enter \"Y\" Enter Enter Enter");
    EXPECT_EQ(p.run.code, 0) << p.run.err << p.log;
    EXPECT_NE(p.log.find("win_show 'OPTION'"), std::string::npos) << p.log;
    EXPECT_NE(p.log.find("'- Show Pictures    :'"), std::string::npos) << p.log;
    EXPECT_NE(p.log.find("row=2 col=19 '9999'"), std::string::npos) << p.log;
    EXPECT_NE(p.log.find("row=6 col=19 'XXXXXXXX'"), std::string::npos) << p.log;
    EXPECT_EQ(p.source, read_file(std::string(TVX_TEST_DATA) + "/src/commands.spl"));
}

// The item dialogs on scripted keys: each writes its statement into the object's text, which is
// compared with its golden file and must compile. Typing into a form field replaces its text;
// Enter walks on to the next field, past the last one it accepts the form.
TEST(scrdesign_commands, the_item_dialogs_write_their_statements) {
    const std::string enter7 = "Enter Enter Enter Enter Enter Enter Enter";
    expect_scripts_painted("dlg_", {
        // A new confirm block with a condition and a default answer.
        {"confirm_new", "\"C\" \"Sure?\" Enter Enter Enter \"N\" Enter \"qty > 0\" Enter \"Y\" Enter Enter", "commands.spl"},
        // The form's defaults alone: four lines.
        {"confirm_defaults", "\"C\" " + enter7, "commands.spl"},
        // A prompt holding a double quote is written in single quotes.
        {"confirm_quoted_prompt", "\"C\" \"Say \\\"yes\\\"\" Enter Enter Enter Enter Enter Enter Enter", "commands.spl"},
        // A new block at row 10, column 40, then moved two rows down and three columns right.
        {"confirm_transferred",
         "\"C\" Enter \"10\" Enter \"40\" Enter Enter Enter Enter Enter " + to(9, 39) + "\"t\" \"jjlll\" \"t\"",
         "commands.spl"},
        // A hand-written block: "automatic" and the condition leave the line they share with
        // other clauses, the line of "no_prompt" goes, the value after "is" is replaced and
        // the missing prompt is added after "confirm".
        {"confirm_update", "\"C\" \"Go?\" Enter Enter Enter \"N\" Enter Delete Backspace Enter \"N\" Enter \"N\" Enter",
         "confirm.spl"},
        // A label placed so that it ends at the cursor (row 16, column 21), a text holding a
        // double quote, and an expression with attributes and a picture in the before section.
        {"text_right_label", to(15, 20) + "\"I\" \"Customer:\" Enter Enter", "commands.spl"},
        {"text_quoted", to(16, 25) + "\"i\" \"He said \\\"hi\\\"\" Enter", "commands.spl"},
        {"text_changed", to(8, 1) + "\"x\" \"Be\\\"low\\\" it\" Enter", "commands.spl"},
        {"expr_before", to(17, 30) + "\"e\" \"qty * 2\" Enter \"bu\" Enter \"zz9\" Enter Enter Enter \"b\" Enter", "commands.spl"},
        {"expr_detail", to(18, 4) + "\"e\" \"note\" Enter Enter Enter Enter Enter Enter", "commands.spl"},
        // An accept field changed: a help text (quoted), a disallowed value and lower case.
        {"field_modified",
         to(2, 19) + "\"f\" Enter \"Quantity\" Enter Enter Enter Enter \"9\" Enter Enter Enter Enter Enter Enter "
                     "Enter Enter Enter Enter \"Y\" Enter",
         "commands.spl"},
        // "f" on an empty position: the first field of the code chosen in the field browser,
        // not for display only, with a default value.
        {"field_added",
         to(19, 9) + "\"f\" Enter Enter Enter Enter Enter Enter Enter Enter \"1\" Enter Enter Enter Enter "
                     "Enter Enter Enter Enter Enter Enter",
         "commands.spl"},
        // "Other-field" in the browser: an unknown field created as a program field, its
        // definition line put ahead of the screen, then accepted.
        {"field_defined",
         to(19, 9) + "\"f\" \"o\" \"extra\" Enter Enter Enter \"pic x(6)\" Enter Enter " +
             "Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter",
         "commands.spl"},
        // Added and then changed at once: the picture given, the blank answer switched on and
        // off again leaves no clause.
        {"expr_modified",
         to(18, 4) + "\"e\" \"qty\" Enter Enter Enter \"Y\" Enter Enter Enter \"e\" Enter Enter \"zz9\" Enter \"N\" Enter Enter",
         "commands.spl"},
        // An option with a help text, security 5, a log text holding a double quote and one
        // statement line; the next four statement lines empty.
        {"option_added",
         to(5, 9) + "\"m\" \"Third\" Enter \"Third one\" Enter Enter \"5\" Enter \"say \\\"hi\\\"\" Enter \"exit\" Enter "
                    "Enter Enter Enter Enter",
         "menu.spl"},
        // "dd" on an option takes the statements of its action with it.
        {"option_deleted", to(1, 9) + "\"dd\"", "menu_actions.spl"},
        // The first option renamed and given a condition.
        {"option_modified", to(1, 9) + "\"m\" \"Renamed\" Enter Enter \"1 = 1\" Enter Enter Enter", "menu.spl"},
    });
}

// A prompt, text or option holding both quote characters cannot be written as a literal: the
// field is refused with a message and the source stays as it was after the form is cancelled.
TEST(scrdesign_commands, texts_holding_both_quotes_are_refused) {
    struct {
        const char* label;
        std::string keys;
        const char* fixture;
    } cases[] = {
        {"confirm prompt", "\"C\" \"it's \\\"x\\\"\" Enter Enter Esc", "commands.spl"},
        {"display text", to(16, 25) + "\"i\" \"it's \\\"x\\\"\" Enter Enter Esc", "commands.spl"},
        {"option text", to(5, 9) + "\"m\" \"it's \\\"x\\\"\" Enter Enter Esc", "menu.spl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        painted p = paint(c.keys, "", c.fixture);
        EXPECT_EQ(p.run.code, 0) << p.run.err << p.log;
        EXPECT_NE(p.log.find("A text cannot hold both quote characters"), std::string::npos) << p.log;
        EXPECT_EQ(p.source, read_file(std::string(TVX_TEST_DATA) + "/src/" + c.fixture));
    }
}

// Translation: in the language view "y" on a display text stores its translation in the
// language files (the source stays as it was); the next painter run shows it when the view is
// switched on, and "v" again shows the default language. Without TVXLANGUAGE the form is not
// shown and nothing is stored.
TEST(scrdesign_commands, translating_a_text_in_the_language_view) {
    temp_dir work, files;
    fs::copy_file(fs::path(TVX_TEST_DATA) / "src" / "commands.spl", work.path() / "prog.spl");
    std::string original = read_file((work.path() / "prog.spl").string());
    std::string root = make_user_root(files);
    fs::create_directories(files.path() / "lang");
    scoped_env install("TALVEX", root.c_str());
    scoped_env database("TVXDATABASE", "@lang");
    scoped_env engine("TVXDBENGINE", nullptr);
    scoped_env lang_dir("TVXLANGDIR", (files.str() + "/lang").c_str());
    scoped_env d("TVXDICT", work.str().c_str());
    scoped_env t("TEMP", work.str().c_str());
    auto run = [&](const char* language, const std::string& keys) {
        scoped_env l("TVXLANGUAGE", language);
        keyed_run r = paint_keys(work, keys + " \"ZZ\"\n");
        EXPECT_EQ(r.result.code, 0) << r.result.err;
        return r.log;
    };
    std::string none = run(nullptr, to(0, 9) + "\"v\" \"y\" \"v\"");
    EXPECT_EQ(none.find("Language translation"), std::string::npos) << none;
    std::string first = run("FR", to(0, 9) + "\"v\" \"y\" \"Titre\" Enter Enter \"v\"");
    EXPECT_NE(first.find("win_show 'Language translation'"), std::string::npos) << first;
    EXPECT_NE(first.find("row=4 col=0 'Title'"), std::string::npos) << first;
    EXPECT_EQ(read_file((work.path() / "prog.spl").string()), original);
    std::string second = run("FR", "\"v\"");
    size_t shown = second.find("row=0 col=9 'Titre'");
    EXPECT_NE(shown, std::string::npos) << second;
    std::string back = run("FR", "\"v\" \"v\"");
    size_t translated = back.find("row=0 col=9 'Titre'");
    ASSERT_NE(translated, std::string::npos) << back;
    EXPECT_NE(back.find("row=0 col=9 'Title'", translated), std::string::npos) << back;
    EXPECT_EQ(read_file((work.path() / "prog.spl").string()), original);
}

// The "Local text" answer of the translation form decides where the translation is stored:
// "Y" under this program alone, so that another program with the same text does not see it;
// "N" for every program. An accept field without a help clause offers the dictionary's help
// line of its field for translation ("u").
TEST(scrdesign_commands, a_local_translation_belongs_to_its_program) {
    temp_dir work, files;
    fs::copy_file(fs::path(TVX_TEST_DATA) / "src" / "commands.spl", work.path() / "prog.spl");
    fs::copy_file(fs::path(TVX_TEST_DATA) / "src" / "commands.spl", work.path() / "other.spl");
    std::string root = make_user_root(files);
    fs::create_directories(files.path() / "lang");
    scoped_env install("TALVEX", root.c_str());
    scoped_env database("TVXDATABASE", "@lang");
    scoped_env engine("TVXDBENGINE", nullptr);
    fs::create_directories(fs::path(root) / "data");
    dict_content c;
    c.objects = {{"stock", 1, 12, "/data/stock", 'I'}};
    c.fields = {{"qty", 1, 4, -1, 'N', 1, ""}, {"note", 2, 8, -1, 'A', 1, ""}};
    c.members = {{1, 1, 0}, {1, 2, 4}};
    c.docs = {{3, 1, 1, "Counted in boxes"}, {3, 1, 2, "  Help Quantity in stock"}};
    std::string prefix = make_dictionary_in(root, c);
    install_root_reset();
    scoped_env lang_dir("TVXLANGDIR", (files.str() + "/lang").c_str());
    scoped_env language("TVXLANGUAGE", "FR");
    scoped_env d("TVXDICT", prefix.c_str());
    scoped_env u("TVXUSRDICT", nullptr);
    scoped_env t("TEMP", work.str().c_str());
    auto run = [&](const char* file, const std::string& keys) {
        keyed_run r = paint_keys(work, keys + " \"ZZ\"\n", file);
        EXPECT_EQ(r.result.code, 0) << r.result.err;
        return r.log;
    };
    // "Title" for prog alone, "Below" for every program.
    run("prog.spl", to(0, 9) + "\"v\" \"y\" \"Titre\" Enter Backspace \"Y\" Enter \"v\"");
    run("prog.spl", to(8, 1) + "\"v\" \"y\" \"Dessous\" Enter Enter \"v\"");
    std::string own = run("prog.spl", "\"v\"");
    EXPECT_NE(own.find("row=0 col=9 'Titre'"), std::string::npos) << own;
    EXPECT_NE(own.find("row=8 col=1 'Dessous'"), std::string::npos) << own;
    std::string other = run("other.spl", "\"v\"");
    EXPECT_EQ(other.find("'Titre'"), std::string::npos) << other;
    EXPECT_NE(other.find("row=8 col=1 'Dessous'"), std::string::npos) << other;
    // "u" on the field qty, which has no help clause: its dictionary help line is the source.
    std::string help = run("prog.spl", to(2, 19) + "\"u\" Esc");
    EXPECT_NE(help.find("win_show 'Help line for current field'"), std::string::npos) << help;
    EXPECT_NE(help.find("'Quantity in stock'"), std::string::npos) << help;
}

namespace {
// A painter run over dictionaries: the install tree and the painter's database, and runs on
// work's prog.spl with a key script and log.
struct dictionary_session {
    temp_dir work, files;
    std::string root = make_user_root(files);
    scoped_env install{"TALVEX", root.c_str()};
    scoped_env database{"TVXDATABASE", "@painter"};
    scoped_env engine{"TVXDBENGINE", nullptr};

    // Paints with the keys and the dictionaries (nullptr: none); the painter must end cleanly.
    // Returns what it showed: its key log, with each item's flags when `flags`.
    std::string paint(const std::string& keys, const char* dict, const char* usr_dict, bool flags = false) {
        scoped_env fl("TVXKEYLOGFLAGS", flags ? "1" : nullptr);
        scoped_env d("TVXDICT", dict);
        scoped_env u("TVXUSRDICT", usr_dict);
        scoped_env t("TEMP", work.str().c_str());
        keyed_run r = paint_keys(work, keys);
        EXPECT_EQ(r.result.code, 0) << r.result.err;
        return r.log;
    }
    std::string source() const { return read_file((work.path() / "prog.spl").string()); }
};

}  // namespace

// The field browser over a dictionary: "f" turns from the fields of the code to the objects of
// the dictionary, Enter on an object lists its fields (an array field once per occurrence) and
// Enter on a field adds its accept field.
TEST(scrdesign_commands, the_field_browser_over_a_dictionary) {
    dictionary_session s;
    fs::create_directories(fs::path(s.root) / "data");
    dict_content c;
    c.objects = {{"cust", 1, 40, "/data/cust", 'I'}};
    c.fields = {{"cust_name", 1, 24, -1, 'A', 1, ""}, {"cust_phone", 2, 12, -1, 'A', 3, ""}};
    c.members = {{1, 1, 0}, {1, 2, 24}};
    std::string prefix = make_dictionary_in(s.root, c);
    install_root_reset();
    fs::copy_file(fs::path(TVX_TEST_DATA) / "src" / "commands.spl", s.work.path() / "prog.spl");
    std::string shown = s.paint(to(19, 9) + "\"f\" \"f\" Enter Down Down Enter Enter " +
                                    "Enter Enter Enter Enter Enter Enter Enter Enter Enter " +
                                    "Enter Enter Enter Enter Enter Enter Enter \"ZZ\"\n",
                                prefix.c_str(), nullptr);
    EXPECT_NE(shown.find("'OBJECTS IN DICTIONARY'"), std::string::npos) << shown;
    EXPECT_NE(shown.find("'FIELDS IN OBJECT'"), std::string::npos) << shown;
    for (const char* entry : {"'cust_name ", "'cust_phone[1] ", "'cust_phone[2] ", "'cust_phone[3] "})
        EXPECT_NE(shown.find(entry), std::string::npos) << entry << "\n" << shown;
    expect_folder_golden("dlg_field_from_dictionary.spl", s.source());
}

// A painted accept field runs as painted: the second procedure of a program gets an accept
// field from the field browser; the compiled program then asks for it at that position on
// scripted keys and returns what was typed.
TEST(scrdesign_commands, a_painted_field_runs_as_painted) {
    painted p = paint("Down Enter " + to(2, 4) + "\"f\" Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter "
                      "Enter Enter Enter Enter Enter Enter Enter \"ZZ\" Esc Enter",
                      "", "run.spl");
    expect_painted(p, "dlg_run.spl");
    engine_root root;
    std::ofstream(root.dir() + "/run.spl") << p.source;
    ASSERT_EQ(root.compile("run.spl"), 0) << read_file(root.dir() + "/run.err");
    std::string script = root.dir() + "/keys.txt", log = root.dir() + "/log.txt";
    std::ofstream(script) << "\"Ann\" Enter\n";
    scoped_env keys("TVXKEYSCRIPT", script.c_str());
    scoped_env keylog("TVXKEYLOG", log.c_str());
    run_result r = root.run_raw("-p params.txt run", 30);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "Ann\n") << read_file(log);
    EXPECT_NE(read_file(log).find("edit kind=1 row=2 col=4 "), std::string::npos) << read_file(log);
}

namespace {

// Two dictionaries for the field browser: a global one with "cust" (indexed on cust_name; an
// array field cust_phone) and "secret" (security level 5), a local one with "other". The
// install root's users have level 3. Returns the global and local prefixes.
std::pair<std::string, std::string> two_dictionaries(const temp_dir& files, const std::string& root) {
    std::string users = test_user_lines(3);
    files.write("root/lib/tvxuser", users);
    fs::create_directories(fs::path(root) / "data");
    fs::create_directories(files.path() / "dict");
    install_root();
    rdbms_reset();
    std::string global = (files.path() / "dict" / "g_").string(), local = (files.path() / "dict" / "l_").string();
    dict_content g;
    g.objects = {{"cust", 1, 40, "/data/cust", 'I'}, {"secret", 2, 8, "/data/secret", 'I'}};
    g.objects[1].security = 5;
    g.fields = {{"cust_name", 1, 24, -1, 'A', 1, ""}, {"cust_phone", 2, 12, -1, 'A', 3, ""}, {"code", 3, 8, -1, 'A', 1, ""}};
    g.members = {{1, 1, 0}, {1, 2, 24}, {2, 3, 0}};
    g.keys = {{1, 1, 0, {{1, false}}}, {2, 1, 0, {{3, false}}}};
    EXPECT_EQ(g.make(global), 0);
    rdbms_reset();
    dict_content l;
    l.objects = {{"other", 1, 8, "/data/other", 'I'}};
    l.fields = {{"other_code", 1, 8, -1, 'A', 1, ""}};
    l.members = {{1, 1, 0}};
    EXPECT_EQ(l.make(local), 0);
    rdbms_reset();
    install_root_reset();
    return {global, local};
}

}  // namespace

// The field browser's panes over two dictionaries: the fields of the code that an accept field
// already takes are marked "*"; Find in the fields turns to the objects of the browser's
// dictionary (the local one first), where F2 shows the information panel; Next-dict turns to
// the global one, where an object above the user's security level is left out; Find with an
// object's whole name lists its fields, the key field underlined.
TEST(scrdesign_commands, the_field_browser_panes_and_dictionaries) {
    dictionary_session s;
    auto [global, local] = two_dictionaries(s.files, s.root);
    fs::copy_file(fs::path(TVX_TEST_DATA) / "src" / "commands.spl", s.work.path() / "prog.spl");
    std::string before = s.source();
    std::string shown = s.paint(to(19, 9) + "\"f\" \"f\" F2 F2 \"n\" \"f\" \"cust\" Enter Esc Esc \"ZZ\"\n",
                                global.c_str(), local.c_str(), true);
    size_t code_list = shown.find("'FIELDS DEFINED IN CODE'");
    ASSERT_NE(code_list, std::string::npos) << shown;
    EXPECT_NE(shown.find("row=2 col=0 flags=0x0 '*'", code_list), std::string::npos) << shown;
    size_t objects = shown.find("'OBJECTS IN DICTIONARY'", code_list);
    ASSERT_NE(objects, std::string::npos) << shown;
    size_t other = shown.find("'other ", objects);
    EXPECT_NE(other, std::string::npos) << shown;
    EXPECT_NE(shown.find("'Description :'", other), std::string::npos) << shown;
    size_t global_list = shown.find("'" + global + "'", other);
    ASSERT_NE(global_list, std::string::npos) << shown;
    EXPECT_NE(shown.find("'cust ", global_list), std::string::npos) << shown;
    EXPECT_EQ(shown.find("'secret"), std::string::npos) << shown;
    size_t fields = shown.find("'FIELDS IN OBJECT'", global_list);
    ASSERT_NE(fields, std::string::npos) << shown;
    EXPECT_NE(shown.find("flags=0x40040 'cust_name", fields), std::string::npos) << shown;
    EXPECT_NE(shown.find("flags=0x0 'cust_phone[1]", fields), std::string::npos) << shown;
    EXPECT_EQ(s.source(), before);
}

// A screen whose primary object the global dictionary holds makes that dictionary the
// browser's: "f" lists the object's fields at once, though the local dictionary comes first.
TEST(scrdesign_commands, the_primary_objects_dictionary_is_the_browsers) {
    dictionary_session s;
    auto [global, local] = two_dictionaries(s.files, s.root);
    std::string source = "screen orders\nprimary cust\ndetail\n  display 'Orders' @ 1, 2\nend-screen\n";
    s.work.write("prog.spl", source);
    std::string shown = s.paint(to(5, 9) + "\"f\" Esc \"ZZ\"\n", global.c_str(), local.c_str());
    size_t fields = shown.find("'FIELDS IN OBJECT'");
    ASSERT_NE(fields, std::string::npos) << shown;
    EXPECT_NE(shown.find("'cust_name ", fields), std::string::npos) << shown;
    EXPECT_EQ(s.source(), source);
}
