// The shell's menu commands: their update rules, the keys they give the program, the colour
// commands around the dialog, the web addresses, and the bars on the main frame.
#include "shell/menu_cmds.h"

#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "screen/keyq.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/scrctl.h"
#include "shell/browser.h"
#include "shell/colours.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"
#include "tests/shell/browser_window_fixture.h"
#include "tests/support/key_ring.h"
#include "tests/support/support.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A state in which every condition of the rules holds.
cmd_state all_true() {
    cmd_state s;
    // Only zero against non-zero is tried here: the no_input change sets 0 and takes
    // ID_SESSION_INFO away.
    s.input_mode = 3;
    s.input_window = true;
    // Two bits together, 0x100000 + 0x80000. ID_QUICK_LINKS needs the first and
    // ID_QUICK_LINKS_ADMIN the second, so clearing one leaves the other command enabled.
    s.window_flags = 0x180000;
    s.has_terminal = true;
    // False is the enabling value here, as it is for browser_hidden below: the copy, cut and paste
    // commands go when the terminal is hidden.
    s.terminal_hidden = false;
    s.has_grid = true;
    s.settings_name = true;
    s.view_name = true;
    s.saved_layout = true;
    s.edit_taking_input = true;
    s.full_menus = true;
    // Two commands want opposite values of this field: ID_COLOUR_DEFAULT needs true and
    // ID_COLOUR_RESTORE needs false. No single state can enable both, so the restore command is
    // tested apart from the table.
    s.default_colours = true;
    s.main_frame = true;
    s.prog_title = true;
    s.browser = true;
    s.browser_window = true;
    s.browser_hidden = false;
    s.terminals = 1;
    s.apps_hidden = true;
    return s;
}

