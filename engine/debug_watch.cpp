// Watches (conditions on one field element tested at every statement), and the display and
// assignment of fields from the debugger's command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/debug.h"
#include "engine/listing.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/memory.h"
#include "foundation/number.h"
#include "foundation/op_image.h"
#include "foundation/picture.h"
#include "foundation/value.h"

namespace {

// Sets, finds, tests and removes watches, and shows or changes a field named at a stop. A watch
// command goes through watch_lookup, which turns the typed text into a field, an element and, for
// a local field, an active invocation. set_watch then keeps a reference value in the field's
// stored form, and the later tests compare the element's bytes with it. Typed values travel over
// the expression stack: they are pushed, then popped with the size and type of the field. The
// watches hang on the debug state of current_level.
struct watch_op {
    const char* text;
    int32_t code;
};
// Searched in this order; the codes are the language's reserved-word codes of the operators.
constexpr watch_op watch_ops[] = {{"=", 1510},  {"!=", 3000}, {"<>", 3000}, {"<", 2400},
                                  {"<=", 2410}, {">", 1950},  {">=", 1960}};
constexpr int NAME_MAX = 30;

const char* field_name(uint32_t f) {
    uint32_t n = get_be24(table_at(f) + FD_NAME);
    return table_text(n);
}
uint16_t u16(uint32_t off) { return uint16_t(get_be16(table_at(off))); }
// The top bit is masked off before the word serves as a size: 0x8008 gives 8.
uint16_t size_word(uint32_t f) { return uint16_t(u16(f + FD_SIZEWORD) & 0x7FFF); }
uint16_t type_letter(uint32_t f) { return table_at(f)[FD_TYPE]; }
int occurs(uint32_t f) { return u16(f + FD_OCCURS); }
int element_length(uint32_t f) { return u16(f + FD_ELEMENT); }
uint32_t storage(uint32_t f) { return get_be24(table_at(f) + FD_STORAGE); }
bool is_local(uint32_t f) { return u16(f + FD_DICT) == DICT_LOCAL; }

// Null when no level is current or the level has no debug state; find_watch, watch_walk and
// watch_clear_all then see no watches.
debug_env* env() { return current_level ? current_level->debug : nullptr; }

// The field named in the list starting at first (name compared over at most 30 characters).
uint32_t find_in(uint32_t first, const char* name) {
    // Fields are linked by table offset and offset 0 ends the list, so first = 0 finds nothing.
    for (uint32_t f = first; f; f = get_be24(table_at(f) + FD_NEXT))
        if (std::strncmp(field_name(f), name, NAME_MAX) == 0) return f;
    return 0;
}

// The local fields of a procedure, then the program's fields; scope gets the procedure for a
// local field, else 0.
uint32_t find_field(const char* name, uint32_t proc, uint32_t* scope) {
    *scope = 0;
    // The locals come first, so a local field hides a program field of the same name.
    if (proc) {
        if (uint32_t f = find_in(get_be24(table_at(proc) + PROC_LOCALS), name)) {
            *scope = proc;
            return f;
        }
    }
    return find_in(get_be24(op_table_base + OPH_FIELDS), name);
}

// "[n]" at p: the element number from 1 in *n (p moves past it and the blanks after); false
// after the message.
bool read_subscript(const char** p, uint32_t f, int* n) {
    const char* q = *p;
    // A missing bracket is no error: *n keeps the caller's default.
    if (*q != '[') return true;
    ++q;
    while (*q == ' ') ++q;
    char* end;
    long v = std::strtol(q, &end, 10);
    q = end;
    while (*q == ' ') ++q;
    // strtol gives 0 when there are no digits, so "[]" and "[x]" fail here together with "[0]" and
    // negative numbers.
    if (v <= 0 || *q != ']') {
        debug_say("Invalid subscript value");
        return false;
    }
    // Tested as a long, before the narrowing to int, so a huge number cannot wrap into the range.
    if (v > occurs(f)) {
        debug_say("Subscript out of range");
        return false;
    }
    *n = int(v);
    ++q;
    while (*q == ' ') ++q;
    *p = q;
    return true;
}

// A value typed for a field pushed on the expression stack: false after the message.
bool push_typed_value(uint32_t f, const char* value, char* text_copy, size_t copy_size) {
    // The field decides how the text is read, not the text: 12 typed for a text field stays two
    // characters.
    if (fld_is_number(size_word(f))) {
        double v;
        uint16_t size;
        if (parse_number(value, &v, &size) != 0) {
            debug_say("Value must be numeric");
            return false;
        }
        // Static, so the address given to the expression stack is still valid when the caller
        // pops; the next number typed overwrites it.
        static double pushed;
        pushed = v;
        expr_push_double(&pushed, size);
        return true;
    }
    size_t n;
    if (*value == '\'' || *value == '"') {
        const char* close = std::strchr(value + 1, *value);
        if (!close) {
            debug_say("Mismatched quotes");
            return false;
        }
        // For 'ab' the closing quote is 3 places after the opening one, so n is 3 - 1 = 2. Text
        // after the closing quote is ignored.
        n = size_t(close - value - 1);
        ++value;
    } else {
        n = std::strlen(value);
    }
    // Longer text is cut without a message to leave room for the terminator: 511 characters in the
    // callers' 512-byte buffers.
    if (n >= copy_size) n = copy_size - 1;
    std::memcpy(text_copy, value, n);
    text_copy[n] = 0;
    expr_push_double(text_copy, uint16_t(n));
    return true;
}

// The name of a watch command and what follows it.
struct watch_target {
    uint32_t field = 0;
    uint32_t scope = 0;
    int subscript = 0;
    const unsigned char* locals = nullptr;
    const proc_frame* frame = nullptr;
    const char* rest = "";
};

// Looks up the field element a watch command names: false after the message.
bool watch_lookup(const char* text, watch_target* t, bool storage_check) {
    char name[NAME_MAX + 1];
    // n is the length of the whole typed word although the name is cut to 30 characters, so text +
    // n below skips even a longer word.
    size_t n = std::strcspn(text, " [");
    std::snprintf(name, sizeof name, "%.*s", int(n < NAME_MAX ? n : NAME_MAX), text);
    str_lower(name);
    t->field = find_field(name, displayed_proc, &t->scope);
    if (!t->field) {
        debug_say("Field name not found");
        return false;
    }
    if (storage_check && storage(t->field) == 0) {
        debug_say("No storage space allocated for field");
        return false;
    }
    // Without a typed subscript, a repeating field means its element 1 and a single one keeps 0.
    t->subscript = occurs(t->field) > 1 ? 1 : 0;
    const char* p = text + n;
    while (*p == ' ') ++p;
    if (!read_subscript(&p, t->field, &t->subscript)) return false;
    t->rest = p;
    if (t->scope) {
        // A local field needs an active invocation even when storage_check is false, because its
        // address is taken from that frame.
        t->frame = debug_frame_of(t->scope);
        if (!t->frame || !t->frame->locals) {
            debug_say("No storage space allocated for field");
            return false;
        }
        t->locals = t->frame->locals;
    }
    return true;
}

watch_point* find_watch(const watch_target& t) {
    debug_env* e = env();
    // The invocation is not part of the match, so watches on the same local element from two
    // invocations look alike and the first one set is returned.
    for (watch_point* w = e ? e->watches : nullptr; w; w = w->next)
        if (w->field == t.field && w->subscript == t.subscript && w->scope == t.scope) return w;
    return nullptr;
}

void unlink_watch(watch_point* w) {
    debug_env* e = env();
    debug_list_unlink(e->watches, w);
    // The watch owns its reference, so both go together; w must not be used after this call.
    delete[] w->reference;
    delete w;
}

// The element a watch reads.
const unsigned char* watched(const watch_point* w) {
    // Watches count elements from 1 and debug_element from 0: subscript 3 reads index 2, while 0
    // and 1 both read the first element.
    return debug_element(w->field, w->scope ? w->locals : nullptr, w->subscript ? w->subscript - 1 : 0);
}

// The condition of the watch on its element: true when it holds.
bool holds(const watch_point* w) {
    // A plain byte comparison, so both sides must be in the same stored form. A positive c means
    // that the element's first differing byte is the greater one.
    int c = std::memcmp(watched(w), w->reference, size_t(element_length(w->field)));
    switch (w->op) {
        case 1510: return c == 0;
        case 2400: return c < 0;
        case 2410: return c <= 0;
        case 1950: return c > 0;
        case 1960: return c >= 0;
        default: return c != 0;  // 3000 and "changed"
    }
}

void show_field(uint32_t f, int index, const unsigned char* locals) {
    if (storage(f) == 0) {
        debug_say("No storage space allocated for field");
        return;
    }
    char value[512];
    debug_format_element(value, sizeof value, f, debug_element(f, locals, index), 0);
    char line[600];
    int n = std::snprintf(line, sizeof line, "%s", field_name(f));
    // The index is shown from 1: index 2 of a repeating field prints as name[3].
    if (occurs(f) > 1) n += std::snprintf(line + n, sizeof line - size_t(n), "[%d]", index + 1);
    std::snprintf(line + n, sizeof line - size_t(n), fld_is_number(size_word(f)) ? "=%s" : "='%s'", value);
    debug_say(line);
}

void assign_field(uint32_t f, int index, const char* value, unsigned char* locals) {
    if (storage(f) == 0) {
        debug_say("No storage space allocated for field");
        return;
    }
    expr_stack.top = -1;
    char text[512];
    if (!push_typed_value(f, value, text, sizeof text)) {
        expr_stack.top = -1;
        return;
    }
    expr_pop(debug_element(f, locals, index), size_word(f), type_letter(f));
    curr_sub = occurs(f) > 1 ? index + 1 : 0;
    join_field(f, nullptr);
    // Read back from storage, so the user sees the value as it was stored and not as it was typed.
    show_field(f, index, locals);
}

}  // namespace

