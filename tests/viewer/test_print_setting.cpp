// The print settings record: its starting values, the setters' rules, and its persistence in
// the user's key store (layout values of a default key against a golden file, the job-routing
// values of the settings key, the order in which default keys are tried).
#include "viewer/program/print_setting.h"
#include "platform/registry/keystore.h"
#include "tests/support/support.h"
#include "tests/support/user_keys.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks the print settings record in memory and what survives a trip through the user's key
// store. The tests fill a record with print_setting_init and the setters, or put raw text under a
// key with ks_set, then read it back with load_print_setting or the single-value getters. Saved
// layouts sit under a report, printer or width key below print_setting_key, while the routing
// values sit directly in print_setting_key. The helpers build these key names and turn a key into
// text that can be compared with a golden file.
class print_settings : public ::testing::Test {
protected:
    temp_dir dir;
    // Declared after dir because its initializer uses dir.str(); members are built in this order
    // and destroyed in reverse, so the directory outlives the keys.
    scoped_user_keys keys{dir.str() + "/cfg"};
    // The values of a key, "name=value" a line, in the order they were written.
    static std::string dump(const std::string& key) {
        std::string out, v;
        // The names are not sorted, so comparing a dump with a golden text also checks the order
        // of writing.
        for (const std::string& name : ks_value_names(ks_root::current_user, key)) {
            ks_get(ks_root::current_user, key, name, v);
            out += name + "=" + v + "\n";
        }
        return out;
    }
    static std::string golden(const char* name) {
        return read_file((std::filesystem::path(TVX_TEST_DATA) / "golden" / name).string());
    }
    static std::string key(const char* kind, const std::string& name) {
        // key("WidthDefault", "80") gives print_setting_key followed by \WidthDefault\80.
        return std::string(print_setting_key) + "\\" + kind + "\\" + name;
    }
};

TEST_F(print_settings, starting_values_follow_the_measurement_unit) {
    print_setting s;
    print_setting_init(s, 1);
    EXPECT_EQ(s.unit, 1);
    // The same margins as the millimetre set below, cut to three decimals: 10 / 25.4 = 0.3937 and
    // 12.5 / 25.4 = 0.4921.
    EXPECT_EQ(s.top + "," + s.bottom + "," + s.left + "," + s.right, "0.393,0.393,0.492,0.492");
    // The record is reused on purpose: the second call has to replace the inch margins left by the
    // first.
    print_setting_init(s, 0);
    EXPECT_EQ(s.unit, 0);
    EXPECT_EQ(s.top + "," + s.bottom + "," + s.left + "," + s.right, "10.0,10.0,12.5,12.5");
    EXPECT_EQ(s.font_name, "Courier New");
    EXPECT_EQ(s.font_size, "6.7");
    EXPECT_EQ(s.line_height, "1.8");
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ(s.page_fit, 2);
    EXPECT_EQ(s.pages_per_job, 20);
    EXPECT_EQ(s.report_queue, 1);
    EXPECT_EQ(s.copies, 1);
    EXPECT_EQ(s.printer, "");
    EXPECT_EQ(s.busy, "");
}

