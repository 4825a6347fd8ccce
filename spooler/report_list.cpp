// The report list and the spool files' headers and marks.
#include "spooler/report_list.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "files/io.h"
#include "foundation/user.h"
#include "spooler/block_reader.h"
#include "spooler/host_words.h"
#include "spooler/messages.h"
#include "spooler/spool_io.h"

// Builds the list of spool files in the report directory, keeps its filter, order and tags, and
// reads or changes the files through the binary driver. scan_reports walks the directory with
// next_report_file, which runs stat_report on each report and so fills current_report; the list
// entries are copies taken from it. At most one report is held open in open_handle, and opening
// another closes it. mark_printed, report_owned and delete_report_file act on whatever
// current_report describes, so stat_report has to run for the wanted file first.
report_list* reports = nullptr;
current_report_rec current_report;
// open_report_dir sets these to zero, next_report_file counts the totals up and delete_report_file
// counts down. Sizes are in kilobytes, rounded up per file.
int total_reports = 0, total_kb = 0, inaccessible_reports = 0, selected_reports = 0, selected_kb = 0;
std::string report_dir;
char report_pattern[11] = "?*";
char report_user[15] = "";
// 'U' sorts by owner and then by time; with another value only the time counts.
char list_sort_option = 'U';
// Asked before the mark of a report that is still spooling is changed. While it is null the answer
// counts as no.
bool (*confirm_spooling_change)(const char* warning, const char* question) = nullptr;

