// The operations of the report manager and of the command-line modes on the report list:
// printing, removal and the printed flag, conversion to a text or HTML file, and mailing.
#pragma once

#include <string>
#include <vector>

struct recipient_list;

// The lines per page of reports not paged by form feeds (TVXLENGTH, else 70).
extern int spool_page_length;
// Read-only mode: nothing is removed.
extern int spool_read_only;

// Asked before a report is removed or another step is taken: true for yes. Unset: no.
extern bool (*spool_confirm)(const char* title, const char* question);

// Printing the open plain report (stat_report made it current): each copy from page 1; the
// from page 0 prints the banner page first; to page 0 prints to the end. 0, or -1.
int print_plain_once(const char* form, const char* printer, const char* printcap, const char* preprinted,
                     int from_page, int to_page);
int print_plain_report(const char* form, const char* printer, const char* printcap, const char* preprinted,
                       int copies, int from_page, int to_page);
// Prints the current report (plain or XML) with the print selection's form and the printer,
// and marks it printed on success: 0, or -1.
int print_current_report(const char* printer, int copies, int from_page, int to_page);
// Prints every listed report that is not printed and not being spooled (only batched ones when
// asked) on the printer; the closing message gives the count. The number printed.
int print_all_unprinted(const char* printer, int copies, int from_page, bool only_batched);
// The Print command on the report at the current position with the values on the screen: the
// print, the printed mark on success, and then (only after a successful print, and never in
// read-only mode) the removal question. The number printed.
int print_one_report(const char* printer, int copies, int from_page, int to_page);
// The tagged reports in tag order on the printer with the print selection: one that cannot be
// opened or is being spooled is skipped, a printed one asks first where the personal option
// says so. When every tagged report was printed the removal question follows. The number
// printed.
int print_tagged_reports(const char* printer, int copies, int from_page, int to_page);

// Removes the current or tagged reports (asking first when asked): the number removed, 0 in
// read-only mode, -1 when refused or failed.
int remove_reports(bool ask);
// Removes the listed reports: all or only printed ones, older than days (0: any age). Reports
// still being spooled are kept when all reports of any age are chosen. 0.
int remove_many(int days, bool all);
// Toggles the printed mark of the current or tagged reports: the number changed.
int flag_reports();

// Writes the current or tagged reports into one file (batch form: no dialog). 1, or -1.
int text_file_create(const char* target, bool html, bool keep_ff);

// Mailing: the recipient text and the selected users of the list.
int mail_current_report(const std::string& recipients, recipient_list* list);
int mail_batched(const std::string& recipients, recipient_list* list, bool only_batched);
// The mail of the dialog: the subject, the free text lines (when any is not empty: an empty
// line, then all of them), then the current report or each tagged one that can be opened and
// is not being spooled; sent to the recipients and the selected users. 0, or -1.
int mail_reports(const std::string& recipients, recipient_list* list, const std::string& subject,
                 const std::vector<std::string>& text_lines);
