// The screen painter's model: the objects, fields and database objects of the source file, the
// lines of the object being painted, its items and the canvas they are placed on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value.h"

namespace painter {

struct field_node {
    std::string name;  // at most 30 characters
    uint16_t size = 0;  // size word
    char type = 0;      // type letter, 0 none
    char subtype = 0;
    int occurs = 1;
    int line = 0;
    int in_dict = 0;
};

struct obj_ref {
    std::string name;
    int dict = 0;
};

// Kinds of obj_node.
enum : int { OBJ_SCREEN = 1, OBJ_MENU = 2, OBJ_PROCEDURE = 4, OBJ_REVIEW = 8 };

struct obj_node {
    std::string name;
    int line = 0;  // file line (from 1) of the object's keyword
    std::vector<field_node> local_fields;
    std::vector<obj_ref> obj_refs;
    std::vector<std::string> sel_fields;
    int kind = 0;
    int win_top = 0, win_bottom = 0, win_left = 0, win_right = 0;
    int col_offset = 0, row_offset = 0;
    int button_size = 0;
    int review_rows = 0, review_step = 0, review_top = 0;
};

struct objdef_node {
    std::string name;
    int line = 0;
    std::vector<size_t> fields;  // indices into field_list
};

// Item kinds (the high bits of a canvas code; the low 9 bits are the item's index).
enum : uint16_t {
    ITEM_PROMPT = 0x0200,
    ITEM_OPTION = 0x0400,
    ITEM_BOX = 0x0800,
    ITEM_EXPR = 0x1000,
    ITEM_TEXT = 0x2000,
    ITEM_FIELD = 0x4000,
    ITEM_CONFIRM = 0x8000,
    ITEM_INDEX_MASK = 0x01FF,
};
// The kind bits of a canvas code; the rest is the item's index.
constexpr uint16_t KIND_MASK = uint16_t(~ITEM_INDEX_MASK);

// The item of a list by index: null for an index the list does not have.
template <class V>
auto* item_at(V& v, int i) {
    return i >= 0 && size_t(i) < v.size() ? &v[size_t(i)] : nullptr;
}
// Items of one kind that a canvas code can name; further ones are counted but not placed.
constexpr int ITEM_INDEX_LIMIT = 512;

enum : int { SECT_BEFORE = 1, SECT_DETAIL = 2, SECT_AFTER = 4 };

// Item flags beyond the section bits.
enum : int { ITF_IN_CODE = 0x08, ITF_UNKNOWN = 0x10 };

struct field_item {
    std::string name;
    int width = 0, subscript = -1, stmt = 0, flags = 0;
    std::string prompt;
    int prompt_row = 0, prompt_col = 0;
    int type = 0;
    uint16_t size = 0;
    int subtype = 0;
    uint16_t pic_size = 0;
    std::string picture;
    int attrs = 0;
    int overlap = 0;  // some position is shared with another item
};

struct expr_item {
    std::string text;
    int width = 0, stmt = 0, section = 0, attrs = 0, type = 0;
    uint16_t size = 0;
    std::string picture;
    int overlap = 0;
};

// The other-language view: the text in the default language while `text` shows its
// translation, whether it does, and whether the translation is this program's own.
struct translation_state {
    std::string base_text;
    int translated = 0, local = 0;
};

struct text_item {
    std::string text;
    int attrs = 0, stmt = 0, flags = 0;  // section, TEXTF_*
    int overlap = 0;
    translation_state lang;
};
enum : int { TEXTF_REPEATED = 0x100, TEXTF_SINGLE_QUOTES = 0x400 };

struct option_item {
    std::string text;
    int stmt = 0, section = 0, attrs = 0x0800;
    int overlap = 0;
    translation_state lang;
};

struct box_item {
    int top = 0, left = 0, bottom = 0, right = 0, flags = 0, stmt = 0;
};

struct confirm_stmt {
    bool present = false;
    int row = 23, col = 0;
    std::string prompt;
    int flags = 0;  // CONFF_*
    char answer = 0;
    std::string when;
    int overlap = 0;
    translation_state lang;
    int mark = 0;  // the display mark of the other-language view
};
enum : int { CONFF_AUTO = 0x1000, CONFF_NO_PROMPT = 0x0800 };

// Attribute bits.
enum : int {
    ATTR_FOREGROUND = 0x10, ATTR_BACKGROUND = 0x20, ATTR_BELL = 0x40, ATTR_INVERSE = 0x80,
    ATTR_UNDERLINE = 0x100, ATTR_FLASH = 0x200, ATTR_DIM = 0x400, ATTR_BOLD = 0x800,
};

constexpr int CANVAS_ROWS = 23, CANVAS_COLS = 132;
constexpr int LINE_LIMIT = 298;  // characters of a line of the painted object

struct painter_model {
    std::vector<obj_node> objects;
    int cur_obj = -1;  // index of the object being painted
    std::vector<field_node> field_list;
    size_t field_checkpoint = 0;  // fields of the first pass
    std::vector<objdef_node> objdefs;
    std::vector<std::string> defines, includes;

    std::vector<std::string> src_lines;  // the painted object's lines, each with its newline

    std::vector<field_item> fields;
    std::vector<expr_item> exprs;
    std::vector<text_item> texts;
    std::vector<option_item> options;
    std::vector<box_item> boxes;
    confirm_stmt confirm;
    int over_limit = 0;  // items beyond ITEM_INDEX_LIMIT met by the last read

    uint16_t canvas[CANVAS_ROWS][CANVAS_COLS] = {};
    // The background layer: items of objects shown for display only.
    uint16_t repeat_canvas[CANVAS_ROWS][CANVAS_COLS] = {};
    int max_row = 21, right_col = 79;
    // The current dictionary of the field browser: 1 the first open (local) one, 0 another
    // (global). A primary object that a dictionary holds makes that dictionary current; the
    // model's reset leaves it as it is.
    int cur_dict = 1;
};
extern painter_model pm;

obj_node* current_object();
// Where the painted object's positions start on the canvas: its offsets, 0 outside an object.
int row_off();
int col_off();
// Frees the whole model (objects, fields, lines, items).
void free_model();
// Empties the items and the canvas before an object is read.
void clear_items();
// Restores the fields of the first pass (drops those added later).
void restore_field_checkpoint();
// Room for one more item of the kind: its index, or -1 (with the refusal shown) when the
// canvas code cannot name it.
int item_room(uint16_t kind);
// Places an item's code over `width` cells from (row, col) counted from 1, when they lie on the
// canvas; false when not placed.
bool place_cells(uint16_t code, int row, int col, int width);

// The current field description left by lookup_field.
struct field_desc {
    int type = 'N';
    uint16_t size = FLD_ONE_DIGIT;
    int subtype = 0, occurs = 1, line = 0, in_dict = 0;
    int flags = 0;  // ITF_IN_CODE, ITF_UNKNOWN
    bool local = false;
};
extern field_desc cur_field;
// The dictionary of a database object named in a screen header: 1 when the first open dictionary
// holds it, 0 when another one does, the current-dictionary flag when none does (*held false).
int object_dictionary(const std::string& name, bool* held = nullptr);

// Looks a field up in the object's local fields, the program's fields, then the dictionaries:
// 1 found, 0 unknown (cur_field then describes an unknown numeric field).
int lookup_field(const std::string& name);


// The painter's status line and message output (the driver installs them; tests record).
struct painter_output {
    void (*status)(const char* text);
    void (*error)(const char* text);  // one line of the error report
};
extern painter_output painter_out;
void painter_status(const char* text);

}  // namespace painter
