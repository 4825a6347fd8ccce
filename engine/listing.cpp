// The statement listing: a statement of a program compiled with -d back to a line of text. The
// statement markers give the keyword and link the statements of a procedure; the operation
// after a marker gives the statement's operands, and its expression chains are rebuilt in infix
// form on a small text stack.
#include "engine/listing.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp.h"
#include "engine/operands.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/memory.h"
#include "foundation/keywords.h"
#include "foundation/op_image.h"
#include "foundation/picture.h"
#include "foundation/value.h"

uint32_t displayed_proc = 0;
uint16_t displayed_number = 0;
char listing_line[LISTING_LINE_MAX + 1] = {};
const char* listing_note = nullptr;

namespace {

char list_text[LISTING_TEXT_MAX + 1] = {};
int text_length = 0;  // characters in list_text

uint32_t be24_at(uint32_t off, int pos) { return get_be24(table_at(off) + pos); }
int opcode_of(uint32_t op) { return table_at(op)[OPR_OPCODE]; }
uint32_t next_of(uint32_t op) { return be24_at(op, OPR_NEXT); }

// The name text linked at `pos` of the record, "" when there is no record or no name.
const char* name_of(uint32_t record, int pos) {
    if (!record) return "";
    uint32_t name = be24_at(record, pos);
    return table_text(name);
}

// --- the listing line --------------------------------------------------------------------------

int line_length = 0;

void line_append(const char* text) {
    while (*text && line_length < LISTING_LINE_MAX) listing_line[line_length++] = *text++;
    listing_line[line_length] = 0;
}

void line_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void line_printf(const char* fmt, ...) {
    char buf[LISTING_LINE_MAX + 1];
    TVX_FORMAT_ARGS(buf, fmt);
    line_append(buf);
}

void line_clear() {
    line_length = 0;
    listing_line[0] = 0;
}

// --- the text stack ----------------------------------------------------------------------------

int top_start() { return expr_stack.top >= 0 ? expr_stack.size[expr_stack.top] : 0; }

void new_fragment() {
    if (expr_stack.top < 0) {
        text_reset();
        return;
    }
    // Past the stack's size the text runs on in the top fragment.
    if (expr_stack.top >= EXPR_STACK_SIZE - 1) return;
    expr_stack.size[++expr_stack.top] = static_cast<uint16_t>(text_length);
}

// Takes the top fragment out of the buffer.
std::string take_top() {
    int start = top_start();
    std::string t(list_text + start, text_length - start);
    text_length = start;
    list_text[text_length] = 0;
    return t;
}

void push_text(const char* text) {
    new_fragment();
    text_append(text);
}

// A literal's value: a text between single quotes, a number in the default form of its digits.
std::string literal_text(const unsigned char* value, uint16_t size) {
    char buf[LISTING_TEXT_MAX + 64];
    if (!fld_is_number(size)) {
        int n = size > LISTING_TEXT_MAX ? LISTING_TEXT_MAX : size;
        int w = fmt_by_type(buf, value, static_cast<uint16_t>(n), 'A', n);
        return "'" + std::string(buf, w) + "'";
    }
    double v;
    num_unpack(value, size, &v);
    uint16_t as_float = static_cast<uint16_t>((size & ~(FLD_ZONED | FLD_BINARY)) | FLD_FLOAT);
    int w = fmt_by_type(buf, &v, as_float, 'N', 0);
    int lead = 0;  // the default form is right-aligned in its width
    while (lead < w && buf[lead] == ' ') ++lead;
    return std::string(buf + lead, w - lead);
}

}  // namespace

void text_reset() {
    text_length = 0;
    list_text[0] = 0;
    expr_stack.top = 0;
    expr_stack.size[0] = 0;
}

void text_append(const char* text) {
    if (expr_stack.top < 0) text_reset();
    while (*text && text_length < LISTING_TEXT_MAX) list_text[text_length++] = *text++;
    list_text[text_length] = 0;
}

