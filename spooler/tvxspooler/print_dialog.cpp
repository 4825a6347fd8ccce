// The print settings dialog, the printer list window and the Print, Other and Unprinted
// commands of the report manager.
#include "spooler/tvxspooler/print_dialog.h"
#include "spooler/tvxspooler/forms_screens.h"
#include "spooler/tvxspooler/pick_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include "foundation/catalogue.h"
#include "screen/form.h"
#include "screen/input.h"
#include "screen/keys.h"
#include "screen/lists.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "spooler/field_text.h"
#include "spooler/forms.h"
#include "spooler/messages.h"
#include "spooler/print_checks.h"
#include "spooler/printers.h"
#include "spooler/report_list.h"
#include "spooler/report_text.h"
#include "spooler/spool_ops.h"
#include "spooler/user_defaults.h"

namespace {

// Lets the user choose printer, form and page values and starts the print for the current report,
// the tagged ones or the unprinted ones. The choices gather in the global print_selection, which
// the two entry points at the end save first and restore afterwards, so that one command does not
// change the next. The dialog keeps its field texts in dlg, shared by its check and list-key
// callbacks; numbers are made from them when it closes. Page length is a process-wide setting and
// is changed just for the duration of a print.
bool tagged_set() { return reports && reports->in_list_screen && reports->tagged_count > 0; }

// --- The printer list window ---

const std::vector<std::string>* shown_names = nullptr;

// Drawing callback of the list. An item outside the names is drawn as 25 blanks, which wipes what
// an earlier page left in that cell; longer names are cut to the same width.
void draw_name(int highlight, int item, int row, int col, scr_window* w) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "%-25.25s", item >= 0 && item < int(shown_names->size()) ? (*shown_names)[size_t(item)].c_str() : "");
    win_print(w, highlight ? uint32_t(SO_REVERSE) : 0u, row, col, cell);
}

// The names in a window of two columns of ten; with type-ahead typed letters position the
// cursor (the typed text starts again after a second without a key, or past 15 characters).
// The chosen index, or -1 when the user left.
int printer_list_window(const std::vector<std::string>& names, bool typeahead) {
    scr_window* w = win_create(nullptr, 0, 14, 52, -1, -1);
    if (!w) {
        status_show(msg_text(SM_NO_WINDOW));
        return -1;
    }
    win_set_title(w, msg_text(SM_PRINTERS_TITLE));
    win_print(w, 0, 13, 1, msg_text(SM_PRINTERS_SELECT));
    // Must be set before clist_show_page, because draw_name reads the names through this pointer.
    // names therefore has to live until the window is deleted.
    shown_names = &names;
    // The window may open over a screen with a list of its own; that state is put aside here and
    // brought back by clist_pop.
    clist_state* saved = clist_push();
    clist_init(w, 2, 1, 25, 10, 2, int(names.size()), draw_name);
    clist_show_page(0, 0);
    status_show(msg_text(SM_PRINTERS_TYPE));
    pick_list pick;
    // Without names the key loop ignores printable keys, so an unsorted list is moved through with
    // the cursor keys alone.
    if (typeahead) pick.names = &names;
    int chosen = pick_list_run(w, pick);
    status_clear();
    clist_pop(saved);
    shown_names = nullptr;
    win_delete(w);
    return chosen;
}

// The sorted list with type-ahead: the chosen name becomes the selection's printer. 0, or -1.
int printer_choose_sorted() {
    // Sorts a copy, so printer_names keeps its order for others. The index from the window belongs
    // to this copy and must be looked up in it.
    std::vector<std::string> names = printer_names;
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return compare_printer_names(a, b) < 0; });
    int i = printer_list_window(names, true);
    if (i < 0) return -1;
    print_selection.printer_name = names[size_t(i)];
    return 0;
}

}  // namespace

int printer_choose() {
    int i = printer_list_window(printer_names, false);
    if (i < 0) return -1;
    print_selection.printer_name = printer_names[size_t(i)];
    return 0;
}

