// The print dialogs of the viewer's window under the offscreen platform: the property sheet's
// validation messages for bad pages, copies, fonts and margins, the margin unit conversion, the
// default-setting and printer-and-range dialogs, and OK starting the print job; each page of the
// sheet is saved as a screenshot.
#include "shell/viewer/leafscope/startup.h"
#include "tests/viewer/program_fixture.h"
#include "shell/viewer/print_sheet.h"
#include "tests/support/golden.h"
#include "tests/support/support.h"
#include "tests/viewer/window/window_fixture.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/util.h"
#include "viewer/program/print_run.h"
#include "viewer/program/print_setting.h"
#include "viewer/program/run_state.h"
#include "viewer/program/save_as.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>

namespace fs = std::filesystem;

namespace {
// This is a reference to the fixture's record, so boxes.clear() empties the record itself and
// last_box() then sees only what was said after it.
std::vector<std::string>& boxes = messages_seen().texts;  // what the message boxes said
std::vector<std::string> started;
// Takes the place of the hook that starts a print job: it keeps the command line for the test to
// read and returns 0, which ok() takes as a started job, so no process is run.
int record_start(const std::string& line, bool, std::string&) {
    started.push_back(line);
    return 0;
}
// An empty string stands for "no message". Tests clear the boxes before the step they check, since
// an older message would otherwise be returned as if it were new.
std::string last_box() { return boxes.empty() ? std::string() : boxes.back(); }

// Each test begins with a run prepared on a four-page stock report in local mode, with the print
// hook and the dialog runner replaced. The page limits expected in the tests come from that count
// of 4.
class print_sheet : public ::testing::Test, protected desktop_session {
protected:
    void SetUp() override {
        fresh_viewer_state();
        viewer_hooks_installed.start_print = record_start;
        // The list is global to the file and outlives a test, so jobs recorded by an earlier one
        // must go before the counts are checked.
        started.clear();
        fs::create_directories(d.path() / "reports");
        const std::string xml = d.write("reports/stock.xml", pages_text("stock.xml"));
        const std::string xsl = d.write("reports/stock.xsl", pages_text("stock.xsl"));
        ASSERT_TRUE(prepare_run(cmdline_argument_text(cmdline_start(d.str() + "/Util", xml, xsl, 4, "FALSE"))))
            << last_box();
        // Dialogs run through this hook return 0 at once. The real exec() would wait in its event
        // loop for a user who isn't there.
        print_dialog_exec = [](QDialog&) { return 0; };
        print_setting_set_from_page(the_view.print_settings, 1);
        print_setting_set_to_page(the_view.print_settings, 4);
    }
    // Puts the global hooks and state back for the tests that follow. It also drops a replacement
    // lambda that a test may have set with references to its own locals, which are gone once the
    // test body returns.
    void TearDown() override {
        print_dialog_exec = [](QDialog& dlg) { return dlg.exec(); };
        the_view = viewer_state();
        viewer_hooks_installed = viewer_hooks();
    }
    struct entry_case {
        const char *first, *second, *want;
    };
    // Each case's texts put in the fields first and second, then confirmed: the message it gives;
    // after each, stayed checks that the dialog is still there as it was.
    void expect_refused(QLineEdit* first, QLineEdit* second, std::initializer_list<entry_case> cases,
                        const std::function<void()>& confirm, const std::function<void()>& stayed) {
        for (const entry_case& c : cases) {
            SCOPED_TRACE(std::string(c.first) + " " + c.second);
            // QLineEdit doesn't validate text given through setText, so values that could not be
            // typed into a restricted field still reach the check made on confirming.
            first->setText(c.first);
            second->setText(c.second);
            // Cleared in each round, so a confirm that says nothing fails instead of passing on
            // the message of the case before.
            boxes.clear();
            confirm();
            EXPECT_EQ(last_box(), c.want);
            stayed();
        }
    }
    void shot(QWidget& w, const std::string& name) {
        fs::create_directories(TVX_ARTIFACTS);
        w.grab().save(QString::fromStdString(std::string(TVX_ARTIFACTS) + "/" + name));
    }
};
}  // namespace

