// Generated menus: option layout in one to three columns, the statement lines, the bound on the
// menu's lines, and the real compiler over the text.
#include "tests/tools/tvxbuilder/builder_fixture.h"
#include "tools/tvxbuilder/menu.h"

namespace {

// A menu with n options, each doing screen "s<i>".
menu_text menu_of(int n) {
    menu_text m;
    m.name = "main";
    m.heading = "Main menu";
    for (int i = 1; i <= n; i++) {
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a menu.
        EXPECT_TRUE(menu_add_option(m, "Option " + std::to_string(i), 0, ""));
        EXPECT_TRUE(menu_add_do(m, "s" + std::to_string(i), SM_ENTRY | SM_REMOVE | SM_CORRECT | SM_SEARCH));
        menu_keep_option(m);
    }
    return m;
}

// The screens the menu's do statements name.
std::string screens_for(int n) {
    std::string s = "field f pic x(5)\n";
    for (int i = 1; i <= n; i++) s += "\nscreen s" + std::to_string(i) + "\ndetail\n\taccept f @3,3\nend-screen\n";
    return s;
}

}  // namespace

TEST(builder_menus, one_option_with_every_kind_of_statement) {
    menu_text m;
    m.name = "main";
    m.heading = "Main \"menu\"";
    ASSERT_TRUE(menu_add_option(m, "Customers", 3, "Keep the customers"));
    ASSERT_TRUE(menu_add_do(m, "s1", SM_ENTRY | SM_REMOVE | SM_CORRECT | SM_SEARCH));
    ASSERT_TRUE(menu_add_run(m, 'C', "ls -l", "/tmp", true, "a b"));
    ASSERT_TRUE(menu_add_run(m, 'S', "orders", "", false, ""));
    ASSERT_TRUE(menu_add_other(m, {"message 'done'", ""}));
    menu_keep_option(m);
    std::string text = write_menu(m);
    EXPECT_NE(text.find("detail\n\toption \"Customers\" @4,20\n\t\tsecurity 3\n"), std::string::npos) << text;
    // The modes come out as entry, correct, remove, search, whatever order the flags were combined
    // in, since a bitwise or keeps none.
    EXPECT_NE(text.find("\t\tdo s1 entry correct remove search\n\t\trefresh\n"), std::string::npos) << text;
    // The heading holds double quotes, so it is written in single ones. Its 11 characters from
    // column 35 end at column 45, which centres them on an 80-column line.
    EXPECT_NE(text.find("\tdisplay 'Main \"menu\"' @1,35 inverse\n"), std::string::npos) << text;
    expect_folder_golden("menu_one_option.spl", text);
}

TEST(builder_menus, option_columns_and_box) {
    struct {
        int n;
        const char* box;
        const char* last;
    } cases[] = {
        {1, "@3,18 to @6,59", " @4,20\n"},
        {10, "@3,1 to @14,79", " @12,42\n"},
        {19, "@2,1 to @13,79", " @11,42\n"},
        {38, "@2,1 to @23,79", " @20,42\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        option_layout l = layout_options(c.n);
        EXPECT_EQ(l.box_from + " to " + l.box_to, c.box);
        ASSERT_EQ(static_cast<int>(l.positions.size()), c.n);
        EXPECT_EQ(l.positions.back(), c.last);
    }
    option_layout ten = layout_options(10);
    // With ten options the left column ends with the fifth, at row 12, and the sixth starts again
    // at row 4 in column 42.
    EXPECT_EQ(ten.positions[4], " @12,3\n");
    EXPECT_EQ(ten.positions[5], " @4,42\n");
}

TEST(builder_menus, generated_menus_compile) {
    for (int n : {1, 10, 19}) {
        SCOPED_TRACE(n);
        menu_text m = menu_of(n);
        std::string text = write_menu(m);
        if (n == 10) expect_folder_golden("menu_ten_options.spl", text);
        EXPECT_EQ(compile_errors(screens_for(n) + text), "");
    }
}

// The menu's lines are bounded: an addition that would pass the table is refused whole, with a
// message, and what was stored before stays.
TEST(builder_menus, a_menu_past_its_lines_is_refused) {
    menu_text m;
    m.name = "big";
    ASSERT_TRUE(menu_add_option(m, "One", 0, ""));
    std::vector<std::string> six(6, "message 'x'");
    // The cap of 100 ends the loop even if no addition is ever refused; the message check then
    // fails.
    int added = 0;
    while (added < 100 && menu_add_other(m, six)) added++;
    EXPECT_EQ(m.error, msg(MSG_MENU_FULL));
    EXPECT_LE(m.lines.size(), static_cast<size_t>(MENU_MAX_LINES));
    // The option took two lines and each accepted addition six, so three additions would make 20.
    // A refused addition that had stored some of its lines would break the equality.
    EXPECT_EQ(m.lines.size(), 2 + 6u * added);
    // One do may still fit where six lines did not, so either answer passes; only success beyond
    // the bound fails.
    EXPECT_FALSE(menu_add_do(m, "s", SM_ENTRY) && m.lines.size() > static_cast<size_t>(MENU_MAX_LINES));
    EXPECT_LE(m.lines.size(), static_cast<size_t>(MENU_MAX_LINES));
}

TEST(builder_menus, texts_with_both_quotes_are_refused) {
    menu_text m;
    // Neither quote can enclose this text. The refusal must store nothing, which also makes the
    // next option lines[0].
    EXPECT_FALSE(menu_add_option(m, "it's \"odd\"", 0, ""));
    EXPECT_TRUE(m.lines.empty());
    EXPECT_TRUE(menu_add_option(m, "it's", 0, ""));
    EXPECT_EQ(m.lines[0], "\toption \"it's\"");
}