namespace {

// The list key of the dialog's printer field: the printers of the selection's form when the
// forms file has it, else every printer in list order with the form set to none.
int printer_field_list() {
    if (!usable_forms.empty() && !print_selection.form_name.empty() && print_selection.form_name != no_form() &&
        find_form(print_selection.form_name.c_str(), nullptr))
        return form_choose_same_name();
    print_selection.form_name = no_form();
    if (printer_choose() != 0) return -1;
    // These values belong to the form that has just been dropped and must not travel to the new
    // printer.
    print_selection.printcap_name.clear();
    print_selection.preprinted_form.clear();
    print_selection.description.clear();
    return 0;
}

// --- The print settings dialog ---

struct dialog_fields {
    // Text buffers of the form fields, each one byte longer than the width given in
    // print_settings_dialog (30, 16 and 10). There is one instance for all callbacks, so only one
    // such dialog can be open at a time.
    char form[31], printer[17], from[11], to[11], copies[11], length[11];
    std::string report_form, last_form;
    unsigned pages = 0;
} dlg;

// Runs a check on a copy of the field and writes the copy back even when the check fails, as the
// check may have altered the text. A negative result becomes -1, everything else 0. check is a
// plain function pointer, so the lambdas below cannot capture; they reach dlg as a global.
template <size_t N>
int checked(char (&field)[N], int (*check)(std::string&)) {
    std::string s = field;
    int r = check(s);
    put_field(field, N, s);
    return r < 0 ? -1 : 0;
}

int form_check(char* text) {
    (void)text;
    return checked(dlg.form, [](std::string& s) { return check_form_field(s, dlg.report_form, dlg.last_form); });
}
int printer_check(char*) {
    int r = checked(dlg.printer, [](std::string& s) { return check_print_printer(s); });
    if (r != 0) return r;
    put_field(dlg.form, sizeof dlg.form, print_selection.form_name);
    return 3;  // the form may have changed: every field is shown again
}
int from_check(char*) { return checked(dlg.from, [](std::string& s) { return check_from_page(s, dlg.pages); }); }
int to_check(char*) {
    // The from page is taken from the present text of its field, so a change made there counts at
    // once.
    return checked(dlg.to, [](std::string& s) { return check_to_page(s, values_of(dlg.from, "", "", "").from_page); });
}
int copies_check(char*) { return checked(dlg.copies, [](std::string& s) { return check_copies(s); }); }
int length_check(char*) { return checked(dlg.length, [](std::string& s) { return check_page_length(s); }); }

int form_list_key(int) {
    if (form_choose_all() != 0) return -1;
    // Both fields are refreshed, since the choice of a form may bring another printer with it.
    // When the user leaves the list, the field texts stay as they were.
    put_field(dlg.form, sizeof dlg.form, print_selection.form_name);
    put_field(dlg.printer, sizeof dlg.printer, print_selection.printer_name);
    return 0;
}

int printer_list_key(int) {
    if (printer_field_list() != 0) return -1;
    put_field(dlg.printer, sizeof dlg.printer, print_selection.printer_name);
    put_field(dlg.form, sizeof dlg.form, print_selection.form_name);
    return 0;
}

}  // namespace

