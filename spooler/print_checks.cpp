// The checks of the report manager's print fields.
#include "spooler/print_checks.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/catalogue.h"
#include "spooler/field_text.h"
#include "spooler/forms.h"
#include "spooler/messages.h"
#include "spooler/printers.h"
#include "spooler/report_list.h"
#include "spooler/spool_ops.h"
#include "spooler/user_defaults.h"

namespace {

bool all_digits(const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; }

// The number of a text of digits, blanks around it dropped (bounded: a long text is large).
long number_of(const std::string& s) {
    long n = 0;
    for (char c : s)
        if (c >= '0' && c <= '9') n = n < 100000000 ? n * 10 + (c - '0') : n;
    return n;
}

int refuse(int message) {
    spool_msg(msg_text(message));
    return -1;
}

void take_form(const form_entry* f) {
    print_selection.printcap_name = f ? f->printcap_name : "";
    print_selection.preprinted_form = f ? f->preprinted_form : "";
    print_selection.description = f ? f->description : "";
}

}  // namespace

int refuse_range(long upper) {
    char text[200];
    std::snprintf(text, sizeof text, "%s 0 %s %ld %s", msg_text(SM_RANGE_FROM), msg_text(SM_RANGE_TO), upper,
                  msg_text(SM_RANGE_INCLUSIVE));
    spool_msg(text);
    return -1;
}

std::string no_form() { return std::string("<") + msg_text(SM_NONE) + ">"; }

int check_from_page(std::string& field, unsigned page_count) {
    std::string t = trimmed(field);
    if (!all_digits(t)) return refuse(SM_FROM_NUMERIC);
    if (page_count > 0 && number_of(t) > long(page_count)) {
        field = std::to_string(page_count);
        return refuse_range(long(page_count));
    }
    return 0;
}

int check_to_page(const std::string& field, int from_page) {
    std::string t = trimmed(field);
    if (!all_digits(t)) return refuse(SM_TO_NUMERIC);
    long to = number_of(t);
    if (to == 0) return refuse(SM_TO_ZERO);
    if (to < from_page) return refuse(SM_TO_BELOW_FROM);
    return 0;
}

int check_copies(const std::string& field) {
    std::string t = trimmed(field);
    if (t.empty() || !all_digits(t)) return refuse(SM_COPIES_NUMERIC);
    long n = number_of(t);
    if (n < 1 || n > 999) return refuse(SM_COPIES_RANGE);
    return 0;
}

int check_page_length(const std::string& field) {
    std::string t = trimmed(field);
    if (t.empty() || !all_digits(t)) return refuse(SM_LENGTH_NUMERIC);
    if (number_of(t) == 0) return refuse(SM_LENGTH_ZERO);
    return 0;
}

int check_form_field(std::string& field, const std::string& report_form, std::string& last_valid) {
    std::string t = trimmed(field);
    if (t.empty()) t = no_form();
    field = t;
    print_selection.form_name = t;
    if (t == no_form()) {
        take_form(nullptr);
        return 0;
    }
    if (const form_entry* f = find_form(t.c_str(), nullptr)) {
        take_form(f);
        last_valid = t;
        return 0;
    }
    if (t == last_valid) return 0;
    char text[300];
    std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(SM_FORM_WORD), t.c_str(), msg_text(SM_FORM_UNDEFINED));
    spool_msg(text);
    field = report_form;
    print_selection.form_name = report_form;
    return -1;
}

int check_print_printer(std::string& field) {
    if (printer_field_check(field) != 0) return -1;
    print_selection.printer_name = field;
    print_selection.description.clear();
    if (const form_entry* f = find_form(print_selection.form_name.c_str(), field.c_str())) {
        print_selection.form_name = f->form_name;
        take_form(f);
    }
    return 0;
}

print_values values_of(const std::string& from, const std::string& to, const std::string& copies,
                       const std::string& length) {
    print_values v;
    v.from_page = int(number_of(trimmed(from)));
    long t = number_of(trimmed(to));
    v.to_page = t == 9999 ? 0 : int(t);
    v.copies = int(number_of(trimmed(copies)));
    if (v.copies < 1) v.copies = 1;
    long l = number_of(trimmed(length));
    v.page_length = l > 0 ? int(l) : spool_page_length;
    return v;
}

bool reprint_confirmed() {
    if (current_report.status != RPT_PRINTED || user_settings.confirm_reprint != "Y") return true;
    char text[400];
    std::snprintf(text, sizeof text, "%s: %s", current_report.name, msg_text(SM_REPRINT_QUESTION));
    return spool_confirm && spool_confirm(msg_text(SM_CONFIRM_REPRINT), text);
}