bool watch_scope_active(const watch_point* w) {
    if (!w->scope) return true;
    // Frame, procedure and local storage must all agree, so a later invocation that reuses the
    // frame's address for another procedure is not taken for the watched one.
    for (const proc_frame* f = cur_frame; f; f = f->previous)
        if (f == w->frame && f->procedure == w->scope && f->locals == w->locals) return true;
    return false;
}

unsigned char* debug_element(uint32_t f, const unsigned char* locals, int index) {
    unsigned char* base = is_local(f) && locals ? const_cast<unsigned char*>(locals) : current_level->data;
    // With storage offset 100 and element length 8, index 2 lies at base + 100 + 16. The index is
    // not checked here, so callers must keep it below the field's element count.
    return base + storage(f) + size_t(element_length(f)) * size_t(index);
}

void debug_format_element(char* out, int size, uint32_t f, const unsigned char* element, int width) {
    uint16_t sw = size_word(f);
    // Text is formatted over at most 59 bytes, so an 80-byte element shows its first 59; a number
    // passes its size word unchanged.
    uint16_t s = fld_is_number(sw) ? sw : uint16_t(element_length(f) > 59 ? 59 : element_length(f));
    char buffer[1024];
    int n = fmt_field(buffer, element, s, type_letter(f));
    if (n < 0) n = 0;
    if (n >= int(sizeof buffer)) n = int(sizeof buffer) - 1;
    // Width 0 means no limit. A value of 50 characters with width 45 and size 64 comes out as 45;
    // with size 40 it would be 39 and the terminator.
    if (width > 0 && n > width) n = width;
    if (n >= size) n = size - 1;
    std::memcpy(out, buffer, size_t(n));
    out[n] = 0;
}

