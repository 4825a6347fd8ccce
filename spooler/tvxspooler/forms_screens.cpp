// The forms screens of the report manager: the system forms list with its maintenance form
// (the forms administration) and the form selection lists of the print dialog.
#include "spooler/tvxspooler/forms_screens.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

#include "foundation/catalogue.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/lists.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "spooler/field_text.h"
#include "spooler/forms.h"
#include "spooler/forms_lock.h"
#include "spooler/messages.h"
#include "spooler/print_checks.h"
#include "spooler/printers.h"
#include "spooler/profile.h"
#include "spooler/report_list.h"
#include "spooler/user_defaults.h"
#include "spooler/tvxspooler/pick_list.h"
#include "spooler/tvxspooler/print_dialog.h"

namespace {

std::string cell(const std::string& text, size_t width) {
    std::string t = text.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// --- The maintenance form ---

struct {
    char form[31], printer[17], preprinted[56], description[31];
    std::string last_printer;
} mf;

int form_name_check(char*) {
    std::string v = trimmed(mf.form);
    std::string low = v;
    for (char& c : low) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (v.empty() || low == "<none>") {
        put_field(mf.form, "");
        spool_msg(msg_text(SM_FORM_MANDATORY));
        return -1;
    }
    put_field(mf.form, v);
    return 0;
}

int printer_name_check(char*) {
    std::string v = trimmed(mf.printer);
    if (v.empty()) {
        spool_msg(msg_text(SM_PRINTER_MANDATORY));
        put_field(mf.printer, mf.last_printer);
        return -1;
    }
    int r = check_printer_name(v);
    put_field(mf.printer, v);
    if (r == 0) mf.last_printer = v;
    return r;
}

int preprinted_check(char*) {
    std::string v = trimmed(mf.preprinted);
    for (char& c : v)
        if (c == '\\') c = '/';
    put_field(mf.preprinted, v);
    if (v.empty()) return 0;
    if (v.find(' ') != std::string::npos) {
        spool_msg(msg_text(SM_NO_SPACES));
        return -1;
    }
    struct stat st;
    if (::stat(v.c_str(), &st) != 0) {
        char text[400];
        std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(SM_PREPRINTED), v.c_str(), msg_text(SM_DOES_NOT_EXIST));
        spool_msg(text);
        return -1;
    }
    return 0;
}

int any_text(char*) { return 0; }

int printer_list_key(int) {
    if (printer_choose() != 0) return -1;
    put_field(mf.printer, print_selection.printer_name);
    return 0;
}

// The form over the values: field entry first (Add), or the button bar first (Correct). The
// values when accepted with a form name; false otherwise.
bool system_form_dialog(print_selection_rec& values, bool entry_first) {
    put_field(mf.form, values.form_name);
    put_field(mf.printer, values.printer_name);
    put_field(mf.preprinted, values.preprinted_form);
    put_field(mf.description, values.description);
    mf.last_printer = values.printer_name;
    form_label labels[] = {{2, 0, 0, 17, 0, SM_SF_FORM_LABEL, nullptr},
                           {3, 0, 0, 17, 0, SM_SF_PRINTER_LABEL, nullptr},
                           {4, 0, 0, 17, 0, SM_SF_PREPRINTED_LABEL, nullptr},
                           {5, 0, 0, 17, 0, SM_SF_DESCRIPTION_LABEL, nullptr}};
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    form_field fields[] = {
        {2, 18, mf.form, 30, 1, 31, form_name_check, SM_SF_FORM_HELP, nullptr, nullptr, nullptr},
        {3, 18, mf.printer, 16, 1, 17, printer_name_check, SM_PRINTER_HELP, nullptr, printer_list_key, nullptr},
        {4, 18, mf.preprinted, 55, 1, 56, preprinted_check, SM_SF_PREPRINTED_HELP, nullptr, nullptr, nullptr},
        {5, 18, mf.description, 30, 1, 31, any_text, SM_SF_DESCRIPTION_HELP, nullptr, nullptr, nullptr}};
    menu_item buttons[] = {{7, 2, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    int r = popup_form(8, 75, -1, -1, msg_text(SM_SF_MAINT_TITLE), labels, 4, fields, 4, buttons, 2, 0, form_button_cb,
                       entry_first ? 1 : 0);
    if (r == -1 || trimmed(mf.form).empty()) return false;
    values.form_name = trimmed(mf.form);
    values.printer_name = trimmed(mf.printer);
    values.preprinted_form = trimmed(mf.preprinted);
    values.description = trimmed(mf.description);
    return true;
}

// --- The system forms list ---

struct admin_state {
    bool only_current_type = true;
    std::vector<size_t> shown;
} admin;

// The form type the filter works with: the one all tagged reports share, else the report's
// under the cursor; empty when there is none.
std::string current_form_type() {
    if (!reports || report_count() < 1) return "";
    std::string type;
    if (reports->in_list_screen && reports->tagged_count > 0) {
        bool first = true;
        for (report_entry* e = reports->first_tagged; e; e = e->next_tagged) {
            if (first) type = e->form_type;
            else if (strcasecmp(type.c_str(), e->form_type) != 0) return "";
            first = false;
        }
    } else if (report_entry* e = report_at(reports->current)) {
        type = e->form_type;
    }
    return type == no_form() ? "" : type;
}

void rebuild_shown() { admin.shown = build_shown_forms(admin.only_current_type ? current_form_type() : ""); }

void draw_form_row(int item, int row, scr_window* w) {
    std::string line(73, ' ');
    if (item >= 0 && item < int(admin.shown.size())) {
        const form_entry* e = all_forms[admin.shown[size_t(item)]].get();
        line = std::string(e->system_default ? "S" : " ") + " " + cell(e->form_name, 23) + " " +
               cell(e->printer_name, 16) + cell(e->description, 30);
    }
    win_print(w, 0, row, 1, line.c_str());
}

int shown_index_of(const form_entry* target) {
    for (size_t i = 0; i < admin.shown.size(); i++)
        if (all_forms[admin.shown[i]].get() == target) return int(i);
    return -1;
}

form_entry* entry_by_id(int32_t id) {
    for (const auto& e : all_forms)
        if (e->form_id == id) return e.get();
    return nullptr;
}

void show_list(scr_window* w, int current) {
    slist_init(w, 3, 11, int(admin.shown.size()), draw_form_row);
    slist_show(current < 0 ? 0 : current, 1);
}

form_entry* current_entry() {
    int i = slist_current();
    if (i < 0 || i >= int(admin.shown.size())) {
        spool_msg(msg_text(SM_NOT_ON_FORM));
        return nullptr;
    }
    return all_forms[admin.shown[size_t(i)]].get();
}

enum : int { F_ADD, F_CORRECT, F_REMOVE, F_NEXT, F_PREV, F_ALL, F_DEFAULT };

int forms_list_command(scr_window* w, int r) {
    if (list_moved(r)) return r;
    switch (r) {
    case KEY_HOME: return -1;
    case F_NEXT: slist_page_down(); break;
    case F_PREV: slist_page_up(); break;
    case F_ADD: {
        print_selection_rec saved = print_selection, values;
        values.form_name = current_form_type();
        if (system_form_dialog(values, true))
            if (form_entry* e = forms_add(values)) {
                rebuild_shown();
                show_list(w, shown_index_of(e));
            }
        print_selection = saved;
        break;
    }
    case F_CORRECT: {
        form_entry* e = current_entry();
        if (!e) break;
        print_selection_rec saved = print_selection;
        print_selection_rec values{e->form_name, e->printer_name, e->printcap_name, e->preprinted_form, e->description};
        const int32_t id = e->form_id;
        if (system_form_dialog(values, false) && forms_correct(e, values)) {
            rebuild_shown();
            show_list(w, shown_index_of(entry_by_id(id)));
        }
        print_selection = saved;
        break;
    }
    case F_REMOVE: {
        form_entry* e = current_entry();
        if (!e) break;
        int at = slist_current();
        forms_remove(e);
        rebuild_shown();
        show_list(w, std::min(at, int(admin.shown.size()) - 1));
        break;
    }
    case F_ALL:
        admin.only_current_type = !admin.only_current_type;
        rebuild_shown();
        show_list(w, 0);
        break;
    case F_DEFAULT: {
        form_entry* e = current_entry();
        if (!e) break;
        forms_make_default(e);
        rebuild_shown();
        show_list(w, shown_index_of(e));
        break;
    }
    default: break;
    }
    return r;
}

}  // namespace

int forms_admin() {
    admin.only_current_type = true;
    rebuild_shown();
    if (lock_forms_file(FORMS_LOCK_ADMIN, 1) != 0) return -1;
    form_label labels[] = {{0, 59, 0, 0, 0, SM_SYSTEM_WIDE, nullptr}, {2, 3, 0, 0, 0, SM_FORM_WORD, nullptr},
                           {2, 27, 0, 0, 0, SM_PRINTER_WORD, nullptr}, {2, 43, 0, 0, 0, SM_DESCRIPTION_WORD, nullptr}};
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    menu_item buttons[] = {
        {13, 1, SM_ADD, SM_ADD_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, 9, SM_CORRECT_FORM_HELP, 0, 0, 0, "Correct", nullptr},
        {-1, -1, 10, SM_REMOVE_FORM_HELP, 0, 0, 0, "Remove", nullptr},
        {-1, -1, 14, SM_NEXT_RECORDS_HELP, 0, 0, 0, "Next-Scr", nullptr},
        {-1, -1, 15, SM_PREV_RECORDS_HELP, 0, 0, 0, "Prev-Scr", nullptr},
        {-1, -1, SM_ALL_FORMS, SM_ALL_FORMS_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_DEFAULT, SM_DEFAULT_HELP, 0, 0, 0, nullptr, nullptr},
    };
    popup_list(14, 75, -1, -1, msg_text(SM_SYSTEM_FORMS), labels, 4, buttons, 7, 0, 3, 11, int(admin.shown.size()), 0, 0,
               draw_form_row, forms_list_command, 0);
    int r = forms_admin_write();
    admin.shown.clear();
    return r;
}

namespace {

// --- The form selection list ---

std::vector<form_entry*> choosing;

void draw_choice(int item, int row, scr_window* w) {
    std::string line(72, ' ');
    if (item >= 0 && item < int(choosing.size())) {
        const form_entry* e = choosing[size_t(item)];
        line = cell(e->form_name, 24) + "  " + cell(e->printer_name, 16) + cell(e->description, 30);
    }
    win_print(w, 0, row, 1, line.c_str());
}

void show_preprinted(scr_window* w) {
    int i = slist_current();
    std::string p = i >= 0 && i < int(choosing.size()) ? choosing[size_t(i)]->preprinted_form : "";
    win_print(w, 0, 14, 19, cell(p, 55).c_str());
}

int choose_command(scr_window* w, int r) {
    if (list_moved(r)) return show_preprinted(w), r;
    switch (r) {
    case KEY_HOME: return -1;
    case KEY_TEXT_DBLCLICK:
    case 0: {
        int i = slist_current();
        if (i < 0 || i >= int(choosing.size())) {
            spool_msg(msg_text(SM_NOT_ON_FORM));
            break;
        }
        const form_entry* e = choosing[size_t(i)];
        print_selection.form_name = e->form_name;
        print_selection.printer_name = e->printer_name;
        print_selection.printcap_name = e->printcap_name;
        print_selection.preprinted_form = e->preprinted_form;
        return -3;
    }
    case 1: {
        int i = slist_current();
        if (i < 0 || i >= int(choosing.size())) break;
        const form_entry* e = choosing[size_t(i)];
        if (printer_choose() != 0) break;  // the printer list of all printers; the form list stays
        print_selection.form_name = e->form_name;
        print_selection.printcap_name = e->printcap_name;
        print_selection.preprinted_form = e->preprinted_form;
        return -3;
    }
    default: break;
    }
    show_preprinted(w);
    return r;
}

int form_choose_list(std::vector<form_entry*> entries) {
    choosing = std::move(entries);
    form_label labels[] = {{2, 1, 0, 0, 0, SM_FORM_WORD, nullptr}, {2, 27, 0, 0, 0, SM_PRINTER_WORD, nullptr},
                           {2, 43, 0, 0, 0, SM_DESCRIPTION_WORD, nullptr}, {14, 1, 0, 0, 0, SM_PREPRINTED_LABEL, nullptr}};
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    menu_item buttons[] = {{16, 1, 17, SM_SELECT_FORM_HELP, 0, 0, 0, "Select", nullptr},
                           {-1, -1, SM_PRINTERS_BUTTON, SM_PRINTERS_HELP, 0, 0, 0, nullptr, nullptr}};
    int r = popup_list(17, 76, -1, -1, msg_text(SM_SYSTEM_FORMS), labels, 4, buttons, 2, 0, 3, 12, int(choosing.size()),
                       0, 0, draw_choice, choose_command, 1);
    choosing.clear();
    return r == -3 ? 0 : -1;
}

}  // namespace

int form_choose_all() { return form_choose_list(usable_forms); }

int form_choose_same_name() {
    std::vector<form_entry*> same;
    for (form_entry* e : usable_forms)
        if (strcasecmp(e->form_name.c_str(), print_selection.form_name.c_str()) == 0) same.push_back(e);
    std::stable_sort(same.begin(), same.end(), [](const form_entry* a, const form_entry* b) { return compare_forms(a, b) < 0; });
    return form_choose_list(same);
}

namespace {

// --- Personal defaults ---

struct {
    char printer[17], option_first[11], scale[11], confirm[11], sort[11], filter[11];
} pd_fields;

int default_printer_check(char*) {
    std::string v = trimmed(pd_fields.printer);
    if (v.empty()) {
        put_field(pd_fields.printer, "");
        return 0;
    }
    int r = check_printer_name(v);
    put_field(pd_fields.printer, v);
    return r;
}

// Upper-cased; empty or beginning with one of the two letters.
template <size_t N>
int letter_check(char (&field)[N], char a, char b, int message) {
    std::string v = trimmed(field);
    for (char& c : v) c = char(std::toupper(static_cast<unsigned char>(c)));
    put_field(field, v);
    if (v.empty() || v[0] == a || v[0] == b) return 0;
    spool_msg(msg_text(message));
    return -1;
}
int option_first_check(char*) { return letter_check(pd_fields.option_first, 'Y', 'N', SM_YES_OR_NO); }
int confirm_check(char*) { return letter_check(pd_fields.confirm, 'Y', 'N', SM_YES_OR_NO); }
int filter_check(char*) { return letter_check(pd_fields.filter, 'Y', 'N', SM_YES_OR_NO); }
int sort_check(char*) { return letter_check(pd_fields.sort, 'U', 'D', SM_USER_OR_DATE); }
int default_scale_check(char*) {
    std::string v = trimmed(pd_fields.scale);
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) {
        spool_msg(msg_text(SM_SCALE_NUMERIC));
        return -1;
    }
    int n = std::atoi(v.c_str());
    if (n < 50 || n > 100) {
        spool_msg(msg_text(SM_SCALE_RANGE));
        return -1;
    }
    return 0;
}

int default_printer_list(int) {
    if (printer_choose() != 0) return -1;
    put_field(pd_fields.printer, print_selection.printer_name);
    return 0;
}

// --- Personal default forms ---

std::vector<form_entry*> default_list;
char forms_printer[17];

void draw_default_row(int item, int row, scr_window* w) {
    std::string line(73, ' ');
    if (item >= 0 && item < int(default_list.size())) {
        const form_entry* e = default_list[size_t(item)];
        const char* mark = e->system_default ? "S" : e->user_default ? "U" : " ";
        line = std::string(mark) + " " + cell(e->form_name, 23) + " " + cell(e->printer_name, 16) + cell(e->description, 30);
    }
    win_print(w, 0, row, 1, line.c_str());
}

std::vector<form_entry*> same_name_entries;
int same_name_chosen = -1;

void draw_same_name(int item, int row, scr_window* w) {
    std::string line(50, ' ');
    if (item >= 0 && item < int(same_name_entries.size())) {
        const form_entry* e = same_name_entries[size_t(item)];
        line = std::string(e->system_default ? "S" : " ") + " " + cell(e->printer_name, 16) + cell(e->description, 30);
    }
    win_print(w, 0, row, 1, line.c_str());
}

int same_name_command(scr_window* w, int r) {
    if (!list_moved(r)) switch (r) {
        case KEY_HOME: return -1;
        case 0:
        case KEY_TEXT_DBLCLICK: same_name_chosen = slist_current(); return -3;
        default: break;
        }
    int i = slist_current();
    std::string p = i >= 0 && i < int(same_name_entries.size()) ? same_name_entries[size_t(i)]->preprinted_form : "";
    win_print(w, 0, 15, 19, cell(p, 55).c_str());
    return r;
}

// The user's entry for the current row's form name, chosen among its usable entries.
void choose_user_default(scr_window* w) {
    int row = slist_current();
    if (row < 0 || row >= int(default_list.size())) {
        spool_msg(msg_text(SM_NOT_ON_FORM));
        return;
    }
    form_entry* current = default_list[size_t(row)];
    same_name_entries.clear();
    for (form_entry* e : usable_forms)
        if (strcasecmp(e->form_name.c_str(), current->form_name.c_str()) == 0) same_name_entries.push_back(e);
    std::stable_sort(same_name_entries.begin(), same_name_entries.end(),
                     [](const form_entry* a, const form_entry* b) { return compare_forms(a, b) < 0; });
    char text[300];
    if (same_name_entries.size() < 2) {
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(SM_ONLY_ONE_FORM), current->form_name.c_str());
        spool_msg(text);
        return;
    }
    std::snprintf(text, sizeof text, "%s - '%s'", msg_text(SM_SYSTEM_FORM), current->form_name.c_str());
    form_label labels[] = {{0, 59, 0, 0, 0, SM_SYSTEM_WIDE, nullptr}, {2, 3, 0, 0, 0, SM_PRINTER_WORD, nullptr},
                           {2, 19, 0, 0, 0, SM_DESCRIPTION_WORD, nullptr}, {15, 2, 0, 0, 0, SM_PREPRINTED_LABEL, nullptr}};
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    menu_item buttons[] = {{17, 1, 17, SM_SELECT_FORM_HELP, 0, 0, 0, "Select", nullptr}};
    same_name_chosen = -1;
    int r = popup_list(18, 76, -1, -1, text, labels, 4, buttons, 1, 0, 3, 13, int(same_name_entries.size()), 0, 1,
                       draw_same_name, same_name_command, 1);
    const int chosen = same_name_chosen;
    if (r == -3 && chosen >= 0 && chosen < int(same_name_entries.size())) {
        current->user_default = 0;
        form_entry* e = same_name_entries[size_t(chosen)];
        e->user_default = 1;
        default_list[size_t(row)] = e;
        slist_draw_current();
    }
    (void)w;
}

enum : int { D_NEXT, D_PREV, D_MAINTAIN, D_PRINTER, D_ADMIN };

int default_forms_command(scr_window* w, int r) {
    if (list_moved(r)) return r;
    switch (r) {
    case KEY_HOME: return -1;
    case D_NEXT: slist_page_down(); break;
    case D_PREV: slist_page_up(); break;
    case D_MAINTAIN:
    case KEY_TEXT_DBLCLICK: choose_user_default(w); break;
    case D_PRINTER: {
        form_field f[] = {{2, 14, forms_printer, 16, 1, 17, nullptr, SM_PRINTER_HELP, nullptr, nullptr, nullptr}};
        std::string before = forms_printer;
        if (field_entry(w, f, 1, 0) != -1) {
            std::string v = trimmed(forms_printer);
            if (!v.empty() && check_printer_name(v) != 0) v = before;
            put_field(forms_printer, v);
        }
        form_show_fields(w, f, 1);
        break;
    }
    case D_ADMIN:
        collect_personal_defaults(default_list);
        forms_admin();
        default_list = build_default_forms();
        slist_init(w, 5, 12, int(default_list.size()), draw_default_row);
        slist_show(0, 1);
        break;
    default: break;
    }
    return r;
}

}  // namespace

