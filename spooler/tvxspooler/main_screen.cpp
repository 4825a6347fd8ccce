// The report manager's main screen: its labels, the details of the current report and the
// entry fields (pattern, form, printer, pages, copies, page length) with their checks.
#include "spooler/tvxspooler/main_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/catalogue.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/lists.h"
#include "screen/menu.h"
#include "screen/popup.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "spooler/field_text.h"
#include "spooler/forms.h"
#include "spooler/messages.h"
#include "spooler/print_checks.h"
#include "spooler/printers.h"
#include "spooler/report_dirs.h"
#include "spooler/report_list.h"
#include "spooler/report_text.h"
#include "spooler/spool_ops.h"
#include "spooler/user_defaults.h"
#include "spooler/tvxspooler/pick_list.h"

// Holds the texts of the seven entry fields and turns them into the current report, the print
// selection and the print values. The pattern field drives the rest: its check searches the
// reports and, when one is found, loads it, which fills the other fields. The remaining checks
// hand their text to the shared print checks, and several write the corrected text back. Form and
// printer are kept twice, in the fields and in print_selection, so a change on one side has to be
// carried to the other. The choice of a report directory is a popup list of its own at the end.
bool keep_screen_values = false;

namespace {

// The field table points into these buffers, and each has room for the field's width and the end
// mark.
struct screen_fields {
    char pattern[11], form[31], printer[17], from[11], to[11], copies[11], length[11];
} sf;
// True when the pattern names one report, without '?' or blank; the manager asks for it when entry
// is left with escape.
bool full_name = false;
// The form name as of the last load, handed to the form check along with the entered one.
std::string last_form;
// 1 opens a field to entry, 0 just shows it. The table holds pointers to these, so a change here
// takes effect without touching the table; both page fields share one state.
int32_t pattern_state = 1, pages_state = 1, length_state = 1;
// Set during field entry, so that the pattern check knows where to draw the details; null at other
// times.
scr_window* entry_window = nullptr;

// The order must match the checks in set_validators, and the rows must match the labels in
// draw_main_labels. The checks are still null here because they are defined further down.
form_field fields[] = {
    {2, 18, sf.pattern, 10, 1, 11, nullptr, SM_PATTERN_HELP, &pattern_state, nullptr, nullptr},
    {6, 18, sf.form, 30, 1, 31, nullptr, SM_FORM_HELP, nullptr, nullptr, nullptr},
    {8, 18, sf.printer, 16, 1, 17, nullptr, SM_PRINTER_HELP, nullptr, nullptr, nullptr},
    {9, 18, sf.from, 10, 1, 11, nullptr, SM_FROM_HELP, &pages_state, nullptr, nullptr},
    {10, 18, sf.to, 10, 1, 11, nullptr, SM_TO_HELP, &pages_state, nullptr, nullptr},
    {11, 18, sf.copies, 10, 1, 11, nullptr, SM_COPIES_HELP, nullptr, nullptr, nullptr},
    {12, 18, sf.length, 10, 1, 11, nullptr, 0, &length_state, nullptr, nullptr},
};
constexpr int FIELD_COUNT = int(sizeof fields / sizeof fields[0]);

// An empty form name is shown as the no_form() text; main_fields_entry turns a blank field back
// into it.
void sync_selection_fields() {
    put_field(sf.form, print_selection.form_name.empty() ? no_form() : print_selection.form_name);
    put_field(sf.printer, print_selection.printer_name);
}

// The user check of a wildcard: every user's reports are searched (the pattern names no user).
// Entry ends unless exactly one report was found and could not be loaded or the values are kept.
int search_reports() {
    status_show(msg_text(SM_SEARCHING));
    report_user[0] = '\0';
    scan_reports();
    put_field(sf.from, "1");
    put_field(sf.to, "9999");
    // None or several: the caller picks the next screen from the count, so nothing is loaded here.
    if (report_count() != 1) return 2;
    reports->current = 0;
    if (!load_current_report(true, true)) return 0;
    if (entry_window) show_report_details(entry_window);
    // The details stay in current_report after the close, so later checks can still use the page
    // count and form type.
    close_report();
    return keep_screen_values ? 0 : 2;
}

// -1 refuses the pattern, 2 ends the entry, and 3 shows the fields again.
int pattern_check(char*) {
    std::string p = trimmed(sf.pattern);
    // "#p12" becomes "#P12".
    if (p.rfind("#p", 0) == 0) p[1] = 'P';
    if (p == "*.xml" || p == "*.XML") p = "?*.xml";
    // The wildcard test below looks for '?' or a blank, so a lone star needs the '?' to count as a
    // wildcard instead of a report name.
    if (p == "*") p = "?*";
    put_field(sf.pattern, p);
    // The text is already trimmed, so a blank found here lies inside it. An empty pattern searches
    // with "?*".
    if (p.empty() || p.find_first_of("? ") != std::string::npos) {
        full_name = false;
        std::snprintf(report_pattern, sizeof report_pattern, "%s", p.empty() ? "?*" : p.c_str());
        return search_reports();
    }
    full_name = true;
    std::snprintf(report_pattern, sizeof report_pattern, "%s", p.c_str());
    scan_reports();
    put_field(sf.from, "1");
    if (report_count() == 0) {
        put_field(sf.to, "1");
        char text[200];
        std::snprintf(text, sizeof text, "'%s' %s", p.c_str(), msg_text(SM_NOT_THERE));
        spool_msg(text);
        return -1;
    }
    // The load takes the entry at the current position, so that is set first.
    reports->current = 0;
    if (!load_current_report(true, true)) return -1;
    if (entry_window) show_report_details(entry_window);
    close_report();
    // Without a printer the entry goes on with the loaded values on display; with one, nothing is
    // left that must be entered.
    return print_selection.printer_name.empty() ? 3 : 2;
}

int form_check(char*) {
    std::string s = sf.form;
    // A report without a form type is checked against no_form(). The text goes back into the field
    // even when the check fails.
    int r = check_form_field(s, current_report.form_type[0] ? current_report.form_type : no_form(), last_form);
    put_field(sf.form, s);
    return r < 0 ? -1 : 0;
}

int printer_check(char*) {
    std::string s = trimmed(sf.printer);
    // An empty printer is accepted here and clears the selection's printer too.
    if (s.empty()) {
        print_selection.printer_name.clear();
        put_field(sf.printer, "");
        return 0;
    }
    int r = check_print_printer(s);
    put_field(sf.printer, s);
    if (r != 0) return -1;
    // The check works on print_selection, so the form field is brought in line with it. A refused
    // printer returns before this and leaves the form field alone.
    sync_selection_fields();
    return 3;  // form and description may have changed: every field is shown again
}

int from_check(char*) {
    std::string s = sf.from;
    int r = check_from_page(s, current_report.pages);
    put_field(sf.from, s);
    return r < 0 ? -1 : 0;
}
// The upper page is checked against the entered lower one, so the From field is converted first;
// the other values are not needed and passed empty.
int to_check(char*) { return check_to_page(sf.to, values_of(sf.from, "", "", "").from_page) < 0 ? -1 : 0; }
int copies_check(char*) { return check_copies(sf.copies) < 0 ? -1 : 0; }
int length_check(char*) { return check_page_length(sf.length) < 0 ? -1 : 0; }

bool validators_set = false;
void set_validators() {
    if (validators_set) return;
    int (*checks[])(char*) = {pattern_check, form_check, printer_check, from_check, to_check, copies_check, length_check};
    // Goes by position, so a new field needs its check at the same place in the list above.
    for (int i = 0; i < FIELD_COUNT; i++) fields[i].validate = checks[i];
    validators_set = true;
}

// Other states give an empty text, which show_report_details takes as the sign not to highlight.
const char* status_text(int16_t status) {
    switch (status) {
    case RPT_PRINTED: return msg_text(SM_PRINTED);
    case RPT_SPOOLING: return msg_text(SM_BEING_SPOOLED);
    case RPT_BATCHED: return msg_text(SM_BATCHED);
    default: return "";
    }
}

}  // namespace