const char* watch_op_text(int32_t op) {
    // Code 3000 stands twice in the table, so a watch typed with "<>" is shown with "!=".
    for (const watch_op& o : watch_ops)
        if (o.code == op) return o.text;
    return "";
}

// Does not look for an existing watch on the element; watch_find answers that beforehand. Returns
// 1 when the watch is set and 0 after a message.
int set_watch(const char* text, int temporary) {
    watch_target t;
    if (!watch_lookup(text, &t, true)) return 0;
    int32_t op = 0;
    expr_stack.top = -1;
    char copy[512];
    const unsigned char* element = debug_element(t.field, t.locals, t.subscript ? t.subscript - 1 : 0);
    // A name alone watches for a change: the present value becomes the reference and op stays 0.
    if (!*t.rest) {
        expr_push(element, size_word(t.field), type_letter(t.field));
    } else {
        // The operator ends at a blank: "total > 5" splits into ">" and "5", while "total >5" is
        // refused as incomplete.
        const char* blank = std::strchr(t.rest, ' ');
        if (!blank) {
            debug_say("Incomplete watch expression");
            return 0;
        }
        std::string word(t.rest, size_t(blank - t.rest));
        for (const watch_op& o : watch_ops)
            if (word == o.text) {
                op = o.code;
                break;
            }
        if (!op) {
            debug_say("No operator supplied");
            return 0;
        }
        const char* value = blank;
        while (*value == ' ') ++value;
        if (!*value) {
            debug_say("Value must be supplied");
            return 0;
        }
        if (!push_typed_value(t.field, value, copy, sizeof copy)) {
            expr_stack.top = -1;
            return 0;
        }
    }
    watch_point* w = new (std::nothrow) watch_point;
    unsigned char* ref = w ? new (std::nothrow) unsigned char[size_t(element_length(t.field)) + 1] : nullptr;
    if (!w || !ref) {
        delete w;
        expr_stack.top = -1;
        debug_say("Unable to allocate memory for watch");
        return 0;
    }
    expr_pop(ref, size_word(t.field), type_letter(t.field));
    w->temporary = int16_t(temporary ? 1 : 0);
    w->subscript = int16_t(t.subscript);
    w->scope = t.scope;
    w->locals = const_cast<unsigned char*>(t.locals);
    w->frame = t.frame;
    w->field = t.field;
    w->op = op;
    w->reference = ref;
    debug_env* e = env();
    debug_list_append(e->watches, w);
    return 1;
}