void edit_default_forms() {
    print_selection_rec saved = print_selection;
    print_selection.printer_name = user_settings.default_printer;
    put_field(forms_printer, user_settings.default_printer);
    default_list = build_default_forms();
    form_label labels[] = {{0, 50, 0, 0, 0, 11165, "Defaults"},          {0, 59, 0, 0, 0, SM_SYSTEM_WIDE, nullptr},
                           {1, 59, 0, 0, 0, SM_USER_MARK, nullptr},      {2, 0, 0, 0, 0, SM_PRINTER_NAME_LABEL, nullptr},
                           {4, 3, 0, 0, 0, SM_FORM_WORD, nullptr},       {4, 27, 0, 0, 0, SM_PRINTER_WORD, nullptr},
                           {4, 43, 0, 0, 0, SM_DESCRIPTION_WORD, nullptr}, {2, 14, 0, 0, 0, 0, forms_printer}};
    for (form_label& l : labels)
        if (!l.text) l.text = msg_text(int(l.msg));
    menu_item buttons[] = {
        {14, 1, 14, SM_NEXT_RECORDS_HELP, 0, 0, 0, "Next-Scr", nullptr},
        {-1, -1, 15, SM_PREV_RECORDS_HELP, 0, 0, 0, "Prev-Scr", nullptr},
        {-1, -1, SM_MAINTAIN, SM_MAINTAIN_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_DEFAULT_PRINTER, SM_DEFAULT_PRINTER_HELP, 0, 0, 0, nullptr, nullptr},
        {-1, -1, SM_ADMINISTRATION, SM_ADMINISTRATION_HELP, 8, 0, 0, nullptr, nullptr},
    };
    popup_list(15, 76, -1, -1, msg_text(SM_DEFAULT_FORMS_TITLE), labels, 8, buttons, 5, 0, 5, 12,
               int(default_list.size()), 0, 1, draw_default_row, default_forms_command, 0);
    collect_personal_defaults(default_list);
    default_list.clear();
    user_settings.default_printer = trimmed(forms_printer);
    user_profile_put("Global", "Printer", user_settings.default_printer.c_str());
    save_personal_defaults();
    if (!user_profile_put(nullptr, nullptr, nullptr)) spool_msg(msg_text(SM_DEFAULTS_WRITE));
    print_selection = saved;
}