TEST_F(print_sheet, bad_pages_and_copies_keep_the_sheet_open_with_their_message) {
    // The report has pages 1 to 4 and the start page is judged first: 5 to 4 gives the start page
    // message, not the one about order. Only 3 to 2, where both numbers exist, gets as far as the
    // comparison.
    struct { const char *start, *end, *copies, *want; } cases[] = {
        {"0", "2", "1", "Invalid start page."},
        {"5", "4", "1", "Invalid start page."},
        {"1", "5", "1", "Invalid end page."},
        {"1", "0", "1", "Invalid end page."},
        {"3", "2", "1", "End page must be bigger or equal to start page."},
        {"1", "2", "0", "Invalid page copy number."},
    };
    for (auto& c : cases) {
        printer_sheet sheet;
        sheet.show();
        sheet.start_page->setText(c.start);
        sheet.end_page->setText(c.end);
        sheet.copies->setText(c.copies);
        boxes.clear();
        sheet.ok();
        EXPECT_EQ(last_box(), c.want) << c.start << " " << c.end << " " << c.copies;
        // A result of 0 is also what a dialog has before it is finished, so the visibility check
        // below is what shows that the sheet stayed open.
        EXPECT_EQ(sheet.result(), 0);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.tabs()->currentIndex(), printer_sheet::general);
        // leaving the page is refused the same way
        boxes.clear();
        // The sheet checks the page being left and goes back to it on an error, so the index read
        // afterwards is still the general page.
        sheet.tabs()->setCurrentIndex(printer_sheet::information);
        EXPECT_EQ(last_box(), c.want);
        EXPECT_EQ(sheet.tabs()->currentIndex(), printer_sheet::general);
        EXPECT_TRUE(started.empty());
    }
}

TEST_F(print_sheet, bad_fonts_and_margins_on_the_advanced_page) {
    printer_sheet sheet;
    sheet.show();
    sheet.show_page(printer_sheet::advanced);
    ASSERT_TRUE(sheet.advanced_visited);
    EXPECT_FALSE(sheet.a_scaling->isEnabled());  // no printer to measure: no page scaling
    EXPECT_EQ(sheet.a_scaling->currentText(), "None");
    // Each case has one bad value beside a good one, so the message can only be about that field.
    // The heights 0.2 and 7 lie on either side of the 0.5 to 5.0 that the arrows keep to.
    expect_refused(sheet.font_size, sheet.line_height,
                   {
                       {"80", "1.8", "Invalid font size."},
                       {"x", "1.8", "Invalid font size."},
                       {"6.7", "0.2", "Invalid line height."},
                       {"6.7", "7", "Invalid line height."},
                   },
                   [&] { sheet.ok(); }, [&] { EXPECT_EQ(sheet.tabs()->currentIndex(), printer_sheet::advanced); });
    // A refused font size is replaced by the default the next time the page is shown.
    sheet.font_size->setText("80");
    sheet.tabs()->setCurrentIndex(printer_sheet::general);  // refused
    EXPECT_EQ(sheet.tabs()->currentIndex(), printer_sheet::advanced);

    // Margins are clamped to the unit's bounds when the page is left; the unit converts them.
    sheet.font_size->setText("6.7");
    // The refused cases left bad text in these fields. Both must be valid again, or the check
    // below would return their message instead of the empty string.
    sheet.line_height->setText("1.8");
    sheet.inches->click();
    sheet.left->setText("5");
    // An empty return means the page was accepted. The check also changes the field: 5 inches is
    // above the maximum of 3, so 3 is written back with six decimals and stored in the print
    // settings.
    EXPECT_EQ(sheet.validate_advanced_page(), "");
    EXPECT_EQ(sheet.left->text(), "3.000000");
    EXPECT_EQ(the_view.print_settings.left, "3.000000");
    sheet.millimetres->click();
    sheet.left->setText("12.5");
    sheet.inches->click();
    // 12.5 / 25.4 = 0.49213, shown with three decimals. Going back, 0.492 * 25.4 = 12.4968, which
    // one decimal brings to 12.5 again, so the round trip keeps the value.
    EXPECT_EQ(sheet.left->text(), "0.492");
    sheet.millimetres->click();
    EXPECT_EQ(sheet.left->text(), "12.5");
    sheet.millimetres->click();  // the unit in force: nothing changes
    // Had the click converted again, 12.5 would have been multiplied by 25.4 to give 317.5.
    EXPECT_EQ(sheet.left->text(), "12.5");
    shot(sheet, "viewer_print_sheet_advanced.png");
}

