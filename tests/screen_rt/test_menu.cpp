// A MENU run by tvxrun on scripted keys: options chosen by hot letter, by the arrow keys and
// Enter, by F5 for a hidden option; EXIT, BREAK and escape leaving it; the menu log.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "engine/screen_rt/menu.h"
#include "tests/screen_rt/screen_run.h"
#include "tests/support/support.h"

namespace {

// The returned counts of menu/pick.spl, in the order of its RETURNING list.
struct counts {
    int alpha, beta, copy, cut, hidden, secret, after, before;
};

counts parse(const std::string& params) {
    std::istringstream in(params);
    counts c{-1, -1, -1, -1, -1, -1, -1, -1};
    in >> c.alpha >> c.beta >> c.copy >> c.cut >> c.hidden >> c.secret >> c.after >> c.before;
    return c;
}

std::string menu_log(engine_root& root) { return read_file(root.dir() + "/../root/lib/menu.log"); }

// The log with the user and the four date and time fields replaced by placeholders, each
// checked for its form first.
std::string masked_log(const std::string& log) {
    static const std::regex line("([^|\n]*)\\|([^|\n]*)\\|([^|\n]+)\\|0\\|(\\d\\d-[A-Z]{3}-\\d{4})\\|(\\d\\d:\\d\\d:\\d\\d)\\|"
                                 "(\\d\\d-[A-Z]{3}-\\d{4})\\|(\\d\\d:\\d\\d:\\d\\d)\\|\n");
    std::string out;
    std::istringstream in(log);
    std::string one;
    while (std::getline(in, one)) {
        std::smatch m;
        std::string whole = one + "\n";
        if (!std::regex_match(whole, m, line)) return "unexpected line: " + one;
        out += m[1].str() + "|" + m[2].str() + "|<user>|0|<date>|<time>|<date>|<time>|\n";
    }
    return out;
}

}  // namespace

TEST(menu, options_run_by_hot_letter_and_by_f5_and_are_logged) {
    engine_root root(5);
    // After the hidden option the cursor is back on Beta, which Enter performs again.
    scripted_run r = run_scripted(root, "menu/pick.spl", "\"a\" \"B\" F5 Enter \"q\"");
    EXPECT_EQ(r.status, 0) << r.output;
    counts c = parse(r.params);
    EXPECT_EQ(c.alpha, 1) << r.params;
    EXPECT_EQ(c.beta, 2);
    EXPECT_EQ(c.hidden, 1);
    // The statements before the first option run before every chosen option, Quit's too.
    EXPECT_EQ(c.before, 5);
    // EXIT leaves without the AFTER section.
    EXPECT_EQ(c.after, 0);
    // The options are the menu's buttons (a label without '&' gets its first letter marked);
    // the hidden one has none.
    for (const char* button : {"row=1 col=4 '&Alpha", "row=3 col=4 '&Copy", "row=7 col=4 '&Quit"})
        EXPECT_NE(r.transcript.find(std::string("sobj_show kind=3 ") + button), std::string::npos) << button;
    EXPECT_EQ(r.transcript.find("Five"), std::string::npos);
    expect_golden(masked_log(menu_log(root)), "menu/pick_log.golden");
}

TEST(menu, keys_move_between_options_and_leave_the_menu) {
    engine_root root(5);
    struct {
        const char* keys;
        counts want;
    } cases[] = {
        // The first option in reading order is current: Enter performs it.
        {"Enter \"q\"", {1, 0, 0, 0, 0, 0, 0, 2}},
        // Two options share "c": the key only moves, first to Copy, then on to Cut.
        {"\"c\" Enter \"c\" Enter \"q\"", {0, 0, 1, 1, 0, 0, 0, 3}},
        // Down moves to the next option below.
        {"Down Down Enter \"q\"", {0, 0, 1, 0, 0, 0, 0, 2}},
        // Above the user's level: not found by its letter (a beep), and Quit ends the menu.
        {"\"s\" \"q\"", {0, 0, 0, 0, 0, 0, 0, 1}},
        // BREAK in an option and escape both leave through the AFTER section.
        {"\"l\"", {0, 0, 0, 0, 0, 0, 1, 1}},
        {"Esc", {0, 0, 0, 0, 0, 0, 1, 0}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.keys);
        scripted_run r = run_scripted(root, "menu/pick.spl", k.keys);
        EXPECT_EQ(r.status, 0) << r.output;
        counts c = parse(r.params);
        EXPECT_EQ(c.alpha, k.want.alpha) << r.params;
        EXPECT_EQ(c.copy, k.want.copy) << r.params;
        EXPECT_EQ(c.cut, k.want.cut) << r.params;
        EXPECT_EQ(c.secret, k.want.secret) << r.params;
        EXPECT_EQ(c.after, k.want.after) << r.params;
        EXPECT_EQ(c.before, k.want.before) << r.params;
    }
}

TEST(menu, an_unmatched_letter_beeps_and_stays) {
    engine_root root(5);
    scripted_run r = run_scripted(root, "menu/pick.spl", "\"s\" \"z\" \"q\"");
    EXPECT_EQ(r.status, 0) << r.output;
    size_t beeps = 0;
    for (size_t at = r.transcript.find("beep"); at != std::string::npos; at = r.transcript.find("beep", at + 1)) ++beeps;
    EXPECT_EQ(beeps, 2u) << r.transcript;
    EXPECT_EQ(menu_log(root), "");
}

TEST(menu, back_to_detail_in_the_after_section_returns_to_the_options) {
    engine_root root;
    scripted_run r = run_scripted(root, "menu/again.spl", "Esc \"g\" Esc");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "1\n2\n0\n") << r.transcript;
    // Enter performs the DEFAULT-BUTTON option, not the first in reading order.
    r = run_scripted(root, "menu/again.spl", "Enter Esc Esc");
    EXPECT_EQ(r.params, "0\n2\n1\n") << r.transcript;
}

TEST(menu, a_confirmed_option_runs_and_one_not_confirmed_does_not) {
    engine_root root;
    expect_params_for_keys("menu/sure.spl", {
        {"\"g\" \"y\" Esc", "1\n1\n"},
        {"\"g\" \"n\" Esc", "0\n0\n"},
    }, &root);
}

TEST(menu, a_menu_in_batch_mode_cannot_wait) {
    engine_root root(5);
    expect_refused_in_batch(root, "menu/pick.spl", "Menu OPTION in batched program");
}

TEST(menu, a_log_line_across_midnight_carries_both_dates) {
    // Day 20819 after 1970 is 1 January 2027; the option ran from 23:59:58 the day before.
    uint32_t midnight = 20819u * 86400u;
    std::string line = menu_log_line("stock", "Stock take", "ann", midnight - 2, midnight + 3);
    EXPECT_EQ(line, "stock|Stock take|ann|0|31-DEC-2026|23:59:58|01-JAN-2027|00:00:03|\n");
}