void edit_personal_defaults() {
    print_selection_rec saved = print_selection;
    put_field(pd_fields.printer, user_settings.default_printer);
    put_field(pd_fields.option_first, user_settings.print_option_first);
    put_field(pd_fields.scale, user_settings.default_scale);
    put_field(pd_fields.confirm, user_settings.confirm_reprint);
    put_field(pd_fields.sort, user_settings.list_sort);
    put_field(pd_fields.filter, user_settings.list_filter);
    form_label labels[] = {{1, 0, 0, 0, 0, SM_PD_PRINTER_LABEL, nullptr}, {2, 0, 0, 0, 0, SM_PD_OPTION_LABEL, nullptr},
                           {3, 0, 0, 0, 0, SM_SCALE_LABEL, nullptr},      {4, 0, 0, 0, 0, SM_CONFIRM_REPRINT, nullptr},
                           {6, 0, 0, 0, 0, SM_PD_REVIEW, nullptr},        {7, 0, 0, 0, 0, SM_PD_SORT_LABEL, nullptr},
                           {8, 0, 0, 0, 0, SM_PD_UNPRINTED_LABEL, nullptr}};
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    form_field fields[] = {
        {1, 15, pd_fields.printer, 16, 1, 17, default_printer_check, SM_PRINTER_HELP, nullptr, default_printer_list, nullptr},
        {2, 15, pd_fields.option_first, 10, 1, 11, option_first_check, SM_PD_OPTION_HELP, nullptr, nullptr, nullptr},
        {3, 15, pd_fields.scale, 10, 1, 11, default_scale_check, 0, nullptr, nullptr, nullptr},
        {4, 15, pd_fields.confirm, 10, 1, 11, confirm_check, SM_PD_CONFIRM_HELP, nullptr, nullptr, nullptr},
        {7, 15, pd_fields.sort, 10, 1, 11, sort_check, SM_PD_SORT_HELP, nullptr, nullptr, nullptr},
        {8, 15, pd_fields.filter, 10, 1, 11, filter_check, SM_PD_UNPRINTED_HELP, nullptr, nullptr, nullptr}};
    // The bar repeats until Escape: Correct enters every field, Forms opens the default forms.
    menu_item buttons[] = {{10, 2, 9, 1009, 0, 0, 0, "Correct", nullptr},
                           {-1, -1, SM_FORMS_BUTTON, SM_FORMS_BUTTON_HELP, 0, 0, 0, nullptr, nullptr}};
    popup_form(11, 35, -1, -1, msg_text(SM_PD_TITLE), labels, 7, fields, 6, buttons, 2, 0,
               [](scr_window* w, form_field* f, int n, int choice) -> int {
                   if (choice == 0) field_entry(w, f, n, 0);
                   else if (choice == 1) edit_default_forms();
                   else if (choice == -1) return -1;
                   return 2;
               },
               0);
    user_settings.default_printer = trimmed(pd_fields.printer);
    user_settings.print_option_first = trimmed(pd_fields.option_first);
    user_settings.default_scale = trimmed(pd_fields.scale);
    user_settings.confirm_reprint = trimmed(pd_fields.confirm);
    user_settings.list_sort = trimmed(pd_fields.sort);
    user_settings.list_filter = trimmed(pd_fields.filter);
    save_user_settings();
    print_selection = saved;
}
