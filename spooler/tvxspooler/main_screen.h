// The report manager's main screen: labels, report details and the entry fields.
#pragma once

struct scr_window;
struct print_values;

// Set by "Correct" on the main screen: the next pass keeps the entered values.
extern bool keep_screen_values;

// The ten labels of the main screen (also the list screen's detail window).
void draw_main_labels(scr_window* w);
// The details of the current report.
void show_report_details(scr_window* w);
// Makes the entry at the list's current position the current report and, unless the values are
// kept, fills the print selection and the fields from it. 1, or 0 when there is none or it
// cannot be read.
int load_current_report(bool show_errors, bool check_owner);
// An empty pattern, not a full name.
void main_fields_clear_pattern();
bool main_pattern_is_full_name();
// Shows the fields; the page fields open or shown only.
void main_fields_show(scr_window* w, bool pages_open);
// Field entry over the fields (only the print fields when asked): 0 or -4 when done, -1 on
// escape. The form and printer go into the print selection.
int main_fields_entry(scr_window* w, bool print_fields_only);
// The page, copies and page-length values on the screen.
print_values main_screen_values();
// The choice among the report directories of the list: the chosen index, or -1 when the user
// left.
int report_dir_choose();