namespace {

// The pattern and user the present list was built for; scan_reports compares them to decide
// whether the list can stay.
std::string last_pattern;
std::string last_user;
bool built_once = false;
// -1 when no report is open.
int open_handle = -1;

enum : int { LINE_MAX_CHARS = 499, BLOCK = 1024, MARK_BYTES = 1000 };

// Copies at most limit characters, and no more than size - 1, then terminates. The source needs no
// terminator within the limit, which suits fixed-width fields such as the owner name in the file
// information.
void copy_limit(char* dst, size_t size, const char* src, size_t limit) {
    size_t n = strnlen(src, limit);
    if (n > size - 1) n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

bool ends_xml(const char* name) {
    size_t n = std::strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".xml") == 0;
}

// The first byte of a plain report as a status. A byte not listed here, such as the blank that
// mark_printed writes, means unprinted.
int16_t plain_status(int c) {
    switch (c) {
    case 'P': case 'p': return RPT_PRINTED;
    case 'B': case 'b': return RPT_BATCHED;
    case 'S': case 's': return RPT_SPOOLING;
    default: return RPT_UNPRINTED;
    }
}

int16_t xml_status(int c) {
    if (c == 'Y' || c == 'y') return RPT_PRINTED;
    return plain_status(c);
}

// Lines of the open report, read block by block through the binary driver.
struct line_reader : block_reader {
    explicit line_reader(int h) { reset(h); }
    // The next line without its line end, at most LINE_MAX_CHARS characters kept; -1 at the end.
    int read(char* out) {
        int n = 0, c;
        bool any = false;
        while ((c = next()) >= 0) {
            any = true;
            if (c == '\n') break;
            // Characters past the limit are read and dropped, so the next call begins at a true
            // line start.
            if (n < LINE_MAX_CHARS) out[n++] = char(c);
        }
        // An empty line gives 0; only the end of the file gives -1.
        if (!any) return -1;
        if (n > 0 && out[n - 1] == '\r') n--;
        out[n] = '\0';
        return n;
    }
};

// Moves the pointer past the digits. In "66,132" the first call gives 66 and stops at the comma;
// with no digit the result is 0 and the pointer stays.
unsigned long digits(const char*& p) {
    unsigned long v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + unsigned(*p++ - '0');
    return v;
}

// Copies up to the next '<' or until limit characters are out, so the buffer needs limit + 1
// bytes. An entity counts as one character and is decoded once: "R&amp;D" becomes "R&D", and
// "&amp;lt;" becomes "&lt;". An unknown entity is copied as it stands.
void decode_title(const char* p, char* out, size_t limit) {
    static const struct {
        const char* ent;
        char c;
    } ents[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    size_t n = 0;
    while (*p && *p != '<' && n < limit) {
        char c = *p;
        size_t step = 1;
        if (c == '&')
            for (auto& e : ents)
                if (std::strncmp(p, e.ent, std::strlen(e.ent)) == 0) {
                    c = e.c;
                    step = std::strlen(e.ent);
                    break;
                }
        out[n++] = c;
        p += step;
    }
    out[n] = '\0';
}

// Resets just the fields read from the report's own header; name, owner, size and time are handled
// by stat_report.
void clear_header() {
    current_report.title[0] = current_report.long_title[0] = current_report.form_type[0] = '\0';
    current_report.pages = 0;
    current_report.length = current_report.width = 0;
    current_report.status = RPT_UNPRINTED;
    current_report.is_xml = 0;
}



}  // namespace

// An absolute name is returned unchanged, as is any name while report_dir is empty.
std::string report_path(const char* name) {
    if (report_dir.empty() || name[0] == '/') return name;
    std::string p = report_dir;
    if (p.back() != '/') p += '/';
    return p + name;
}

// "#P" becomes "#P*", "#P12" becomes "#P12$", "a.xml" becomes "a.xml$" and "a" becomes "a.xml$". A
// pattern that already ends in '*' or '$' is taken as complete.
std::string normalise_pattern(const char* pattern) {
    std::string p = pattern ? pattern : "";
    if (p.empty()) return "?*";
    char last = p.back();
    if (last == '$' || last == '*') return p;
    if (p == "#P") return p + "*";
    if (p[0] == '#') return p + "$";
    if (p.find('.') != std::string::npos) return p + "$";
    return p + ".xml$";
}

void free_report_list() {
    if (!reports) return;
    untag_all();
    // The array holds pointers, so the entries are freed one by one before the array itself.
    if (reports->entries) {
        for (int i = 0; i < reports->entries->count; i++)
            std::free(*static_cast<report_entry**>(array_item(reports->entries, i)));
        array_free(reports->entries);
    }
    if (reports->shown) array_free(reports->shown);
    std::free(reports);
    reports = nullptr;
}

void scan_reports() {
    std::string pattern = normalise_pattern(report_pattern);
    // Only pattern and user are compared. To pick up new files or another report_dir, the caller
    // has to free the list first.
    if (reports && built_once && pattern == last_pattern && last_user == report_user) return;
    last_pattern = pattern;
    last_user = report_user;
    built_once = true;
    free_report_list();
    reports = static_cast<report_list*>(std::calloc(1, sizeof(report_list)));
    if (!reports) return;
    reports->entries = array_new(100, sizeof(report_entry*), 30);
    // The list can be left without an entries array here, which is why the other functions test
    // for both.
    if (!reports->entries) return;
    open_report_dir(report_dir.c_str(), pattern.c_str());
    // Each step overwrites current_report, so its values are copied before the next one. A file
    // that cannot be opened is listed too, with an empty title and no pages.
    while (const char* name = next_report_file()) {
        auto* e = static_cast<report_entry*>(std::calloc(1, sizeof(report_entry)));
        if (!e) break;
        if (array_append(reports->entries, &e)) {
            std::free(e);
            break;
        }
        copy_limit(e->file_name, sizeof e->file_name, name, 16);
        e->created = current_report.mtime;
        e->status = current_report.status;
        e->pages = current_report.pages;
        copy_limit(e->title, sizeof e->title, current_report.title, 50);
        if (current_report.owner_name[0])
            copy_limit(e->owner, sizeof e->owner, current_report.owner_name, 10);
        else
            std::snprintf(e->owner, sizeof e->owner, "%d", current_report.owner_uid);
        copy_limit(e->form_type, sizeof e->form_type, current_report.form_type, 29);
        e->is_xml = uint32_t(current_report.is_xml);
    }
    // The last stat_report may have left its file open.
    close_report();
    close_report_dir();
}

// -1 means there is no list, 0 an empty one.
int report_count() {
    if (!reports || !reports->entries) return -1;
    return reports->shown ? reports->shown->count : reports->entries->count;
}

report_entry* report_at(int position) {
    if (!reports || !reports->entries || position < 0 || position >= report_count()) return nullptr;
    int index = position;
    // With a filter on, positions count the shown rows: when shown holds 2 and 5, position 1 is
    // entry 5.
    if (reports->shown) index = *static_cast<int32_t*>(array_item(reports->shown, position));
    return *static_cast<report_entry**>(array_item(reports->entries, index));
}

// Takes an index into entries, not a position in the filtered view as report_at does.
void remove_report_entry(int index) {
    if (!reports || !reports->entries || index < 0 || index >= reports->entries->count) return;
    report_entry* e = *static_cast<report_entry**>(array_item(reports->entries, index));
    // This comes before the free, since the neighbours in the tag chain point to this entry.
    untag_report(e);
    std::free(e);
    array_delete(reports->entries, index);
    if (reports->shown) {
        // The shown indices follow the entries that moved down.
        for (int i = reports->shown->count - 1; i >= 0; i--) {
            // Going from the end, a deletion moves only items already handled. Removing entry 3
            // while shown holds 1, 3 and 4 leaves 1 and 3, where the new 3 is the old 4.
            int32_t* s = static_cast<int32_t*>(array_item(reports->shown, i));
            if (*s == index)
                array_delete(reports->shown, i);
            else if (*s > index)
                (*s)--;
        }
    }
}

// Appends the entry, so the chain runs in the order of tagging. A tag_seq of 0 means untagged; an
// entry already tagged keeps its place.
void tag_report(report_entry* e) {
    if (!reports || !e || e->tag_seq != 0) return;
    e->tagged = 1;
    e->prev_tagged = reports->last_tagged;
    e->next_tagged = nullptr;
    if (reports->last_tagged)
        reports->last_tagged->next_tagged = e;
    else
        reports->first_tagged = e;
    reports->last_tagged = e;
    e->tag_seq = int16_t(++reports->tag_counter);
    reports->tagged_count++;
}

void untag_report(report_entry* e) {
    if (!reports || !e || e->tag_seq == 0) return;
    if (e->prev_tagged)
        e->prev_tagged->next_tagged = e->next_tagged;
    else
        reports->first_tagged = e->next_tagged;
    if (e->next_tagged)
        e->next_tagged->prev_tagged = e->prev_tagged;
    else
        reports->last_tagged = e->prev_tagged;
    e->tag_seq = 0;
    e->tagged = 0;
    e->prev_tagged = e->next_tagged = nullptr;
    if (reports->tagged_count > 0) reports->tagged_count--;
    // Numbering restarts only when no tag is left: after tags 1, 2 and 3, untagging 2 still makes
    // the next one 4.
    if (reports->tagged_count == 0) reports->tag_counter = 0;
}

void untag_all() {
    if (!reports) return;
    for (report_entry* e = reports->first_tagged; e;) {
        // Saved now, because the link is cleared below.
        report_entry* next = e->next_tagged;
        e->tag_seq = 0;
        e->tagged = 0;
        e->prev_tagged = e->next_tagged = nullptr;
        e = next;
    }
    reports->first_tagged = reports->last_tagged = nullptr;
    reports->tagged_count = 0;
    reports->tag_counter = 0;
}

// Returns 1 when the row is now tagged; 0 stands both for untagged and for no such row.
int toggle_tag(int position) {
    report_entry* e = report_at(position);
    if (!e) return 0;
    if (e->tag_seq == 0) {
        tag_report(e);
        return 1;
    }
    untag_report(e);
    return 0;
}

// Batched and spooling reports count as unprinted too. The signature is the one filter_reports
// takes.
bool is_unprinted(const report_entry* e) { return e->status != RPT_PRINTED; }

// Tests the whole list, not the result of an earlier filter, and stores the indices that pass.
// Tags are dropped first, so no report stays tagged while it is hidden.
void filter_reports(bool (*keep)(const report_entry*)) {
    if (!reports || !reports->entries) return;
    untag_all();
    if (reports->shown) array_free(reports->shown);
    reports->shown = array_new(reports->entries->count > 0 ? reports->entries->count : 1, sizeof(int32_t), 30);
    // Without the array shown is null, and the whole list is in view.
    if (!reports->shown) return;
    for (int32_t i = 0; i < reports->entries->count; i++) {
        report_entry* e = *static_cast<report_entry**>(array_item(reports->entries, i));
        if (keep(e)) array_append(reports->shown, &i);
    }
}

void clear_filter() {
    if (!reports) return;
    untag_all();
    if (reports->shown) array_free(reports->shown);
    reports->shown = nullptr;
}

// Negative, zero or positive, as sorting needs. Times are compared rather than subtracted, so a
// large difference cannot wrap around.
int compare_reports(const report_entry* a, const report_entry* b) {
    if (list_sort_option == 'U') {
        int c = std::strncmp(a->owner, b->owner, sizeof a->owner);
        if (c) return c;
    }
    if (a->created != b->created) return a->created < b->created ? -1 : 1;
    return 0;
}

// i and j are indices into entries, as shown stores them.
int compare_shown(int i, int j) {
    return compare_reports(*static_cast<report_entry**>(array_item(reports->entries, i)),
                           *static_cast<report_entry**>(array_item(reports->entries, j)));
}

// With a filter only the indices in shown are reordered. Without one the pointers in entries move,
// but not the records they point to, so the tag chain stays valid. Equal reports keep their order.
void sort_reports() {
    if (!reports || !reports->entries) return;
    if (reports->shown) {
        auto* first = static_cast<int32_t*>(array_item(reports->shown, 0));
        if (first) std::stable_sort(first, first + reports->shown->count, [](int32_t i, int32_t j) { return compare_shown(i, j) < 0; });
    } else {
        auto* first = static_cast<report_entry**>(array_item(reports->entries, 0));
        if (first)
            std::stable_sort(first, first + reports->entries->count,
                             [](const report_entry* a, const report_entry* b) { return compare_reports(a, b) < 0; });
    }
}

int open_report_dir(const char* directory, const char* pattern) {
    total_reports = total_kb = inaccessible_reports = selected_reports = selected_kb = 0;
    std::string search = directory && directory[0] ? std::string(directory) + "/" + pattern : std::string(pattern);
    // The driver gets a writable copy, and the length passed includes the terminator.
    std::vector<char> buf(search.begin(), search.end());
    buf.push_back('\0');
    return io_dir(IO_OPEN, 0, 0, buf.data(), int(buf.size()));
}

void close_report_dir() { io_dir(IO_CLOSE, 0, 0, nullptr, 0); }

// The result points to a static buffer that the next call overwrites. Names that neither end in
// ".xml" nor begin with "#P" are passed over and not counted. A report that could be examined is
// still open on return.
const char* next_report_file() {
    static char name[260];
    for (;;) {
        if (io_dir(IO_READ, 0, 0, name, sizeof name) < 0) return nullptr;
        if (!ends_xml(name) && std::strncmp(name, "#P", 2) != 0) continue;
        total_reports++;
        if (stat_report(name, 0, 0) >= 0) {
            // Rounded up: 1 byte and 1024 bytes both count as 1, 1025 as 2.
            total_kb += int((current_report.size + 1023) / 1024);
        } else {
            std::string path = report_path(name);
            // Counts files that exist but could not be examined; one that has vanished since the
            // directory was read is left out.
            if (io_binary(IO_EXISTS, 0, 0, path.data(), 0, nullptr, 0, nullptr, 0) == 0) inaccessible_reports++;
        }
        return name;
    }
}

// May be called when nothing is open.
void close_report() {
    if (open_handle >= 0) io_binary(IO_CLOSE, 0, open_handle, nullptr, 0, nullptr, 0, nullptr, 0);
    open_handle = -1;
}

int open_report_handle() { return open_handle; }

// Closes the report open before and leaves the new one open, with its header in current_report.
// The result of reading the header is not passed on: only a failed open gives -1.
int open_report(const char* name, int buffer_size, bool show_errors) {
    (void)buffer_size;
    close_report();
    std::string path = report_path(name);
    int h = io_binary(IO_OPEN, IOF_READ_ONLY, 0, path.data(), BLOCK, nullptr, 0, nullptr, 0);
    if (h < 0) {
        if (show_errors) {
            // The message depends on whether the file is there: no privilege if it is, cannot open
            // if not.
            bool exists = io_binary(IO_EXISTS, 0, 0, path.data(), 0, nullptr, 0, nullptr, 0) == 0;
            char text[400];
            std::snprintf(text, sizeof text, "%s '%s'", msg_text(exists ? SM_NO_PRIVILEGE : SM_CANT_OPEN), name);
            spool_msg(text);
        }
        return -1;
    }
    open_handle = h;
    read_report_header(name);
    return h;
}

// A plain report starts with up to five lines: status character and title, "length,width", page
// count, form type and access list. "PSales" as the first line gives status printed and title
// "Sales". A form feed at the start of a later line ends the header early, and fields not reached
// keep their cleared or default values.
int read_report_header(const char* name) {
    clear_header();
    if (open_handle < 0) return -1;
    io_binary(IO_POSITION, IOF_FIRST, open_handle, nullptr, 0, nullptr, 0, nullptr, 0);
    if (ends_xml(name)) {
        current_report.is_xml = 1;
        return read_report_info();
    }
    line_reader in(open_handle);
    char line[LINE_MAX_CHARS + 1];
    if (in.read(line) < 0) return 0;
    current_report.status = plain_status(static_cast<unsigned char>(line[0]));
    // On an empty line, line + 1 would lie past the terminator.
    if (line[0]) {
        copy_limit(current_report.title, sizeof current_report.title, line + 1, 48);
        copy_limit(current_report.long_title, sizeof current_report.long_title, line + 1, 99);
    }
    if (in.peek() == '\f' || in.read(line) < 0) {
        std::snprintf(current_report.form_type, sizeof current_report.form_type, "<%s>", msg_text(SM_NONE));
        return 0;
    }
    const char* p = line;
    current_report.length = int(digits(p));
    if (*p == ',') p++;
    current_report.width = int(digits(p));
    // Set before the later lines are read, as the header may stop at any of them; a form type that
    // is not blank replaces it.
    std::snprintf(current_report.form_type, sizeof current_report.form_type, "<%s>", msg_text(SM_NONE));
    if (in.peek() < 0 || in.peek() == '\f' || in.read(line) < 0) return 0;
    p = line;
    current_report.pages = uint32_t(digits(p));
    if (in.peek() < 0 || in.peek() == '\f' || in.read(line) < 0) return 0;
    bool blank = true;
    for (const char* q = line; *q; q++)
        if (*q != ' ') blank = false;
    if (!blank) copy_limit(current_report.form_type, sizeof current_report.form_type, line, 49);
    if (in.peek() < 0 || in.peek() == '\f') return 0;
    in.read(line);  // the access-list line
    return 0;
}

// Expects the file at its beginning, where read_report_header puts it. It looks at 20 lines at
// most and stops at the first detail or page header, so a long report is not read through. Several
// tags may share a line, but a value has to follow its tag on the same line. -1 means the file
// ended first.
int read_report_info() {
    line_reader in(open_handle);
    char line[LINE_MAX_CHARS + 1];
    for (int n = 0; n < 20; n++) {
        if (in.read(line) < 0) return -1;
        for (const char* p = std::strchr(line, '<'); p; p = std::strchr(p + 1, '<')) {
            auto tag = [&](const char* t) { return std::strncmp(p, t, std::strlen(t)) == 0; };
            if (tag("<title>")) {
                decode_title(p + 7, current_report.title, 49);
            } else if (tag("<length>")) {
                const char* q = p + 8;
                current_report.length = int(digits(q));
            } else if (tag("<width>")) {
                const char* q = p + 7;
                current_report.width = int(digits(q));
            } else if (tag("<page_count>")) {
                const char* q = p + 12;
                current_report.pages = uint32_t(digits(q));
            } else if (tag("<form_type>")) {
                const char* q = p + 11;
                const char* end = std::strchr(q, '<');
                // Without a closing tag the rest of the line is taken.
                size_t len = end ? size_t(end - q) : std::strlen(q);
                copy_limit(current_report.form_type, sizeof current_report.form_type, q, len < 49 ? len : 49);
            } else if (tag("<printed>")) {
                // The opening tag has nine characters, so p[9] is the mark, or the line's
                // terminator, which gives unprinted.
                current_report.status = xml_status(static_cast<unsigned char>(p[9]));
            } else if (tag("<detail>") || tag("<page_header>") || tag("</report_info>")) {
                return 0;
            }
        }
    }
    return 0;
}

// Fills current_report from the report's header and then from the file information. The fields are
// cleared first, so a failed open leaves nothing of an earlier file behind. On success the report
// stays open for the caller. With owner_check set, a report of another owner brings a message, is
// closed and gives -1.
int stat_report(const char* name, int flags, int owner_check) {
    (void)flags;
    copy_limit(current_report.name, sizeof current_report.name, name, sizeof current_report.name);
    clear_header();
    current_report.owner_name[0] = '\0';
    current_report.size = 0;
    current_report.owner_uid = 0;
    current_report.mtime = 0;
    if (open_report(name, BLOCK, false) < 0) return -1;
    unsigned char st[SFS_SIZE] = {};
    if (io_binary(IO_INFO, 0, open_handle, st, SFS_SIZE, nullptr, -1, nullptr, 0) < 0) return -1;
    current_report.owner_uid = uint16_t(host_get16(st + SFS_OWNER));
    current_report.mtime = uint32_t(host_get32(st + SFS_MTIME));
    current_report.size = uint32_t(host_get32(st + SFS_BYTES));
    copy_limit(current_report.owner_name, sizeof current_report.owner_name, reinterpret_cast<char*>(st + SFS_NAME),
               10);
    // User numbers from a file server belong to its host, so they are not looked up in the local
    // user database.
    if (!current_report.owner_name[0] && !remote_reports) {
        if (const passwd* pw = getpwuid(uid_t(current_report.owner_uid)))
            copy_limit(current_report.owner_name, sizeof current_report.owner_name, pw->pw_name, 10);
    }
    if (owner_check && !report_owned()) {
        char text[400];
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(SM_NOT_OWNER), name);
        spool_msg(text);
        close_report();
        return -1;
    }
    return 0;
}

