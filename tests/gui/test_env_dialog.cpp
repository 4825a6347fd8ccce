// The environment dialog (the machine's variables) and the general settings dialog: listing,
// Set and Delete, and how OK writes the key store: every listed value first, then the removal
// of those no longer listed.
#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "screen/user_settings.h"
#include "shell/dialog_box.h"
#include "shell/env_dialog.h"
#include "tests/gui/dialog_session.h"
#include "tests/support/support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the environment and general settings dialogs without running them modally, works their
// controls and compares the list, the message boxes and the stored values. The environment dialog
// writes through env_writer, which the fixture replaces with a store that logs each change and can
// refuse one name. Starting values are stored with ks_set directly, so they do not appear in the
// log. The settings tests share this fixture and also save and restore the three global settings
// they change.
const char* const env_key = "Software\\TALVEX\\Environment";
// Changes in the order they were asked for. The log and the failing name live outside the fixture
// because the store's lambdas capture nothing and reach them by name.
std::vector<std::string> ops;
std::string failing_name;

// The key store, with every change noted and the write of one name failing.
const env_store noting_store = {
    [](const std::string& key) { return env_key_store.create_key(key); },
    [](const std::string& key, const std::string& name, const std::string& value) {
        // Logged before the outcome is known, so a refused write shows up in the list too.
        ops.push_back("set " + name);
        // The test on the name comes first, so a refused write never reaches the real store and
        // the old value stays there.
        return name != failing_name && env_key_store.set(key, name, value);
    },
    [](const std::string& key, const std::string& name) {
        ops.push_back("remove " + name);
        return env_key_store.remove(key, name);
    },
    [](const std::string& key) { return env_key_store.names(key); },
};

class env_dialog_test : public ::testing::Test {
protected:
    // As a member it is built before SetUp and destroyed after TearDown, so its directory can be
    // used in both.
    dialog_session session;
    void SetUp() override {
        // Moves the machine's part of the key store below the session's directory, so that the
        // tests read and write their own values; TearDown sets the root back.
        ks_set_root_dir(ks_root::local_machine, session.dir.str() + "/lib");
        ops.clear();
        failing_name.clear();
        env_writer = noting_store;
    }
    void TearDown() override {
        env_writer = env_key_store;
        ks_set_root_dir(ks_root::local_machine, "");
    }
    // Reads the store directly and not through the dialog. The marker keeps a missing value apart
    // from one stored with no text.
    static std::string machine(const char* name) {
        std::string v;
        return ks_get(ks_root::local_machine, env_key, name, v) ? v : "<none>";
    }
    // The name is typed key by key, as a user would do it, and the value is set in one go. Neither
    // changes the list before Set or Delete is clicked.
    static void set_name(env_dialog& d, const char* name, const char* value) {
        d.name()->clear();
        QTest::keyClicks(d.name(), name);
        d.value()->setPlainText(value);
    }
};

TEST_F(env_dialog_test, set_and_delete_edit_the_list_and_ok_writes_then_prunes) {
    ks_set(ks_root::local_machine, env_key, "REPORTDIR", "/srv/reports");
    ks_set(ks_root::local_machine, env_key, "Printer", "lp0");
    ks_set(ks_root::local_machine, env_key, "OLDVAR", "x");
    env_dialog d;
    EXPECT_EQ(d.entries(), (std::vector<std::string>{"OLDVAR=x", "Printer=lp0", "REPORTDIR=/srv/reports"}));
    // Nothing has been changed yet, so OK is off; the first Set below turns it on.
    EXPECT_FALSE(d.button(1)->isEnabled());
    EXPECT_FALSE(d.button(ENV_SET)->isEnabled());
    EXPECT_FALSE(d.button(ENV_DELETE)->isEnabled());

    d.list()->setCurrentRow(2);
    EXPECT_EQ(d.name()->text(), "REPORTDIR");
    EXPECT_EQ(d.value()->toPlainText(), "/srv/reports");
    // Choosing an entry only copies it into the two edits. Without a difference there is nothing
    // to set, but the entry can be deleted.
    EXPECT_FALSE(d.button(ENV_SET)->isEnabled());
    EXPECT_TRUE(d.button(ENV_DELETE)->isEnabled());

    // A name differing only in letter case replaces the entry with the name as typed.
    set_name(d, "printer", "lp1");
    EXPECT_TRUE(d.button(ENV_SET)->isEnabled());
    d.button(ENV_SET)->click();
    EXPECT_TRUE(d.button(1)->isEnabled());
    set_name(d, "TVXPATH", "/opt/pics");
    d.button(ENV_SET)->click();
    // Delete finds OLDVAR by the lower-case name as well. With no value given, Set stays off.
    set_name(d, "oldvar", "");
    EXPECT_FALSE(d.button(ENV_SET)->isEnabled());
    d.button(ENV_DELETE)->click();
    set_name(d, "NOSUCH", "");
    d.button(ENV_DELETE)->click();  // nothing to remove
    // "printer" still stands before REPORTDIR, where a plain byte order would put lower case last.
    EXPECT_EQ(d.entries(), (std::vector<std::string>{"printer=lp1", "REPORTDIR=/srv/reports", "TVXPATH=/opt/pics"}));

    d.button(1)->click();
    EXPECT_EQ(d.QDialog::result(), int(QDialog::Accepted));
    // The lookup ignores letter case: the value was written as "printer" and is found as
    // "Printer". For the same reason the log below has no removal of the old spelling.
    EXPECT_EQ(machine("Printer"), "lp1");
    EXPECT_EQ(machine("TVXPATH"), "/opt/pics");
    EXPECT_EQ(machine("REPORTDIR"), "/srv/reports");
    EXPECT_EQ(machine("OLDVAR"), "<none>");
    // Every value is written before anything is removed.
    EXPECT_EQ(ops, (std::vector<std::string>{"set printer", "set REPORTDIR", "set TVXPATH", "remove OLDVAR"}));
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks how the message begins and
    // leaves the rest open.
    EXPECT_EQ(boxes[0].rfind("NOTE: The changes made will not affect the current program.", 0), 0u);
}

