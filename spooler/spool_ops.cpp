// Printing, removal, the printed flag, conversion and mailing on the report list.
#include "spooler/spool_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/mail.h"
#include "foundation/user.h"
#include "reports/printer.h"
#include "screen/msg.h"
#include "screen/state.h"
#include "spooler/forms.h"
#include "spooler/messages.h"
#include "spooler/print_checks.h"
#include "spooler/recipients.h"
#include "spooler/report_list.h"
#include "spooler/report_text.h"
#include "spooler/xml_convert.h"

// Prints, removes, marks, converts and mails the reports of the shared list. A command takes its
// entries from that list, makes one at a time current_report with stat_report, and works on this
// shared record and the open spool file until close_report. Plain reports are read line by line
// after report_text_start, while XML reports are closed first and passed on by their path. A list
// entry carries its own status beside the one in current_report, so a command that changes the
// printed mark has to update both.
int spool_page_length = 70;
int spool_read_only = 0;
bool (*spool_confirm)(const char* title, const char* question) = nullptr;

namespace {

enum : int { WORK_BUFFER = 512 };

// Gives 0 while no list is loaded, so loops over the entries need no null check of their own.
int entry_count() { return reports && reports->entries ? reports->entries->count : 0; }
// The array holds pointers, hence the extra dereference. Nothing is checked here: reports must be
// set and the index must lie between 0 and entry_count() - 1.
report_entry* entry(int index) { return *static_cast<report_entry**>(array_item(reports->entries, index)); }
// Compares pointers, because report_at yields an entry while remove_report_entry wants a position.
// The result is -1 when the entry is not in the list.
int index_of(const report_entry* e) {
    for (int i = 0; i < entry_count(); i++)
        if (entry(i) == e) return i;
    return -1;
}
// Tags count only in the list screen. Elsewhere a command falls back to the report at the cursor,
// even when tagged_count is above zero.
bool tagged_set() { return reports && reports->in_list_screen && reports->tagged_count > 0; }

// The entries a command acts on: the tagged ones in tag order, else the one at the cursor.
std::vector<report_entry*> selected_entries() {
    // A snapshot of pointers into the list, not of the entries themselves; it does not follow
    // later removals from the list.
    std::vector<report_entry*> out;
    if (!reports) return out;
    if (tagged_set()) {
        for (report_entry* e = reports->first_tagged; e; e = e->next_tagged) out.push_back(e);
    } else if (report_entry* e = report_at(reports->current)) {
        out.push_back(e);
    }
    return out;
}

// With no spool_confirm set the answer is no, so a step that has to be confirmed is not taken.
bool ask(int question) { return spool_confirm && spool_confirm(msg_text(SM_REPORT_MANAGER), msg_text(question)); }

// A progress line: the status line on the screen (no box to acknowledge), the batch output
// in batch mode.
void status_or_msg(const char* text) {
    if (batch_mode) spool_msg(text);
    else status_show(text);
}

// Takes name and title from the list entry, so the line does not depend on which report is open at
// the moment.
void doing(int what, const report_entry* e) {
    char text[200];
    std::snprintf(text, sizeof text, "%s %s - %s", msg_text(what), e->file_name, e->title);
    status_or_msg(text);
}

// The first message appears even for a count of 0, which takes the plural word as every count but
// 1 does. The second appears only when reports were passed over; not_owned_msg is its message
// number, not a count.
void count_message(int count, int done, int not_owned, int not_owned_msg) {
    char text[200];
    std::snprintf(text, sizeof text, "%d %s %s", count, msg_text(count == 1 ? SM_REPORT : SM_REPORTS), msg_text(done));
    spool_msg(text);
    if (not_owned > 0) {
        std::snprintf(text, sizeof text, "%d %s", not_owned, msg_text(not_owned_msg));
        spool_msg(text);
    }
}

// Sends the banner down the same path as the report lines and hands back printer_attr's result
// unchanged, so the caller can treat both alike.
int write_bytes(const std::string& s) {
    return printer_attr(reinterpret_cast<const unsigned char*>(s.data()), int(s.size()));
}

// The page at the start of a job that names it.
int write_banner() {
    // The job data come from current_report, so the report must have been opened before the banner
    // is built.
    std::string b;
    for (int i = 0; i < 3; i++) b += std::string(80, 'X') + "\n";
    b += std::string(7, '\n');
    std::time_t now = std::time(nullptr);
    char date[64];
    ctime_r(&now, date);
    const std::string pad(20, ' ');
    b += pad + msg_text(SM_BANNER_JOB) + current_report.long_title + "\n";
    b += pad + msg_text(SM_BANNER_FILE) + current_report.name + "\n";
    b += pad + msg_text(SM_BANNER_BY) + login_name + "\n";
    // ctime_r ends its text with a newline, so none is added here, unlike the three lines above.
    // The next newline leaves an empty line, and the form feed makes the report start on a new
    // page.
    b += pad + msg_text(SM_BANNER_AT) + date;
    b += "\n\f";
    return write_bytes(b);
}

}  // namespace