// From security level 9 up everyone counts as the owner. Below that, remote reports are matched by
// name and local ones by user number.
bool report_owned() {
    if (security_level >= 9) return true;
    if (remote_reports) {
        // A file server names the owner; an owner it does not name belongs to nobody here.
        return current_report.owner_name[0] && strncasecmp(current_report.owner_name, srv_user_name(), 10) == 0;
    }
    // The stored owner has 16 bits, so the effective user is cut the same way: 70000 becomes 4464
    // on both sides.
    return uid_t(current_report.owner_uid) == (geteuid() & 0xFFFF);
}

// Changes the mark inside the file and runs stat_report again, so current_report follows the file.
// A refused change to a spooling report gives -1, and a file that cannot be opened for writing
// gives 0.
int mark_printed(int printed) {
    if (current_report.status == RPT_SPOOLING &&
        !(confirm_spooling_change &&
          confirm_spooling_change(msg_text(SM_SPOOLING_WARN), msg_text(SM_CHANGE_STATUS))))
        return -1;
    close_report();
    // A copy, because stat_report writes to current_report.name while reading its argument.
    std::string name = current_report.name;
    std::string path = report_path(name.c_str());
    if (current_report.is_xml) {
        int h = io_binary(IO_OPEN, 0, 0, path.data(), BLOCK, nullptr, 0, nullptr, 0);
        if (h < 0) return 0;
        char buf[MARK_BYTES];
        int n = io_binary(IO_READ, IOF_NEXT, h, buf, MARK_BYTES, nullptr, 0, nullptr, 0);
        static const char mark[] = "<printed>";
        // Ten bytes must be left: nine for the tag and one for the mark behind it.
        for (int i = 0; n > 0 && i + 10 <= n; i++) {
            if (std::memcmp(buf + i, mark, 9) != 0) continue;
            // One byte replaces another, so nothing behind it moves.
            buf[i + 9] = printed ? 'Y' : 'N';
            // Exactly the bytes read go back: a file shorter than the buffer keeps its length.
            io_binary(IO_POSITION, IOF_FIRST, h, nullptr, 0, nullptr, 0, nullptr, 0);
            io_binary(IO_WRITE, 0, h, buf, n, nullptr, 0, nullptr, 0);
        }
        io_binary(IO_CLOSE, 0, h, nullptr, 0, nullptr, 0, nullptr, 0);
        stat_report(name.c_str(), 0, 0);
        return 1;
    }
    char text[400];
    int h = io_binary(IO_OPEN, 0, 0, path.data(), BLOCK, nullptr, 0, nullptr, 0);
    if (h < 0) {
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(SM_REOPEN_ERROR), name.c_str());
        spool_msg(text);
        return 0;
    }
    // The status is the very first byte of a plain report, so a single byte written right after
    // opening changes it. The blank reads back as unprinted.
    char byte = printed ? 'P' : ' ';
    int w = io_binary(IO_WRITE, 0, h, &byte, 1, nullptr, 0, nullptr, 0);
    io_binary(IO_CLOSE, 0, h, nullptr, 0, nullptr, 0, nullptr, 0);
    if (w < 0) {
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(SM_WRITE_ERROR), name.c_str());
        spool_msg(text);
        return 0;
    }
    stat_report(name.c_str(), 0, 0);
    return 1;
}

