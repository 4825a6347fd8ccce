// The column filters of a data grid: the filter request the grid leaves, the customised filters
// of the screen, the evaluation of both for each fetched row, and the highlight rules that
// colour the cells of a row.
#include "engine/screen_rt/grid_filter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/op_codes.h"
#include "foundation/catalogue.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/value.h"
#include "records/select.h"
#include "screen/grid_lists.h"
#include "screen/msg.h"
#include "screen/runtime.h"

// Keeps the conditions that decide which fetched rows of a data grid are dropped, marked or
// coloured. They arrive as a request the grid leaves in grid_filter_list or as filter strings of
// the screen's custom entries, and both go through set_column_filter, which resolves the column,
// stores a filter_node and republishes grid_filter_count. For a fetched row, grid_filter_row tests
// the filters and highlight_colours the colour rules, both through filter_matches, which compares
// on the shared expression stack. The lists hang on the screen state, so the screen's frame must
// be current. A node whose code is 0 is switched off but stays linked.
struct grid_lists {
    std::vector<sel_sort_column> sort;  // the user sort order with its 0 entry; empty when none
    // Holds filters and highlight rules mixed; the node's highlight field tells them apart.
    filter_node* user = nullptr;
    filter_node* custom = nullptr;
};

namespace {

void free_list(filter_node*& head) {
    while (head) {
        filter_node* n = head->next;
        delete head;
        head = n;
    }
}

// The lists of the running screen; made on first need when make is set (null without a
// screen state of its own).
grid_lists* lists(bool make) {
    if (!cur_frame || !cur_frame->work) return nullptr;
    scr_state* st = frame_state();
    // With make unset a screen that never had a filter or sort order stays without lists, and
    // callers must take null as "none".
    if (!st->grid && make) st->grid.reset(new grid_lists);
    return st->grid.get();
}

const char* field_name(uint32_t fld) {
    uint32_t n = get_be24(table_at(fld) + FD_NAME);
    return table_text(n);
}
// The top bit of the size word is masked off, as it is not part of the size.
uint16_t field_size(uint32_t fld) { return get_u16(table_at(fld) + FD_SIZEWORD) & 0x7FFF; }
int field_type(uint32_t fld) { return table_at(fld)[FD_TYPE]; }

// Report and settle the status line.
void refuse(const char* text) {
    msg_printf("%s", text);
    status_flush();
}

// Splits the node's text in place into its values.
void split_values(filter_node* n, uint32_t case_flags) {
    // Values are separated by commas and become null-ended strings inside the text; starts keeps
    // their offsets. "10, 20" becomes "10" and "20" with starts 0, 4, 0. An empty text gives one
    // empty value, and a comma at the very end adds none.
    char* t = n->text;
    int i = 0, count = 0;
    // One entry is held back for the 0 that ends the offsets; values beyond the room are not
    // recorded.
    const int room = int(sizeof n->starts) - 1;
    for (;;) {
        while (t[i] == ' ') ++i;
        int start = i;
        if (t[i] == '"' || t[i] == '\'') {
            char quote = t[i++];
            // The value begins after the quote, so commas and blanks inside quotes belong to it:
            // 'a,b',c gives a,b at offset 1 and c at offset 6.
            start = i;
            while (t[i] && t[i] != quote) ++i;
            if (t[i]) t[i++] = 0;
            while (t[i] == ' ') ++i;
            if (t[i] == ',') t[i++] = 0;
        } else {
            while (t[i] && t[i] != ',') ++i;
            int end = i;
            bool more = t[i] == ',';
            // The comma is overwritten before the trailing blanks are trimmed back from end, which
            // was taken before i moved on.
            if (more) t[i++] = 0;
            while (end > start && t[end - 1] == ' ') t[--end] = 0;
        }
        if (count < room) n->starts[count++] = static_cast<unsigned char>(start);
        if (case_flags & ACCF_UPPER) str_upper(t + start);
        else if (case_flags & ACCF_LOWER) str_lower(t + start);
        if (!t[i]) break;
    }
    n->starts[count] = 0;
}

// The text of value k (from 1) of the node, or null when it has fewer values.
const char* value_text(const filter_node* n, int k) {
    if (k < 1 || k > int(sizeof n->starts) - 1) return nullptr;
    // Offset 0 is valid for the first value but ends the list from the second entry on, so the
    // check starts at index 1 and value 1 is found even when it is empty.
    for (int i = 1; i < k; ++i)
        if (n->starts[i] == 0) return nullptr;
    return n->text + n->starts[k - 1];
}

// The message of an invalid value of a field of this type letter.
const char* invalid_text(int type) {
    switch (type) {
        case 'D': return "Invalid DATE value for filter";
        case 'T': return "Invalid TIME value for filter";
        case 'J': case 'L': return "Invalid DATE-TIME value for filter";
        default: return "Invalid NUMERIC value for filter";
    }
}

// Pushes value k of the node as a value of the column's field. Texts of contains patterns are
// kept in `pattern` while they are on the stack.
void push_value(filter_node* n, int k, std::string& pattern) {
    const char* text = value_text(n, k);
    if (!text) text = "";
    uint16_t size = field_size(n->field);
    int type = field_type(n->field);
    if (!fld_is_number(size)) {
        if ((n->code & 0x0F) == FC_CONTAINS) {
            // The percent signs turn the text into a LIKE pattern matching it anywhere: "ab" is
            // pushed as "%ab%". The caller owns the string because it must outlive this call.
            pattern = std::string("%") + text + "%";
            expr_push(pattern.data(), uint16_t(pattern.size()), 'A');
        } else {
            expr_push(text, uint16_t(std::strlen(text)), 'A');
        }
        return;
    }
    double v = 0;
    bool bad = false;
    uint16_t push_size = size;
    if (type == 'D') {
        int d = date_from_text(text);
        bad = d < 0;
        v = bad ? 0 : d;
    } else if (type == 'T') {
        int t = time_parse(text);
        bad = t < 0;
        v = bad ? 0 : t;
    } else if (type == 'J' || type == 'L') {
        int64_t t = datetime_parse(text);
        bad = t < 0;
        v = bad ? 0 : double(t);
        // A 'J' value has the time zone offset taken off the entered time before it is compared;
        // 'L' is compared as entered. Zero is left alone, so it still equals a zero field.
        if (!bad && type == 'J' && t != 0) v -= tz_offset();
    } else {
        bad = parse_number(text, &v, &push_size) != 0;
        if (bad) {
            v = 0;
            // A failed parse may have changed the size, so the field's own size is put back for
            // the 0 that is pushed.
            push_size = size;
        }
    }
    // State 0 means no comparison of this node has finished yet. The message therefore comes once,
    // and -1 tells filter_matches to switch the filter off rather than repeat it for each row.
    if (bad && n->state == 0) {
        msg_printf("%s '%s'", invalid_text(type), text);
        status_flush();
        n->state = -1;
    }
    expr_push_double(&v, push_size);
}

// Pushes the column's field value of the current row.
void push_field(const filter_node* n) {
    const unsigned char* addr = field_addr(nullptr, n->field, 0, n->obj);
    expr_push(addr, field_size(n->field), uint16_t(field_type(n->field)));
}

// The field against value k under the compare flags: 1 or 0. The stack is left as it was.
int compare_value(filter_node* n, int k, uint16_t flags) {
    // The saved top is put back afterwards, so a filter can be tested while another expression has
    // values on the stack.
    int top = expr_stack.top;
    // Declared here so that a contains pattern is still alive when expr_compare reads it.
    std::string pattern;
    push_field(n);
    push_value(n, k, pattern);
    int r = expr_compare(flags);
    expr_stack.top = top;
    return r;
}

bool is_alpha(uint32_t fld) { return !fld_is_number(field_size(fld)); }

// The published count of the screen's filters and rules: while it is 0 the fetches of the rows
// pass over the filters.
void count_filters() {
    // Highlight rules count too, and so do nodes switched off with code 0. The count must be
    // renewed after each change of the lists.
    int n = 0;
    if (grid_lists* l = lists(false)) {
        for (filter_node* f = l->user; f; f = f->next) ++n;
        for (filter_node* f = l->custom; f; f = f->next) ++n;
    }
    grid_filter_count = n;
}

}  // namespace

