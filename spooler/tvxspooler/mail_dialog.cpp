// The mail dialog of the report manager and its recipient picker.
#include "spooler/tvxspooler/mail_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/catalogue.h"
#include "screen/form.h"
#include "screen/lists.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "spooler/field_text.h"
#include "spooler/messages.h"
#include "spooler/recipients.h"
#include "spooler/report_list.h"
#include "spooler/spool_ops.h"
#include "spooler/tvxspooler/pick_list.h"

namespace {

// Collects users, a subject and five text lines in a popup form and hands them to mail_reports.
// The recipient list in md.list ties the parts together: the picker toggles its entries, and the
// check of the users field makes the selection again from the typed words. The picker's callbacks
// reach the same list through a pointer that is set while its window runs. The list is made when
// the dialog starts and freed after the mail has gone out, so the field callbacks depend on the
// dialog being open.
enum : int {
    MSG_PICKER_TITLE = 6003,
    MSG_DESCRIPTION = 6004,
    MSG_HOST = 6005,
    MSG_SELECT_USER = 6006,
    MSG_TYPE_NAME = 6007,
    MSG_MORE_BEFORE = 6011,
    MSG_MORE_BOTH = 6012,
    MSG_MORE_AFTER = 6013,
};
// Two columns of 25 fill 50 of the window's 51 columns, and ten rows of them make a page of 20
// users.
enum : int { PICKER_ROWS = 16, PICKER_COLS = 51, CELL = 25, CELL_ROWS = 10, CELL_COLS = 2 };

// The callbacks below use this without a null test, so it must be set before the list is first
// drawn.
recipient_list* picking = nullptr;
// Filled in the order of the entries, so one index serves for both.
std::vector<std::string> picking_names;

// An item past the end gives a blank cell, which wipes what an earlier page left there.
void draw_user(int highlight, int item, int row, int col, scr_window* w) {
    std::string cell;
    if (item >= 0 && item < int(picking->entries.size())) {
        const recipient* r = picking->entries[size_t(item)];
        cell = std::string(r->selected ? "*" : " ") + r->user_name;
    }
    // Pads and also cuts: after the mark, 24 characters of the user name fit.
    cell.resize(CELL, ' ');
    win_print(w, highlight ? uint32_t(SO_REVERSE) : 0u, row, col, cell.c_str());
}

void user_moved(scr_window* w, int index) {
    const recipient* r = index >= 0 && index < int(picking->entries.size()) ? picking->entries[size_t(index)] : nullptr;
    std::string full = r ? r->full_name : "", host = r ? r->mail_host : "";
    // The fixed width overwrites the rest of a longer name shown for the user before.
    full.resize(30, ' ');
    host.resize(20, ' ');
    win_print(w, 0, 13, 17, full.c_str());
    win_print(w, 0, 14, 17, host.c_str());
    const int count = int(picking->entries.size()), page = CELL_ROWS * CELL_COLS;
    std::string more(10, ' ');
    if (count > page) {
        // With 45 users and a page of 20, index 5 gives "after" (25 < 45, 5 < 20), index 22 gives
        // both (42 < 45), and index 41 gives "before" (61 is past the end). A list that fits on
        // one page shows blanks.
        bool after = index + page < count, before = index >= page;
        more = msg_text(!after ? MSG_MORE_BEFORE : before ? MSG_MORE_BOTH : MSG_MORE_AFTER);
    }
    win_print(w, 0, 0, PICKER_COLS - int(more.size()), more.c_str());
}

// The index must be that of an entry. The change goes through set_recipient_selected with the
// list, as in users_check, and not straight into the flag.
void toggle_user(int index) {
    recipient* r = picking->entries[size_t(index)];
    set_recipient_selected(picking, r, r->selected ? 0 : 1);
}

// The picker over the list: Enter toggles a user; the result is 1 when any user is picked.
int user_picker_window(recipient_list* list) {
    // Starting at 53 from the right edge, the 51 columns leave two free beside the window.
    scr_window* w = win_create(nullptr, 0, PICKER_ROWS, PICKER_COLS, -1, SCR_NOMINAL_COLS - 53);
    if (!w) {
        status_show(msg_text(SM_NO_WINDOW));
        return 0;
    }
    win_set_title(w, msg_text(MSG_PICKER_TITLE));
    win_print(w, 0, 13, 1, msg_text(MSG_DESCRIPTION));
    win_print(w, 0, 14, 1, msg_text(MSG_HOST));
    win_print(w, 0, 15, 1, msg_text(MSG_SELECT_USER));
    picking = list;
    picking_names.clear();
    for (const recipient* r : list->entries) picking_names.push_back(r->user_name);
    // Sets the list state in use aside while the picker has its own; clist_pop puts it back before
    // the window goes.
    clist_state* saved = clist_push();
    clist_init(w, 2, 1, CELL, CELL_ROWS, CELL_COLS, int(list->entries.size()), draw_user);
    clist_show_page(0, 0);
    status_show(msg_text(MSG_TYPE_NAME));
    pick_list pick;
    pick.names = &picking_names;
    pick.typeahead_limit = 30;
    pick.typeahead_pause = std::chrono::milliseconds(2000);
    pick.toggles = true;
    pick.toggle = toggle_user;
    pick.moved = user_moved;
    pick_list_run(w, pick);
    status_clear();
    clist_pop(saved);
    picking = nullptr;
    win_delete(w);
    // Counts the whole list, so users selected before the picker was opened count too.
    return count_selected_recipients(list) > 0 ? 1 : 0;
}

// Kept at file level because the field callbacks get no pointer to the dialog. The buffers hold 50
// characters and the end mark, the sizes given in the form's field table.
struct {
    char users[51], subject[51];
    char text[5][51];
    recipient_list* list = nullptr;
} md;

// The list key of the user-names field.
int users_list_key(int) {
    // The picker also returns 0 when its window could not be made, so the selection is counted
    // here again. With nobody selected the typed text stays.
    if (user_picker_window(md.list) == 0 && count_selected_recipients(md.list) == 0) return 0;
    put_field(md.users, recipient_field_text(md.list, md.users));
    return 0;
}

// A text ending in "..." is the shortened display of a longer selection and stays. Otherwise
// the selection is made again from the words: addresses stay addresses, names of the list
// select their user; every word stays in the text.
int users_check(char*) {
    std::string text = md.users;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Leaves before the selection is cleared: the text names just a part of it, and rebuilding
    // from the words would lose the rest.
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0) return 0;
    // Cleared first, so that a user whose name was deleted from the field is no longer selected.
    clear_recipient_selection(md.list);
    std::istringstream in(text);
    std::string joined;
    for (std::string word; in >> word;) {
        // Names match in either case. "ab   CD" selects the users ab and cd if the list has them,
        // and the field then reads "ab CD".
        if (!is_mail_address(word))
            for (recipient* r : md.list->entries)
                if (strcasecmp(r->user_name.c_str(), word.c_str()) == 0) set_recipient_selected(md.list, r, 1);
        joined += (joined.empty() ? "" : " ") + word;
    }
    put_field(md.users, joined);
    // A blank field is refused; by then the old selection is already cleared.
    if (joined.empty()) {
        spool_msg(msg_text(SM_USERS_MANDATORY));
        return -1;
    }
    return 0;
}