// Erases the file named in current_report and, for an XML report, its companions: "/r/a.xml" takes
// "/r/a.xsl" and "/r/a.acl" with it. The result is that of the report itself, as a companion need
// not exist.
int delete_report_file() {
    close_report();
    int r = -1;
    if (current_report.name[0]) {
        std::string path = report_path(current_report.name);
        r = io_binary(IO_ERASE, 0, 0, path.data(), 0, nullptr, 0, nullptr, 0);
        if (current_report.is_xml) {
            std::string base = path;
            size_t dot = base.find_last_of('.');
            size_t slash = base.find_last_of('/');
            // A dot counts only behind the last slash, so one in a directory name is not taken for
            // an extension.
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
            for (const char* ext : {".xsl", ".acl"}) {
                std::string sib = base + ext;
                io_binary(IO_ERASE, 0, 0, sib.data(), 0, nullptr, 0, nullptr, 0);
            }
        }
    }
    // The same rounding as in next_report_file, so the totals fall by what this file added.
    int kb = int((current_report.size + 1023) / 1024);
    total_reports--;
    selected_reports--;
    total_kb -= kb;
    selected_kb -= kb;
    // A count that would drop below zero is set back to zero together with its size.
    if (total_reports < 0) total_reports = total_kb = selected_reports = selected_kb = 0;
    if (selected_reports < 0) selected_reports = selected_kb = 0;
    return r;
}