TEST_F(print_sheet, the_arrows_of_the_advanced_page_step_by_a_tenth_within_the_bounds) {
    printer_sheet sheet;
    sheet.show();
    sheet.show_page(printer_sheet::advanced);
    // The margin cases below count in millimetres, where the maximum of 3 inches is 76.2.
    sheet.millimetres->click();
    // Starting half a step from a bound shows the clamping: 73.95 + 0.1 = 74.05 is cut to 74.0,
    // and 0.05 - 0.1 is raised to 0.0. The line height stops at 0.5 instead of zero.
    struct { QLineEdit* field; const char *from, *arrow, *want; } cases[] = {
        {sheet.font_size, "6.7", "up", "6.8"},
        {sheet.font_size, "6.7", "down", "6.6"},
        {sheet.font_size, "73.95", "up", "74.0"},
        {sheet.font_size, "0.05", "down", "0.0"},
        {sheet.line_height, "0.5", "down", "0.5"},
        {sheet.line_height, "4.95", "up", "5.0"},
        {sheet.line_height, "1.8", "up", "1.9"},
        {sheet.left, "76.15", "up", "76.2"},
        {sheet.right, "0", "down", "0.0"},
        {sheet.top, "10.0", "up", "10.1"},
        {sheet.bottom, "12.5", "down", "12.4"},
    };
    for (auto& c : cases) {
        c.field->setText(c.from);
        // The arrows are found by object name, the field's own name followed by _up or _down, so
        // renaming a field or an arrow breaks this lookup.
        auto* arrow = sheet.findChild<QToolButton*>(c.field->objectName() + "_" + c.arrow);
        ASSERT_NE(arrow, nullptr) << c.field->objectName().toStdString();
        arrow->click();
        EXPECT_EQ(c.field->text().toStdString(), c.want) << c.field->objectName().toStdString() << " " << c.from << " " << c.arrow;
    }
    // inches: the margins' maximum is 3
    sheet.inches->click();
    sheet.left->setText("2.95");
    // A step of -1 means up here: 2.95 becomes 3.05 and is cut to 3.0.
    sheet.step(sheet.left, -1);
    EXPECT_EQ(sheet.left->text(), "3.0");
    // the font fields' arrows go with their edits when a scaling fills them in
    sheet.enable_font_fields(false);
    EXPECT_FALSE(sheet.findChild<QToolButton*>("font_size_up")->isEnabled());
    EXPECT_FALSE(sheet.font_size->isEnabled());
    // The margins stay editable, because only the font fields are switched off.
    EXPECT_TRUE(sheet.findChild<QToolButton*>("left_up")->isEnabled());
}

TEST_F(print_sheet, the_information_page_underlines_its_heading_and_where_the_defaults_come_from) {
    printer_sheet sheet;
    sheet.show();
    sheet.show_page(printer_sheet::information);
    const QString text = sheet.info->toPlainText();
    const int defaults = text.indexOf("Field defaults based on style sheet");
    // indexOf gives -1 when the phrase is missing, and the offsets counted from it below would
    // then mean nothing.
    ASSERT_GT(defaults, 0);
    auto underlined = [&](int at) {
        // This cursor is separate from the widget's own, so moving it doesn't disturb the position
        // checked at the end.
        QTextCursor c(sheet.info->document());
        c.setPosition(at + 1);  // the format of the character before the cursor
        return c.charFormat().fontUnderline();
    };
    for (int i = 0; i < 7; i++) EXPECT_TRUE(underlined(i)) << i;
    EXPECT_FALSE(underlined(7));
    // The phrase searched for has 35 characters but the underline covers 37, so it takes in the
    // two characters after the phrase and stops there.
    for (int i = defaults; i < defaults + 37; i++) EXPECT_TRUE(underlined(i)) << i;
    EXPECT_FALSE(underlined(defaults + 37));
    EXPECT_FALSE(underlined(text.indexOf("Report name:")));
    EXPECT_EQ(sheet.info->textCursor().position(), 0);
}

TEST_F(print_sheet, ok_starts_the_print_job_and_save_asks_for_the_default) {
    printer_sheet sheet;
    sheet.show();
    shot(sheet, "viewer_print_sheet_general.png");
    sheet.show_page(printer_sheet::routing);
    shot(sheet, "viewer_print_sheet_report_setting.png");
    sheet.show_page(printer_sheet::information);
    EXPECT_NE(sheet.info->toPlainText().toStdString().find("Report name:  Stock list"), std::string::npos);
    EXPECT_NE(sheet.info->toPlainText().toStdString().find("Field defaults based on style sheet"), std::string::npos);
    shot(sheet, "viewer_print_sheet_information.png");

    // Save on the Print Report Setting page writes only its values; elsewhere the default dialog.
    int defaults_shown = 0;
    // Counts the call and yields 0, so the dialog is asked for but never accepted.
    print_dialog_exec = [&](QDialog&) { return ++defaults_shown, 0; };
    sheet.show_page(printer_sheet::routing);
    sheet.option->setCurrentIndex(1);
    sheet.pages_per_job->setValue(7);
    sheet.save();
    EXPECT_EQ(defaults_shown, 0);
    // The values are read back through the getters before ok() is called, so it is save() that
    // stored them.
    EXPECT_EQ(get_page_option(), 1);
    EXPECT_EQ(get_pages_per_job(), 7);
    sheet.show_page(printer_sheet::general);
    sheet.save();
    EXPECT_EQ(defaults_shown, 1);

    sheet.start_page->setText("2");
    sheet.end_page->setText("3");
    sheet.copies->setText("2");
    sheet.ok();
    EXPECT_EQ(sheet.result(), QDialog::Accepted) << last_box();
    // Exactly one job may be started, and the assertion also guards the access to started[0]
    // below.
    ASSERT_EQ(started.size(), 1u);
    const std::string args = cmdline_argument_text(started[0]);
    // Pages are passed on counted from zero, so 2 to 3 on the sheet becomes 1 to 2 here. The
    // number of copies is passed unchanged.
    EXPECT_EQ(cmdline_value(args, "fromPage"), "1");
    EXPECT_EQ(cmdline_value(args, "toPage"), "2");
    EXPECT_EQ(cmdline_value(args, "copy"), "2");
}

