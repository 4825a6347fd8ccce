// The report list: the spool files of the report directory with their headers and states,
// their order, the unprinted-only filter, tagging, the printed mark and removal.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/grow_array.h"

// The state of a report and the marks that carry it in the files.
enum report_status : int16_t {
    RPT_SPOOLING = -1,  // 'S' or 's'
    RPT_UNPRINTED = 0,  // any other mark (the spooler writes ' ' or 'N')
    RPT_PRINTED = 1,    // 'P' or 'p' (also 'Y', 'y' in XML; the spooler writes 'P' or 'Y')
    RPT_BATCHED = 2,    // 'B' or 'b'
};

struct report_entry {
    int16_t tag_seq;       // number in the tag order (1, 2, ...); 0 = not tagged
    char file_name[16];    // base name of the spool file
    char owner[10];        // owner's name, else the owner's number in decimal
    char title[50];
    char form_type[30];    // at most 29 characters kept
    uint32_t created;      // modification time of the file, the sort key
    uint32_t pages;        // page count from the header; 0 = not known
    int16_t status;        // report_status
    int16_t tagged;        // 1 while in the tag chain
    uint32_t is_xml;
    report_entry* prev_tagged;
    report_entry* next_tagged;
};

struct report_list {
    grow_array* entries;     // report_entry pointers, room 100, growing by 30
    int32_t current;         // shown position of the entry under the cursor
    int16_t in_list_screen;  // commands act on the tagged set while set
    report_entry* first_tagged;
    report_entry* last_tagged;
    int32_t tagged_count;
    int32_t tag_counter;
    grow_array* shown;       // int32 indices into entries while a filter is active; null = all
};

// The report being worked on, filled by stat_report and read_report_header.
struct current_report_rec {
    char name[260];
    int is_xml;
    int16_t status;
    char title[50];       // 48 characters from a plain header, 49 from an XML one
    char long_title[100]; // 99 characters, plain files only
    int length, width;
    uint32_t pages;
    char form_type[50];   // 49 characters
    int64_t size;
    char owner_name[11];
    int owner_uid;
    uint32_t mtime;
};

extern report_list* reports;  // null while no list is built
extern current_report_rec current_report;
extern int total_reports, total_kb, inaccessible_reports, selected_reports, selected_kb;

// The directory the spool files are opened in (empty: the working directory); a path on the
// file server while remote_reports is set.
extern std::string report_dir;
// The pattern (at most 10 characters, default "?*") and user name (at most 14) of the next
// build; the personal sort option ('U' by owner then date, 'D' by date).
extern char report_pattern[11];
extern char report_user[15];
extern char list_sort_option;

// The spool file's path in the report directory.
std::string report_path(const char* name);

// The pattern completed for the directory search.
std::string normalise_pattern(const char* pattern);

// Builds the list for report_pattern and report_user; nothing when both equal the last build's.
void scan_reports();
void free_report_list();
int report_count();
report_entry* report_at(int position);
void remove_report_entry(int index);
int toggle_tag(int position);
void tag_report(report_entry* e);
void untag_report(report_entry* e);
void untag_all();
void filter_reports(bool (*keep)(const report_entry*));
void clear_filter();
bool is_unprinted(const report_entry* e);
int compare_reports(const report_entry* a, const report_entry* b);
int compare_shown(int i, int j);
// Sorts the shown order (shown when a filter is active, else entries).
void sort_reports();

int open_report_dir(const char* directory, const char* pattern);
const char* next_report_file();
void close_report_dir();

// Opens the report, reads its header and its file status into current_report. With the owner
// check, another user's report needs security level 9. 0 or more, -1 on failure.
int stat_report(const char* name, int flags, int owner_check);
// Whether the process's user owns the current report (or may act on anyone's).
bool report_owned();
// The one open report: its handle, or -1 (message shown when asked).
int open_report(const char* name, int buffer_size, bool show_errors);
void close_report();
// The driver handle of the open report, or -1.
int open_report_handle();
int read_report_header(const char* name);
int read_report_info();

// Asked before the state of a report that is still being spooled is changed: true to go on.
// Unset: the change is refused.
extern bool (*confirm_spooling_change)(const char* warning, const char* question);

// Writes the printed (1) or unprinted (0) mark into the current report's file: 1 done, 0 failed,
// -1 refused.
int mark_printed(int printed);
// Removes the current report's file (and an XML report's ".xsl" and ".acl") and adjusts the
// totals; 0 or -1.
int delete_report_file();