void text_combine(const char* text, int kind) {
    if (expr_stack.top < 0) text_reset();
    std::string right = take_top(), left;
    if (kind == TK_BINARY || kind == TK_LIST) {
        if (expr_stack.top > 0) --expr_stack.top;
        left = take_top();
    }
    std::string t = text;
    switch (kind) {
        case TK_CALL: t += "(" + right + ")"; break;
        case TK_PREFIX: t = "(" + t + right + ")"; break;
        case TK_BINARY: t = "(" + left + t + right + ")"; break;
        case TK_SUBSCRIPT: t += "[" + right + "]"; break;
        default: t = left + t + right; break;
    }
    text_append(t.c_str());
}

void expr_text(uint32_t chain) {
    enum { IN_NONE, IN_OPEN, IN_CLOSING } in_list = IN_NONE;
    bool between = false;
    for (uint32_t op = chain; op; op = next_of(op)) {
        const unsigned char* o = table_at(op);
        switch (o[OPR_OPCODE]) {
            case OP_COMPARE: {
                int w = get_be16(o + OPR_W);
                if (in_list == IN_OPEN) {
                    text_combine(", ", TK_LIST);
                    if (!(w & REL_LIST)) {
                        text_append("} ");
                        in_list = IN_CLOSING;
                    }
                } else if (!(w & REL_LIST)) {
                    if (!between) {
                        std::string rel = " ";
                        if (w & REL_LESS) rel += "<";
                        if (w & REL_GREATER) rel += ">";
                        if (w & REL_EQUAL) rel += "=";
                        rel += " ";
                        text_combine(rel.c_str(), TK_BINARY);
                    }
                } else {
                    // "=" opens an IN list, "<>" a NOT IN list, ">=" a BETWEEN, "<" a NOT BETWEEN.
                    bool equal = w & REL_EQUAL, greater = w & REL_GREATER;
                    std::string t = " ";
                    if (!equal) t += "not ";
                    between = equal == greater;
                    if (!between) in_list = IN_OPEN;
                    t += between ? "between " : "in {";
                    text_combine(t.c_str(), TK_LIST);
                }
                break;
            }
            case OP_LINK_TRUE:
            case OP_LINK_FALSE:
                if (between) {
                    text_combine(" and ", TK_LIST);
                    between = false;
                } else if (in_list == IN_NONE) {
                    text_combine(o[OPR_OPCODE] == OP_LINK_TRUE ? " and " : " or ", TK_BINARY);
                } else if (in_list == IN_CLOSING) {
                    in_list = IN_NONE;
                }
                break;
            case OP_MUL: text_combine(" * ", TK_BINARY); break;
            case OP_DIV: text_combine(" / ", TK_BINARY); break;
            case OP_ADD: text_combine(" + ", TK_BINARY); break;
            case OP_SUB: text_combine(" - ", TK_BINARY); break;
            case OP_MOD: text_combine(" % ", TK_BINARY); break;
            // "(- a)": without the blank "-a" would read back as a name.
            case OP_NEG: text_combine("- ", TK_PREFIX); break;
            case OP_PUSH_FIELD: {
                uint32_t subscript = op_c(o);
                const char* name = name_of(op_b(o), FD_NAME);
                if (!subscript) {
                    push_text(name);
                } else {
                    expr_text(subscript);
                    text_combine(name, TK_SUBSCRIPT);
                }
                break;
            }
            case OP_PUSH_LITERAL:
            case OP_PUSH_TYPED_LITERAL:
            case OP_PUSH_OBJECT_REF:
                push_text(literal_text(table_at(op_a(o)), get_be16(o + OPR_W)).c_str());
                break;
            case OP_EVAL:
                expr_text(op_a(o));
                text_append(" ");
                break;
            case OP_BUILTIN: {
                int argc = o[OPR_A_BYTE];
                if (argc == 0) {
                    new_fragment();
                } else if (argc >= 2) {
                    // The argument fragments become one; their texts stay as they stand.
                    int drop = argc - 1 < expr_stack.top ? argc - 1 : expr_stack.top;
                    expr_stack.top -= drop;
                }
                const char* name = "????";
                // Only a table compiled with -d has the code's offset (slot B) in the operation.
                bool debug = get_be16(table_at(0) + OPH_FLAGS) & OPF_DEBUG;
                uint32_t code_at = debug ? op_b(o) : 0;
                if (code_at) {
                    const char* n = keyword_name(static_cast<int32_t>(get_be32(table_at(code_at))));
                    if (n) name = n;
                }
                text_combine(name, TK_CALL);
                break;
            }
            case OP_PUSH_FIELD_REF:
                push_text(name_of(get_be32(table_at(op_a(o))), FD_NAME));
                break;
            case OP_PUSH_MODE: {
                int32_t value = static_cast<int32_t>(get_be32(table_at(op_a(o))));
                push_text(value < 0 ? "show" : value > 0 ? name_of(static_cast<uint32_t>(value), MODE_NAME) : "");
                break;
            }
            case OP_PUSH_TEXT_ITEM: {
                int length = 0;
                const char* t = text_item(get_be16(o + OPR_A_WORD), &length);
                std::string s = "'" + std::string(t ? t : "", t ? strnlen(t, length) : 0) + "'";
                push_text(s.c_str());
                break;
            }
            default: break;
        }
    }
}