void draw_main_labels(scr_window* w) {
    static const struct {
        int row;
        const char* text;
    } labels[] = {{2, "Name           :"}, {4, "Created/Printed:"}, {5, "Report size    :"},
                  {6, "Report form    :"}, {8, "Printer        :"}, {9, "From Page      :"},
                  {10, "To Page        :"}, {11, "Copies         :"}, {12, "Page length    :"}};
    // The texts are 16 characters wide with the colon last, which leaves two columns before the
    // fields at column 18.
    for (auto& l : labels) win_print(w, 0, l.row, 0, l.text);
}

// Each text is padded and cut to a fixed width, so a shorter one wipes what the previous report
// left on the screen.
void show_report_details(scr_window* w) {
    char line[400];
    std::snprintf(line, sizeof line, "%-8.8s", current_report.name);
    win_print(w, 0, 2, 18, line);
    std::snprintf(line, sizeof line, "%-46.46s", current_report.title);
    win_print(w, 0, 2, 28, line);
    std::time_t t = std::time_t(current_report.mtime);
    char date[40];
    ctime_r(&t, date);
    // ctime_r ends its 24 characters with a newline, which would break the line; it is cut off
    // here.
    date[24] = '\0';
    std::snprintf(line, sizeof line, "%-25s", date);
    win_print(w, 0, 4, 18, line);
    const char* st = status_text(current_report.status);
    std::snprintf(line, sizeof line, "%-13.13s", st);
    // The highlight depends on there being a text, otherwise an empty reverse bar would show.
    win_print(w, *st ? uint32_t(SO_REVERSE) : 0u, 4, 45, line);
    std::string size;
    // 3 pages, 5120 characters, width 80 and length 66 give "3 pages, 5120 characters  (width=80,
    // length=66)" with English messages. Values of 0 are left out, and with neither width nor
    // length the brackets go too.
    if (current_report.pages > 0)
        size += std::to_string(current_report.pages) + " " + msg_text(current_report.pages == 1 ? SM_PAGE : SM_PAGES) + ", ";
    size += std::to_string(current_report.size) + " " + msg_text(SM_CHARACTERS);
    if (current_report.width > 0 || current_report.length > 0) {
        size += "  (";
        if (current_report.width > 0) size += std::string(msg_text(SM_WIDTH)) + "=" + std::to_string(current_report.width);
        if (current_report.width > 0 && current_report.length > 0) size += ", ";
        if (current_report.length > 0)
            size += std::string(msg_text(SM_LENGTH)) + "=" + std::to_string(current_report.length);
        size += ")";
    }
    std::snprintf(line, sizeof line, "%-50.50s", size.c_str());
    win_print(w, 0, 5, 18, line);
    std::snprintf(line, sizeof line, "%-30.30s", current_report.form_type);
    win_print(w, 0, 6, 18, line);
    std::snprintf(line, sizeof line, "%-30.30s", print_selection.description.c_str());
    // Column 34 is the first one behind the 16 characters of the printer field.
    win_print(w, 0, 8, 34, line);
}

