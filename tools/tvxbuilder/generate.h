// The program generator's model and writers: the selected objects and fields, the settings of
// one screen, procedure or menu, the layouts that place fields on the character screen, and the
// writers that turn them into 4GL statement text. Plain logic: everything is written into a text
// that the caller appends to the target source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace builder {

// Field flags.
enum : uint32_t {
    GF_REMOVED = 0x01,     // counts as absent
    GF_DISPLAY = 0x02,     // display only
    GF_WRITTEN = 0x04,     // already written on the current screen
    GF_SHORTENED = 0x08,   // prompt shortened for a review screen
    GF_KEY = 0x10,         // part of at least one index
    GF_OR_JOIN = 0x40,     // its query-by-form conditions join with "or"
};
// Clause flags.
enum : uint32_t { GC_OPTIONAL = 0x1, GC_LOWER = 0x2, GC_UPPER = 0x4 };
// Mode bits of a screen or a do statement.
enum : uint32_t { SM_ENTRY = 0x01, SM_REMOVE = 0x02, SM_CORRECT = 0x04, SM_SEARCH = 0x08, SM_SAME = 0x10,
                  SM_GET_FIRST = 0x20 };

struct gen_field {
    std::string name;
    int32_t subscript = -1;  // -1 no occurrences, 0 the whole array, n occurrence n
    int32_t occurs = 0;
    int32_t prompt_row = 0, prompt_col = 0, value_row = 0, value_col = 0;
    bool placed = false;     // on the screen being written (a row of 0 is a real row)
    int32_t width = 0;
    uint16_t size_word = 0;  // the dictionary size word (the pictures are checked against it)
    char type = 'A';
    uint32_t flags = 0;
    uint32_t clause_flags = 0;
    uint32_t attributes = 0;  // 0x800 bold, 0x400 dim, 0x200 flashing, 0x100 underline, 0x80 inverse
    std::string picture, default_text, allowed, lookup, help;
    std::string prompt;
    std::string prompt_tail;  // the cut part of a shortened prompt
    std::string description;
    std::string when_text;
    uint32_t in_index = 0;    // bit k-1 set: the field belongs to index k
    std::vector<std::string> conditions;
};

struct gen_object {
    std::string name;
    std::string file;
    char file_type = 'I';
    uint32_t flags = 0;
};

// The settings of one generation.
struct screen_settings {
    std::string name;        // screen or procedure name
    std::string heading;
    uint32_t modes = SM_ENTRY | SM_REMOVE | SM_CORRECT | SM_SEARCH;
    int start_row = 3;       // 0 to 21
    bool full_desc = false;
    bool box_fields = false;
    bool procedure = false;
    bool in_window = false;
    int win_from_row = 0, win_from_col = 0, win_to_row = 0, win_to_col = 0;
    bool review = false;
    int browse_mode = 0;     // 0 screen addition, 1 two-screen flow or file browse, 2 selective browse
    std::string drill_program;
    std::vector<std::string> where_lines;
    int index_no = 0;
    bool audit = false;
};

// One generation: what is selected, the settings, the screen being written and the text made.
struct generation {
    std::vector<gen_object> objects;
    std::vector<gen_field> fields;
    screen_settings s;
    int screen_no = 1;
    std::string cont_name;
    bool overflow = false;
    int right_edge = 0;
    std::string out;                    // the statement text written so far
    std::vector<std::string> warnings;  // message texts shown to the developer
};

// The fields chosen and not removed.
int live_fields(const generation& g);

// The empty text for -1, "[]" for 0, "[n]" above.
std::string subscript_text(int32_t subscript);
// "@row,col".
std::string at_text(int row, int col);
// Quotes a literal for the source: in double quotes unless the text holds one, then in single
// quotes; false when it holds both kinds (no literal can carry it).
bool quote_literal(const std::string& text, std::string& out);
// Empties the clauses of a field and sets its prompt from its name or description.
void default_clauses(gen_field& f, bool full_desc);

// One column of fields (a normal screen or procedure); warn shows the does-not-fit message.
void layout_fields(generation& g, bool warn);
// Fields side by side on one row (a review screen) between the columns first and last.
void layout_grid(generation& g, int first, int last, bool warn);
// Puts back every shortened prompt and clears the written and shortened flags.
void restore_prompts(generation& g);
// Writes one screen or procedure and its continuation screens; false when a text cannot be
// written as a literal (the warning says which).
bool gen_screen_fields(generation& g);
// The whole generation of the screen addition once settings and fields are chosen: a normal
// screen, a procedure, a review screen, or (both) a review screen and its normal screen.
bool generate_screens(generation& g, bool both);

// The corners of the box of a screen addition or of its window, checked and adjusted.
void adjust_start_row(screen_settings& s);

}  // namespace builder
