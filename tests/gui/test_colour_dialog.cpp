// The colour settings dialog: swatches, the scheme list and its built-in schemes, Save As and
// Delete, Apply and Cancel, and the choices round-tripping through the user's key store.
#include "platform/registry/keystore.h"
#include "screen/gui/qt_gui.h"
#include "shell/colour_dialog.h"
#include "shell/dialog_box.h"
#include "tests/gui/dialog_session.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/scoped_value.h"
#include "tests/support/support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Exercises the colour dialog both directly and through the modal Settings command, with the
// colour picker and the scheme name prompt replaced by canned answers. Choices go from a swatch or
// scheme into the global current_colours at once, and reach the key store on OK, Apply or Save As.
// The tests therefore check both places, and reset current_colours before a load to prove that the
// values come from the store. Colours are written 0xBBGGRR, with red in the low byte.
const char* const base = "Software\\TALVEX\\Color";
// Shared with answer_name: a test sets answer before clicking Save As and reads proposed
// afterwards.
std::string proposed, answer;
// Stands in for the colour picker and chooses teal each time: green and blue at 0x80 and red at 0,
// hence 0x808000.
int pick_teal(QWidget*, uint32_t& colour) {
    colour = 0x808000;
    return 1;
}
bool answer_name(QWidget*, std::string& name) {
    // The suggestion is recorded before it is overwritten, since name carries both the proposal in
    // and the answer out.
    proposed = name;
    name = answer;
    return true;
}

class colour_dialog_test : public qt_window_test {
protected:
    dialog_session session;
    // Members are initialised in declaration order, so session has to stay above this reference
    // into it.
    temp_dir& dir = session.dir;
    scoped_value<attr_colours> plain_colours{current_colours, attr_colours()};
    scoped_value<decltype(colour_picker)> picker{colour_picker, pick_teal};
    scoped_value<decltype(scheme_name_asker)> asker{scheme_name_asker, answer_name};
    void SetUp() override { open_window(5, 30, "Colours"); }
    static std::vector<std::string> names(const colour_dialog& d) {
        std::vector<std::string> all;
        for (int i = 0; i < d.schemes()->count(); ++i) all.push_back(tvx_text(d.schemes()->itemText(i)));
        return all;
    }
    static std::string value(const std::string& key, const char* name) {
        std::string v;
        // The marker keeps a missing value apart from one stored as empty text.
        return ks_get(ks_root::current_user, key, name, v) ? v : "<none>";
    }
    // Runs the Settings command with `act` done on its dialog once it is shown.
    static void run_with(int mode, const std::string& area, std::function<void(colour_dialog&)> act) {
        // Queued before the command starts, because the modal dialog runs its own event loop
        // inside run_colour_settings and nothing after that call runs until it closes. The action
        // must therefore click a button that closes the dialog.
        QTimer::singleShot(0, qApp, [act] {
            auto* d = dynamic_cast<colour_dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(*d);
        });
        run_colour_settings(mode, area);
    }
};

TEST_F(colour_dialog_test, opening_lists_saved_and_built_in_schemes) {
    // Saved before the dialog is built so that its list can pick the name up.
    colour_scheme().save("Night");
    colour_dialog d(1, "Acme");
    // Mode 1 works on the default colours and ignores the area name; mode 0 with "Acme" puts that
    // name in the title.
    EXPECT_EQ(d.windowTitle(), "Color - Default");
    EXPECT_EQ(names(d), (std::vector<std::string>{"*Current Windows Scheme", "*Default Scheme", "*Scheme 1",
                                                  "*Scheme 2", "Default", "Night"}));
    EXPECT_EQ(d.schemes()->currentText(), "Default");
    EXPECT_FALSE(d.button(COL_DELETE)->isEnabled());
    EXPECT_TRUE(d.theme()->isChecked());
    // While the theme draws the buttons, their own colours cannot be chosen. Clearing the box
    // enables the three swatches and changes current_colours straight away, without Apply.
    EXPECT_FALSE(d.swatch(1065)->isEnabled());
    d.theme()->setChecked(false);
    EXPECT_FALSE(current_colours.button_theme);
    for (int id : {1065, 1064, 1066}) EXPECT_TRUE(d.swatch(id)->isEnabled()) << id;
}

TEST_F(colour_dialog_test, a_data_area_name_found_by_prefix_is_not_added_again) {
    colour_scheme().save("AcmeCorp");
    colour_dialog d(0, "Acme");
    EXPECT_EQ(d.windowTitle(), "Color - Acme");
    // MatchFixedString compares the whole text without regard to case, so "AcmeCorp" does not
    // count and -1 means that no separate "Acme" entry was added.
    EXPECT_EQ(d.schemes()->findText("Acme", Qt::MatchFixedString), -1);
    EXPECT_EQ(d.schemes()->currentText(), "AcmeCorp");
}

