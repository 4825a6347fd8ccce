// The report manager's window over a plain report: page by page with screen and page moves,
// skip, go-to, search, lines held at the top of each page, the display scale and a sideways
// window over wide reports.
#include "spooler/tvxspooler/view_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/catalogue.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "spooler/messages.h"
#include "spooler/print_checks.h"
#include "spooler/report_list.h"
#include "spooler/report_pages.h"
#include "spooler/spool_ops.h"
#include "spooler/user_defaults.h"
#include "spooler/tvxspooler/main_screen.h"

namespace {

// Shows the open report in a window of 23 rows: a head line, 20 text rows and a button bar on the
// last row. view_plain_report sets up one view_state and hands it to run_menu, whose loop draws,
// waits for a button or key, changes the state and draws again. The page reader has a current page
// of its own and the state's text is a copy of it, so the two must move together; go_page and
// find_string put the reader back when they find nothing. view_plain_report closes the report on
// each way out.
enum : int { VIEW_ROWS = 23, MAX_HELD = 20, NARROW = 80, WIDEST = 132 };

// The display scale: from the personal option, then as changed in a view of this process.
int scale_setting = 0;

// top is the index in text of the first line under the held ones. find_string can leave it smaller
// than held, so the drawing and the moves down take the larger of the two. held counts lines from
// the start of the page, and left is the first column shown, from 0.
struct view_state {
    scr_window* w = nullptr;
    int cols = NARROW;
    int scale = 100;
    std::vector<std::string> text;  // the page shown
    int top = 0, held = 0, left = 0;
    bool wide = false;              // the report is wider than 80 columns
};

// The rows left for scrolling: 23 less the head line, the row draw leaves free and the button row,
// less the held lines. That is 20 with nothing held and 15 with 5 held.
int per_screen(const view_state& v) { return VIEW_ROWS - 3 - v.held; }

void draw(view_state& v) {
    char line[600];
    std::snprintf(line, sizeof line, "%s: %-s  -  %-s", msg_text(SM_SHOW_REPORT_FILE), current_report.name,
                  current_report.title);
    std::string head = line;
    // The three parts of the head line are padded or cut to 58, 11 and 11 columns, 80 together, so
    // a shorter text overwrites what the last draw left there.
    head.resize(58, ' ');
    win_print(v.w, 0, 0, 0, head.c_str());
    if (v.held > 0) std::snprintf(line, sizeof line, "%s %-2d", msg_text(SM_HOLD), v.held);
    else line[0] = '\0';
    std::string hold = line;
    hold.resize(11, ' ');
    win_print(v.w, 0, 0, 58, hold.c_str());
    int page = pages_current();
    // The figure after the dot is the screen within the page, from 0: with nothing held, top 40 on
    // page 3 shows as 3.2.
    if (page >= 1) std::snprintf(line, sizeof line, " %s %d.%d", msg_text(SM_PAGE_WORD), page, v.top / per_screen(v));
    else line[0] = '\0';
    std::string at = line;
    at.resize(11, ' ');
    win_print(v.w, 0, 0, 69, at.c_str());
    int row = 1;
    // An index past the end of the page, or a line that ends left of the window, gives a row of
    // blanks, which wipes the old text from that row.
    auto show = [&](int index) {
        std::string t;
        if (index >= 0 && index < int(v.text.size()) && v.left < int(v.text[size_t(index)].size()))
            t = v.text[size_t(index)].substr(size_t(v.left));
        t.resize(size_t(v.cols), ' ');
        win_print_ex(v.w, 0, row++, 0, t.c_str(), v.cols, -1, -1, v.scale);
    };
    for (int i = 0; i < v.held; i++) show(i);
    // Starts no earlier than the end of the held lines, so these are not drawn twice, and runs on
    // past the text to blank the remaining rows.
    for (int i = std::max(v.top, v.held); row <= VIEW_ROWS - 3; i++) show(i);
}

void read_page(view_state& v) {
    v.text = pages_text();
    v.top = v.held;
}

// Moves to the page; false (nothing changed) when the report has no such page.
bool go_page(view_state& v, int page) {
    // The text still holds the old page when the move fails, so the reader is set back to match
    // it.
    int was = pages_current();
    if (pages_goto(page) != 1) {
        pages_goto(was);
        return false;
    }
    read_page(v);
    return true;
}

// A pop-up of one entry field with Accept and Correct: 0 accepted, -1 cancelled.
int one_field(int height, int width, int title_msg, int label_msg, int col, char* value, int size,
              int (*check)(char*), uint32_t help) {
    form_label labels[] = {{1, 0, 0, 0, 0, uint32_t(label_msg), msg_text(label_msg)}};
    // size counts the terminating zero, so one character less can be typed. The caller presets
    // value and reads the entry from it afterwards.
    form_field fields[] = {{1, col, value, size - 1, 1, size, check, help, nullptr, nullptr, nullptr}};
    menu_item buttons[] = {{int16_t(height - 1), 2, 21, 1021, 0, 0, 0, nullptr, nullptr},
                           {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    return popup_form(height, width, -1, -1, msg_text(title_msg), labels, 1, fields, 1, buttons, 2, 0, form_button_cb,
                      1) == -1
               ? -1
               : 0;
}

// The entry buffer shared by the pop-ups, each of which fills it before the form opens. The number
// fields use the first 11 bytes, the search text all 41.
char field_text[41];

// Blanks pass, so an empty field is accepted here and atoi later reads it as 0. A minus is taken
// only as the first character and only with sign set.
bool digits(const char* s, bool sign) {
    if (sign && *s == '-') s++;
    for (; *s; s++)
        if ((*s < '0' || *s > '9') && *s != ' ') return false;
    return true;
}

int skip_check(char* t) { return digits(t, true) ? 0 : (spool_msg(msg_text(SM_SKIP_NUMERIC)), -1); }
// The check works on a string, which is copied back into the field afterwards. The limit of 11 is
// the size the page fields give to one_field, so a smaller buffer must not use this check.
int page_check(char* t) {
    std::string s = t;
    int r = check_from_page(s, current_report.pages);
    std::snprintf(t, 11, "%s", s.c_str());
    return r < 0 ? -1 : 0;
}
int hold_check(char* t) {
    if (!digits(t, false)) return spool_msg(msg_text(SM_BAD_HOLD)), -1;
    if (std::atoi(t) > MAX_HELD) return refuse_range(MAX_HELD);
    return 0;
}
// A blank field reads as 0 and is refused by the range, unlike in the hold field, where it
// releases the held lines.
int scale_check(char* t) {
    if (!digits(t, false)) return spool_msg(msg_text(SM_SCALE_NUMERIC)), -1;
    int n = std::atoi(t);
    if (n < 50 || n > 100) return spool_msg(msg_text(SM_SCALE_RANGE)), -1;
    return 0;
}

// From the line after the screen on through the following pages to the first line holding the
// text: that page with the line at the top; else the view stays where it was.
void find_string(view_state& v) {
    field_text[0] = '\0';
    if (one_field(4, 56, SM_SEARCH_TITLE, SM_FIND_LABEL, 14, field_text, 41, nullptr, SM_FIND_HELP) != 0) return;
    std::string wanted = field_text;
    while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
    if (wanted.empty()) return;
    status_show(msg_text(SM_SEARCHING));
    // The search proper begins below the screen: with top 0 and either 0 or 5 lines held, at index
    // 20.
    int last_shown = std::max(v.top, v.held) + per_screen(v);
    // A match already in view only brings a message; the search below goes on regardless.
    for (int i = std::max(v.top, v.held); i < last_shown && i < int(v.text.size()); i++)
        if (line_matches(v.text[size_t(i)], wanted)) {
            spool_msg(msg_text(SM_MATCH_ON_SCREEN));
            break;
        }
    const int start_page = pages_current(), start_top = v.top;
    // The search reads pages into this copy, so the view keeps its page until a match is found.
    std::vector<std::string> text = v.text;
    int from = last_shown;
    for (int page = start_page;;) {
        for (int i = from; i < int(text.size()); i++)
            if (line_matches(text[size_t(i)], wanted)) {
                // The reader already stands on the matching page, so only the text and the top
                // line have to follow.
                v.text = text;
                v.top = i;
                status_clear();
                return;
            }
        if (pages_goto(page + 1) != 1) break;
        page++;
        text = pages_text();
        from = 0;
    }
    pages_goto(start_page);
    v.text = pages_text();
    v.top = start_top;
    status_clear();
    spool_msg(msg_text(SM_NO_MORE_MATCH));
}

// The values are the positions of the buttons in run_menu's items, so both must keep the same
// order. The sideways commands come last, where a narrow report can leave them out by a smaller
// count.
enum : int { V_NEXT_SCR, V_PREV_SCR, V_NEXT_PAGE, V_PREV_PAGE, V_SKIP, V_GOTO, V_FIND, V_HOLD, V_SCALE, V_WINDOW,
             V_LEFT, V_RIGHT };

// Keeps the window within the report: at width 132 left goes up to 53, which still shows the last
// 79 columns. Under 80 columns just the lower limit applies.
void keep_left(view_state& v) {
    if (v.left < 0) v.left = 0;
    if (current_report.width >= NARROW && v.left > current_report.width - 79) v.left = current_report.width - 79;
}

void next_screen(view_state& v) {
    if (std::max(v.top, v.held) + per_screen(v) < int(v.text.size())) {
        v.top = std::max(v.top, v.held) + per_screen(v);
        return;
    }
    go_page(v, pages_current() + 1);
}

// Stops at the start of the page and does not go back to the page before.
void prev_screen(view_state& v) {
    v.top -= per_screen(v);
    if (v.top < v.held) {
        v.top = v.held;
        status_show(msg_text(SM_START_OF_PAGE));
    }
}

void run_menu(view_state& v) {
    menu_item items[] = {
        {VIEW_ROWS - 1, 0, 14, SM_NEXT_SCR_HELP, 0, 0, 0, "Next-Scr", nullptr},
        {-1, -1, 15, SM_PREV_SCR_HELP, 0, 0, 0, "Prev-Scr", nullptr},
        {-1, -1, SM_NEXT_PAGE, SM_NEXT_PAGE_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_PREV_PAGE, SM_PREV_PAGE_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_SKIP, SM_SKIP_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_GOTO, SM_GOTO_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_FIND, SM_FIND_CMD_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_HOLD, SM_HOLD_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_SCALE, SM_SCALE_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_WINDOW, SM_WINDOW_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_LEFT, SM_LEFT_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_RIGHT, SM_RIGHT_HELP, 0, 0, 0, nullptr, nullptr},
    };
    const int count = v.wide ? 12 : 9;
    for (;;) {
        draw(v);
        // The answer is either a button's position, used as a V_ value, or a key code, which is
        // turned into a V_ value or handled here. Other keys just lead to a new draw.
        int r = btn_bar_select(v.w, items, count, 0, 1, 0);
        if (r == KEY_HOME) return;
        if (r == KEY_PAGEDOWN) r = V_NEXT_SCR;
        else if (r == KEY_PAGEUP) r = V_PREV_SCR;
        else if (r == KEY_DOWN) {
            if (std::max(v.top, v.held) + per_screen(v) < int(v.text.size())) v.top = std::max(v.top, v.held) + 1;
            else status_show(msg_text(SM_END_OF_PAGE));
            continue;
        } else if (r == KEY_UP) {
            if (v.top > v.held) v.top--;
            else status_show(msg_text(SM_START_OF_PAGE));
            continue;
        }
        switch (r) {
        case V_NEXT_SCR: next_screen(v); break;
        case V_PREV_SCR: prev_screen(v); break;
        case V_NEXT_PAGE: go_page(v, pages_current() + 1); break;
        case V_PREV_PAGE:
            if (pages_current() <= 1) status_show(msg_text(SM_START_OF_REPORT));
            else go_page(v, pages_current() - 1);
            break;
        case V_SKIP: {
            std::snprintf(field_text, sizeof field_text, "0");
            if (one_field(4, 30, SM_SKIP_TITLE, SM_SKIP_LABEL, 15, field_text, 11, skip_check, SM_SKIP_FIELD_HELP) != 0)
                break;
            int n = std::atoi(field_text);
            // Leaving here keeps the place on the page, which go_page would set back to the top.
            if (n == 0) break;
            int to = pages_current() + n;
            // On page 3 of 8, a skip of 10 gives 13 and is cut to 8, and one of -5 gives -2 and
            // becomes 1. With a page count of 0 there is no upper limit.
            if (to > 0 && current_report.pages > 0 && to > int(current_report.pages)) to = int(current_report.pages);
            if (to < 1) to = 1;
            if (!go_page(v, to)) {  // beyond the end: the last page there is
                pages_goto(to);
                read_page(v);
            }
            break;
        }
        case V_GOTO: {
            std::snprintf(field_text, sizeof field_text, "%d", pages_current());
            if (one_field(4, 30, SM_GOTO_TITLE, SM_GOTO_LABEL, 12, field_text, 11, page_check, SM_GOTO_FIELD_HELP) != 0)
                break;
            int to = std::max(1, std::atoi(field_text));
            if (to != pages_current() && !go_page(v, to)) {
                pages_goto(to);
                read_page(v);
            }
            break;
        }
        case V_FIND: find_string(v); break;
        case V_HOLD:
            std::snprintf(field_text, sizeof field_text, "%d", v.held);
            if (one_field(4, 35, SM_HOLD_TITLE, SM_HOLD_LABEL, 13, field_text, 11, hold_check, SM_HOLD_FIELD_HELP) == 0) {
                v.held = std::atoi(field_text);
                // Lines that are now held must not be scrolled as well, so the top moves below
                // them.
                v.top = std::max(v.top, v.held);
            }
            break;
        case V_SCALE:
            std::snprintf(field_text, sizeof field_text, "%d", v.scale);
            if (one_field(4, 35, SM_SCALE_HELP, SM_SCALE_LABEL, 13, field_text, 11, scale_check, 0) == 0 &&
                std::atoi(field_text) != v.scale) {
                // Kept for the process too, so the next full-width view of a wide report opens at
                // this scale.
                v.scale = scale_setting = std::atoi(field_text);
                win_clear(v.w);
            }
            break;
        case V_WINDOW:
            // Steps of 70 leave 10 columns of overlap, and the last window goes back to the left
            // edge: at width 200 left runs 0, 70, 121, 0, and at width 132 it runs 0, 53, 0.
            v.left = v.left + NARROW < current_report.width ? v.left + 70 : 0;
            keep_left(v);
            break;
        case V_LEFT:
            v.left -= 10;
            keep_left(v);
            break;
        case V_RIGHT:
            v.left += 10;
            keep_left(v);
            break;
        default: break;
        }
    }
}

}  // namespace

int view_plain_report(bool full_width, bool ask_start_page) {
    int start = 1;
    if (ask_start_page) {
        std::snprintf(field_text, sizeof field_text, "1");
        if (one_field(5, 30, SM_DISPLAY_TITLE, SM_FROM_LABEL, 18, field_text, 11, page_check, SM_START_PAGE_HELP) != 0) {
            close_report();
            return 0;
        }
        start = std::atoi(field_text);
    } else {
        start = main_screen_values().from_page;
    }
    if (start < 1) start = 1;
    // 0 means not read yet; later views keep what was set. A default that is no number reads as 0
    // and becomes 50.
    if (scale_setting == 0) scale_setting = std::clamp(std::atoi(user_settings.default_scale.c_str()), 50, 100);
    view_state v;
    v.wide = current_report.width > NARROW;
    if (full_width && v.wide) {
        // Other views keep 80 columns at scale 100 and reach the rest of a wide report by the
        // sideways commands.
        v.cols = std::min(current_report.width, int(WIDEST));
        v.scale = scale_setting;
    }
    v.w = win_create(nullptr, 0, VIEW_ROWS, v.cols, 0, 0);
    if (!v.w) {
        spool_msg(msg_text(SM_NO_WINDOW));
        close_report();
        return -1;
    }
    win_set_title(v.w, msg_text(SM_SHOW));
    if (pages_start() == 0) {
        pages_goto(start);
        read_page(v);
        v.top = 0;
        run_menu(v);
    }
    v.text.clear();
    close_report();
    // The removal question is for this report alone, also in the list screen with tags.
    int16_t in_list = reports ? reports->in_list_screen : 0;
    if (reports) reports->in_list_screen = 0;
    remove_reports(true);
    if (reports) reports->in_list_screen = in_list;
    win_delete(v.w);
    return 1;
}