TEST_F(print_settings, setters_keep_their_rules) {
    print_setting s;
    print_setting_init(s, 0);
    // An orientation outside the accepted values is ignored and the old one stays, here the
    // initial 1.
    print_setting_set_orientation(s, 3);
    EXPECT_EQ(s.orientation, 1);
    print_setting_set_orientation(s, 2);
    EXPECT_EQ(s.orientation, 2);
    print_setting_set_copies(s, 0);
    EXPECT_EQ(s.copies, 1);
    // Setting 1 first tells a refused 5, which leaves 1, from a reset to some default.
    print_setting_set_page_option(s, 1);
    print_setting_set_page_option(s, 5);
    EXPECT_EQ(s.page_option, 1);
    // Zero is a real value here and replaces the initial 20; only the negative count that follows
    // is refused.
    print_setting_set_pages_per_job(s, 0);
    EXPECT_EQ(s.pages_per_job, 0);
    print_setting_set_pages_per_job(s, -4);
    EXPECT_EQ(s.pages_per_job, 0);
    print_setting_set_color(s, 7);
    EXPECT_EQ(s.colour, 0);
    print_setting_set_unit(s, 5);
    EXPECT_EQ(s.unit, 0);
    print_setting_set_footer(s, "foot");
    // An empty footer is ignored, but an empty margin, just below, is stored as it is.
    print_setting_set_footer(s, "");
    EXPECT_EQ(s.footer, "foot");
    print_setting_set_margin_left(s, "");
    EXPECT_EQ(s.left, "");
    // Long text is cut, not refused: 200 characters become 79 in the header, and 900 become 511 in
    // the printer name.
    print_setting_set_header(s, std::string(200, 'h'));
    EXPECT_EQ(s.header.size(), 79u);
    print_setting_set_printer(s, std::string(900, 'p').c_str());
    EXPECT_EQ(s.printer.size(), 511u);
    print_setting_set_printer(s, nullptr);
    EXPECT_EQ(s.printer, "");
    print_setting_set_busy(s, "ON");
    EXPECT_EQ(s.busy, "ON");
    print_setting_set_busy(s, nullptr);
    EXPECT_EQ(s.busy, "");
}

TEST_F(print_settings, layout_round_trips_against_the_golden_file) {
    print_setting s;
    print_setting_init(s, 1);
    print_setting_set_footer(s, "&b&p / &P");
    print_setting_set_header(s, "Monthly sales");
    print_setting_set_margin_top(s, "0.5");
    print_setting_set_margin_bottom(s, "0.6");
    print_setting_set_margin_left(s, "0.7");
    print_setting_set_margin_right(s, "0.8");
    print_setting_set_orientation(s, 2);
    print_setting_set_font_name(s, "Lucida Console");
    print_setting_set_font_size(s, "7.5");
    print_setting_set_line_height(s, "1.6");
    print_setting_set_color(s, 1);
    print_setting_set_fit_page(s, 1);
    // With a title, no printer and width 0, the layout goes under ReportDefault.
    save_print_setting("Monthly sales", "", 0, s);
    EXPECT_EQ(dump(key("ReportDefault", "Monthly sales")), golden("print_setting_report.txt"));

    // Read back from the golden values stored under a fresh key.
    ks_delete_key(ks_root::current_user, key("ReportDefault", "Monthly sales"));
    std::string text = golden("print_setting_report.txt");
    for (size_t at = 0; at < text.size();) {
        // The name runs up to the first '=' and the value from there to the newline, so a value
        // may itself contain '='.
        size_t end = text.find('\n', at), eq = text.find('=', at);
        ks_set(ks_root::current_user, key("ReportDefault", "Monthly sales"), text.substr(at, eq - at),
               text.substr(eq + 1, end - eq - 1));
        // The golden text must end in a newline: end + 1 is then text.size() after the last line,
        // which ends the loop.
        at = end + 1;
    }
    print_setting back;
    // Starts from unit 0, whose margins, orientation and fit differ from the saved ones, so a
    // value that was not loaded shows up as a mismatch.
    print_setting_init(back, 0);
    std::string tried;
    EXPECT_EQ(load_print_setting("Monthly sales", "", 0, back, tried), 1);
    EXPECT_EQ(tried, key("ReportDefault", "Monthly sales"));
    // The first element spells out std::pair so that the list's type can be deduced; the braces
    // after it convert to that type.
    for (auto [a, b] : {std::pair(&s.footer, &back.footer), {&s.header, &back.header}, {&s.top, &back.top},
                        {&s.bottom, &back.bottom}, {&s.left, &back.left}, {&s.right, &back.right},
                        {&s.font_name, &back.font_name}, {&s.font_size, &back.font_size},
                        {&s.line_height, &back.line_height}})
        EXPECT_EQ(*a, *b);
    EXPECT_EQ(back.orientation, 2);
    EXPECT_EQ(back.unit, 1);
    EXPECT_EQ(back.colour, 1);
    EXPECT_EQ(back.page_fit, 1);
}