void grid_lists_free::operator()(grid_lists* l) const {
    if (!l) return;
    // The lists are raw pointers that grid_lists does not free itself, so the nodes go first; the
    // sort order goes with the object.
    free_list(l->user);
    free_list(l->custom);
    delete l;
}

filter_node* user_filters() {
    grid_lists* l = lists(false);
    return l ? l->user : nullptr;
}

filter_node* custom_filters() {
    grid_lists* l = lists(false);
    return l ? l->custom : nullptr;
}

void free_user_filters() {
    // Highlight rules are in this list and go as well; the custom filters stay and are still
    // counted.
    if (grid_lists* l = lists(false)) free_list(l->user);
    count_filters();
}

const sel_sort_column* user_sort_order() {
    grid_lists* l = lists(false);
    // The pointer leads into the vector's own storage and is good only until the sort order is
    // changed or the lists are freed.
    return l && !l->sort.empty() ? l->sort.data() : nullptr;
}

// The user sort order of the screen (grid_sort.cpp sets it).
std::vector<sel_sort_column>* user_sort_storage() {
    grid_lists* l = lists(true);
    return l ? &l->sort : nullptr;
}

bool find_grid_column(uint32_t proc, uint32_t id, const char* name, grid_column* out) {
    proc = proc_or_cur(proc);
    if (!proc) return false;
    // Walks the screen's detail operations in order and stops at the first match, so a field shown
    // twice is found by name at its first column.
    for (uint32_t op = get_be24(table_at(proc) + PROC_DETAIL); op; op = get_be24(table_at(op) + OPR_NEXT)) {
        int code = table_at(op)[OPR_OPCODE];
        grid_column c;
        c.op = op;
        if (code == OP_ACCEPT) {
            uint32_t rec = get_be24(table_at(op) + OPR_A);
            // An element of an OCCURS field is no column.
            if (get_be24(table_at(rec) + ACD_SUBSCRIPT)) continue;
            c.id = rec;
            c.field = get_be24(table_at(rec) + ACD_FIELD);
            uint16_t length = get_u16(table_at(op) + OPR_W);
            // Shorter accept records end before the object, so the length is checked before that
            // field is read.
            uint32_t obj = length >= ACD_WITH_OBJECT ? get_be24(table_at(rec) + ACD_OBJECT) : 0;
            c.obj = obj ? table_at(obj) : nullptr;
            c.accept = true;
        } else if (code == OP_DISPLAY) {
            uint32_t item = get_be24(table_at(op) + OPR_A);
            uint32_t value = get_be24(table_at(item) + DPI_VALUE);
            if (!value) continue;
            const unsigned char* v = table_at(value);
            // A display item counts as a column only when its value is a single push of a field. A
            // computed value has no one field to compare with.
            if (v[OPR_OPCODE] != OP_PUSH_FIELD || op_next(v) || op_c(v)) continue;
            c.id = item;
            c.field = op_b(v);
            uint32_t obj = op_a(v);
            c.obj = obj ? table_at(obj) : nullptr;
        } else {
            continue;
        }
        if (!c.field) continue;
        // A given name takes precedence and the id is then ignored.
        bool match = name ? std::strcmp(field_name(c.field), name) == 0 : c.id == id;
        if (!match) continue;
        if (out) *out = c;
        return true;
    }
    return false;
}