// Prints from the present read position of the open report, so report_text_start has to come
// before each call. Once printer_setup has succeeded, the job ends either in printer_abort or in
// printer_close.
int print_plain_once(const char* form, const char* printer, const char* printcap, const char* preprinted,
                     int from_page, int to_page) {
    // Pages 3 to 5 give skip 2 and limit 3. From page 0 skips nothing, and with to page 5 the
    // limit is 6, which leaves room for the banner page. A to page below 1 is passed on as it is
    // and sets no end.
    int skip = from_page > 0 ? from_page - 1 : 0;
    int limit = to_page < 1 ? to_page : to_page - from_page + 1;
    // A page length in lines is passed as a negative number to tell it from the length of a report
    // paged by form feeds: the default of 70 goes out as -70.
    int length = report_paged_by_ff ? current_report.length : -spool_page_length;
    unsigned char work[WORK_BUFFER];
    // Empty printcap and form names become nullptr, so printer_setup sees only one way of saying
    // that there is none.
    if (printer_setup(printer, length, current_report.width, work, WORK_BUFFER, skip, limit, form,
                      printcap && *printcap ? printcap : nullptr, preprinted && *preprinted ? preprinted : nullptr) != 0) {
        char text[400];
        std::snprintf(text, sizeof text, "%s %s %s", msg_text(SM_SETUP_ERROR), current_report.name, msg_text(SM_REPORT));
        spool_msg(text);
        return -1;
    }
    int r = 0;
    if (from_page == 0) r = write_banner();
    char line[REPORT_LINE_MAX];
    bool first = true;
    // The result of the last write is tested before the next read, so a failed write or a failed
    // banner ends the loop without taking another line.
    for (int n; r == 0 && (n = read_report_line(line, sizeof line)) > 0; first = false) {
        const char* p = line;
        // The form feed that ends the header is not printed.
        if (first && line[0] == '\f') p++, n--;
        // A first line that held nothing but the form feed has length 0 by now and is left out.
        if (n > 0) r = printer_attr(reinterpret_cast<const unsigned char*>(p), n);
        // The -2 has to become 0 here, or the test below would abort a job that has printed all
        // the pages asked for.
        if (r == -2) {  // the page range has been printed
            r = 0;
            break;
        }
    }
    if (r < 0) {
        printer_abort(false);
        return -1;
    }
    // A job that cannot be closed properly counts as failed, which keeps the report from being
    // marked as printed.
    return printer_close(1) == 0 ? 0 : -1;
}

// Each copy is a printer job of its own, read again from the start of the spool file. The first
// failure ends the run, and copies already finished stay printed.
int print_plain_report(const char* form, const char* printer, const char* printcap, const char* preprinted,
                       int copies, int from_page, int to_page) {
    for (int c = 0; c < copies; c++) {
        if (report_text_start() != 0) return -1;
        if (print_plain_once(form, printer, printcap, preprinted, from_page, to_page) != 0) return -1;
    }
    return 0;
}