void case_values_text(uint32_t op) {
    // The compiler puts each new value at the head of the list: the values are listed from the
    // list's end, in the order they were written.
    uint32_t nodes[256];
    int count = 0;
    for (uint32_t node = be24_at(op, OPR_A); node && count < 256; node = be24_at(node, CASEV_NEXT))
        nodes[count++] = node;
    while (count > 0) {
        uint32_t node = nodes[--count];
        const unsigned char* value = table_at(be24_at(node, CASEV_VALUE));
        uint16_t size = static_cast<uint16_t>(get_be16(table_at(node) + CASEV_SIZEWORD));
        text_append(" ");
        if (fld_is_number(size)) {
            text_append(literal_text(value, size).c_str());
        } else {
            char buf[64];
            int n = size > 49 ? 49 : size;
            int w = fmt_by_type(buf, value, static_cast<uint16_t>(n), 'A', n);
            text_append(("'" + std::string(buf, w) + "'").c_str());
        }
    }
}

namespace {

// Statement forms by keyword.
enum stmt_form {
    SF_NONE,
    SF_MESSAGE,   // expression of the first message item
    SF_ACCEPT,    // the accepted field
    SF_CASE,      // the CASE values
    SF_CLOSE,     // all, or the object [and remove]
    SF_RUN,       // expression of the run record's name chain
    SF_OBJECT,    // the object A
    SF_DISPLAY,   // box, or the item's value
    SF_DO,        // the procedure
    SF_CHAIN,     // expression of chain A
    SF_ACCESS,    // the object of access record A
    SF_EXTRACT,   // the object of the extract block's access record
    SF_OPEN,      // the object [file is ...]
    SF_OPTION,    // the option's text
    SF_SERIAL,    // the object and the serial field
    SF_SET,       // target [subscript] = source
    SF_SWITCH,    // on selector
};

struct form_entry {
    const char* word;
    stmt_form form;
    int opcodes[3];  // the operations the form reads; another operation lists the keyword alone
    int32_t code;
};

form_entry forms[] = {
    {"abort", SF_MESSAGE, {OP_ABORT}, 0},
    {"message", SF_MESSAGE, {OP_MESSAGE}, 0},
    {"accept", SF_ACCEPT, {OP_ACCEPT}, 0},
    {"case", SF_CASE, {OP_CASE}, 0},
    {"close", SF_CLOSE, {OP_CLOSE}, 0},
    {"unlock", SF_CLOSE, {OP_UNLOCK}, 0},
    {"command", SF_RUN, {OP_COMMAND, OP_CALL, OP_QUERY}, 0},
    {"spl", SF_RUN, {OP_COMMAND, OP_CALL, OP_QUERY}, 0},
    {"sql", SF_RUN, {OP_COMMAND, OP_CALL, OP_QUERY}, 0},
    {"delete", SF_OBJECT, {OP_DELETE}, 0},
    {"initialise", SF_OBJECT, {OP_INITIALISE}, 0},
    {"insert", SF_OBJECT, {OP_INSERT}, 0},
    {"restore", SF_OBJECT, {OP_RESTORE}, 0},
    {"save", SF_OBJECT, {OP_SAVE}, 0},
    {"update", SF_OBJECT, {OP_UPDATE}, 0},
    {"display", SF_DISPLAY, {OP_DISPLAY}, 0},
    {"print", SF_DISPLAY, {OP_PRINT_LAYOUT}, 0},
    {"do", SF_DO, {OP_DO, OP_DO_PARAMS}, 0},
    {"else_if", SF_CHAIN, {OP_IF}, 0},
    {"for", SF_CHAIN, {OP_WHILE}, 0},
    {"if", SF_CHAIN, {OP_IF}, 0},
    {"while", SF_CHAIN, {OP_WHILE}, 0},
    {"extract", SF_EXTRACT, {OP_EXTRACT}, 0},
    {"get", SF_ACCESS, {OP_GET}, 0},
    {"position", SF_ACCESS, {OP_POSITION}, 0},
    {"open", SF_OPEN, {OP_OPEN}, 0},
    {"option", SF_OPTION, {OP_OPTION}, 0},
    {"serial", SF_SERIAL, {OP_SERIAL}, 0},
    {"set", SF_SET, {OP_ASSIGN}, 0},
    {"switch", SF_SWITCH, {OP_SWITCH}, 0},
};

// The form of the statement with that keyword whose operation has that opcode.
stmt_form form_of(int32_t code, int opcode) {
    static bool looked_up = false;
    if (!looked_up) {
        for (form_entry& f : forms) f.code = keyword_lookup(f.word);
        looked_up = true;
    }
    for (const form_entry& f : forms) {
        if (!f.code || f.code != code) continue;
        for (int o : f.opcodes)
            if (o && o == opcode) return f.form;
        return SF_NONE;
    }
    return SF_NONE;
}

// " name" and, with a subscript chain, "[subscript]"; the expression buffer is emptied again.
void field_with_subscript(uint32_t field, uint32_t subscript) {
    line_printf(" %s", name_of(field, FD_NAME));
    if (subscript) {
        line_append("[");
        expr_text(subscript);
        line_printf("%s]", list_text);
        text_reset();
    }
}

void statement_operands(int32_t code, uint32_t op) {
    const unsigned char* o = table_at(op);
    uint32_t a = op_a(o);
    switch (form_of(code, o[OPR_OPCODE])) {
        case SF_MESSAGE:
            if (a) expr_text(be24_at(a, MSGI_VALUE));
            break;
        case SF_ACCEPT:
            if (a) field_with_subscript(be24_at(a, ACD_FIELD), be24_at(a, ACD_SUBSCRIPT));
            break;
        case SF_CASE:
            case_values_text(op);
            break;
        case SF_CLOSE:
            if (!a) {
                line_append(" all");
            } else {
                line_printf(" %s", name_of(a, OBJ_NAME));
                if (get_be16(o + OPR_W) & CLOSEF_REMOVE) line_append(" and remove");
            }
            break;
        case SF_RUN:
            if (a) expr_text(be24_at(a, RUN_NAME));
            break;
        case SF_OBJECT:
            line_printf(" %s", name_of(a, OBJ_NAME));
            break;
        case SF_DISPLAY:
            if (!a || !be24_at(a, DPI_VALUE)) line_append(" box");
            else expr_text(be24_at(a, DPI_VALUE));
            break;
        case SF_DO:
            line_printf(" %s", name_of(a, PROC_NAME));
            break;
        case SF_CHAIN:
            expr_text(a);
            break;
        case SF_ACCESS:
            if (a) line_printf(" %s", name_of(be24_at(a, ACC_OBJECT), OBJ_NAME));
            break;
        case SF_EXTRACT:
            if (a) {
                uint32_t access = be24_at(a, EXB_ACCESS);
                line_printf(" %s", access ? name_of(be24_at(access, ACC_OBJECT), OBJ_NAME) : "");
            }
            break;
        case SF_OPEN:
            if (a) {
                line_printf(" %s", name_of(be24_at(a, OPEN_OBJECT), OBJ_NAME));
                if (uint32_t file = be24_at(a, OPEN_FILE)) {
                    line_append(" file is ");
                    expr_text(file);
                }
            }
            break;
        case SF_OPTION:
            if (a) line_printf(" '%s'", str_operand(be24_at(a, OPT_TEXT), 0));
            break;
        case SF_SERIAL:
            if (a) {
                uint32_t access = be24_at(a, SER_ACCESS);
                line_printf(" %s", access ? name_of(be24_at(access, ACC_OBJECT), OBJ_NAME) : "");
                line_printf(" %s", name_of(be24_at(a, SER_FIELD), FD_NAME));
            }
            break;
        case SF_SET:
            field_with_subscript(op_b(o), op_c(o));
            line_append(" =");
            expr_text(a);
            break;
        case SF_SWITCH:
            line_append(" on");
            expr_text(a);
            break;
        case SF_NONE: break;
    }
}

// The first statement marker of a procedure: that of its BEFORE, else DETAIL, else AFTER chain.
uint32_t first_marker(uint32_t proc) {
    if (!proc) return 0;
    for (int chain : {PROC_BEFORE, PROC_DETAIL, PROC_AFTER}) {
        uint32_t first = be24_at(proc, chain);
        if (first) {
            for (uint32_t op = first; op; op = next_of(op))
                if (opcode_of(op) == OP_STATEMENT) return op;
            return 0;
        }
    }
    return 0;
}

}  // namespace