TEST_F(print_sheet, the_default_setting_dialog_names_what_is_missing) {
    // A choice of -1 ticks no button, and a width of -1 means the report's width is unknown. The
    // two rows that succeed also store the defaults that are loaded after the loop.
    struct { int which; int width; const char* want; bool saved; } cases[] = {
        {-1, 40, "Please select setting.", false},
        {2, -1, "Can't find report width.", false},
        {1, 40, "", true},
        {2, 40, "", true},
    };
    for (auto& c : cases) {
        the_view.stylesheet_width = c.width;
        default_setting_dialog dlg;
        if (c.which == 0) dlg.by_printer->setChecked(true);
        if (c.which == 1) dlg.by_report->setChecked(true);
        if (c.which == 2) dlg.by_width->setChecked(true);
        boxes.clear();
        dlg.save->click();
        EXPECT_EQ(last_box(), c.want) << c.which;
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.saved) << c.which;
    }
    print_setting s;
    std::string key;
    // Each load gives one key and leaves the others blank, so the result tells which default was
    // found: 1 for the report's name, 3 for the width of 40.
    EXPECT_EQ(load_print_setting("Stock list", "", 0, s, key), 1);
    EXPECT_EQ(load_print_setting("", "", 40, s, key), 3);
    the_view.print_settings.printer.clear();
    default_setting_dialog dlg;
    dlg.by_printer->setChecked(true);
    dlg.save->click();
    EXPECT_EQ(last_box(), "Can't find printer name.");
}

TEST_F(print_sheet, the_preview_dialog_keeps_its_range_within_the_report) {
    select_printer_dialog dlg(4);
    dlg.show();
    shot(dlg, "viewer_select_printer.png");
    // The range in the message depends on the bad field. An end of 9 is measured against the
    // report, 1 to 4; a bad start is measured against the end entered, so with an end of 1 it
    // reads 1 to 1.
    expect_refused(dlg.start_page, dlg.end_page,
                   {
                       {"1", "9", "Please enter number (from 1 to 4)."},
                       {"0", "1", "Please enter number (from 1 to 1)."},
                       {"2", "1", "Please enter number (from 1 to 1)."},
                   },
                   [&] { dlg.accept(); }, [&] { EXPECT_EQ(dlg.result(), 0); });
    dlg.end_spin->setValue(3);   // the start may now go up to 3
    // The end has to be raised first: the last refused case left it at 1, and a spin box holds a
    // value set above its maximum down to that maximum.
    dlg.start_spin->setValue(2);
    EXPECT_EQ(dlg.end_spin->minimum(), 2);
    boxes.clear();
    dlg.accept();
    EXPECT_EQ(last_box(), "");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The dialog hands back its pages counted from one, as they were entered.
    EXPECT_EQ(dlg.first, 2);
    EXPECT_EQ(dlg.last, 3);
}

// Save As in local mode writes the whole report in the kind its name ends in; the files match
// the golden files kept beside the fixture.
TEST_F(print_sheet, save_as_writes_each_kind) {
    // The mixed capitals show that the ending is matched without regard to case. The htm and html
    // endings each have a golden file of their own.
    struct { const char *name, *golden; } cases[] = {
        {"out.html", "stock_saved.html"}, {"OUT.HTM", "stock_saved.htm"}, {"out.xml", "stock_saved.xml"},
        {"out.Txt", "stock_saved.txt"},
    };
    for (auto& c : cases) {
        const std::string target = d.str() + "/" + c.name;
        std::string error;
        save_report_as(target, error);
        ASSERT_EQ(error, "") << c.name;
        const std::string golden = std::string(TVX_VIEWER_PAGES) + "/golden/" + c.golden;
        SCOPED_TRACE(c.name);
        expect_golden_file(golden, read_file(target));
    }
    // 0 is the answer for a name whose ending gives no known kind.
    EXPECT_EQ(save_as_kind("a.doc"), 0);
    EXPECT_EQ(save_as_kind("html"), 0);  // the name is the ending alone
}