// The report must be open already. XML reports go out by path with the copy count handed over,
// while plain ones are repeated here. The printed mark comes last, so a failed print leaves the
// status alone, and a mark that cannot be set turns the result into -1 although paper has come
// out.
int print_current_report(const char* printer, int copies, int from_page, int to_page) {
    int r;
    if (current_report.is_xml) {
        std::string path = report_path(current_report.name);
        close_report();
        r = spool_to_windows(path.c_str(), printer, from_page, to_page, copies);
    } else {
        r = print_plain_report(print_selection.form_name.c_str(), printer, print_selection.printcap_name.c_str(),
                               print_selection.preprinted_form.c_str(), copies, from_page, to_page);
    }
    if (r != 0) return -1;
    return mark_printed(1) == 1 ? 0 : -1;
}

// Whether the entry is a report of this user still to print (or, with only_batched, a batched
// one); opens it as the current report. A report the user does not own is counted in not_owned.
static bool takes_unprinted(report_entry* e, bool only_batched, int& not_owned) {
    // Any failure to open the report is counted as not owned, whatever its cause.
    if (stat_report(e->file_name, 0, 1) < 0) {
        not_owned++;
        return false;
    }
    int16_t st = current_report.status;
    // With only_batched set just RPT_BATCHED passes. Without it every status passes but printed
    // and spooling.
    return !(st == RPT_PRINTED || st == RPT_SPOOLING || (only_batched && st != RPT_BATCHED));
}

// Prints the open report and marks its list entry printed: true when it printed.
static bool print_entry(report_entry* e, const char* printer, int copies, int from_page, int to_page) {
    // Returning before the entry is touched keeps a failed report unprinted in the list. On
    // success status and time are copied over, so the list agrees with the file without being read
    // again.
    if (print_current_report(printer, copies, from_page, to_page) != 0) return false;
    e->status = RPT_PRINTED;
    e->created = current_report.mtime;
    return true;
}

int print_all_unprinted(const char* printer, int copies, int from_page, bool only_batched) {
    // The loop overwrites form, printcap and preprinted form for each report. The selection is put
    // back at the end so that the user's own choice survives the run.
    print_selection_rec saved = print_selection;
    int count = 0, not_owned = 0;
    for (int i = 0; i < entry_count(); i++) {
        report_entry* e = entry(i);
        if (!takes_unprinted(e, only_batched, not_owned)) continue;
        doing(SM_NOW_PRINTING, e);
        print_selection.form_name = current_report.form_type;
        // A form type unknown for this printer leaves both names empty, which print_plain_once
        // passes on as nullptr.
        const form_entry* f = find_form(current_report.form_type, printer);
        print_selection.printcap_name = f ? f->printcap_name : "";
        print_selection.preprinted_form = f ? f->preprinted_form : "";
        if (print_entry(e, printer, copies, from_page, 0)) count++;
    }
    close_report();
    print_selection = saved;
    count_message(count, SM_PRINTED_WORD, not_owned, SM_NOT_OWNED_PRINTED);
    return count;
}

// The result is -1 when no report could be opened or the user declined to print one still being
// spooled. A missing printer or a failed print gives 0.
int print_one_report(const char* printer, int copies, int from_page, int to_page) {
    report_entry* e = reports ? report_at(reports->current) : nullptr;
    if (!e) return -1;
    if (stat_report(e->file_name, 1, 1) < 0) return -1;
    if (!printer || !*printer) {
        spool_msg(msg_text(SM_NO_PRINTER_GIVEN));
        return 0;
    }
    if (current_report.status == RPT_SPOOLING &&
        !(spool_confirm && spool_confirm(msg_text(SM_SPOOLING_WARN), msg_text(SM_CONTINUE))))
        return -1;
    doing(SM_NOW_PRINTING, e);
    int printed = 0;
    if (print_entry(e, printer, copies, from_page, to_page)) {
        printed = 1;
        // Only a printed report may be given up: after a failure the spool file is the only copy.
        remove_reports(true);
    }
    close_report();
    return printed;
}