int load_current_report(bool show_errors, bool check_owner) {
    report_entry* e = reports ? report_at(reports->current) : nullptr;
    // On failure the print selection and the fields keep what they had.
    if (!e || stat_report(e->file_name, show_errors ? 1 : 0, check_owner ? 1 : 0) < 0) return 0;
    // When values are kept, just the selection is spared: the page, copies and length fields below
    // are filled anew either way.
    if (!keep_screen_values) {
        print_selection.form_name = current_report.form_type[0] ? current_report.form_type : no_form();
        // The user's default printer holds unless the report's form is found; then the form's
        // printer and its other settings replace it.
        print_selection.printer_name = user_settings.default_printer;
        print_selection.printcap_name.clear();
        print_selection.preprinted_form.clear();
        print_selection.description.clear();
        if (print_selection.form_name != no_form())
            if (const form_entry* f = find_form(print_selection.form_name.c_str(), nullptr)) {
                print_selection.printer_name = f->printer_name;
                print_selection.printcap_name = f->printcap_name;
                print_selection.preprinted_form = f->preprinted_form;
                print_selection.description = f->description;
            }
    }
    last_form = print_selection.form_name;
    sync_selection_fields();
    put_field(sf.from, "1");
    put_field(sf.to, "9999");
    put_field(sf.copies, "1");
    // The order matters: report_paged_by_ff is read after report_text_start has succeeded, and an
    // XML report skips both.
    bool paged = !current_report.is_xml && report_text_start() == 0 && report_paged_by_ff;
    // A report paged by form feeds with length 72 shows 72; with length 0, or without form feeds,
    // the field shows spool_page_length.
    put_field(sf.length, std::to_string(paged && current_report.length > 0 ? current_report.length : spool_page_length));
    // A report that brings its own page breaks has its length shown but closed to entry.
    length_state = paged ? 0 : 1;
    return 1;
}