namespace {

void set_filter(uint32_t column, const char* name, int code, const char* values, int highlight, uint32_t fg,
                uint32_t bg) {
    grid_column c;
    if (!find_grid_column(0, column, name, &c)) {
        refuse(msg_text(10047));
        return;
    }
    select_ctx* q = screen_sel();
    // The field must belong to the screen's SELECT, since the filter is tested against its fetched
    // rows.
    if (!q || !sel_has_field(q, c.field)) {
        msg_printf("%s: %s", msg_text(10047), field_name(c.field));
        status_flush();
        return;
    }
    int kind = code & 0x0F;
    // Checked only when a filter is being set; removing one, with code 0 or below, needs no valid
    // operation.
    if (code > 0 && (kind == FC_LIKE || kind == FC_CONTAINS) && !is_alpha(c.field)) {
        msg_printf("%s: %s", kind == FC_LIKE ? "LIKE only valid for alpha columns" : "CONTAINS only valid for alpha columns",
                   field_name(c.field));
        return;
    }
    grid_lists* l = lists(true);
    if (!l) return;
    // A name marks a custom filter and a column id one from the grid. The reference lets a new
    // node become the head of the right list.
    filter_node*& head = name ? l->custom : l->user;
    // A filter set from the grid takes the place of the column's highlight rules.
    if (!highlight && !name) {
        // This runs for a removal too, so clearing a column's filter also clears its colours.
        // Walking by the address of the link allows unlinking without a separate previous node.
        for (filter_node** p = &l->user; *p;) {
            if ((*p)->highlight && (*p)->field == c.field) {
                filter_node* gone = *p;
                *p = gone->next;
                delete gone;
            } else {
                p = &(*p)->next;
            }
        }
    }
    filter_node** found = nullptr;
    // A column has one filter per list, matched by field, so setting it again replaces it.
    // Highlight rules are not looked up, so several can stand on one column.
    if (!highlight)
        for (filter_node** p = &head; *p; p = &(*p)->next)
            if (!(*p)->highlight && (*p)->field == c.field) {
                found = p;
                break;
            }
    if (code <= 0) {
        if (found && !highlight) {
            filter_node* gone = *found;
            *found = gone->next;
            delete gone;
        }
        return;
    }
    filter_node* n;
    if (found) {
        n = *found;
        // The node is reset in full, including its state and offsets, while its place in the list
        // is kept.
        filter_node* next = n->next;
        *n = filter_node{};
        n->next = next;
    } else {
        n = new filter_node;
        n->next = head;
        head = n;
    }
    n->field = c.field;
    n->column = c.id;
    n->obj = c.obj;
    n->code = int16_t(code);
    std::snprintf(n->text, sizeof n->text, "%s", values ? values : "");
    n->highlight = uint16_t(highlight ? 1 : 0);
    if (highlight) {
        n->fg = screen_colour(fg);
        n->bg = screen_colour(bg);
    }
    n->state = 0;
    // Only an accept column's id leads to a record with case flags. The values are folded the same
    // way as the input, so a lower-case entry still matches an upper-case field.
    uint32_t case_flags = c.accept ? get_u16(table_at(c.id) + ACD_FLAGS) & (ACCF_UPPER | ACCF_LOWER) : 0;
    split_values(n, case_flags);
}

}  // namespace