int print_tagged_reports(const char* printer, int copies, int from_page, int to_page) {
    if (!tagged_set()) return 0;
    if (!printer || !*printer) {
        spool_msg(msg_text(SM_NO_PRINTER_GIVEN));
        return 0;
    }
    int count = 0;
    // Walking the tag chain is possible because nothing is removed inside the loop; the removal
    // question waits until the chain has been used up.
    for (report_entry* e = reports->first_tagged; e; e = e->next_tagged) {
        // A report still being spooled is skipped without a question, unlike in print_one_report,
        // so that one unfinished report does not hold up the set.
        if (stat_report(e->file_name, 0, 1) < 0 || current_report.status == RPT_SPOOLING) continue;
        if (!reprint_confirmed()) continue;
        doing(SM_NOW_PRINTING, e);
        if (print_entry(e, printer, copies, from_page, to_page)) count++;
    }
    close_report();
    // Only printed reports may be given up: a report that failed or was skipped would lose its
    // only copy with the rest of the tagged set.
    if (count == reports->tagged_count) remove_reports(true);
    if (!batch_mode) status_clear();
    return count;
}

// Tagged reports are removed under a single question, otherwise the one at the cursor. Each is
// opened with stat_report first, because delete_report_file takes no argument and works on the
// current report.
int remove_reports(bool asking) {
    if (spool_read_only || !reports) return 0;
    char text[400];
    if (tagged_set()) {
        if (asking && !ask(SM_REMOVE_TAGGED)) return -1;
        int removed = 0;
        // The index moves on only when an entry stays. After a removal the next entry slides into
        // the same place: with entry 2 gone, the old entry 3 is the new entry 2 and would be
        // missed by an increment.
        for (int i = 0; i < entry_count();) {
            report_entry* e = entry(i);
            if (!e->tagged || stat_report(e->file_name, 0, 1) < 0) {
                i++;
                continue;
            }
            // The first file that cannot be deleted ends the loop. Its entry stays listed, and the
            // message gives the number removed until then.
            if (delete_report_file() != 0) break;
            remove_report_entry(i);
            removed++;
        }
        std::snprintf(text, sizeof text, "%s = %d", msg_text(SM_REPORTS_DELETED), removed);
        spool_msg(text);
        return removed;
    }
    report_entry* e = report_at(reports->current);
    if (!e || stat_report(e->file_name, 1, 1) < 0) return 0;
    if (asking && !ask(SM_REMOVE_ONE)) return -1;
    if (delete_report_file() != 0) {
        std::snprintf(text, sizeof text, "%s %s (%s=%d)", msg_text(SM_CANT_REMOVE), e->file_name, msg_text(SM_ERRNO),
                      errno);
        spool_msg(text);
        return -1;
    }
    // The entry leaves the list only after its file is gone, so a failed deletion does not hide a
    // report that still exists.
    remove_report_entry(index_of(e));
    return 1;
}

int remove_many(int days, bool all) {
    // With 7 days the limit is the present time less 604800 seconds, and only a report with an
    // earlier time is old enough. The product is formed in time_t so that a large number of days
    // does not overflow an int. For days of 0 or less the limit is not used.
    uint32_t limit = days > 0 ? uint32_t(std::time(nullptr) - time_t(days) * 86400) : 0;
    int count = 0, not_owned = 0, spooling = 0;
    for (int i = 0; i < entry_count();) {
        report_entry* e = entry(i);
        if (stat_report(e->file_name, 0, 1) < 0) {
            not_owned++;
            i++;
            continue;
        }
        // Status and time are read from the report just opened and not from the list entry, which
        // may be older than the file.
        bool chosen = (all || current_report.status == RPT_PRINTED) && (days <= 0 || current_report.mtime < limit);
        // A report still being written is not given up by a removal of every report of any age:
        // its run has not ended. (With an age limit an old one is the leftover of a run that died.)
        if (chosen && days <= 0 && current_report.status == RPT_SPOOLING) {
            spooling++;
            chosen = false;
        }
        // A report whose file cannot be deleted is passed over and stays in the list, and the run
        // goes on with the next one.
        if (chosen && delete_report_file() == 0) {
            remove_report_entry(i);
            count++;
            continue;
        }
        i++;
    }
    close_report();
    count_message(count, SM_DELETED, not_owned, SM_NOT_OWNED_DELETED);
    if (spooling > 0) {
        char text[200];
        std::snprintf(text, sizeof text, "%d %s", spooling, msg_text(SM_SPOOLING_KEPT));
        spool_msg(text);
    }
    return 0;
}