list_result list_statement(uint32_t op, int n) {
    line_clear();
    listing_note = nullptr;
    uint32_t marker = op;
    while (marker && opcode_of(marker) != OP_STATEMENT) marker = next_of(marker);
    if (!marker) {
        listing_note = "At end of procedure";
        return LIST_AT_END;
    }
    display_cursor = marker;

    list_result result = LIST_DONE;
    uint32_t first = first_marker(displayed_proc);
    if (n == 0) {
        int number = 1;
        for (uint32_t m = first; m && m != marker; m = be24_at(m, OPR_A)) ++number;
        displayed_number = static_cast<uint16_t>(number);
    } else if (n != displayed_number) {
        int number = 1;
        uint32_t m = first ? first : marker;
        while (number < n) {
            uint32_t next = be24_at(m, OPR_A);
            if (!next) break;
            m = next;
            ++number;
        }
        if (number < n) {
            listing_note = "(end)";
            result = LIST_PAST_END;
        }
        display_cursor = m;
        displayed_number = static_cast<uint16_t>(number);
    }
    marker = display_cursor;

    line_printf("%s+%d: ", name_of(displayed_proc, PROC_NAME), displayed_number);
    int32_t code = static_cast<int32_t>(get_be32(table_at(be24_at(marker, OPR_C))));
    if (const char* name = keyword_name(code)) line_printf("%-s", name);
    else line_printf("wordid=%lx", static_cast<unsigned long>(static_cast<uint32_t>(code)));

    text_reset();
    uint32_t statement = next_of(marker);
    // A statement with no operation of its own (its marker is followed by the next statement's)
    // lists as its keyword alone.
    if (statement && opcode_of(statement) != OP_STATEMENT) statement_operands(code, statement);
    if (text_length > 0) {
        if (list_text[0] != ' ') line_append(" ");
        line_append(list_text);
    }
    expr_stack.top = -1;
    return result;
}
