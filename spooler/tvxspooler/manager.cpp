// The report manager: the main screen with the single-report menu for one report, the list
// screen with tagging for many, and the view of an XML report through the report viewer library.
#include "spooler/tvxspooler/manager.h"
#include "spooler/print_checks.h"
#include "spooler/tvxspooler/extra_menu.h"
#include "spooler/tvxspooler/main_screen.h"
#include "spooler/tvxspooler/print_dialog.h"
#include "spooler/tvxspooler/view_window.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "reports/leafscope.h"
#include "screen/keys.h"
#include "screen/lists.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/scrctl.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "spooler/messages.h"
#include "spooler/report_list.h"
#include "spooler/spool_ops.h"
#include "spooler/user_defaults.h"

namespace {

// Decides from the number of reports found which screen the user gets: the single-report menu for
// one, the list screen for several, a short menu for none. Both menus act on the shared list in
// reports, through its current position and its tags, and leave printing, removing and flagging to
// the spool operations. They return when a command has changed the number of reports, so that the
// caller can build its view again. The two screens can open each other: List swaps in a second
// list for a while, and Detail shows one row in a window of its own.
bool running = false;
// Starts from the user's list_filter setting; "All" in the list turns it over.
bool only_unprinted = false;

// ask_box gives 0 for the first answer, which counts as yes; another result, such as leaving the
// box, is no.
bool confirm_question(const char* title, const char* question) { return ask_box(title, 1, question) == 0; }

bool confirm_spooling(const char* warning, const char* question) {
    char text[300];
    // Warning and question share one line of the box, cut at 299 characters.
    std::snprintf(text, sizeof text, "%s %s", warning, question);
    return ask_box(msg_text(SM_REPORT_MANAGER), 1, text) == 0;
}

// Print/Show first as the personal option says.
bool print_first() { return user_settings.print_option_first != "N"; }

// The values are positions in the button table of single_report_menu, so both must keep the same
// order.
enum : int { OPT_PRINT, OPT_SHOW, OPT_REMOVE, OPT_FLAG, OPT_LIST, OPT_CORRECT, OPT_OTHER, OPT_XTRA, OPT_WINDOW };

// Declared ahead because the single-report menu opens the list and the list's Detail opens that
// menu.
void report_list_screen();

// The single-report menu on the window's last row (the main screen, or the list screen's detail
// window without "List"). It repeats until the escape key (-1), "Correct" on the main screen
// (OPT_CORRECT), or until the number of shown reports changes (the option that changed it).
int single_report_menu(scr_window* w, bool with_list) {
    for (;;) {
        // The details are read again (a command may have changed the report); the print values
        // on the screen stay as they are.
        report_entry* e = reports ? report_at(reports->current) : nullptr;
        // A report that is gone or can no longer be read ends the menu as escape does.
        if (!e || stat_report(e->file_name, 0, 1) < 0) return -1;
        show_report_details(w);
        main_fields_show(w, true);
        close_report();
        int first = print_first() ? OPT_PRINT : OPT_SHOW, second = print_first() ? OPT_SHOW : OPT_PRINT;
        menu_item all[] = {
            {15, 1, 11324, 11325, 0, 0, 0, "Print", nullptr},
            {-1, -1, 11326, 11327, 0, 0, 0, "Show", nullptr},
            {-1, -1, 10, 11328, 0, 0, 0, "Remove", nullptr},
            {-1, -1, 0, 11330, 0, 0, 0, "Flag", nullptr},
            {-1, -1, 0, 11336, 0, 0, 0, "List", nullptr},
            {-1, -1, 9, 11323, 0, 0, 0, "Correct", nullptr},
            {-1, -1, 0, 11333, 0, 0, 0, "Other", nullptr},
            {-1, -1, 0, 11335, 0, 0, 0, "Xtra", nullptr},
            {-1, -1, 0, 11331, 0, 0, 0, "Window", nullptr},
        };
        int order[9];
        int n = 0;
        order[n++] = first;
        order[n++] = second;
        // Print and Show are already placed, so read-only mode leaves these two with Correct and
        // Xtra.
        for (int o : {OPT_REMOVE, OPT_FLAG, OPT_LIST, OPT_CORRECT, OPT_OTHER, OPT_XTRA, OPT_WINDOW}) {
            if (spool_read_only && o != OPT_CORRECT && o != OPT_XTRA) continue;
            if (o == OPT_LIST && !with_list) continue;
            order[n++] = o;
        }
        menu_item items[9];
        for (int i = 0; i < n; i++) items[i] = all[order[i]];
        // The first button carries the position of the row and the others have -1. Since Show may
        // now come first and Print second, both are set again after the sorting.
        items[0].row = 15;
        items[0].col = 1;
        for (int i = 1; i < n; i++) items[i].row = items[i].col = -1;
        // Taken before the command, for the comparison at the end of the loop.
        int shown = report_count();
        int r = btn_bar_select(w, items, n, 0, 1, 0);
        if (r == KEY_HOME) return -1;
        // Neither a button nor escape: the menu is shown again.
        if (r < 0 || r >= n) continue;
        // Read before the command runs, so that printing uses the pages, copies and length now on
        // the screen.
        const print_values on_screen = main_screen_values();
        // The button position is turned back into the option. With Show first, position 0 is
        // OPT_SHOW; in read-only mode position 2 is OPT_CORRECT.
        switch (order[r]) {
        case OPT_PRINT:
        case OPT_OTHER: print_reports(order[r] == OPT_OTHER, &on_screen); break;
        case OPT_SHOW:
        case OPT_WINDOW: view_report(order[r] == OPT_SHOW); break;
        case OPT_REMOVE: remove_reports(true); break;
        case OPT_FLAG: flag_reports(); break;
        case OPT_LIST: {
            // The list of all reports for a while; the single report is read again after it.
            report_list* saved = reports;
            std::string pattern = report_pattern;
            // With the pointer cleared, the search builds a new list and leaves the saved one
            // alone.
            reports = nullptr;
            std::snprintf(report_pattern, sizeof report_pattern, "?*");
            status_show(msg_text(SM_SEARCHING));
            scan_reports();
            report_list_screen();
            // Frees the temporary list and must come before the saved pointer is put back, or the
            // saved list would be freed.
            free_report_list();
            reports = saved;
            // The pattern was overwritten for the search; a later scan must look for the user's
            // own again.
            std::snprintf(report_pattern, sizeof report_pattern, "%s", pattern.c_str());
            break;
        }
        case OPT_CORRECT:
            // The detail window has no pattern to go back to, so its print fields are corrected on
            // the spot. On the main screen the manager sets the flag and runs the entry.
            if (!with_list) {
                keep_screen_values = true;
                main_fields_entry(w, true);
                break;
            }
            return OPT_CORRECT;
        case OPT_XTRA: extra_menu(w); break;
        default: break;
        }
        keep_screen_values = false;
        // Removing the one report takes the count from 1 to 0 and returns OPT_REMOVE; a command
        // that leaves the count alone shows the menu again.
        if (report_count() != shown) return order[r];
    }
}

scr_window* list_window = nullptr;

void draw_row(int item, int row, scr_window* w) {
    char line[100];
    // Rows below the last report are drawn blank, which wipes what stood there before a removal or
    // a filter.
    if (item < 0 || item >= report_count()) {
        std::snprintf(line, sizeof line, "%-78s", "");
        win_print(w, 0, row, 1, line);
        return;
    }
    const report_entry* e = report_at(item);
    char tag[8] = "   ";
    if (e->tag_seq) std::snprintf(tag, sizeof tag, "%3d", e->tag_seq);
    char status = e->status == RPT_PRINTED ? 'Y' : e->status == RPT_BATCHED ? 'B' : e->status == RPT_SPOOLING ? 'S' : ' ';
    std::time_t t = std::time_t(e->created);
    char date[40];
    ctime_r(&t, date);
    char pages[16] = "    ";
    if (e->pages) std::snprintf(pages, sizeof pages, "%4u", e->pages);
    // From "Thu Jan  1 00:00:00 1970", skipping four characters and taking twelve gives "Jan  1
    // 00:00".
    std::snprintf(line, sizeof line, "%s %-23.23s %c %.12s %s %-31.31s", tag, e->file_name, status, date + 4, pages,
                  e->title);
    win_print(w, 0, row, 1, line);
}

void list_header(scr_window* w) {
    char line[100];
    std::snprintf(line, sizeof line, "Total Reports = %6d Size = %6dK", total_reports, total_kb);
    win_print(w, 0, 0, 40, line);
    // The blanks wipe the word when the filter is switched on.
    win_print(w, 0, 0, 77, only_unprinted ? "   " : msg_text(SM_ALL));
    std::snprintf(line, sizeof line, "Tagged = %-3d", reports ? reports->tagged_count : 0);
    win_print(w, 0, 2, 66, line);
}

// In the order of the buttons in report_list_menu, whose result is compared with these values
// directly.
enum : int {
    L_PRINT, L_SHOW, L_REMOVE, L_TAG, L_UNTAG, L_DETAIL, L_FLAG, L_ALL, L_UNPRINTED, L_OTHER, L_XTRA, L_WINDOW
};

// The list menu's last chosen option, repeated by a selection on a row.
int last_choice = -1;

// The list menu: the number of entries changing ends it (the list view is rebuilt).
int report_list_menu(scr_window* w) {
    // The count of the list's entries, not of the rows the filter lets through.
    int entries = reports->entries->count;
    for (;;) {
        // Set on each pass, because Detail clears it.
        reports->in_list_screen = 1;
        list_header(w);
        menu_item items[] = {
            {22, 1, 11324, 11364, 0, 0, 0, "Print", nullptr},
            {-1, -1, 11326, 11365, 0, 0, 0, "Show", nullptr},
            {-1, -1, 10, 11366, 0, 0, 0, "Remove", nullptr},
            {-1, -1, 0, 11368, 0, 0, 0, "Tag", nullptr},
            {-1, -1, 0, 11370, 0, 0, 0, "U&ntag-All", nullptr},
            {-1, -1, 0, 11372, 0, 0, 0, "Detail", nullptr},
            {-1, -1, 0, 11373, 0, 0, 0, "Flag", nullptr},
            {-1, -1, 0, 11322, 0, 0, 0, "All", nullptr},
            {-1, -1, 0, 11376, 0, 0, 0, "Unprinted", nullptr},
            {-1, -1, 0, 11333, 0, 0, 0, "Other", nullptr},
            {-1, -1, 0, 11335, 0, 0, 0, "Xtra", nullptr},
            {-1, -1, 0, 11374, 0, 0, 0, "Window", nullptr},
        };
        int r = btn_bar_select(w, items, 12, 0, 1, 0);
        if (r == KEY_HOME) return -1;
        if (r == KEY_DOWN) slist_next();
        else if (r == KEY_UP) slist_prev();
        else if (r == KEY_PAGEDOWN) slist_page_down();
        else if (r == KEY_PAGEUP) slist_page_up();
        else if (r == KEY_MOUSE_POS) slist_mouse();  // a click moves the cursor to the row
        else if (r == KEY_TEXT_DBLCLICK && last_choice >= 0) {
            slist_mouse();  // a selection on a row: the cursor there, the last option again
            // The row is clicked first and the option put in place of the key, so the command
            // below runs on the new row.
            r = last_choice;
        }
        // The commands work on reports->current, so it follows the cursor before one of them runs.
        reports->current = slist_current();
        if (r < 0) continue;
        last_choice = r;
        switch (r) {
        case L_PRINT:
        case L_OTHER: print_reports(r == L_OTHER); break;
        case L_SHOW:
        case L_WINDOW: view_report(r == L_SHOW); break;
        case L_XTRA: extra_menu(w); break;
        case L_REMOVE: remove_reports(true); break;
        case L_TAG:
            // One row changed, so just that one is drawn. The cursor then moves down, so that
            // repeated Tag marks one report after another; on the last row it stays.
            toggle_tag(reports->current);
            slist_draw_current();
            if (reports->current < report_count() - 1) slist_next();
            break;
        case L_UNTAG:
            if (reports->tagged_count > 0) {
                untag_all();
                // Tags may have gone from several rows, so the page is drawn again.
                slist_show(slist_current(), -1);
            }
            break;
        case L_DETAIL: {
            scr_window* d = win_create(nullptr, 0, 16, 60, 3, 10);
            if (!d) {
                spool_msg(msg_text(SM_NO_WINDOW));
                break;
            }
            win_set_title(d, msg_text(SM_REPORT_MANAGER));
            draw_main_labels(d);
            // While one report is shown in detail, commands such as mail must take that report and
            // not the tagged ones.
            reports->in_list_screen = 0;
            if (load_current_report(true, true)) single_report_menu(d, false);
            win_delete(d);
            break;
        }
        case L_FLAG:
            flag_reports();
            slist_show(slist_current(), -1);
            break;
        case L_ALL:
            // Turns the filter over and returns, since the rows have to be filtered and sorted
            // again by the caller.
            only_unprinted = !only_unprinted;
            return 0;
        case L_UNPRINTED: print_unprinted_option(); break;
        default: break;
        }
        // A command added or removed entries; the caller rebuilds the list and corrects the
        // position.
        if (reports->entries->count != entries) return 0;
    }
}

void report_list_screen() {
    scr_window* w = win_create(nullptr, 0, 23, 80, 0, 0);
    if (!w) {
        spool_msg(msg_text(SM_NO_WINDOW));
        return;
    }
    win_set_title(w, msg_text(SM_REPORT_MANAGER));
    win_print(w, 0, 2, 1, "Seq");
    win_print(w, 0, 2, 6, "File");
    win_print(w, 0, 2, 23, msg_text(SM_PRINTED));
    win_print(w, 0, 2, 31, "Date/Time   ");
    win_print(w, 0, 2, 44, "Pages");
    win_print(w, 0, 2, 51, "Report Name");
    list_window = w;
    // Each pass filters, sorts and draws anew, and the menu comes back here when that view is out
    // of date.
    for (;;) {
        if (only_unprinted) filter_reports(is_unprinted);
        else clear_filter();
        if (report_count() < 1) {
            // No report to list: the menu of an empty list, whose "All" shows the others.
            list_header(w);
            slist_init(w, 4, 20, 0, draw_row);
            slist_show(0, -1);
            if (no_report_menu(w, true) < 0) break;
            // If the filter hid the reports, say two that are both printed, turning it over brings
            // them back.
            only_unprinted = !only_unprinted;
            continue;
        }
        sort_reports();
        slist_init(w, 4, 20, report_count(), draw_row);
        // Removing the last of five reports leaves position 4 with a count of 4, so the cursor
        // goes to 3. A negative position goes to the last row.
        int at = reports->current < report_count() ? reports->current : report_count() - 1;
        slist_show(at < 0 ? report_count() - 1 : at, -1);
        if (report_list_menu(w) < 0) break;
    }
    // Cleared on leaving, so that later commands on a single report do not take the tags.
    reports->in_list_screen = 0;
    list_window = nullptr;
    win_delete(w);
}

}  // namespace

