// The painter's model: its release, the item rooms with the canvas codes' index limit, the
// canvas cells, and the field look-up every parser uses.
#include "tools/tvxscrdesign/model.h"

#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/cellqueue.h"

#include <cstring>

#include "files/dict.h"
#include "format/bigendian.h"
#include "foundation/catalogue.h"

namespace painter {

// Holds the one shared model and the routines that empty it, number its items, mark canvas cells
// and resolve names. An item first gets its index from item_room; a code made of kind bits plus
// that index is then written to the canvas by place_cells. Row and column offsets come from the
// current object and fall back to 0 without one. lookup_field leaves its answer in the shared
// cur_field, so a caller that needs the previous description must save it first.
painter_model pm;
field_desc cur_field;
painter_output painter_out = {nullptr, nullptr};

void painter_status(const char* text) {
    if (painter_out.status) painter_out.status(text);
}

obj_node* current_object() {
    // The pointer goes into pm.objects, so it must not be kept across anything that adds objects
    // or frees the model.
    return pm.cur_obj >= 0 && pm.cur_obj < int(pm.objects.size()) ? &pm.objects[size_t(pm.cur_obj)] : nullptr;
}

int row_off() {
    obj_node* o = current_object();
    return o ? o->row_offset : 0;
}

int col_off() {
    obj_node* o = current_object();
    return o ? o->col_offset : 0;
}

void clear_items() {
    pm.fields.clear();
    pm.exprs.clear();
    pm.texts.clear();
    pm.options.clear();
    pm.boxes.clear();
    pm.confirm = confirm_stmt{};
    pm.over_limit = 0;
    std::memset(pm.canvas, 0, sizeof pm.canvas);
    queues_init_all();
}

void free_model() {
    pm.objects.clear();
    // From here current_object() gives null and both offsets read 0. The canvas limits max_row and
    // right_col keep their values, like cur_dict.
    pm.cur_obj = -1;
    pm.field_list.clear();
    pm.field_checkpoint = 0;
    pm.objdefs.clear();
    pm.defines.clear();
    pm.includes.clear();
    pm.src_lines.clear();
    clear_items();
    std::memset(pm.repeat_canvas, 0, sizeof pm.repeat_canvas);
}

void restore_field_checkpoint() {
    // This only shrinks the list: with a checkpoint of 40 and 45 fields, the last five go.
    if (pm.field_list.size() > pm.field_checkpoint) pm.field_list.resize(pm.field_checkpoint);
}

// The index is the list's present size, so the caller must append its item before asking again, or
// it gets the same index twice.
int item_room(uint16_t kind) {
    size_t n = kind == ITEM_FIELD ? pm.fields.size() : kind == ITEM_EXPR ? pm.exprs.size()
               : kind == ITEM_TEXT ? pm.texts.size() : kind == ITEM_OPTION ? pm.options.size()
                                                   : pm.boxes.size();
    // Index 512 is 0x0200, which is the ITEM_PROMPT bit: added to ITEM_TEXT it would give 0x2200,
    // other kind bits with index 0.
    if (n >= size_t(ITEM_INDEX_LIMIT)) {
        // A canvas code holds 9 bits of index: a further item could not be told from the first
        // ones, and editing it would change another statement. It is counted, not placed.
        if (pm.over_limit++ == 0) painter_status(msg_text(19114));
        return -1;
    }
    return int(n);
}

bool place_cells(uint16_t code, int row, int col, int width) {
    // Rows count from 1 while max_row counts from 0, so a max_row of 21 admits rows 1 to 22.
    if (row < 1 || row > pm.max_row + 1 || col < 1 || col > CANVAS_COLS) return false;
    if ((code & KIND_MASK) == ITEM_BOX) {
        // A box run is cut at the last column: column 130 with width 5 marks 130 to 132.
        for (int c = col; c < col + width && c <= CANVAS_COLS; ++c) pm.canvas[row - 1][c - 1] = code;
        return true;
    }
    draw_span(code, row, col, width);
    return true;
}

int object_dictionary(const std::string& name, bool* held) {
    int d = -1;
    if (dict_count() > 0) {
        unsigned char rec[DICT_OBJECT_LEN] = {};
        std::string key = name.substr(0, 30);
        std::memcpy(rec + DO_NAME, key.data(), key.size());
        d = dict_object_read(-1, rec, 1);
    }
    if (held) *held = d >= 0;
    if (d < 0) return pm.cur_dict;
    return d == 0 ? 1 : 0;
}

int lookup_field(const std::string& name) {
    cur_field = field_desc{};
    std::string key = name.substr(0, 30);
    auto take = [&](const field_node& f, bool local) {
        cur_field.type = f.type;
        cur_field.subtype = f.subtype;
        cur_field.size = f.size;
        cur_field.occurs = f.occurs;
        cur_field.line = f.line;
        cur_field.in_dict = f.in_dict;
        cur_field.flags = ITF_IN_CODE;
        cur_field.local = local;
    };
    // Local fields come first, so one hides a program field of the same name.
    if (obj_node* o = current_object())
        for (const field_node& f : o->local_fields)
            if (f.name == key) {
                take(f, true);
                return 1;
            }
    for (const field_node& f : pm.field_list)
        if (f.name == key) {
            take(f, false);
            return 1;
        }
    // Then the open dictionaries, in their search order.
    if (dict_count() > 0) {
        unsigned char rec[DICT_FIELD_BUF] = {};
        std::memcpy(rec + DF_NAME, key.data(), key.size());
        if (dict_field_read(-1, rec, 1) >= 0) {
            cur_field.type = rec[DF_TYPE];
            cur_field.subtype = rec[DF_SUBTYPE] == ' ' ? 0 : rec[DF_SUBTYPE];
            cur_field.size = uint16_t(get_be16(rec + DF_DESC));
            int occurs = get_be16(rec + DF_OCCURS);
            cur_field.occurs = occurs > 0 ? occurs : 1;
            cur_field.in_dict = 1;
            cur_field.flags = 0;
            return 1;
        }
    }
    // The type and size are still the defaults set by the reset at the top, 'N' and one digit.
    cur_field.flags = ITF_UNKNOWN;
    return 0;
}

}  // namespace painter