void set_column_filter(uint32_t column, const char* name, int code, const char* values, int highlight, uint32_t fg,
                       uint32_t bg) {
    set_filter(column, name, code, values, highlight, fg, bg);
    count_filters();
}

void apply_filter_request() {
    grid_rules_list& r = grid_filter_list;
    // Without a pending request nothing changes, not even the marking flags.
    if (!r.used || !r.entries) return;
    if (cur_frame) {
        cur_frame->flags &= ~(SCF_LIST_MARK | SCF_LIST_MARK_B | SCF_FILTER_ROW);
        // Mode 1 sets both flags and mode 2 only the first; grid_filter_row reads the mode back
        // from this pair. Any other mode leaves both clear, and failing rows are then dropped.
        if (r.highlight_mode == 1) cur_frame->flags |= SCF_LIST_MARK | SCF_LIST_MARK_B;
        else if (r.highlight_mode == 2) cur_frame->flags |= SCF_LIST_MARK;
    }
    for (int i = 0; i < r.used; ++i) {
        const grid_rule& e = r.entries[i];
        std::string text;
        if (e.op >= 1 && r.text) text.assign(r.text + e.offset, e.length);
        // Entries are applied in order, and a filter entry removes the highlight rules already set
        // for its field, so rules for that column must come after it.
        set_column_filter(uint32_t(e.column_id), nullptr, e.op, text.c_str(), e.kind, e.fg, e.bg);
    }
    // The SELECT starts again so that rows already fetched are judged by the new filters.
    if (select_ctx* q = screen_sel()) restart_select(q, 0, 0, 0);
    // Marks the request as consumed; the entries stay allocated for the next one.
    r.used = 0;
    r.text_used = 0;
    if (r.text) r.text[0] = 0;
}

void apply_custom_filters() {
    custom_list* list = screen_custom_list();
    if (!list) return;
    struct operation {
        const char* word;
        int code;
    };
    // Longer words first where one begins another.
    static const operation operations[] = {
        {"<=", 0x13}, {">=", 0x12}, {"=", FC_EQUAL}, {"<", FC_LESS}, {">", FC_GREATER},
        {"like", FC_LIKE}, {"contains", FC_CONTAINS}, {"in", FC_IN}, {"between", FC_BETWEEN},
    };
    for (custom_entry* e = list->first; e; e = e->next) {
        if (e->kind != CK_ACCEPT || !e->filter || !e->name || !*e->name) continue;
        const char* p = e->filter;
        int code = 0;
        while (*p == ' ') ++p;
        if (*p == '!') {
            code = FC_NOT;
            ++p;
            while (*p == ' ') ++p;
        }
        const operation* op = nullptr;
        for (const operation& o : operations)
            if (std::strncmp(p, o.word, std::strlen(o.word)) == 0) {
                op = &o;
                break;
            }
        if (!op) {
            msg_printf("Invalid QSF filter operation: %s", e->filter);
            continue;
        }
        code |= op->code;
        // The values begin after the first comma behind the word: "!in,A,B" gives the code FC_NOT
        // with FC_IN and the values "A,B". Without a comma the value is empty.
        const char* comma = std::strchr(p + std::strlen(op->word), ',');
        set_column_filter(0, e->name, code, comma ? comma + 1 : "", 0, 0, 0);
    }
}