TEST_F(colour_dialog_test, built_in_schemes_saved_schemes_and_delete) {
    colour_dialog d(1, "");
    d.pick_scheme("*Scheme 2");
    // A pair is text first, then background: white on 0x5F9685.
    EXPECT_EQ(current_colours.reverse, (colour_pair{0xFFFFFF, 0x5F9685}));
    EXPECT_EQ(current_colours.button, (colour_pair{0x000000, 0xD2E3DF}));
    EXPECT_FALSE(d.button(COL_DELETE)->isEnabled());  // protected
    // Save As from a protected name proposes "Custom Scheme"; protected answers are refused.
    answer = "default";
    d.button(COL_SAVE_AS)->click();
    EXPECT_EQ(proposed, "Custom Scheme");
    // The whole list is compared, so exactly one message has appeared up to here.
    EXPECT_EQ(boxes, std::vector<std::string>{"Can't overwrite predefined color schemes!"});
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, std::string(base) + "\\default"));
    answer = "Sea";
    d.button(COL_SAVE_AS)->click();
    EXPECT_EQ(d.schemes()->currentText(), "Sea");
    // Save As writes at once, without Apply. White has a name and is stored by it, while 0x5F9685
    // has none and is stored as decimal 6264453.
    EXPECT_EQ(value(std::string(base) + "\\Sea", "reverse"), "White/" + std::to_string(0x5F9685));

    // Switching away first makes the next check meaningful: 0x5F9685 can return only by loading
    // "Sea".
    d.pick_scheme("*Default Scheme");
    EXPECT_EQ(current_colours.reverse, (colour_pair{0xFFFFFF, 0x800000}));
    d.pick_scheme("Sea");  // a saved scheme loads
    EXPECT_EQ(current_colours.reverse, (colour_pair{0xFFFFFF, 0x5F9685}));
    EXPECT_TRUE(d.button(COL_DELETE)->isEnabled());
    d.button(COL_DELETE)->click();
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, std::string(base) + "\\Sea"));
    EXPECT_EQ(d.schemes()->findText("Sea"), -1);
    EXPECT_EQ(current_colours.reverse, (colour_pair{0xFFFFFF, 0x5F9685}));  // the colours stay

    // The current windows scheme is not protected: deleting it drops only the list entry.
    d.pick_scheme("*Current Windows Scheme");
    EXPECT_TRUE(d.button(COL_DELETE)->isEnabled());
    d.button(COL_DELETE)->click();
    EXPECT_EQ(d.schemes()->findText("*Current Windows Scheme"), -1);
}

TEST_F(colour_dialog_test, a_swatch_choice_round_trips_through_the_key_store) {
    run_with(1, "", [](colour_dialog& d) {
        d.swatch(1011)->click();  // normal text
        d.swatch(1024)->click();  // flashing background
        d.button(1)->click();
    });
    // Just the clicked half of each pair changes: the normal background stays Silver and the
    // flashing text stays White.
    EXPECT_EQ(value(base, "normal"), "Teal/Silver");
    EXPECT_EQ(value(base, "blink"), "White/Teal");
    // Wipes the choices from memory so that the load below has to bring them back from the store.
    current_colours = attr_colours();
    EXPECT_EQ(colour_scheme().load(""), 1);
    EXPECT_EQ(current_colours.normal, (colour_pair{0x808000, 0xC0C0C0}));
    EXPECT_EQ(current_colours.blink, (colour_pair{0xFFFFFF, 0x808000}));

    // The data area's colours go under its own name.
    current_colours = attr_colours();
    run_with(0, "Acme/Sales", [](colour_dialog& d) {
        d.pick_scheme("*Scheme 1");
        d.button(1)->click();
    });
    // The slash in the area name becomes an underscore, which keeps it a single sub-key. 0xE8F4F4
    // has no colour name and is stored as a number.
    EXPECT_EQ(value(std::string(base) + "\\Acme_Sales", "normal"), "Navy/" + std::to_string(0xE8F4F4));
}

TEST_F(colour_dialog_test, cancel_restores_unless_applied) {
    run_with(1, "", [](colour_dialog& d) {
        d.swatch(1011)->click();
        d.button(2)->click();
    });
    // Cancel puts the default navy text back in memory, and the next check shows that nothing was
    // written.
    EXPECT_EQ(current_colours.normal.text, 0x800000u);
    EXPECT_EQ(value(base, "normal"), "<none>");

    run_with(1, "", [](colour_dialog& d) {
        d.swatch(1011)->click();
        d.button(COL_APPLY)->click();
        d.swatch(1013)->click();  // after the Apply: dropped by Cancel
        d.button(2)->click();
        // An Apply makes the dialog end as accepted even though it was closed with Cancel, because
        // settings did change.
        EXPECT_EQ(d.QDialog::result(), int(QDialog::Accepted));
    });
    EXPECT_EQ(current_colours.normal, (colour_pair{0x808000, 0xC0C0C0}));
    EXPECT_EQ(value(base, "normal"), "Teal/Silver");
}

TEST_F(colour_dialog_test, a_scheme_name_of_blanks_is_refused) {
    std::string name = "Old";
    scheme_name_dialog d(&name);
    EXPECT_EQ(d.edit()->text(), "Old");
    d.edit()->setText("   ");
    d.findChild<QPushButton*>("1")->click();
    // Zero is also the result of a dialog that has not finished, so the message checked next is
    // what shows the refusal.
    EXPECT_EQ(d.QDialog::result(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Scheme name not valid"});
    d.edit()->setText("New one  ");
    d.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(d.QDialog::result(), int(QDialog::Accepted));
    // Trailing blanks are cut before the name is written back through the pointer, and the blank
    // inside it stays.
    EXPECT_EQ(name, "New one");
}

}  // namespace

// A label's '&' is its hot letter: it leads to the label's swatch and is not shown as a character.
TEST_F(colour_dialog_test, label_hot_letters_lead_to_their_swatches) {
    colour_dialog d(1, "");
    int marked = 0;
    for (QLabel* l : d.findChildren<QLabel*>()) {
        if (!l->text().contains('&')) continue;
        ++marked;
        // A label passes only if its buddy is really a colour_swatch; no buddy gives a null cast
        // and fails.
        EXPECT_NE(dynamic_cast<colour_swatch*>(l->buddy()), nullptr) << tvx_text(l->text());
    }
    // The count keeps the loop from passing on nothing, and must be changed when a label gains or
    // loses its hot letter.
    EXPECT_EQ(marked, 11);
    QLabel* normal = nullptr;
    for (QLabel* l : d.findChildren<QLabel*>())
        if (l->text() == "&Normal :") normal = l;
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->buddy(), d.swatch(1011));
}