// Starts from the state that enables each command in the table and applies one change at a time,
// so a failure points to a single condition of a single rule. The index in the message counts from
// 0 within the row's list.
TEST(menu_cmd_rules, each_command_follows_its_rule) {
    using change = std::function<void(cmd_state&)>;
    // Each of these changes takes away one condition and leaves the rest of the state alone. A new
    // condition in cmd_state needs its enabling value in all_true and a change here before the
    // table can test it.
    auto no_input = [](cmd_state& s) { s.input_mode = 0; };
    auto basic = [](cmd_state& s) { s.full_menus = false; };
    auto no_window = [](cmd_state& s) { s.input_window = false; };
    auto hidden_term = [](cmd_state& s) { s.terminal_hidden = true; };
    auto no_grid = [](cmd_state& s) { s.has_grid = false; };
    auto no_name = [](cmd_state& s) { s.settings_name = false; };
    auto no_view = [](cmd_state& s) { s.view_name = false; };
    auto no_layout = [](cmd_state& s) { s.saved_layout = false; };
    auto no_edit = [](cmd_state& s) { s.edit_taking_input = false; };
    auto company = [](cmd_state& s) { s.default_colours = false; };
    auto no_title = [](cmd_state& s) { s.prog_title = false; };
    auto no_frame = [](cmd_state& s) { s.main_frame = false; };
    auto no_browser = [](cmd_state& s) { s.browser = false; };
    auto browser_hidden = [](cmd_state& s) { s.browser_hidden = true; };
    auto no_terminals = [](cmd_state& s) { s.terminals = 0; };
    auto apps_front = [](cmd_state& s) { s.apps_hidden = false; };
    // Keeps 0x100000 and drops 0x80000, the bit of the administration command; no_links does the
    // reverse.
    auto no_admin = [](cmd_state& s) { s.window_flags = 0x100000; };
    auto no_links = [](cmd_state& s) { s.window_flags = 0x80000; };
    // A change found in neither list of a row is simply not tried for that command.
    // ID_GRID_REPORT, for example, says nothing about no_window, so the table does not settle that
    // case.
    struct {
        int id;
        std::vector<change> disabling;  // each of these alone disables the command
        std::vector<change> keeping;    // none of these does
    } cases[] = {
        {ID_APP_ABOUT, {}, {no_input, basic, no_window}},
        {ID_PRINT_REPORTS, {}, {no_input, basic}},
        {ID_SESSION_INFO, {no_input}, {basic, no_window}},
        {ID_MANUALS, {}, {basic, no_input}},
        {ID_WEB_SUPPORT, {basic}, {no_input}},
        {ID_HOME_PAGE, {basic}, {no_input}},
        {ID_HOT_KEY_MENU, {}, {no_input, basic}},
        {ID_SHORTCUT_MENU, {}, {no_input}},
        {ID_FAVOURITES, {}, {no_input}},
        {ID_QUICK_LINKS_ADMIN, {no_admin, no_window}, {no_links, basic}},
        {ID_QUICK_LINKS, {no_links, no_window}, {no_admin, basic}},
        {ID_EXPORT_COLUMNS, {basic, no_name, no_grid, no_window}, {no_input, no_view}},
        {ID_GRID_REPORT, {basic, no_name, no_grid}, {no_input}},
        {ID_CUSTOM_PROCESS, {basic, no_name, no_grid}, {no_input}},
        {ID_CANCEL, {}, {no_input}},
        {ID_FINISH, {}, {no_input}},
        {ID_NEXT_ITEM, {}, {no_input}},
        {ID_PREV_ITEM, {}, {no_input}},
        {ID_ENTER, {}, {no_input}},
        {ID_HELP, {}, {no_input}},
        {ID_GO_START, {}, {no_input}},
        {ID_GO_END, {}, {no_input}},
        {ID_CALCULATOR, {}, {basic, no_input}},
        {ID_EDIT_COPY, {no_window, hidden_term}, {no_edit, no_input}},
        {ID_EDIT_CUT, {no_window, hidden_term}, {no_edit}},
        {ID_EDIT_PASTE, {no_window, hidden_term}, {no_edit}},
        {ID_COPY_FIELD, {no_window, hidden_term}, {no_edit}},
        {ID_EDIT_UNDO, {no_edit}, {no_window, hidden_term}},
        {ID_VIEW_RESET, {no_name, no_grid, no_layout}, {basic}},
        {ID_VIEW_MENU, {basic, no_grid}, {no_name, no_view}},
        {ID_VIEW_SAVE, {basic, no_grid, no_name}, {no_view}},
        {ID_VIEW_DEFAULT, {basic, no_grid, no_view}, {no_name}},
        {ID_VIEW_DELETE, {basic, no_grid, no_view}, {no_name}},
        {ID_VIEW_SET_INITIAL, {basic, no_grid}, {no_name, no_view}},
        {ID_VIEW_LOAD_1, {basic}, {no_grid, no_name, no_window}},
        {ID_VIEW_LOAD_8, {basic}, {no_grid}},
        {ID_COLOUR_DEFAULT, {basic, company}, {no_title}},
        {ID_COLOUR_COMPANY, {basic, no_title, no_frame}, {company}},
        {ID_FONT_VARIABLE, {basic}, {no_input}},
        {ID_FONT_FIXED, {basic}, {no_input}},
        {ID_ENVIRONMENT, {basic}, {no_input}},
        {ID_MACROS, {basic}, {no_input}},
        {ID_GENERAL, {basic}, {no_input}},
        {ID_BROWSER_BACK, {no_browser, browser_hidden}, {no_terminals, apps_front}},
        {ID_BROWSER_FORWARD, {no_browser, browser_hidden}, {}},
        {ID_BROWSER_REFRESH, {no_browser, browser_hidden}, {}},
        {ID_BROWSER_STOP, {no_browser, browser_hidden}, {}},
        {ID_BROWSER_HOME, {no_browser, browser_hidden}, {}},
        {ID_SHOW_BROWSER, {no_browser, no_terminals}, {browser_hidden, apps_front}},
        {ID_SHOW_APPS, {no_browser, browser_hidden, apps_front}, {no_terminals}},
        {ID_APP_EXIT, {}, {basic, no_input}},
        {ID_VIEW_TOOLBAR, {}, {basic}},
        {ID_VIEW_STATUS_BAR, {}, {basic}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Without this check a command that is off in every state would pass all its disabling
        // changes.
        EXPECT_TRUE(cmd_enabled(c.id, all_true()));
        for (size_t i = 0; i < c.disabling.size(); ++i) {
            // A fresh copy for each change. If the changes piled up, an earlier one could be what
            // disables the command and a later one would pass without having any effect.
            cmd_state s = all_true();
            c.disabling[i](s);
            EXPECT_FALSE(cmd_enabled(c.id, s)) << "disabling change " << i;
        }
        for (size_t i = 0; i < c.keeping.size(); ++i) {
            cmd_state s = all_true();
            c.keeping[i](s);
            EXPECT_TRUE(cmd_enabled(c.id, s)) << "keeping change " << i;
        }
    }
    // Restoring the data area's colours needs the data area's own scheme in use.
    cmd_state s = all_true();
    // The same state is carried through three steps: default scheme in use gives off, own scheme
    // gives on, own scheme without a program title gives off again.
    EXPECT_FALSE(cmd_enabled(ID_COLOUR_RESTORE, s));
    s.default_colours = false;
    EXPECT_TRUE(cmd_enabled(ID_COLOUR_RESTORE, s));
    s.prog_title = false;
    EXPECT_FALSE(cmd_enabled(ID_COLOUR_RESTORE, s));
    // Commands kept only for the menus and tool tips are never enabled.
    for (int id : {ID_SEARCH, ID_HOST_1, ID_HOST_2, ID_HOST_3, ID_HOST_4, ID_HOST_5, ID_HOST_6, ID_NEW_SESSION})
        EXPECT_FALSE(cmd_enabled(id, all_true())) << id;
}

class menu_cmds : public browser_window_test {
protected:
    // The current user's settings are rooted below this directory, so the colour test writes and
    // deletes its keys there.
    temp_dir dir;
    app_schemes schemes;
    shell_dialog_calls saved = shell_dialogs;
    std::vector<std::string> opened;
    std::function<void(const std::string&)> saved_open = open_address;
    std::function<bool(const char*, const char*)> saved_confirm = confirm_box;

    void SetUp() override {
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        open_window(10, 40, "Commands");
        browser_attach(gui);
        // The commands get the address of this schemes object, and the tests read their results
        // from it. It must therefore outlive the attachment, which TearDown ends before the
        // members are destroyed.
        menu_cmds_attach(gui, &schemes);
        schemes.load_defaults();
        open_address = [this](const std::string& a) { opened.push_back(a); };
    }
    void TearDown() override {
        shell_dialogs = saved;
        // The replacement captured this fixture. Left in place, a later call would append to a
        // destroyed vector.
        open_address = saved_open;
        confirm_box = saved_confirm;
        menu_cmds_detach();
        scr_set_app_title(nullptr);
        // A global that the test of the bars sets to 0; later tests would otherwise begin with the
        // basic menus.
        full_menus = 1;
        browser_window_test::TearDown();
    }
};

// The command still returns true, so the result of cmd_run does not tell whether a key was sent.
TEST_F(menu_cmds, ok_finish_with_no_screen_waiting_beeps_and_changes_nothing) {
    drain_key_ring();
    int beeps = gui->beeps();
    input_mode = 0;
    EXPECT_TRUE(cmd_run(ID_FINISH));
    EXPECT_EQ(gui->beeps(), beeps + 1);
    EXPECT_TRUE(drain_key_ring().empty());
}

TEST_F(menu_cmds, key_commands_reach_the_waiting_program) {
    struct {
        int id;
        int code;
    } cases[] = {
        {ID_FINISH, KEY_END}, {ID_CANCEL, KEY_HOME}, {ID_NEXT_ITEM, KEY_DOWN}, {ID_PREV_ITEM, KEY_UP},
    };
    for (auto& c : cases) {
        drain_key_ring();
        // Set again for each case, so no command depends on the mode its predecessor left behind.
        input_mode = 13;  // a choice among buttons
        EXPECT_TRUE(cmd_run(c.id));
        std::vector<int> keys = drain_key_ring();
        // Compares the whole ring: a second key after the right one would fail as well.
        EXPECT_EQ(keys, std::vector<int>{c.code}) << c.id;
    }
}

// Enter is seen in key_state: 2 while a field is being entered, 1 while a button is being chosen.
TEST_F(menu_cmds, enter_ends_the_field_or_clicks_the_current_button) {
    input_mode = 26;  // field entry
    key_state = 0;
    cmd_run(ID_ENTER);
    EXPECT_EQ(key_state, 2u);
    input_mode = 13;  // button choice
    // Cleared again so that the 2 from field entry cannot carry over into the second result.
    key_state = 0;
    cmd_run(ID_ENTER);
    EXPECT_EQ(key_state, 1u);
}

// The enabling rule does not look at input_mode, so the refusal comes only when the command runs.
// The same command goes through once the mode is 13.
TEST_F(menu_cmds, export_columns_during_field_entry_beeps_though_enabled) {
    drain_key_ring();
    input_mode = 26;
    int beeps = gui->beeps();
    cmd_run(ID_EXPORT_COLUMNS);
    EXPECT_EQ(gui->beeps(), beeps + 1);
    EXPECT_TRUE(drain_key_ring().empty());
    input_mode = 13;
    cmd_run(ID_EXPORT_COLUMNS);
    cmd_run(ID_GRID_REPORT);
    cmd_run(ID_CUSTOM_PROCESS);
    cmd_run(ID_GO_START);
    // Back to field entry for the last command: its -37 shows that this mode does not hold back
    // every key command.
    input_mode = 26;
    cmd_run(ID_GO_END);
    // The codes come out in the order of the calls: export -38, report -47, process -48, start
    // -36, end -37.
    EXPECT_EQ(drain_key_ring(), (std::vector<int>{-38, -47, -48, -36, -37}));
}

TEST_F(menu_cmds, view_numbers_pass_unchanged_and_load_is_enabled_without_a_grid) {
    static std::vector<int> loaded;
    // The vector is static and outlives the test, so a repeated run in the same process would find
    // the old numbers.
    loaded.clear();
    shell_dialogs.view_load = [](void*, int n) { loaded.push_back(n); };
    cmd_state s = cmd_state_now();
    EXPECT_FALSE(s.has_grid);
    // Relies on the eight ids being consecutive. The number passed on is id - ID_VIEW_LOAD_1 + 1,
    // so the first id loads view 1 and the last view 8.
    for (int id = ID_VIEW_LOAD_1; id <= ID_VIEW_LOAD_8; ++id) {
        EXPECT_TRUE(cmd_enabled(id, s));
        cmd_run(id);
    }
    EXPECT_EQ(loaded, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(menu_cmds, the_edition_title_opens_the_edition_address_for_both) {
    cmd_run(ID_WEB_SUPPORT);
    cmd_run(ID_HOME_PAGE);
    scr_set_app_title("VANTIRA-Ko");
    cmd_run(ID_WEB_SUPPORT);
    cmd_run(ID_HOME_PAGE);
    // The first two entries were opened before the title was set and differ; the last two came
    // after it and are the same.
    EXPECT_EQ(opened, (std::vector<std::string>{SUPPORT_ADDRESS, HOME_ADDRESS, EDITION_ADDRESS, EDITION_ADDRESS}));
}

TEST_F(menu_cmds, restore_data_area_colours_is_disabled_by_default_and_cancel_keeps_the_key) {
    gui->frame().set_app_title("Acme", false);
    EXPECT_EQ(prog_title, "Acme");
    // A program title alone is not enough: the default scheme is still in use.
    EXPECT_FALSE(cmd_enabled(ID_COLOUR_RESTORE, cmd_state_now()));
    // The data area's scheme is saved and in use.
    shell_dialogs.colour_dialog = [](int mode) { return mode == 0 ? 1 : 2; };
    // The stub answers 1 for mode 0 and otherwise 2, the result that stands for a cancelled dialog
    // in the next test.
    cmd_run(ID_COLOUR_COMPANY);
    EXPECT_FALSE(schemes.default_colours);
    std::string key = "Software\\TALVEX\\Color\\" + scheme_key("Acme");
    ASSERT_TRUE(cmd_enabled(ID_COLOUR_RESTORE, cmd_state_now()));
    std::vector<std::string> names_before = ks_value_names(ks_root::current_user, key);
    // An empty list here would make the later comparison with names_before pass without proving
    // that anything was kept.
    ASSERT_FALSE(names_before.empty()) << "the scheme is written under " << key;
    static int asked = 0;
    asked = 0;
    confirm_box = [](const char* caption, const char* text) {
        ++asked;
        EXPECT_STREQ(caption, "TALVEX");
        EXPECT_STREQ(text, "This will delete the data area (company) colors!");
        return false;
    };
    // The question is answered with no: the stored values stay and the data area's scheme remains
    // in use.
    cmd_run(ID_COLOUR_RESTORE);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ks_value_names(ks_root::current_user, key), names_before);
    EXPECT_FALSE(schemes.default_colours);
    confirm_box = [](const char*, const char*) { return true; };
    // Answered with yes, the command removes the stored values and also switches back to the
    // default scheme.
    cmd_run(ID_COLOUR_RESTORE);
    EXPECT_TRUE(ks_value_names(ks_root::current_user, key).empty());
    EXPECT_TRUE(schemes.default_colours);
}

TEST_F(menu_cmds, a_cancelled_default_colour_dialog_applies_the_default_again) {
    uint32_t before = current_colours.dim;
    shell_dialogs.colour_dialog = [](int) {
        // Flipping all 24 low bits always gives a different value, 0x808080 becoming 0x7F7F7F for
        // instance, so the final comparison can hold only if the colour was put back.
        current_colours.dim ^= 0xFFFFFF;  // the dialog tried a colour
        return 2;
    };
    cmd_run(ID_COLOUR_DEFAULT);
    EXPECT_EQ(current_colours.dim, before);
}

TEST_F(menu_cmds, the_bars_carry_the_commands_and_follow_the_rules) {
    QMenuBar* bar = shell_menu_bar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> titles;
    for (QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&View", "&Tools", "&Help"}));
    QToolBar* tools = shell_tool_bar();
    ASSERT_NE(tools, nullptr);
    std::vector<int> ids;
    for (QAction* a : tools->actions()) ids.push_back(action_command(a));
    // Without the menu tree: no browser buttons, the quick links the other way round.
    ASSERT_EQ(ids.size(), 27u);
    EXPECT_EQ(ids[0], ID_EDIT_CUT);
    EXPECT_EQ(ids[3], 0);
    EXPECT_EQ(ids[25], ID_QUICK_LINKS);
    EXPECT_EQ(ids[26], ID_QUICK_LINKS_ADMIN);
    // The flag is raised only around the second attach, yet the bar keeps its extra buttons: the
    // layout is chosen while the bars are built, and a change of the flag needs a new attach.
    menu_cmds_detach();
    gui_flag_menu_tree = 1;
    menu_cmds_attach(gui, &schemes);
    gui_flag_menu_tree = 0;
    // Both pointers are fetched again, since the earlier ones belong to the bars from before the
    // detach.
    tools = shell_tool_bar();
    bar = shell_menu_bar();
    ids.clear();
    for (QAction* a : tools->actions()) ids.push_back(action_command(a));
    // Eight more entries than before, 27 + 8 = 35, so the last index is 34. The two quick links
    // stay at 25 and 26 but change places.
    ASSERT_EQ(ids.size(), 35u);
    EXPECT_EQ(ids[25], ID_QUICK_LINKS_ADMIN);
    EXPECT_EQ(ids[34], ID_SHOW_APPS);
    full_menus = 0;
    // Setting full_menus does not touch the actions by itself; this call carries the rules over to
    // them.
    update_commands();
    for (QAction* a : tools->actions()) {
        if (action_command(a) == ID_BROWSER_BACK) {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    // Index 4 is the Help menu, by the order of titles checked above.
    QMenu* help = bar->actions()[4]->menu();
    ASSERT_NE(help, nullptr);
    for (QAction* a : help->actions()) {
        if (action_command(a) == ID_WEB_SUPPORT) {
            EXPECT_FALSE(a->isEnabled());
        }
    }
}

TEST_F(menu_cmds, the_about_box) {
    QDialog* about = make_about_dialog();
    EXPECT_EQ(about->windowTitle().toStdString(), "About TALVEX-Ko Runtime");
    bool found = false;
    // One label with exactly this text is enough; the others are not looked at.
    for (QLabel* l : about->findChildren<QLabel*>()) found |= l->text() == "TALVEX-4GL Runtime";
    EXPECT_TRUE(found);
    // The caller owns the dialog. The checks above are EXPECT and not ASSERT, so a failed one
    // still reaches this line.
    delete about;
}

// No calculator dialog is put in by the fixture, so running the command throws tidy_up_exit
// instead of returning. FAIL is reached only if it does return.
TEST_F(menu_cmds, a_dialog_not_put_in_ends_with_an_internal_error) {
    try {
        cmd_run(ID_CALCULATOR);
        FAIL() << "the missing dialog must end the program";
    } catch (const tidy_up_exit& e) {
        EXPECT_NE(e.message.find("Internal error"), std::string::npos) << e.message;
    }
}

}  // namespace