// The subject and the text lines may stay empty.
int any_text(char*) { return 0; }

}  // namespace

int mail_dialog() {
    md.list = recipient_list_new();
    put_field(md.users, "");
    for (auto& t : md.text) t[0] = '\0';
    // Tags count while the list screen is in front; from a single report's menu the mail is for
    // the current report.
    const bool tagged = reports && reports->in_list_screen && reports->tagged_count > 0;
    std::string subject;
    if (!tagged) {
        report_entry* e = reports ? report_at(reports->current) : nullptr;
        if (!e || stat_report(e->file_name, 1, 1) < 0) {
            recipient_list_free(md.list);
            return -1;
        }
        // One report offers its title as the subject, while tagged reports start with an empty
        // one.
        subject = current_report.title;
        close_report();
    }
    put_field(md.subject, subject);
    form_label labels[] = {{1, 0, 0, 0, 0, SM_USERS_LABEL, nullptr},
                           {3, 0, 0, 0, 0, SM_SUBJECT_LABEL, nullptr},
                           {5, 0, 0, 0, 0, SM_MAIL_TEXT_LABEL, nullptr}};
    // The table holds message numbers; the texts are looked up here, when the dialog opens.
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    form_field fields[7] = {
        {1, 14, md.users, 50, 1, 51, users_check, SM_USERS_HELP, nullptr, users_list_key, nullptr},
        {3, 14, md.subject, 50, 1, 51, any_text, SM_SUBJECT_HELP, nullptr, nullptr, nullptr},
    };
    // Fields 2 to 6 take rows 5 to 9, beginning beside the text label.
    for (int i = 0; i < 5; i++) fields[2 + i] = {5 + i, 14, md.text[i], 50, 1, 51, any_text, SM_MAIL_TEXT_HELP, nullptr, nullptr, nullptr};
    menu_item buttons[] = {{11, 2, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    int r = popup_form(12, 70, -1, -1, msg_text(SM_MAIL_TITLE), labels, 3, fields, 7, buttons, 2, 0, form_button_cb, 1);
    int result = -1;
    std::string users = md.users;
    // A blank users field sends nothing even if the form did not end with -1, and the result stays
    // -1.
    if (r != -1 && users.find_first_not_of(' ') != std::string::npos) {
        std::vector<std::string> lines;
        for (auto& t : md.text) lines.push_back(t);
        result = mail_reports(users, md.list, md.subject, lines);
    }
    // Freed after mail_reports, which still needs the selection.
    recipient_list_free(md.list);
    md.list = nullptr;
    return result;
}