int filter_matches(filter_node* n) {
    // Bits above the low four are modifiers, such as FC_NOT and FC_NOCASE, and are handled apart
    // from the kind.
    int kind = n->code & 0x0F;
    // The low four bits as a signed number: below 1 is no comparison.
    if (kind == 0 || kind >= 8) {
        n->code = 0;
        return 0;
    }
    if ((kind == FC_LIKE || kind == FC_CONTAINS) && !is_alpha(n->field)) {
        if (n->state == 0) {
            refuse(kind == FC_LIKE ? "LIKE filter not valid for non-ALPHA fields"
                                   : "CONTAINS filter not valid for non-ALPHA fields");
        }
        n->code = 0;
        return 0;
    }
    uint16_t extra = (n->code & FC_NOCASE) ? CMP_NOCASE : 0;
    uint16_t relation;
    switch (kind) {
        case FC_LESS: relation = CMP_LESS; break;
        case FC_GREATER: relation = CMP_GREATER; break;
        case FC_BETWEEN: relation = CMP_EQUAL | CMP_GREATER; break;
        case FC_LIKE: case FC_CONTAINS: relation = CMP_LIKE | CMP_EQUAL; break;
        default: relation = CMP_EQUAL; break;
    }
    int r = compare_value(n, 1, relation | extra);
    // Both bounds are included: with 10 and 20, a field of 15 passes both tests, while 5 fails the
    // first and the second is not made.
    if (kind == FC_BETWEEN && r) r = compare_value(n, 2, CMP_EQUAL | CMP_LESS | extra);
    // Value 1 was tested above, so the list goes on from 2 and ends at the first match or when
    // value_text has no more.
    if (kind == FC_IN)
        for (int k = 2; !r && value_text(n, k); ++k) r = compare_value(n, k, CMP_EQUAL | extra);
    // An invalid value lets the row through, ahead of the FC_NOT reversal, and code 0 makes the
    // callers skip the node from then on.
    if (n->state == -1) {
        n->code = 0;
        return 1;
    }
    n->state = 1;
    if (n->code & FC_NOT) r = !r;
    return r;
}

int grid_filter_row() {
    if (!cur_frame) return 0;
    cur_frame->flags &= ~SCF_FILTER_ROW;
    grid_lists* l = lists(false);
    if (!l) return 0;
    uint32_t mode_bits = cur_frame->flags & (SCF_LIST_MARK | SCF_LIST_MARK_B);
    // 1 marks the rows that pass, 2 marks those that fail, and 0 drops those that fail.
    int mode = mode_bits == (SCF_LIST_MARK | SCF_LIST_MARK_B) ? 1 : mode_bits == SCF_LIST_MARK ? 2 : 0;
    bool all = true;
    for (filter_node* n = l->user; n; n = n->next) {
        if (n->highlight || n->code == 0) continue;
        if (!filter_matches(n)) {
            all = false;
            break;
        }
    }
    // In the marking modes a failing row is kept, so SCF_FILTER_ROW is how the outcome reaches the
    // display. In mode 1 a screen without active user filters has every row marked here.
    if (!all) {
        if (mode == 0) return -1;
        if (mode == 2) cur_frame->flags |= SCF_FILTER_ROW;
    } else if (mode == 1) {
        cur_frame->flags |= SCF_FILTER_ROW;
    }
    // Custom filters drop a failing row in each mode, even one the user filters have just marked.
    for (filter_node* n = l->custom; n; n = n->next) {
        if (n->code == 0) continue;
        if (!filter_matches(n)) return -1;
    }
    return 0;
}

void highlight_colours(uint32_t column, int* fg, int* bg) {
    grid_lists* l = lists(false);
    if (!l) return;
    // The loop does not stop at a match, so the last matching rule in the list decides. New rules
    // are put at the head, so that is the one set earliest. With no match the caller's colours
    // stay as they were.
    for (filter_node* n = l->user; n; n = n->next) {
        if (!n->highlight || n->code == 0 || n->column != column) continue;
        if (filter_matches(n)) {
            *fg = n->fg;
            *bg = n->bg;
        }
    }
}
