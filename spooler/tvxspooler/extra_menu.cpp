// The report manager's extra menu and the menu of an empty report list: the text-file dialog,
// the removal of many reports by status and age, and the commands not offered here.
#include "spooler/tvxspooler/extra_menu.h"
#include "spooler/tvxspooler/forms_screens.h"
#include "spooler/tvxspooler/main_screen.h"
#include "spooler/tvxspooler/mail_dialog.h"
#include "spooler/tvxspooler/print_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/catalogue.h"
#include "foundation/user.h"
#include "screen/form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "spooler/messages.h"
#include "spooler/field_text.h"
#include "spooler/forms.h"
#include "spooler/print_checks.h"
#include "spooler/printers.h"
#include "spooler/report_list.h"
#include "spooler/report_text.h"
#include "spooler/spool_ops.h"

namespace {

// --- Text file dialog ---

struct {
    // Each buffer has one byte more than the length of its form field, for the terminating NUL.
    // The check functions receive no context and reach the answers through this shared record.
    char name[51], remove_ff[11], html[11];
} tf;

// The target file name: mandatory; an existing file is replaced only by a user above level 7
// who answers yes.
int target_check(char*) {
    // The trimmed name is written back, so the name tested is the one the field holds. Any failure
    // of stat counts as no such file and the name is accepted. The overwrite question comes from
    // level 8 upwards; below that an existing file is refused outright.
    std::string name = trimmed(tf.name);
    put_field(tf.name, name);
    if (name.empty()) {
        spool_msg(msg_text(SM_FILE_MANDATORY));
        return -1;
    }
    struct stat st;
    if (::stat(name.c_str(), &st) != 0) return 0;
    if (security_level > 7) return spool_confirm && spool_confirm(msg_text(SM_REPORT_MANAGER), msg_text(SM_OVERWRITE)) ? 0 : -1;
    char text[400];
    std::snprintf(text, sizeof text, "%s, %s '%s' %s", msg_text(SM_SORRY), msg_text(SM_FORMS_FILE), name.c_str(),
                  msg_text(SM_NO_OVERWRITE));
    spool_msg(text);
    return -1;
}

// Taking the array by reference keeps its size known to put_field. The answer is stored trimmed
// and in capitals, so " y " becomes "Y" and later code can compare with strcmp. An empty answer is
// accepted as well.
template <size_t N>
int yes_no(char (&field)[N]) {
    std::string v = trimmed(field);
    for (char& c : v) c = char(std::toupper(static_cast<unsigned char>(c)));
    put_field(field, v);
    if (v.empty() || v == "Y" || v == "N") return 0;
    spool_msg(msg_text(SM_YES_OR_NO));
    return -1;
}
int remove_ff_check(char*) { return yes_no(tf.remove_ff); }
int html_check(char*) { return yes_no(tf.html); }

// Resets the answers on each call, so nothing carries over from the last file. The result is 0
// only when the form was completed and a name is there.
int text_file_dialog() {
    put_field(tf.name, "");
    put_field(tf.remove_ff, "Y");
    put_field(tf.html, "N");
    form_label labels[] = {{1, 0, 0, 12, 0, SM_TEXT_FILE_LABEL, nullptr},
                           {2, 0, 0, 12, 0, SM_REMOVE_FF_LABEL, nullptr},
                           {3, 0, 0, 12, 0, SM_HTML_LABEL, nullptr}};
    // The tables hold message numbers only; the texts are looked up here, because the form draws
    // the text pointer.
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    form_field fields[] = {{1, 13, tf.name, 50, 1, 51, target_check, SM_TEXT_FILE_HELP, nullptr, nullptr, nullptr},
                           {2, 13, tf.remove_ff, 10, 1, 11, remove_ff_check, SM_REMOVE_FF_HELP, nullptr, nullptr, nullptr},
                           {3, 13, tf.html, 10, 1, 11, html_check, SM_HTML_HELP, nullptr, nullptr, nullptr}};
    menu_item buttons[] = {{4, 2, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    int r = popup_form(5, 70, -1, -1, msg_text(SM_TEXT_FILE_TITLE), labels, 3, fields, 3, buttons, 2, 0,
                       form_button_cb, 1);
    // The name is tested again so that an empty one cannot reach text_file_create, whichever way
    // the form was left.
    if (r == -1 || trimmed(tf.name).empty()) return -1;
    return 0;
}

// Only an explicit "N" keeps the form feeds and only "Y" selects HTML, so two empty answers mean
// plain text without form feeds.
void text_file_command() {
    if (text_file_dialog() != 0) return;
    // "Remove FF's" answered Y (the default) means the form feeds are not kept.
    text_file_create(tf.name, std::strcmp(tf.html, "Y") == 0, std::strcmp(tf.remove_ff, "N") == 0);
}

// --- HP PCL to form file ---

struct {
    char pcl[51], form[51], kind[11];
} pd;

// Checks the source file and derives the name of the form file from it. Each time the name passes,
// the form field is filled anew, which replaces a name typed there before.
int pcl_check(char*) {
    std::string name = trimmed(pd.pcl);
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.empty()) {
        spool_msg(msg_text(SM_FILE_MANDATORY));
        put_field(pd.pcl, "");
        return -1;
    }
    // The ends are trimmed already, so a blank found here lies inside the name. The field keeps
    // the part before it: "my form.pcl" leaves "my" to be corrected.
    if (size_t blank = name.find(' '); blank != std::string::npos) {
        spool_msg(msg_text(SM_NO_SPACES));
        put_field(pd.pcl, name.substr(0, blank));
        return -1;
    }
    put_field(pd.pcl, name);
    struct stat st;
    char text[400];
    if (::stat(name.c_str(), &st) != 0) {
        std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(SM_PCL_FILE), name.c_str(), msg_text(SM_DOES_NOT_EXIST));
        spool_msg(text);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        std::snprintf(text, sizeof text, "'%s' %s", name.c_str(), msg_text(SM_IS_DIRECTORY));
        spool_msg(text);
        put_field(pd.pcl, "");
        return -1;
    }
    // The form file beside it: the last extension replaced by ".frm", or ".frm" added.
    size_t slash = name.find_last_of('/'), dot = name.find_last_of('.');
    // A dot counts as the start of an extension only after the last slash: "forms/logo.pcl" gives
    // "forms/logo.frm", while "v1.2/logo" has its dot in the directory and gives "v1.2/logo.frm".
    std::string form = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? name.substr(0, dot) : name;
    put_field(pd.form, form + ".frm");
    return 0;
}

// Equal names are refused because opening the form file for writing would empty the source before
// it is read. The rest is left to target_check, which works on tf.name; the name is copied there,
// and text_file_dialog resets that field before its own use.
int form_file_check(char*) {
    if (trimmed(pd.form) == trimmed(pd.pcl)) {
        spool_msg(msg_text(SM_SAME_NAMES));
        put_field(pd.form, "");
        return -1;
    }
    put_field(tf.name, trimmed(pd.form));
    return target_check(tf.name);
}

// Unlike yes_no, a wrong answer is replaced by "N". An empty one is accepted and means normal,
// since only "W" selects the wide form.
int kind_check(char*) {
    std::string v = trimmed(pd.kind);
    for (char& c : v) c = char(std::toupper(static_cast<unsigned char>(c)));
    put_field(pd.kind, v);
    if (v.empty() || v == "N" || v == "W") return 0;
    spool_msg(msg_text(SM_NORMAL_OR_WIDE));
    put_field(pd.kind, "N");
    return -1;
}

// Runs the dialog, converts the file and announces the form file only when copying and closing
// both succeeded.
void pcl_command() {
    put_field(pd.pcl, "");
    put_field(pd.form, "");
    put_field(pd.kind, "N");
    form_label labels[] = {{1, 0, 0, 15, 0, SM_PCL_LABEL, nullptr},     {2, 0, 0, 15, 0, SM_FORM_FILE_LABEL, nullptr},
                           {3, 0, 0, 15, 0, SM_KIND_LABEL, nullptr},    {5, 0, 0, 15, 0, SM_WARNING_LABEL, nullptr},
                           {5, 16, 0, 0, 0, SM_PCL_WARNING1, nullptr},  {6, 16, 0, 0, 0, SM_PCL_WARNING2, nullptr}};
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    form_field fields[] = {{1, 16, pd.pcl, 50, 1, 51, pcl_check, SM_PCL_HELP, nullptr, nullptr, nullptr},
                           {2, 16, pd.form, 50, 1, 51, form_file_check, SM_FORM_FILE_HELP, nullptr, nullptr, nullptr},
                           {3, 16, pd.kind, 10, 1, 11, kind_check, SM_KIND_HELP, nullptr, nullptr, nullptr}};
    menu_item buttons[] = {{8, 2, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    if (popup_form(9, 70, -1, -1, msg_text(SM_PCL_TITLE), labels, 6, fields, 3, buttons, 2, 0, form_button_cb, 1) == -1)
        return;
    // The target is opened for writing next, so the name left in the form must pass the same
    // tests, the overwrite question included.
    if (form_file_check(pd.form) != 0) return;  // the final name once more
    char text[400];
    std::snprintf(text, sizeof text, "%s %s", msg_text(SM_NOW_CONVERTING), pd.pcl);
    status_show(text);
    FILE* in = std::fopen(pd.pcl, "rb");
    // Opened only when the source is open, so an unreadable source neither creates nor empties the
    // form file.
    FILE* out = in ? std::fopen(pd.form, "wb") : nullptr;
    int r = in && out ? pcl_copy_to_form(in, out, std::strcmp(pd.kind, "W") == 0) : -1;
    if (in) std::fclose(in);
    // The close writes out what is still buffered, so its failure makes the conversion fail even
    // after a complete copy.
    if (out && std::fclose(out) != 0) r = -1;
    status_clear();
    if (r != 0) return;
    std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(SM_FORM_FILE), pd.form, msg_text(SM_CREATED));
    spool_msg(text);
}

// --- Form type of a printer ---

struct {
    // printer is the name as shown in the field, and sysname is the key under which the form type
    // is read and stored.
    char printer[17], form_type[31];
    std::string sysname;
} ft;

int form_type_printer_check(char*) {
    std::string field = ft.printer;
    int r = formtype_printer_key(field, ft.sysname);
    // Written back before the result is tested, so the field shows what formtype_printer_key made
    // of the input even when it is refused.
    put_field(ft.printer, field);
    if (r != 0) return -1;
    std::string form;
    // A printer without a stored form type shows the default one, so the field is filled for every
    // accepted printer.
    if (formtype_get(ft.sysname.c_str(), form) != 0) form = no_form();
    put_field(ft.form_type, form.substr(0, 29));
    return 3;  // the form type field shows the printer's record
}

// Replaces an emptied field by the default form, so the user sees which form type will be stored.
int blank_to_default(char*) {
    if (trimmed(ft.form_type).empty()) put_field(ft.form_type, no_form());
    return 0;
}

// printer_choose leaves its choice in print_selection, from where it is copied into the field.
// This is why form_type_command has to save the printer name and put it back.
int form_type_printer_list(int) {
    if (printer_choose() != 0) return -1;
    put_field(ft.printer, print_selection.printer_name);
    return 0;
}

void form_type_command() {
    const std::string saved_printer = print_selection.printer_name;
    print_selection.form_name.clear();
    put_field(ft.printer, saved_printer);
    put_field(ft.form_type, "");
    // The key must be emptied first. One left over from an earlier call would pass the test below
    // and change the record of the wrong printer.
    ft.sysname.clear();
    form_label labels[] = {{1, 0, 0, 16, 0, SM_FT_PRINTER_LABEL, nullptr}, {2, 0, 0, 16, 0, SM_FT_FORM_LABEL, nullptr}};
    for (form_label& l : labels) l.text = msg_text(int(l.msg));
    form_field fields[] = {
        {1, 17, ft.printer, 16, 1, 17, form_type_printer_check, SM_PRINTER_HELP, nullptr, form_type_printer_list, nullptr},
        {2, 17, ft.form_type, 30, 1, 31, blank_to_default, SM_FT_FORM_HELP, nullptr, nullptr, nullptr}};
    menu_item buttons[] = {{4, 2, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    int r = popup_form(5, 50, -1, -1, msg_text(SM_FT_TITLE), labels, 2, fields, 2, buttons, 2, 0, form_button_cb, 1);
    // Nothing is stored when the form was given up or no printer was accepted, and the message
    // appears only after a successful store.
    if (r != -1 && !ft.sysname.empty() && formtype_store(ft.sysname.c_str(), trimmed(ft.form_type).c_str()) == 0)
        spool_msg(msg_text(SM_FORMTYPE_CHANGED));
    print_selection.printer_name = saved_printer;
}

// --- Removing many reports ---

char days_text[11];

// Accepts digits only, so "-3" and "1.5" are refused. An empty field passes and later counts as 0,
// which means reports of any age.
int days_check(char*) {
    std::string d = trimmed(days_text);
    put_field(days_text, d);
    if (d.find_first_not_of("0123456789") != std::string::npos) {
        spool_msg(msg_text(SM_BAD_DAYS));
        return -1;
    }
    return 0;
}

// Asks first which reports and then how old they must be. Leaving either question ends the command
// before remove_many is called.
void remove_many_command() {
    menu_item choice[] = {{2, 1, SM_PRINTED, SM_ONLY_PRINTED_HELP, 0, 0, 0, nullptr, nullptr},
                          {-1, -1, SM_ALL, SM_ALL_REPORTS_HELP, 0, 0, 0, nullptr, nullptr}};
    form_label question[] = {{1, 1, 0, 0, 0, SM_DELETE_WHICH, nullptr}};
    question[0].text = msg_text(SM_DELETE_WHICH);
    int which = popup_menu(4, 50, -1, -1, msg_text(SM_DELETE_REPORTS), question, 1, choice, 2, 0, nullptr, 0);
    // The result is the position of the chosen item: 0 for printed reports, 1 for all. Anything
    // else means no choice was made.
    if (which != 0 && which != 1) return;
    const bool all = which == 1;
    // The wider choice starts with an age limit: accepted unchanged, "all" removes reports older
    // than 7 days, whereas "printed" removes those of any age.
    put_field(days_text, all ? "7" : "0");
    form_label labels[] = {{1, 0, 0, 0, 0, SM_DAYS_LABEL, nullptr}};
    labels[0].text = msg_text(SM_DAYS_LABEL);
    form_field fields[] = {{1, 17, days_text, 10, 1, 11, days_check, SM_DAYS_HELP, nullptr, nullptr, nullptr}};
    menu_item buttons[] = {{3, 2, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    if (popup_form(4, 46, -1, -1, msg_text(SM_DAYS_TITLE), labels, 1, fields, 1, buttons, 2, 0, form_button_cb, 1) ==
        -1)
        return;
    status_show(msg_text(SM_SEARCHING));
    remove_many(std::atoi(days_text), all);
}

// The Defaults command: afterwards the print values of the current report are set up again.
void personal_defaults_command() {
    edit_personal_defaults();
    // An empty list is left alone, and only a report that was really loaded is closed again.
    if (reports && report_count() > 0 && load_current_report(false, true)) close_report();
}

}  // namespace

// The result of popup_vmenu is the position in items, counted from 0, so the cases below follow
// the order of the table. A new item in the middle shifts every case after it, and the item count
// passed along has to change too.
void extra_menu(scr_window*) {
    menu_item items[] = {
        {1, 1, 0, 11345, 0, 0, 0, "Text File Create   ", nullptr},
        {2, 1, 0, 11347, 0, 0, 0, "HP PCL File Convert", nullptr},
        {3, 1, 0, 11349, 0, 0, 0, "Fax Reports        ", nullptr},
        {4, 1, 0, 11351, 0, 0, 0, "Mail Reports       ", nullptr},
        {5, 1, 0, 11355, 0, 0, 0, "F&orm Type          ", nullptr},
        {6, 1, 0, 11314, 0, 0, 0, "Forms Ma&intenance  ", nullptr},
        {7, 1, 0, 11318, 0, 0, 0, "Remove multiple    ", nullptr},
        {8, 1, 0, 11319, 0, 0, 0, "Defaults           ", nullptr},
    };
    int r = popup_vmenu(9, 22, -1, 57, msg_text(11335), nullptr, 0, items, 8, 0, nullptr, 0);
    switch (r) {
    case 0: text_file_command(); break;
    case 1: pcl_command(); break;
    case 2: status_show(msg_text(SM_NOT_AVAILABLE)); break;
    case 3: mail_dialog(); break;
    case 4: form_type_command(); break;
    case 5: edit_default_forms(); break;
    case 6: remove_many_command(); break;
    case 7: personal_defaults_command(); break;
    default: break;
    }
}

// Shows the button bar again after each command until the user leaves it. The result is -1 for the
// Home key and 4 for the last button, whose meaning depends on in_list_screen, so the caller has
// to tell the two screens apart.
int no_report_menu(scr_window* w, bool in_list_screen) {
    for (;;) {
        menu_item items[] = {
            {int16_t(in_list_screen ? 22 : 15), 1, SM_FORM_WORD, 11312, 0, 0, 0, nullptr, nullptr},
            {-1, -1, 0, 11314, 0, 0, 0, "Forms-Ma&int", nullptr},
            {-1, -1, 10, 11318, 0, 0, 0, "Remove", nullptr},
            {-1, -1, 0, 11319, 0, 0, 0, "Defaults", nullptr},
            in_list_screen ? menu_item{-1, -1, SM_ALL, 11322, 0, 0, 0, nullptr, nullptr}
                           : menu_item{-1, -1, 9, 11323, 0, 0, 0, "Correct", nullptr},
        };
        // The five positions match cases 0 to 4, and both forms of the last item share case 4.
        // Other keys fall to the default and the bar is shown again.
        int r = btn_bar_select(w, items, 5, 0, 1, 0);
        switch (r) {
        case KEY_HOME: return -1;
        case 0: form_type_command(); break;
        case 1: edit_default_forms(); break;
        case 2: remove_many_command(); break;
        case 3: personal_defaults_command(); break;
        case 4: return 4;
        default: break;
        }
    }
}
