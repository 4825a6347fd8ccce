// The system forms file "lib/forms": for each form name, the printers its stationery can be
// printed on, with the printer capability entry, the pre-printed form file and the system-wide
// default. The in-memory lists, reading and writing, the default rules and the lookup.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct form_entry {
    int32_t form_id = 0;          // 1 + the highest id when made
    std::string form_name;
    std::string printer_name;
    std::string description;      // empty = none
    int16_t system_default = 0;   // the system-wide default of its form name
    int16_t user_default = 0;     // the entry this user prints the form name on
    std::string printcap_name;    // carried unchanged
    std::string preprinted_form;  // empty = none
};

// Every entry of the forms file, sorted by compare_forms; the entries whose printer is in
// printer_names (exact spelling).
extern std::vector<std::unique_ptr<form_entry>> all_forms;
extern std::vector<form_entry*> usable_forms;

// The report manager's current print values.
struct print_selection_rec {
    std::string form_name, printer_name, printcap_name, preprinted_form, description;
};
extern print_selection_rec print_selection;

// The lines a reader takes and a writer makes: at most this many characters.
enum : int { FORMS_LINE_MAX = 511 };

// The forms file's path: the shared root's "lib/forms".
std::string forms_file_path();

// Reads all_forms (the previous list freed first), sorted; user_default = system_default.
void forms_parse(FILE* f);
// Builds usable_forms and applies the personal defaults (dropping and reporting stale ones).
void forms_load(FILE* f);
// Writes all_forms in order: 0, or -1 (nothing written, message shown) when an entry cannot be
// written whole: a line over FORMS_LINE_MAX or a field that would not read back the same.
int forms_write(FILE* f);
void forms_free();
// Rewrites the forms file through a temporary file renamed into place (the file keeps its
// old contents on any failure) and reloads both lists from it; 0 or -1.
int forms_save();

int compare_forms(const form_entry* a, const form_entry* b);
void sort_forms();
// Every entry of the list with the same form name (case-blind) gets the flag 1 when it is the
// entry at index, else 0. which: 0 system_default, 1 user_default.
void set_default_form(std::vector<form_entry*>& list, size_t index, int which);
form_entry* find_form(const char* form_name, const char* printer_name);
bool form_combination_exists(const char* form_name, const char* printer_name, const char* preprinted);
int32_t next_form_id();

// The commands of the system forms list on all_forms (the list itself is a screen).
// Add: a new entry from the values (empty ones absent, no printcap name); the first entry of
// its form name becomes that name's system default. Correct: the entry takes the values. Both
// give the entry, or null when the form name is empty or the combination of form, printer and
// pre-printed form is already taken (message 11440).
form_entry* forms_add(const print_selection_rec& values);
form_entry* forms_correct(form_entry* entry, const print_selection_rec& values);
// Remove: the entry goes; a form name left with one entry makes it its default.
void forms_remove(form_entry* entry);
// Default: the entry becomes the system default of its form name.
void forms_make_default(form_entry* entry);
// Indices into all_forms of the entries of the form type ("<none>" or empty: all entries).
std::vector<size_t> build_shown_forms(const std::string& form_type);
// The end of an administration: the admin lock given back, the write lock taken, the file
// rewritten and reloaded, the write lock given back. 0, or -1 when nothing was written.
int forms_admin_write();