TEST_F(print_settings, default_keys_are_tried_report_printer_width) {
    print_setting s;
    print_setting_init(s, 0);
    print_setting_set_header(s, "by printer");
    // Each backslash of the printer name becomes a blank, since a backslash in a key name would
    // start a new level.
    save_print_setting("", "\\\\server\\laser", 0, s);
    EXPECT_TRUE(ks_key_exists(ks_root::current_user, key("PrinterDefault", "  server laser")));
    print_setting_set_header(s, "by width");
    save_print_setting("", "", 132, s);

    print_setting back;
    print_setting_init(back, 0);
    std::string tried;
    // The report has no key, so the printer's is taken, although a key for width 132 exists too.
    // The result tells which kind matched: 1 report, 2 printer, 3 width, -1 none.
    EXPECT_EQ(load_print_setting("No such report", "\\\\server\\laser", 132, back, tried), 2);
    EXPECT_EQ(tried, key("PrinterDefault", "  server laser"));
    EXPECT_EQ(back.header, "by printer");
    EXPECT_EQ(load_print_setting("", "Other", 132, back, tried), 3);
    EXPECT_EQ(back.header, "by width");
    // When nothing matches, tried still names the last key looked for.
    EXPECT_EQ(load_print_setting("", "Other", 80, back, tried), -1);
    EXPECT_EQ(tried, key("WidthDefault", "80"));
    // With no title, printer or width there is no key to look for, and tried is emptied of the
    // name left by the call before.
    EXPECT_EQ(load_print_setting("", "", 0, back, tried), -1);
    EXPECT_EQ(tried, "");
}

TEST_F(print_settings, routing_values_of_the_settings_key) {
    EXPECT_EQ(get_report_queue_flag(), 1);  // missing
    EXPECT_EQ(get_monitor_flag(), 0);
    // Text that is not a number reads as 0.
    ks_set(ks_root::current_user, print_setting_key, "MonitorFlag", "yes");
    EXPECT_EQ(get_monitor_flag(), 0);
    set_monitor_flag(1);
    EXPECT_EQ(get_monitor_flag(), 1);
    set_report_queue_flag(0);
    EXPECT_EQ(get_report_queue_flag(), 0);
    set_page_option(7);
    EXPECT_EQ(get_page_option(), 0);
    set_page_option(2);
    set_pages_per_job(0);
    EXPECT_EQ(get_pages_per_job(), 0);
    set_pages_per_job(12);
    print_setting s;
    print_setting_init(s, 0);
    std::string tried;
    // No default key is tried here, yet the routing values are still filled in from the settings
    // key.
    load_print_setting("", "", 0, s, tried);
    EXPECT_EQ(s.page_option, 2);
    EXPECT_EQ(s.pages_per_job, 12);
    EXPECT_EQ(s.monitor, 1);
    EXPECT_EQ(s.report_queue, 0);
}

TEST_F(print_settings, unit_read_as_inches_only_for_exactly_one) {
    // "01" equals one as a number but not as text. The record starts at unit 1, so the 0 below
    // must come from the load.
    ks_set(ks_root::current_user, key("WidthDefault", "80"), "Unit", "01");
    print_setting s;
    print_setting_init(s, 1);
    std::string tried;
    EXPECT_EQ(load_print_setting("", "", 80, s, tried), 3);
    EXPECT_EQ(s.unit, 0);
}

TEST_F(print_settings, kept_preview_page_setup_goes_back_into_the_browser_key) {
    const std::string browser = "Software\\Microsoft\\Internet Explorer\\PageSetup";
    save_preview_page_setup({"f", "", "0.4", "0.5", "0.6", "0.7"});
    restore_preview_page_setup();  // the browser key does not exist: it is not created
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, browser));
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, std::string(print_setting_key) + "\\PrintPreviewSetting"));
    ks_set(ks_root::current_user, browser, "header", "old");
    // The kept header is empty, so the restore leaves the browser's "old" alone and writes the
    // other five values, right margin before left.
    save_preview_page_setup({"f", "", "0.4", "0.5", "0.6", "0.7"});
    restore_preview_page_setup();
    EXPECT_EQ(dump(browser), "header=old\nfooter=f\nmargin_top=0.4\nmargin_bottom=0.5\nmargin_right=0.7\nmargin_left=0.6\n");
}

}  // namespace