// Each report is toggled by its own status, so a mixed set of tagged reports is swapped and not
// made uniform. Anything but printed, a batched report included, becomes printed, and a second
// call turns it into unprinted.
int flag_reports() {
    int count = 0;
    bool tags = tagged_set();
    for (report_entry* e : selected_entries()) {
        if (stat_report(e->file_name, tags ? 0 : 1, 1) < 0) continue;
        int to = current_report.status == RPT_PRINTED ? 0 : 1;
        if (mark_printed(to) == 1) {
            e->status = int16_t(to ? RPT_PRINTED : RPT_UNPRINTED);
            e->created = current_report.mtime;
            count++;
        }
    }
    close_report();
    return count;
}

namespace {

// The one report's writer for its kind into the open target.
// The lines of a converted XML report (up to 499 bytes each) through the writer; the file is
// removed afterwards. 0, or -1.
template <typename Put>
int each_converted_line(const std::string& file, Put put_line) {
    // The converted file is temporary and is removed on every way out, also when it cannot be
    // opened. Reading stops at the first nonzero result of put_line, and that result is returned.
    FILE* in = std::fopen(file.c_str(), "r");
    if (!in) {
        ::unlink(file.c_str());
        return -1;
    }
    int r = 0;
    char line[REPORT_LINE_MAX];
    while (r == 0 && std::fgets(line, sizeof line, in)) r = put_line(line);
    std::fclose(in);
    ::unlink(file.c_str());
    return r;
}

// An XML report into the target: converted through its stylesheet, a form feed at the start
// of a line becoming a line feed when form feeds are not kept.
int convert_xml(FILE* out, const char* target, bool html, bool keep_ff) {
    // The path is built before the report is closed, and the conversion then reads the spool file
    // by that path.
    std::string path = report_path(current_report.name);
    close_report();
    std::string result = xml_conversion_file(path, html);
    if (result.empty()) return -1;
    return each_converted_line(result, [&](char* line) {
        // Only the first character of a line is looked at: a form feed followed by "Total" becomes
        // an empty line and then "Total", while a form feed further along stays.
        if (!keep_ff && line[0] == '\f') line[0] = '\n';
        if (std::fputs(line, out) == EOF) {
            char text[600];
            std::snprintf(text, sizeof text, "%s '%s' (%s=%d)", msg_text(SM_ERROR_WRITING), target, msg_text(SM_ERRNO),
                          errno);
            spool_msg(text);
            return -1;
        }
        return 0;
    });
}

// The kind decides the order of the tests. XML reports are turned away first because they are not
// read through report_text_start. The separating form feed is written only for plain text, before
// the second and later reports, when form feeds are kept and the report is itself paged by them.
int convert_one(FILE* out, const char* target, bool html, bool keep_ff, bool first) {
    if (current_report.is_xml) return convert_xml(out, target, html, keep_ff);
    if (report_text_start() != 0) return -1;
    if (html) return write_html_lines(out, target, current_report.title);
    if (!first && keep_ff && report_paged_by_ff && std::fputc('\f', out) == EOF) return -1;
    return write_text_lines(out, target, keep_ff);
}

void cant_send(const char* name) {
    char text[400];
    std::snprintf(text, sizeof text, "%s '%s' (%s=%d)", msg_text(SM_CANT_SEND), name, msg_text(SM_ERRNO), errno);
    spool_msg(text);
}

}  // namespace