void main_fields_clear_pattern() {
    // Cleared together with the text; a flag left over would keep escape from leaving the manager.
    full_name = false;
    put_field(sf.pattern, "");
}

bool main_pattern_is_full_name() { return full_name; }

void main_fields_show(scr_window* w, bool pages_open) {
    set_validators();
    pages_state = pages_open ? 1 : 0;
    pattern_state = spool_read_only ? 0 : 1;
    // The reverse of the pattern check, which puts "?*" for an empty field: the user sees it empty
    // again.
    if (std::strcmp(sf.pattern, "?*") == 0) put_field(sf.pattern, "");
    form_show_fields(w, fields, FIELD_COUNT);
}

int main_fields_entry(scr_window* w, bool print_fields_only) {
    set_validators();
    // In read-only mode, or when the print fields alone are asked for, the report cannot be
    // changed by a new pattern.
    pattern_state = spool_read_only || print_fields_only ? 0 : 1;
    // Entry starts with usable values even if no report has been loaded yet.
    if (!sf.copies[0]) put_field(sf.copies, "1");
    if (!sf.length[0]) put_field(sf.length, std::to_string(spool_page_length));
    entry_window = w;
    int r = field_entry(w, fields, FIELD_COUNT, 0);
    entry_window = nullptr;
    // Done after escape as well, so the selection matches what the screen shows.
    print_selection.form_name = trimmed(sf.form).empty() ? no_form() : trimmed(sf.form);
    print_selection.printer_name = trimmed(sf.printer);
    return r;
}

print_values main_screen_values() { return values_of(sf.from, sf.to, sf.copies, sf.length); }

namespace {

void draw_dir(int item, int row, scr_window* w) {
    std::string d = item >= 0 && item < int(report_dir_list.size()) ? report_dir_list[size_t(item)] : "";
    d = d.substr(0, 40);
    d.resize(40, ' ');
    win_print(w, 0, row, 1, d.c_str());
}

// The popup hands back a result code, not a row, so dir_command leaves the index here.
int dir_chosen = -1;

// 0, 1 and 2 are the buttons in the order of report_dir_choose's table; a double click counts as
// Select. -3 reports a choice and -1 leaving.
int dir_command(scr_window*, int r) {
    if (list_moved(r)) return r;
    switch (r) {
    case KEY_HOME: return -1;
    case 1: slist_page_down(); break;
    case 2: slist_page_up(); break;
    case 0:
    case KEY_TEXT_DBLCLICK: {
        int i = slist_current();
        // The list can have more rows than directories; an empty one gives a message and no
        // choice.
        if (i < 0 || i >= int(report_dir_list.size())) {
            spool_msg(msg_text(SM_NOT_ON_DIR));
            break;
        }
        dir_chosen = i;
        return -3;
    }
    default: break;
    }
    return r;
}

}  // namespace

int report_dir_choose() {
    form_label labels[] = {{0, 0, 0, 0, 0, SM_SELECT_DIR, nullptr}, {2, 1, 0, 0, 0, SM_DIR_PATH, nullptr}};
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    menu_item buttons[] = {{11, 1, 17, SM_SELECT_DIR, 0, 0, 0, "Select", nullptr},
                           {-1, -1, 14, SM_NEXT_RECORDS_HELP, 0, 0, 0, "Next-Scr", nullptr},
                           {-1, -1, 15, SM_PREV_RECORDS_HELP, 0, 0, 0, "Prev-Scr", nullptr}};
    // Reset, or the choice of an earlier call would still be there.
    dir_chosen = -1;
    int r = popup_list(12, 60, -1, -1, "", labels, 2, buttons, 3, 0, 3, 9, int(report_dir_list.size()), 0, 1, draw_dir,
                       dir_command, 1);
    return r == -3 ? dir_chosen : -1;
}