// Returns 0 with values filled in, or -1 with values untouched. length_closed locks the page
// length field, for prints where one length cannot be set. The caller prepares print_selection,
// from which the fields are preset.
int print_settings_dialog(bool length_closed, print_values& values) {
    const bool tagged = tagged_set();
    put_field(dlg.form, sizeof dlg.form, print_selection.form_name.empty() ? no_form() : print_selection.form_name);
    put_field(dlg.printer, sizeof dlg.printer, print_selection.printer_name);
    put_field(dlg.from, sizeof dlg.from, "1");
    // Together with the 1 above, this range covers a whole report of up to 9999 pages.
    put_field(dlg.to, sizeof dlg.to, "9999");
    put_field(dlg.copies, sizeof dlg.copies, "1");
    put_field(dlg.length, sizeof dlg.length, std::to_string(spool_page_length));
    dlg.report_form = print_selection.form_name;
    dlg.last_form = print_selection.form_name;
    // Tagged reports have no common page count, so 0 stands in for it.
    dlg.pages = tagged ? 0 : current_report.pages;
    std::string title = msg_text(tagged ? SM_PRINT_TAGGED : SM_PRINT_ONE);
    if (!print_selection.form_name.empty() && print_selection.form_name != no_form())
        title += " - " + print_selection.form_name;
    static int32_t open_state = 1, closed_state = 0;
    // The form reads a field's state through a pointer. For a tagged set both page fields are
    // closed and keep their preset range.
    int32_t* pages_state = tagged ? &closed_state : &open_state;
    form_label labels[] = {
        {1, 0, 0, 12, 0, SM_FORM_LABEL, nullptr},   {2, 0, 0, 12, 0, SM_PRINTER_LABEL, nullptr},
        {3, 0, 0, 12, 0, SM_FROM_LABEL, nullptr},   {4, 0, 0, 12, 0, SM_TO_LABEL, nullptr},
        {5, 0, 0, 12, 0, SM_COPIES_LABEL, nullptr}, {6, 0, 0, 12, 0, SM_LENGTH_LABEL, nullptr},
    };
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    // The widths and buffer sizes here must agree with the arrays in dialog_fields.
    form_field fields[] = {
        {1, 14, dlg.form, 30, 1, 31, form_check, SM_FORM_HELP, nullptr, form_list_key, nullptr},
        {2, 14, dlg.printer, 16, 1, 17, printer_check, SM_PRINTER_HELP, nullptr, printer_list_key, nullptr},
        {3, 14, dlg.from, 10, 1, 11, from_check, SM_FROM_HELP, pages_state, nullptr, nullptr},
        {4, 14, dlg.to, 10, 1, 11, to_check, SM_TO_HELP, pages_state, nullptr, nullptr},
        {5, 14, dlg.copies, 10, 1, 11, copies_check, SM_COPIES_HELP, nullptr, nullptr, nullptr},
        {6, 14, dlg.length, 10, 1, 11, length_check, 0, length_closed ? &closed_state : &open_state, nullptr,
         nullptr},
    };
    menu_item buttons[] = {{8, 2, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    int r = popup_form(9, 50, -1, -1, title.c_str(), labels, 6, fields, 6, buttons, 2, 0, form_button_cb, 1);
    if (r == -1) return -1;
    // The printer is taken over from the field text, so a typed name counts as much as one picked
    // from the list.
    print_selection.printer_name = dlg.printer;
    values = values_of(dlg.from, dlg.to, dlg.copies, dlg.length);
    return 0;
}

namespace {

// The page length of the dialog for the prints it makes; the process's own afterwards.
struct page_length_scope {
    // The initialiser runs before the constructor body, so the old length is kept before it is
    // replaced. With 70 in force and 66 from the dialog, prints run at 66 and the destructor
    // brings back 70 on every way out of the block.
    int saved = spool_page_length;
    explicit page_length_scope(int length) { spool_page_length = length; }
    ~page_length_scope() { spool_page_length = saved; }
};

// The form type all tagged reports share: empty when they differ or have none.
std::string common_tagged_form() {
    std::string common;
    bool first = true;
    for (report_entry* e = reports->first_tagged; e; e = e->next_tagged) {
        if (first) common = e->form_type;
        else if (strcasecmp(common.c_str(), e->form_type) != 0) return "";
        first = false;
    }
    return common;
}

// The forms file's entry for the form (any printer) gives printer, capability and pre-printed
// form.
void preset_from_form(const std::string& form) {
    if (form.empty() || form == no_form()) return;
    if (const form_entry* f = find_form(form.c_str(), nullptr)) {
        // form may be print_selection.form_name itself, as in print_one, so it must not be read as
        // the old name from here on.
        print_selection.form_name = f->form_name;
        print_selection.printer_name = f->printer_name;
        print_selection.printcap_name = f->printcap_name;
        print_selection.preprinted_form = f->preprinted_form;
    }
}

// Whether the current report keeps its own page length (its text is paged by form feeds).
bool paged_by_form_feeds() { return !current_report.is_xml && report_text_start() == 0 && report_paged_by_ff; }

int print_tagged(bool other) {
    preset_from_form(common_tagged_form());
    print_values v;
    // Other asks for nothing but a printer; otherwise the full dialog opens. Leaving either one
    // returns 0 with nothing printed.
    if (other ? printer_choose_sorted() != 0 : print_settings_dialog(true, v) != 0) return 0;
    page_length_scope length(v.page_length);
    return print_tagged_reports(print_selection.printer_name.c_str(), v.copies, v.from_page, v.to_page);
}

// Returns -1 when there is no current report or it cannot be read, and 0 when the user backs out.
// After stat_report succeeds, every way out passes through close_report.
int print_one(bool other, const print_values* on_screen) {
    report_entry* e = report_at(reports->current);
    if (!e || stat_report(e->file_name, 1, 1) < 0) return -1;
    if (!reprint_confirmed()) return close_report(), 0;
    print_values v;
    v.page_length = spool_page_length;
    // Values set on the viewer's screen replace the defaults only when the command comes from
    // there and not from the list.
    if (on_screen && !reports->in_list_screen) v = *on_screen;
    // There are three ways on: Other, or a viewer without a printer, asks for one from the sorted
    // list; the list screen opens the dialog; a viewer that already has a printer prints at once.
    if (other || (!reports->in_list_screen && print_selection.printer_name.empty())) {
        if (printer_choose_sorted() != 0) return close_report(), 0;
    } else if (reports->in_list_screen) {
        print_selection.form_name = current_report.form_type[0] ? current_report.form_type : no_form();
        print_selection.printer_name = user_settings.default_printer;
        print_selection.printcap_name.clear();
        print_selection.preprinted_form.clear();
        // Runs after the default printer is set, so that the forms file wins: a form entered there
        // for lp2 opens the dialog with lp2, an unknown form with the user's default.
        preset_from_form(print_selection.form_name);
        if (print_settings_dialog(paged_by_form_feeds(), v) != 0) return close_report(), 0;
    }
    // The report had to stay open until here for its form type and for the paging test of the
    // dialog.
    close_report();
    page_length_scope length(v.page_length);
    return print_one_report(print_selection.printer_name.c_str(), v.copies, v.from_page, v.to_page);
}

}  // namespace

int print_reports(bool other, const print_values* on_screen) {
    if (!reports) return 0;
    // The copy is restored whatever the outcome, including when the user backs out.
    print_selection_rec saved = print_selection;
    int printed = tagged_set() ? print_tagged(other) : print_one(other, on_screen);
    print_selection = saved;
    return printed;
}

int print_unprinted_option() {
    print_selection_rec saved = print_selection;
    print_selection.form_name = no_form();
    print_values v;
    int printed = 0;
    // A negative from page is passed on as 0, others unchanged. Leaving the dialog skips the print
    // and returns 0.
    if (print_settings_dialog(true, v) == 0)
        printed = print_all_unprinted(print_selection.printer_name.c_str(), 1, v.from_page >= 0 ? v.from_page : 0,
                                      false);
    print_selection = saved;
    return printed;
}
