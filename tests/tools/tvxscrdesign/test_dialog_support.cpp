// The dialogs' shared routines: default and expanded pictures, quoting of help texts, attribute
// letters and words, positions, and the renumbering of the objects after the painted one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "tests/tools/tvxscrdesign/painter_fixture.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/textedit.h"
#include "tools/tvxscrdesign/undo.h"
#include "tools/tvxscrdesign/workfiles.h"
#include "tests/support/cases.h"

TEST(scrdesign_dialog_support, default_pictures) {
    painter_fixture f;
    // From the picture entered, the field's size word and its type: the short and the expanded
    // default picture.
    using field = std::tuple<const char*, uint16_t, int>;
    using pictures = std::pair<std::string, std::string>;
    auto defaults = [](field entry) {
        auto [entered, size, type] = entry;
        cl.picture = entered;
        std::string short_form = default_picture(size, type, false);
        cl.picture = entered;
        return pictures(short_form, default_picture(size, type, true));
    };
    expect_results<field, pictures>(defaults, {
        {{"", 0x4445, 'N'}, {"S9(2)V9(5)", "S99.99999"}},
        {{"", 0x4400 | 7 << 5 | 2, 'N'}, {"S9(7)V9(2)", "S9999999.99"}},
        {{"", 0x4000 | 1 << 5, 'N'}, {"9(1)", "9"}},
        {{"", 12, 'A'}, {"x(12)", "xxxxxxxxxxxx"}},
        {{"", 0, 'A'}, {"", ""}},
        {{"DD/MM/YY", 0, 'D'}, {"dd/mm/yy", "dd/mm/yy"}},
        {{"", 0, 'D'}, {"DD-MMM-YYYY", "DD-MMM-YYYY"}},
        {{"", 0, 'T'}, {"HH:MM:SS", "HH:MM:SS"}},
        {{"", 0, 'B'}, {"9", "9"}},
        {{"", 0, 'X'}, {"x", "x"}},
        {{"9(3", 0x4000 | 3 << 5, 'N'}, {"?", "?"}},  // does not compile, whatever the type
        {{"9(3", 0, 'D'}, {"?", "?"}},
        // An entered picture plays no part in the short form of a number; the expanded form is it.
        {{"ZZ9(4)V9(2)", 0x4000 | 5 << 5 | 2, 'N'}, {"9(5)V9(2)", "zz9999.99"}},
    });
}

TEST(scrdesign_dialog_support, expanded_pictures) {
    struct {
        const char *in, *out;
    } cases[] = {
        {"9(3),9(3)", "999,999"}, {"ZZ9(4)V9(2)", "ZZ9999.99"}, {"x(5)", "xxxxx"}, {"(3)9", "(3)9"},
        {"99.99", "99.99"},       {"s9(3)v9(2)", "s999.99"},    {"9(1)", "9"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_picture(c.in), c.out) << c.in;
}

// Help texts become text expressions the compiler reads: the quote character the text does not
// hold is used, a text holding both is refused, and nothing is cut.
TEST(scrdesign_dialog_support, quoted_help_texts) {
    // Whether the text is taken, and what it then is.
    using quoted = std::pair<bool, std::string>;
    auto quote = [](const char* in) {
        std::string t = in;
        bool ok = quote_text(t);
        return quoted(ok, t);
    };
    expect_results<const char*, quoted>(quote, {
        {"", {true, ""}},
        {"  Enter the amount", {true, "'Enter the amount'"}},
        {"\"Quoted part\" and more words", {true, "\"Quoted part\""}},
        {"'open quote", {true, "'open quote'"}},
        {"ends in a quote'", {true, "'ends in a quote'"}},
        {"today", {true, "today"}},
        {"It's the total", {true, "\"It's the total\""}},
        {"Say \"yes\" here", {true, "'Say \"yes\" here'"}},
        {"It's \"both\" here", {false, "It's \"both\" here"}},
        // A closing quote that is not the text's only quote of its kind is part of the text.
        {"say \"hi\"", {true, "'say \"hi\"'"}},
        {"it's \"x\"", {false, "it's \"x\""}},
    });
    std::string long_text(200, 'w');
    ASSERT_TRUE(quote_text(long_text));
    EXPECT_EQ(long_text, "'" + std::string(200, 'w') + "'");
}

TEST(scrdesign_dialog_support, attributes_positions_and_quotes) {
    painter_fixture f;
    EXPECT_EQ(attr_bits("bU"), 0x900);
    EXPECT_EQ(attr_bits("bx"), -1);
    EXPECT_EQ(attr_bits(""), 0);
    EXPECT_EQ(attr_letters(0xFB0), "BDLUIKF");
    EXPECT_EQ(attr_keywords(ATTR_BOLD | ATTR_INVERSE), "bold inverse");
    char bad[] = "bx";
    EXPECT_EQ(check_attr_letters(bad), -1);
    char good[] = "BD";
    EXPECT_EQ(check_attr_letters(good), 0);
    EXPECT_EQ(std::string(good), "bd");
    EXPECT_EQ(strip_quotes("'Add' more"), "Add");
    EXPECT_EQ(strip_quotes("plain"), "plain");
    pm.objects.push_back(obj_node{});
    pm.cur_obj = 0;
    pm.objects[0].row_offset = 2;
    pm.objects[0].col_offset = 5;
    EXPECT_EQ(put_position(4, 10), "@3,6");
    EXPECT_EQ(shift_obj_lines(3, 1), 0);  // the last object: nothing follows it
    pm.objects.push_back(obj_node{});
    pm.objects[1].line = 40;
    EXPECT_EQ(shift_obj_lines(3, 1), 1);
    EXPECT_EQ(pm.objects[1].line, 43);
    EXPECT_EQ(shift_obj_lines(2, -1), 1);
    EXPECT_EQ(pm.objects[1].line, 41);
    EXPECT_EQ(shift_obj_lines(30, 0), 1);
    EXPECT_EQ(pm.objects[1].line, 30);
}

// The undo checkpoint is a new private file under its prefix; "U" puts the text back, deletes
// the file, and a second "U" finds nothing to undo.
TEST(scrdesign_undo, the_checkpoint_file_is_private_and_goes_with_the_undo) {
    temp_dir t;
    scoped_env temp("TEMP", t.str().c_str());
    painter_fixture f;
    ASSERT_TRUE(f.scan("screen s\nbefore\n  display 'Hello' @ 2, 2\nend-screen\nscreen t\nend-screen\n"))
        << f.reports();
    pm.cur_obj = 0;
    ASSERT_EQ(f.load(0), 1) << f.reports();
    ed = paint_editor{};
    std::vector<std::string> before = pm.src_lines;
    ASSERT_EQ(save_undo(), 1);
    ASSERT_FALSE(split.p5.empty());
    EXPECT_EQ(std::filesystem::path(split.p5).filename().string().rfind("P5", 0), 0u);
    struct stat st {};
    ASSERT_EQ(stat(split.p5.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string file = split.p5;
    // The text deleted: the next object moves up a line; the undo puts it back where it was.
    ASSERT_TRUE(find_stmt(0, ITEM_TEXT));
    delete_item_text(cl.stmt_line, cl.stmt_col);
    EXPECT_EQ(pm.objects[1].line, 4);
    ASSERT_EQ(undo_change(), 1);
    EXPECT_EQ(pm.objects[1].line, 5);
    EXPECT_EQ(pm.src_lines, before);
    EXPECT_EQ(pm.texts.at(0).text, "Hello");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ed.undo_ready, 0);
    EXPECT_EQ(undo_change(), 0);  // nothing to put back
    EXPECT_EQ(pm.src_lines, before);
}