TEST_F(env_dialog_test, a_failed_write_loses_no_variable_and_keeps_the_dialog_open) {
    ks_set(ks_root::local_machine, env_key, "ALPHA", "1");
    ks_set(ks_root::local_machine, env_key, "BETA", "2");
    ks_set(ks_root::local_machine, env_key, "GAMMA", "3");
    env_dialog d;
    set_name(d, "GAMMA", "");
    d.button(ENV_DELETE)->click();
    set_name(d, "BETA", "22");
    d.button(ENV_SET)->click();
    // Set only after the list has been edited, since nothing is written before OK is clicked.
    failing_name = "BETA";
    d.button(1)->click();
    EXPECT_EQ(d.QDialog::result(), 0);  // still open
    EXPECT_EQ(boxes, std::vector<std::string>{"Can't create TALVEX Environment registry sub key"});
    // Nothing was removed: the values written before the failure and all the others remain.
    EXPECT_EQ(machine("ALPHA"), "1");
    EXPECT_EQ(machine("BETA"), "2");
    EXPECT_EQ(machine("GAMMA"), "3");
    // ALPHA is written, BETA is refused and the work stops there. The removal of GAMMA, deleted
    // from the list, is never reached, so its value survives.
    EXPECT_EQ(ops, (std::vector<std::string>{"set ALPHA", "set BETA"}));
}

TEST_F(env_dialog_test, a_missing_key_lists_nothing_and_values_that_do_not_fit_end_the_list) {
    {
        env_dialog d;
        EXPECT_EQ(d.list()->count(), 0);
        // With no key in the store, OK is on from the start, unlike a dialog that has just listed
        // an existing key.
        EXPECT_TRUE(d.button(1)->isEnabled());
    }
    ks_set(ks_root::local_machine, env_key, "A", "1");
    // The value of 300 characters does not fit and ends the reading. B would fit, but it was
    // stored after LONG and is missing from the list too.
    ks_set(ks_root::local_machine, env_key, "LONG", std::string(300, 'v'));
    ks_set(ks_root::local_machine, env_key, "B", "2");
    env_dialog d;
    EXPECT_EQ(d.entries(), std::vector<std::string>{"A=1"});
}

class general_dialog_test : public env_dialog_test {
protected:
    // The initialisers run when the fixture is built, before any test body, so they hold the
    // values to go back to.
    int precision = calc_precision;
    bool nav = grid_navigator, copy = copy_programs;
    // Overriding hides the base version, so it is called explicitly; otherwise the replaced writer
    // and root would remain for later tests.
    void TearDown() override {
        calc_precision = precision, grid_navigator = nav, copy_programs = copy;
        env_dialog_test::TearDown();
    }
    static std::string user(const char* name) {
        std::string v;
        return ks_get(ks_root::current_user, settings_key, name, v) ? v : "<none>";
    }
};

TEST_F(general_dialog_test, ok_takes_the_settings_and_writes_them) {
    calc_precision = 4, grid_navigator = true, copy_programs = true;
    {
        general_dialog d;
        EXPECT_TRUE(d.copy()->isChecked());
        EXPECT_EQ(d.precision()->text(), "4");
        d.copy()->setChecked(false);
        // The number is refused without a message: the dialog still closes as accepted, and 4 is
        // what gets stored.
        d.precision()->setText("100");  // out of range: the precision stays
        d.findChild<QPushButton*>("1")->click();
        EXPECT_EQ(d.QDialog::result(), int(QDialog::Accepted));
    }
    EXPECT_FALSE(copy_programs);
    EXPECT_EQ(calc_precision, 4);
    EXPECT_EQ(user("copy_progs"), "false");
    // This name holds the grid navigator setting: it is "true" here and "false" after the
    // navigator box is cleared below.
    EXPECT_EQ(user("talvex_vscroll"), "true");
    EXPECT_EQ(user("calc_prec"), "4");
    {
        general_dialog d;
        d.precision()->setText("2");
        d.navigator()->setChecked(false);
        d.findChild<QPushButton*>("1")->click();
    }
    EXPECT_EQ(user("calc_prec"), "2");
    EXPECT_EQ(user("talvex_vscroll"), "false");
    // Read back at the next start.
    calc_precision = 6, grid_navigator = true, copy_programs = true;
    // The globals were just set to values other than the stored ones, so the checks below pass
    // only if all three are really read.
    settings_from_registry();
    EXPECT_EQ(calc_precision, 2);
    EXPECT_FALSE(grid_navigator);
    EXPECT_FALSE(copy_programs);
}

TEST_F(general_dialog_test, an_unusable_settings_key_keeps_the_dialog_open) {
    // A plain file stands where a directory would be needed, so no key can be created below this
    // root.
    std::string file = session.dir.write("plain", "");
    ks_set_root_dir(ks_root::current_user, file + "/cfg");
    general_dialog d;
    d.precision()->setText("9");
    d.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(d.QDialog::result(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Can't create/open settings registry key"});
    // The settings are taken over before the store is written, so the 9 counts even though writing
    // failed.
    EXPECT_EQ(calc_precision, 9);  // in effect for this process all the same
}

}  // namespace
