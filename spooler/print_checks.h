// The print values of the report manager (from page, to page, copies, page length) and the
// checks of the fields that hold them and of the form and printer fields. Each check gives 0
// when the text is accepted, or -1 after its message; a check may put another text into the
// field, as the user then sees it.
#pragma once

#include <string>

struct print_values {
    int copies = 1;
    int from_page = 1;    // 0: a banner page first, then from page 1
    int to_page = 0;      // 0: to the end
    int page_length = 70; // lines per page of reports not paged by form feeds
};

// Digits only (an empty field is 0); beyond a known page count (above 0) the field becomes
// the count and is refused.
int check_from_page(std::string& field, unsigned page_count);
// Digits, above 0, and not below the from page.
int check_to_page(const std::string& field, int from_page);
// 1 to 999.
int check_copies(const std::string& field);
// Digits and above 0.
int check_page_length(const std::string& field);
// The form field: blank is "<none>", which clears the print selection's printer capability,
// pre-printed form and description; a form of the forms file (any printer) supplies them; an
// unknown form other than the last valid one is refused and the field gets the report's form
// type back.
int check_form_field(std::string& field, const std::string& report_form, std::string& last_valid);
// The print dialog's printer field: the printer check (a blank field is the user's default
// printer), then the form entry of the selection's form on this printer, when there is one,
// supplies form, printer capability, pre-printed form and description (blank otherwise).
int check_print_printer(std::string& field);

// The values of the dialog's texts ("9999" and 0 are to the end).
print_values values_of(const std::string& from, const std::string& to, const std::string& copies,
                       const std::string& length);
// The personal option asks before a printed report is printed again: true when the current
// report may be printed (not printed, no question asked, or the question answered yes).
bool reprint_confirmed();
// "Must be in range from 0 to <upper> inclusive": -1.
int refuse_range(long upper);
// "<none>", the form of no stationery.
std::string no_form();