int watch_find(const char* text) {
    watch_target t;
    if (!watch_lookup(text, &t, true)) return -1;
    return find_watch(t) ? 1 : 0;
}

int watch_clear(const char* text) {
    watch_target t;
    if (!watch_lookup(text, &t, false)) return 0;
    watch_point* w = find_watch(t);
    // No message here, while a failed lookup has already given one; both return 0.
    if (!w) return 0;
    unlink_watch(w);
    return 1;
}

void watch_clear_all() {
    debug_env* e = env();
    if (!e) return;
    while (e->watches) unlink_watch(e->watches);
}

int watch_walk(int (*test)(watch_point*)) {
    debug_env* e = env();
    int n = 0;
    for (watch_point* w = e ? e->watches : nullptr; w;) {
        // Taken before the test, because watch_check and watch_rearm may delete w.
        watch_point* next = w->next;
        n += test(w) ? 1 : 0;
        w = next;
    }
    return n;
}

int watch_check(watch_point* w) {
    // A watch whose invocation has ended is dropped before its local storage could be read.
    if (!watch_scope_active(w)) {
        unlink_watch(w);
        return 0;
    }
    if (!holds(w)) return 0;
    debug_env* e = env();
    std::snprintf(e->cause_text, sizeof e->cause_text, "%s", e->resume_text);
    return 1;
}

int watch_rearm(watch_point* w) {
    // Unlike watch_check, this leaves a watch of an ended invocation in the list.
    if (!watch_scope_active(w)) return 0;
    if (!holds(w)) return 0;
    if (w->temporary) {
        unlink_watch(w);
        return 1;
    }
    // A watch for a change takes the new value as its reference, or it would hold again at the
    // next test without a further change. With an operator the typed value stays.
    if (w->op == 0) std::memcpy(w->reference, watched(w), size_t(element_length(w->field)));
    return 1;
}

int debug_field_word(const char* word, int length, const char* rest) {
    if (length <= 0 || length > NAME_MAX) return 0;
    char name[NAME_MAX + 1];
    std::snprintf(name, sizeof name, "%.*s", length, word);
    proc_frame* frame = cur_frame;
    // Starts from the executing procedure, not the displayed one as the watch commands do, and the
    // name is compared whole and with its case unchanged.
    uint32_t proc = frame ? frame->procedure : 0;
    uint32_t f = 0;
    unsigned char* locals = nullptr;
    if (proc) {
        for (uint32_t l = get_be24(table_at(proc) + PROC_LOCALS); l; l = get_be24(table_at(l) + FD_NEXT))
            if (std::strcmp(field_name(l), name) == 0) {
                f = l;
                locals = frame->locals;
                break;
            }
    }
    if (!f) {
        for (uint32_t g = get_be24(op_table_base + OPH_FIELDS); g; g = get_be24(table_at(g) + FD_NEXT))
            if (std::strcmp(field_name(g), name) == 0) {
                f = g;
                break;
            }
    }
    if (!f) return 0;
    int element = 1;
    const char* p = rest;
    // The message has been given, so the word counts as handled and 1 is returned.
    if (!read_subscript(&p, f, &element)) return 1;
    if (*p == '=') {
        ++p;
        while (*p == ' ') ++p;
        assign_field(f, element - 1, p, locals);
    } else if (!*p) {
        show_field(f, element - 1, locals);
    } else {
        debug_say("Unknown command");
    }
    return 1;
}
