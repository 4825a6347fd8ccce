// Field entry: a small form of entry fields on a window, entered in order with validation,
// movement between the fields, accepting the whole form (END, PAGEDOWN) and escape.
#pragma once

#include <cstdint>

struct scr_window;

struct form_field {
    int32_t row;
    int32_t col;
    char* data;                   // shown at the start; the entered text at the end (trailing
                                  // blanks and control characters cut)
    int32_t length;               // most characters; 0 or less: width - 1
    int32_t lines;                // 0 or less: 1
    int32_t width;                // the field shows width - 1 columns
    int (*validate)(char* text);  // null, or: 0 accepted; 1 "Data Mandatory", entered again;
                                  // 2 accepted with the rest of the form; 3 or more accepted,
                                  // every field shown again; negative: entered again silently
    uint32_t help_msg;            // message number of the help text
    int32_t* state;               // null or positive: enterable; 0 shown, skipped; negative hidden
    int (*help_cb)(int index);    // the field's own help routine (HELP key), or null
    const char* help;             // help text while the field is edited (from help_msg on first use)
};

// Makes or refreshes the form's entry fields with their current data.
void form_show_fields(scr_window* window, form_field* fields, int count);
// Runs the form: 0 when the user walked past the last field, -4 when the whole form was
// accepted, -1 on escape. With `all`, every field without validation is mandatory and the
// keys that move back (BACKTAB, LEFT, UP) go to the previous field.
int field_entry(scr_window* window, form_field* fields, int count, int all);

// Moving between fields: each returns a field index, the current one when nothing qualifies.
int field_next(const form_field* fields, int count, int current);
int field_prev(const form_field* fields, int count, int current);
int field_up(const form_field* fields, int count, int current);
int field_down(const form_field* fields, int count, int current);
int field_at_mouse(scr_window* window, const form_field* fields, int count, int current);
