// The customisation lists of a table and the lookups that find the entry of an item, so that
// every screen routine finds the same entry for the same field, display item, option, box,
// message, CONFIRM, window or trigger.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"

namespace {

bool has_text(const char* s) { return s && *s; }
bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// A literal numeric operand's value; 0 for an expression operand (top bit set) or none.
int literal_operand(uint32_t operand) {
    if (!operand || (operand & NUM_CHAIN_BIT)) return 0;
    return int(coord_operand(operand));
}

// The text of a single-operation literal chain (null otherwise), cut at max characters.
const char* literal_text(uint32_t chain, size_t max) {
    static char text[1034];
    if (!chain) return nullptr;
    const unsigned char* op = table_at(chain);
    if (op_next(op)) return nullptr;
    const char* s = nullptr;
    int length = 0;
    if (op[OPR_OPCODE] == OP_PUSH_TEXT_ITEM) {
        length = get_be16(op + OPR_W);
        s = text_item(get_be16(op + OPR_A), &length);
    } else if (op[OPR_OPCODE] == OP_PUSH_LITERAL && !(get_be16(op + OPR_W) & 0x7800)) {
        s = reinterpret_cast<const char*>(table_at(op_a(op)));
        length = get_be16(op + OPR_W);
    } else {
        return nullptr;
    }
    size_t n = strnlen(s, size_t(length));
    if (n > max) n = max;
    std::memcpy(text, s, n);
    text[n] = 0;
    return text;
}

// The name key of a single push-field value chain, or null.
const char* value_name(uint32_t chain) {
    if (!chain) return nullptr;
    const unsigned char* op = table_at(chain);
    if (op_next(op) || op[OPR_OPCODE] != OP_PUSH_FIELD) return nullptr;
    return custom_field_name(op_b(op), op_c(op));
}

void free_entry(custom_entry* e) {
    for (char* s : {e->name, e->program_text, e->text, e->title, e->picture, e->help, e->filter, e->default_text,
                    e->returned, e->run})
        std::free(s);
    delete e;
}

// The entry of an item shown with a value: by the name of the value's field, else by its literal
// text (at most max characters), with the tag and the place of the item.
custom_entry* custom_for_value(custom_list* list, int kind, uint32_t value, int max, int tag, uint32_t row,
                               uint32_t col) {
    std::string name, text;
    if (const char* n = value_name(value)) name = n;
    else if (const char* t = literal_text(value, max)) text = t;
    return find_custom_entry(list, kind, name.c_str(), text.c_str(), tag, literal_operand(row), literal_operand(col));
}

}  // namespace

// --- The table's lists ------------------------------------------------------------------------

custom_list* custom_lists() { return current_level ? static_cast<custom_list*>(current_level->custom_lists) : nullptr; }

const char* custom_file_path() { return current_level ? current_level->custom_path : nullptr; }

void custom_lists_path_set(const char* path) {
    if (!current_level) return;
    std::free(current_level->custom_path);
    current_level->custom_path = path ? strdup(path) : nullptr;
}

void free_custom_of(prog_ctx* t) {
    if (!t) return;
    for (custom_list* l = static_cast<custom_list*>(t->custom_lists); l;) {
        for (custom_entry* e = l->first; e;) {
            custom_entry* next = e->next;
            free_entry(e);
            e = next;
        }
        custom_list* next = l->next;
        std::free(l->name);
        delete l;
        l = next;
    }
    t->custom_lists = nullptr;
    std::free(t->custom_path);
    t->custom_path = nullptr;
}

void free_screen_custom() { free_custom_of(current_level); }

custom_list* screen_custom_list() { return cur_frame ? static_cast<custom_list*>(cur_frame->custom) : nullptr; }

// --- Lookups -------------------------------------------------------------------------------------

custom_list* find_custom_list(const char* name) {
    for (custom_list* l = custom_lists(); l; l = l->next)
        if (same(l->name, name ? name : "")) return l;
    return nullptr;
}

custom_entry* find_custom_entry(custom_list* list, int kind, const char* name, const char* program_text, int tag,
                                int row, int col) {
    if (!list) return nullptr;
    auto usable = [&](const custom_entry* e) { return e->kind == kind && !(e->flags & CF_ADDED); };
    if (tag > 0)
        for (custom_entry* e = list->first; e; e = e->next)
            if (usable(e) && e->tag == tag) return e;
    if (has_text(name))
        for (custom_entry* e = list->first; e; e = e->next)
            if (usable(e) && same(e->name, name)) return e;
    if (has_text(program_text))
        for (custom_entry* e = list->first; e; e = e->next)
            if (usable(e) && same(e->program_text, program_text)) return e;
    if (row && col)
        for (custom_entry* e = list->first; e; e = e->next)
            if (usable(e) && e->program_row == row && e->program_col == col) return e;
    return nullptr;
}

const char* custom_field_name(uint32_t field, uint32_t subscript) {
    static char name[64];
    if (!field) return nullptr;
    const char* base = reinterpret_cast<const char*>(table_at(get_be24(table_at(field) + FD_NAME)));
    if (!subscript) {
        std::snprintf(name, sizeof name, "%s", base);
        return name;
    }
    const unsigned char* op = table_at(subscript);
    if (op_next(op) || op[OPR_OPCODE] != OP_PUSH_LITERAL || !(get_be16(op + OPR_W) & 0x7800))
        return nullptr;
    std::snprintf(name, sizeof name, "%s[%g]", base, chain_number(subscript));
    return name;
}