// Tagged reports are opened one by one in the loop, but a single report is opened before the
// target, because O_TRUNC empties an existing file and a report that cannot be read should not
// cost the user that file.
int text_file_create(const char* target, bool html, bool keep_ff) {
    std::vector<report_entry*> list = selected_entries();
    bool tags = tagged_set();
    if (!tags) {
        if (list.empty() || stat_report(list[0]->file_name, 1, 1) < 0) return -1;
    }
    int fd = ::open(target, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!out) {
        char text[400];
        std::snprintf(text, sizeof text, "%s '%s' (%s=%d)", msg_text(SM_CANT_CREATE), target, msg_text(SM_ERRNO), errno);
        spool_msg(text);
        // Closed only after the message has been made, since close could change the errno that the
        // message shows. The descriptor is still open here when fdopen was the call that failed.
        if (fd >= 0) ::close(fd);
        close_report();
        return -1;
    }
    int result = 1;
    bool first = true;
    for (report_entry* e : list) {
        if (tags) {
            // Skipped reports do not clear first, so the first report actually tried gets no form
            // feed before it.
            if (stat_report(e->file_name, 0, 1) < 0 || current_report.status == RPT_SPOOLING) continue;
        } else if (current_report.status == RPT_SPOOLING && !batch_mode &&
                   !(spool_confirm && spool_confirm(msg_text(SM_SPOOLING_WARN), msg_text(SM_CONTINUE)))) {
            result = -1;
            break;
        }
        doing(SM_NOW_CONVERTING, e);
        if (convert_one(out, target, html, keep_ff, first) < 0) {
            cant_send(e->file_name);
            // In a tagged run a failed report is announced and the others still go into the file.
            // Only for a single report does the failure decide the result.
            if (!tags) result = -1;
        }
        first = false;
    }
    close_report();
    // Output is buffered, so a full disk may show up only at this point; the created message
    // therefore waits for the result of the close.
    if (std::fclose(out) != 0) result = -1;
    if (result == 1) {
        char text[400];
        std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(html ? SM_HTML_FILE : SM_TEXT_FILE), target,
                      msg_text(SM_CREATED));
        spool_msg(text);
    }
    return result;
}

namespace {

void mail_failed() {
    char text[400];
    std::snprintf(text, sizeof text, "%s '%s' (%s=%d)", msg_text(SM_ERROR_WRITING), "bin/tvxmail", msg_text(SM_ERRNO),
                  errno);
    spool_msg(text);
}

// The current report into the mail being composed: a plain report's lines after an empty line,
// an XML report's text as its stylesheet lays it out.
int mail_report() {
    // An XML report is closed before its conversion, so it is no longer open when this returns.
    // The callers' later close_report has to cope with both states.
    if (current_report.is_xml) {
        std::string path = report_path(current_report.name);
        close_report();
        std::string text = xml_conversion_file(path, false);
        if (text.empty()) return -1;
        int r = each_converted_line(text, [](char* line) {
            size_t n = std::strlen(line);
            // mail_add takes a line without its end, so the newline that fgets keeps is cut off
            // and the length reduced with it.
            if (n > 0 && line[n - 1] == '\n') line[--n] = '\0';
            return mail_add(line, int(n));
        });
        if (r != 0) mail_failed();
        return r;
    }
    if (report_text_start() != 0 || mail_add("", 0) != 0) {
        mail_failed();
        return -1;
    }
    char line[REPORT_LINE_MAX];
    for (int n; (n = read_report_line(line, sizeof line)) > 0;) {
        std::string text = clean_line_text(line, n);
        if (mail_add(text.c_str(), int(text.size())) != 0) {
            mail_failed();
            return -1;
        }
    }
    return 0;
}

void mailing_to(const std::string& name, const std::string& description) {
    char text[400];
    if (description.empty()) std::snprintf(text, sizeof text, "%s %s", msg_text(SM_MAILING_TO), name.c_str());
    else std::snprintf(text, sizeof text, "%s %s - %s", msg_text(SM_MAILING_TO), name.c_str(), description.c_str());
    status_or_msg(text);
}

// The composed mail to every address or unknown name of the text, then to every selected user.
void send_mail_to_users(const std::string& recipients, recipient_list* list) {
    std::istringstream in(recipients);
    // Recipients are separated by white space. A name found in the user file is passed over here
    // and gets the mail only if it is also selected in the list, so naming and selecting a user
    // does not send it twice.
    for (std::string w; in >> w;) {
        user_rec rec;
        if (!is_mail_address(w) && user_file_lookup(w.c_str(), rec) == 0) continue;
        mailing_to(w, "");
        mapi_send_mail(w.c_str(), int(w.size()), 0, 0);
    }
    if (!list) return;
    for (const recipient* r : list->entries) {
        if (!r->selected) continue;
        mailing_to(r->user_name, r->full_name);
        std::string to = recipient_address(r);
        mapi_send_mail(to.c_str(), int(to.size()), 0, 0);
    }
}

}  // namespace