int view_xml_report() {
    // The viewer opens the report by its path, so the spooler's own hold on it is given up first;
    // the name is still in current_report.
    close_report();
    std::string path = report_dir;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    path += current_report.name;
    // A viewer that does not start is not ended either: 0 comes back, and 1 after a completed
    // view.
    if (viewer_start(path.c_str(), 1) != 0) return 0;
    viewer_set_pages(path.c_str(), int(current_report.pages), 0);
    viewer_end(path.c_str());
    return 1;
}

int view_report(bool full_width) {
    report_entry* e = reports ? report_at(reports->current) : nullptr;
    // Reads the report anew, which also sets is_xml for the choice below.
    if (!e || stat_report(e->file_name, 1, 1) < 0) return -1;
    // The viewer library shows an XML report in its own way, so full_width has no part in it.
    if (current_report.is_xml) return view_xml_report();
    return view_plain_report(full_width, reports->in_list_screen != 0);
}

int report_manager(int, char**, bool named) {
    // A second call while the flag is set beeps and returns -1, because the screens share their
    // state.
    if (running) return scr_beep(), -1;
    running = true;
    batch_mode = 0;
    // The spool operations put their questions through these two, which here open a box on the
    // screen.
    spool_confirm = confirm_question;
    confirm_spooling_change = confirm_spooling;
    only_unprinted = user_settings.list_filter == "Y";
    if (!named) std::snprintf(report_pattern, sizeof report_pattern, "?*");
    scan_reports();
    // With several reports and no name given, the list comes up at once on its last entry, and
    // leaving it ends the manager without the main screen.
    if (!named && report_count() >= 2) {
        reports->current = report_count() - 1;
        report_list_screen();
        return 0;
    }
    bool single = named || report_count() == 1;
    scr_window* w = win_create(nullptr, 0, 16, 70, 0, 0);
    if (!w) {
        spool_msg(msg_text(SM_NO_WINDOW));
        return 0;
    }
    win_set_title(w, msg_text(SM_REPORT_MANAGER));
    // Set against the right edge of the 70 columns: a path of 20 characters starts at column 50,
    // one of 70 or more at 0.
    win_print(w, 0, 0, 70 - int(report_dir.size()) > 0 ? 70 - int(report_dir.size()) : 0, report_dir.c_str());
    draw_main_labels(w);
    for (;;) {
        status_clear();
        only_unprinted = user_settings.list_filter == "Y";
        bool shown_only = false;
        if (single) {
            scan_reports();
            if (report_count() >= 1) reports->current = 0;
            // When the report loads, the first pass goes straight to its menu; otherwise the
            // pattern is cleared and the user enters one.
            shown_only = report_count() >= 1 && load_current_report(true, true);
            if (shown_only) {
                show_report_details(w);
                close_report();
                main_fields_show(w, true);
            } else {
                main_fields_clear_pattern();
            }
            // For the first pass; later ones start with field entry.
            single = false;
        } else if (!keep_screen_values) {
            main_fields_clear_pattern();
        }
        // Escape leaves the manager unless the pattern was a full name; then the number of reports
        // found decides how it goes on.
        if (!shown_only && main_fields_entry(w, false) == -1 && !main_pattern_is_full_name()) break;
        // Keeping the values holds for one entry; left set, it would stop the next report from
        // bringing its own form and printer.
        keep_screen_values = false;
        int n = report_count();
        if (n == 0) {
            status_show(msg_text(SM_NO_REPORTS_FOUND));
            // Leaving this menu ends the manager; another answer goes back to the entry.
            if (no_report_menu(w) < 0) break;
        } else if (n == 1) {
            reports->current = 0;
            int r = single_report_menu(w, true);
            if (r == -1) break;
            // The next pass then neither clears the pattern nor replaces the form and printer.
            if (r == OPT_CORRECT) keep_screen_values = true;
            else if (r == OPT_PRINT || r == OPT_SHOW) break;
        } else {
            // The list opens on its last entry, and leaving it leads back to the field entry.
            reports->current = n - 1;
            report_list_screen();
        }
    }
    win_delete(w);
    return 0;
}