// The keys of a field in the ACCEPT layout: name, tag, row, column.
custom_entry* custom_for_accept(custom_list* list, uint32_t op) {
    if (!list) return nullptr;
    const unsigned char* r = table_at(get_be24(table_at(op) + OPR_A));
    const char* name = custom_field_name(get_be24(r + ACD_FIELD), get_be24(r + ACD_SUBSCRIPT));
    std::string n = name ? name : "";
    int tag = get_be16(r + ACD_TAG);
    int row = literal_operand(get_be24(r + ACD_ROW)), col = literal_operand(get_be24(r + ACD_COL));
    custom_entry* e = find_custom_entry(list, CK_ACCEPT, n.c_str(), nullptr, tag, row, col);
    if (!e && (r[ACD_FLAGS] & 0x40)) e = find_custom_entry(list, CK_DISPLAY, n.c_str(), nullptr, tag, row, col);
    return e;
}

custom_entry* custom_for_field(const acc_desc* d) {
    custom_list* list = screen_custom_list();
    if (!list || !d) return nullptr;
    const char* name = custom_field_name(get_be24(d->rec + ACD_FIELD), get_be24(d->rec + ACD_SUBSCRIPT));
    std::string n = name ? name : "";
    int tag = d->check_box || d->radio_group ? 0 : get_be16(d->rec + ACD_TAG);
    int row = literal_operand(get_be24(d->rec + ACD_ROW)), col = literal_operand(get_be24(d->rec + ACD_COL));
    custom_entry* e = find_custom_entry(list, CK_ACCEPT, n.c_str(), nullptr, tag, row, col);
    if (!e && (get_be16(d->rec + ACD_FLAGS) & 0x4000) && !d->check_box && !d->radio_group)
        e = find_custom_entry(list, CK_DISPLAY, n.c_str(), nullptr, tag, row, col);
    return e;
}

custom_entry* custom_for_display(custom_list* list, uint32_t item) {
    if (!list) return nullptr;
    const unsigned char* it = table_at(item);
    int tag = (get_be16(it + DPI_ATTR) & DPA_EXTENDED) ? get_be16(it + DPI_TAG) : 0;
    return custom_for_value(list, CK_DISPLAY, get_be24(it + DPI_VALUE), 1033, tag, get_be24(it + DPI_ROW),
                            get_be24(it + DPI_COL));
}

custom_entry* custom_for_option(custom_list* list, uint32_t option) {
    if (!list) return nullptr;
    const unsigned char* o = table_at(option);
    return custom_for_value(list, CK_OPTION, get_be24(o + OPT_TEXT), 511, 0, get_be24(o + OPT_ROW),
                            get_be24(o + OPT_COL));
}

custom_entry* custom_for_message(custom_list* list, uint32_t item) {
    if (!list) return nullptr;
    const char* t = literal_text(get_be24(table_at(item) + MSGI_VALUE), 1033);
    return t && *t ? find_custom_entry(list, CK_MESSAGE, nullptr, t, 0, 0, 0) : nullptr;
}

custom_entry* custom_for_confirm(custom_list* list, const char* name) {
    if (!list) return nullptr;
    custom_entry* unnamed = nullptr;
    for (custom_entry* e = list->first; e; e = e->next) {
        if (e->kind != CK_CONFIRM) continue;
        if (has_text(name)) {
            if (same(e->name, name)) return e;
            if (!has_text(e->name)) unnamed = e;
        } else if (!has_text(e->name)) {
            return e;
        }
    }
    return unnamed;
}

custom_entry* custom_for_box(custom_list* list, int row, int col) {
    if (!list) return nullptr;
    for (custom_entry* e = list->first; e; e = e->next)
        if (e->kind == CK_BOX && !(e->flags & CF_ADDED) && e->program_row == row && e->program_col == col) return e;
    return nullptr;
}

custom_entry* find_custom_window(custom_list* list) {
    if (!list) return nullptr;
    for (custom_entry* e = list->first; e; e = e->next)
        if (e->kind == CK_WINDOW) return e;
    return nullptr;
}

custom_entry* find_trigger(custom_list* list, uint32_t point, const char* name, const char* program_text, int tag) {
    if (!list) return nullptr;
    auto of_point = [&](const custom_entry* e) { return e->kind == CK_TRIGGER && (e->flags & CF_POINTS) == point; };
    custom_entry* found = nullptr;
    auto first = [&](auto match) {
        for (custom_entry* e = list->first; e && !found; e = e->next)
            if (of_point(e) && match(e)) found = e;
    };
    if (point == CF_SCREEN_LOAD || point == CF_SCREEN_EXIT) {
        first([](const custom_entry*) { return true; });
    } else {
        if (tag) first([&](const custom_entry* e) { return e->tag == tag; });
        if (!found && has_text(name)) first([&](const custom_entry* e) { return same(e->name, name); });
        if (!found && has_text(program_text))
            first([&](const custom_entry* e) { return same(e->program_text, program_text); });
    }
    return found && has_text(found->run) ? found : nullptr;
}

custom_entry* trigger_for_field(custom_list* list, uint32_t point, uint32_t op) {
    if (!list) return nullptr;
    acc_desc d;
    get_acc(op, &d, 0);
    const char* name = custom_field_name(get_be24(d.rec + ACD_FIELD), get_be24(d.rec + ACD_SUBSCRIPT));
    if (!name) return nullptr;
    std::string n = name;
    return find_trigger(list, point, n.c_str(), nullptr, get_be16(d.rec + ACD_TAG));
}