// Expects the report to be open already. The mail is sent only when the whole text was taken, and
// mail_free follows every successful mail_new, whether or not anything was sent.
int mail_current_report(const std::string& recipients, recipient_list* list) {
    char subject[64];
    std::snprintf(subject, sizeof subject, "%.50s", current_report.title);
    if (mail_new(subject, 0) != 0) {
        mail_failed();
        return -1;
    }
    char text[400];
    std::snprintf(text, sizeof text, "%s %s-%s", msg_text(SM_NOW_MAILING), current_report.name, current_report.title);
    spool_msg(text);
    int r = mail_report();
    if (r == 0) send_mail_to_users(recipients, list);
    mail_free();
    close_report();
    return r;
}

int mail_reports(const std::string& recipients, recipient_list* list, const std::string& subject,
                 const std::vector<std::string>& text_lines) {
    std::vector<report_entry*> chosen;
    if (tagged_set()) {
        for (report_entry* e = reports->first_tagged; e; e = e->next_tagged) chosen.push_back(e);
    } else if (report_entry* e = reports ? report_at(reports->current) : nullptr) {
        // This opens the single report for the loop below, which calls stat_report only for tagged
        // ones. The report must therefore stay current until mail_report reads it.
        if (stat_report(e->file_name, 1, 1) < 0) return -1;
        if (current_report.status == RPT_SPOOLING && !batch_mode &&
            !(spool_confirm && spool_confirm(msg_text(SM_SPOOLING_WARN), msg_text(SM_CONTINUE))))
            return close_report(), -1;
        chosen.push_back(e);
    }
    if (chosen.empty()) return -1;
    if (mail_new(subject.c_str(), 0) != 0) {
        mail_failed();
        return close_report(), -1;
    }
    bool any_text = false;
    // Free text of nothing but empty lines is dropped altogether. For "Hello" and an empty line,
    // three lines are added: the leading empty one, "Hello" and the empty one.
    for (const std::string& l : text_lines) any_text = any_text || !l.empty();
    int r = 0;
    if (any_text) {
        r = mail_add("", 0);
        for (const std::string& l : text_lines)
            if (r == 0) r = mail_add(l.c_str(), int(l.size()));
        if (r != 0) mail_failed();
    }
    const bool tags = tagged_set();
    for (report_entry* e : chosen) {
        // All reports share one mail, so the first failure ends the composing and nothing is sent.
        if (r != 0) break;
        if (tags && (stat_report(e->file_name, 0, 1) < 0 || current_report.status == RPT_SPOOLING)) continue;
        doing(SM_NOW_MAILING, e);
        r = mail_report();
    }
    if (r == 0) send_mail_to_users(recipients, list);
    mail_free();
    close_report();
    return r;
}

// Each report gets a mail of its own, so one that fails does not keep the others from going out.
// The printed mark is not touched here, and the same reports qualify again on the next run.
int mail_batched(const std::string& recipients, recipient_list* list, bool only_batched) {
    int count = 0, not_owned = 0;
    for (int i = 0; i < entry_count(); i++) {
        report_entry* e = entry(i);
        if (!takes_unprinted(e, only_batched, not_owned)) continue;
        char subject[512];
        std::snprintf(subject, sizeof subject, "%s - %s", e->file_name, e->title);
        if (mail_new(subject, 0) != 0) {
            mail_failed();
            continue;
        }
        doing(SM_NOW_MAILING, e);
        if (mail_report() == 0) {
            send_mail_to_users(recipients, list);
            count++;
        }
        mail_free();
    }
    close_report();
    count_message(count, SM_MAILED, not_owned, SM_NOT_OWNED_MAILED);
    return count;
}
