// Mode records: built-in ones first, MODE declarations appended, unknown names made on demand.
#include "compiler/modes.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/blocks.h"
#include "compiler/fields.h"
#include "compiler/stmt_helpers.h"
#include "compiler/statements.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/number.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"

namespace {

// The source of one built-in mode record: `name` is what look-ups compare, `display` becomes its
// PROMPT text and `help` its HELP text.
struct builtin_mode {
    const char* name;
    const char* display;
    const char* help;
    uint16_t action;
};
// The table's order becomes the order of the records at the front of the mode list. The two
// spellings entry-once and entry_once are separate records with the same action.
const builtin_mode builtin_modes[] = {
    {"next-scr", "Next-scr", "Get next screen of records", MODEA_PROCESS | MODEA_NEXT_SCR},
    {"prev-scr", "Prev-scr", "Get previous screen of records", MODEA_PROCESS | MODEA_PREV_SCR},
    {"find", "Find", "Find record by key", MODEA_PROCESS | MODEA_FIND},
    {"next", "Next", "Get next record", MODEA_PROCESS | MODEA_NEXT},
    {"prev", "Prev", "Get previous record", MODEA_PROCESS | MODEA_PREV},
    {"entry", "Entry", "Enter values on the screen", MODEA_PROCESS | MODEA_ENTRY},
    {"correct", "Correct", "Correct values on the screen", MODEA_PROCESS | MODEA_CORRECT | MODEA_CURRENCY},
    {"remove", "Remove", "Remove current record", MODEA_PROCESS | MODEA_REMOVE | MODEA_CURRENCY},
    {"entry-once", "Entry", "Enter values on the screen", MODEA_PROCESS | MODEA_ONCE | MODEA_ENTRY},
    {"entry_once", "Entry", "Enter values on the screen", MODEA_PROCESS | MODEA_ONCE | MODEA_ENTRY},
    {"duplicate", "Duplicate", "Duplicate/copy current record",
     MODEA_DUPLICATE | MODEA_PROCESS | MODEA_CORRECT | MODEA_CURRENCY},
    {"~-show", "Show", "Show current values", MODEA_SHOW_CURRENT},
    {"~-select", "Select", "Select this entry", MODEA_CURRENCY},
    {"~-custom", "Custom", "User defined mode", 0},
};

const char* mode_name(uint32_t mode) { return reinterpret_cast<const char*>(op_addr(get_be24(op_addr(mode) + MODE_NAME))); }

// The first mode of each name (its first 30 characters, as compared) in list order, beside the
// list: every field name of an expression is looked up as a mode first. Made again from the list
// when the list's head is not the one it was made for or a hit does not bear its name.
struct mode_index {
    bool valid = false;
    // The list's first mode as last seen by the index; a different head in the area means that the
    // list has changed since.
    uint32_t head = 0;
    std::unordered_map<std::string, uint32_t> first;

    // Cuts the name as the strncmp calls do, so two names that differ only from their 31st
    // character on are one mode.
    static std::string key(const char* name) { return std::string(name, strnlen(name, 30)); }

    void rebuild() {
        first.clear();
        head = get_be24(op_area() + OPH_MODES);
        // emplace leaves an existing key alone, so of several modes with one name the first in the
        // list wins, as in a walk from the head.
        for (uint32_t m = head; m; m = get_be24(op_addr(m) + MODE_NEXT)) first.emplace(key(mode_name(m)), m);
        valid = true;
    }

    // A hit is checked against the record's name, but a miss is believed. A mode put at the end of
    // the list must therefore be reported through added(), or `valid` cleared, since the head
    // doesn't change and the new name would stay unknown.
    uint32_t find(const char* name) {
        if (!valid || head != get_be24(op_area() + OPH_MODES)) rebuild();
        auto it = first.find(key(name));
        if (it == first.end()) return 0;
        if (std::strncmp(mode_name(it->second), name, 30) == 0) return it->second;
        rebuild();
        it = first.find(key(name));
        return it == first.end() ? 0 : it->second;
    }

    // A mode of a name not in the list was added at its head or at its end.
    void added(uint32_t m, const char* name) {
        // An index not yet valid needs no entry: the next find() builds it from the list, which
        // has the new mode by then.
        if (!valid) return;
        first.emplace(key(name), m);
        // The new mode may have become the head; without this the next find() would rebuild the
        // whole index for nothing.
        head = get_be24(op_area() + OPH_MODES);
    }
};
mode_index modes;

uint32_t search(const char* name) { return modes.find(name); }

// Doesn't look for an existing mode of that name, so need_mode and compile_mode search first. An
// empty list is handled like an insertion at the head, where the old head of 0 becomes the end of
// the chain.
uint32_t new_mode(const char* name, bool at_head) {
    unsigned char* m = alloc_op(MODE_SIZE);
    put_be24(m + MODE_NAME, op_offset(put_name(name)));
    uint32_t off = op_offset(m);
    unsigned char* head = op_area() + OPH_MODES;
    if (at_head || !get_be24(head)) {
        put_be24(m + MODE_NEXT, get_be24(head));
        put_be24(head, off);
    } else {
        chain_append(head, MODE_NEXT, off);
    }
    // Comes after the linking, because added() reads the list's head again.
    modes.added(off, name);
    return off;
}

// PROMPT or HELP text: an alpha expression; a lone literal becomes a text item of the kind.
int text_clause(uint32_t mode, int pos, char kind) {
    if (keyword_token(gettok()) != KW_ARE) lex_flags |= LEX_PUSHBACK;
    uint32_t chain = value_chain(true);
    if (!chain) return -1;
    unsigned char* op = op_addr(chain);
    if (op[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(op + OPR_NEXT)) make_text_op(op, kind);
    put_be24(op_addr(mode) + pos, chain);
    return 0;
}

// A small numeric literal clause (ICON, SECURITY): the value, -1 after an error. With
// `constants` a named constant stands for its value.
int small_number(int max, bool constants) {
    // Both bounds are included: with a max of 9, the values 0 to 9 pass. A token that is no number
    // gives error 9 and skips the clause; for a bad value the number has already been read, so
    // error 10 is enough.
    if (keyword_token(gettok()) != KW_ARE) lex_flags |= LEX_PUSHBACK;
    int32_t t = gettok();
    if (constants) t = sys_const(t);
    if (t != TOK_NUMBER) {
        syntax_error(9);
        skip_clause();
        return -1;
    }
    if (!lex_unsigned_whole() || lex_value < 0 || lex_value > max) {
        syntax_error(10);
        return -1;
    }
    return round_long(lex_value);
}

// A numeric operand of a colour (literal or expression).
int colour_operand(unsigned char* operand) { return num_operand(operand, -1); }

}  // namespace

// Gives a fixed text the same form that a lone literal gets in text_clause. The operation is made
// in a level of its own, so it doesn't join the chain of an expression being compiled, and
// pop_level returns just this item.
uint32_t text_item_chain(const char* text, char kind) {
    push_level();
    unsigned char* op = genop(OP_PUSH_LITERAL);
    size_t len = std::strlen(text);
    put_be24(op + OPR_A, op_offset(put_string(text)));
    put_be16(op + OPR_W, static_cast<uint16_t>(len));
    make_text_op(op, kind);
    return pop_level();
}

// Takes the present list off its head, builds the built-in modes as a new list and hangs the old
// one behind it. A built-in mode is thus found before an older one of the same name.
void add_builtin_modes() {
    unsigned char* head = op_area() + OPH_MODES;
    uint32_t old = get_be24(head);
    put_be24(head, 0);
    for (const builtin_mode& b : builtin_modes) {
        uint32_t m = new_mode(b.name, false);
        put_be16(op_addr(m) + MODE_ACTION, b.action);
        put_be24(op_addr(m) + MODE_PROMPT, text_item_chain(b.display, 'N'));
        put_be24(op_addr(m) + MODE_HELP, text_item_chain(b.help, 'H'));
    }
    if (old) chain_append(head, MODE_NEXT, old);
    // The old modes came back without added(), and the index has to prefer the built-in names, so
    // it is made again at the next look-up.
    modes.valid = false;
}

// Returns the mode's offset, 0 for an unknown name and -1 for "show" when no mode bears that name.
// Callers must test for -1 before using the result as an offset.
int32_t find_mode(const char* name) {
    if (uint32_t m = search(name)) return static_cast<int32_t>(m);
    return std::strcmp(name, "show") == 0 ? -1 : 0;
}

// Never returns 0: an unknown name is reported and a mode is made for it, so later uses of the
// name find that mode and the error isn't repeated.
uint32_t need_mode(const char* name) {
    uint32_t m = search(name);
    if (!m) {
        syntax_error(88);
        m = new_mode(name, true);
    }
    uint16_t action = get_be16(op_addr(m) + MODE_ACTION);
    // Only modes with MODEA_PROCESS tell the block what will be done to its object. The built-in
    // correct mode adds OBJF_READ_LOCK and OBJF_UPDATED, and entry adds OBJF_WRITTEN.
    if (action & MODEA_PROCESS) {
        if (action & MODEA_ENTRY) block_mode_flags |= OBJF_WRITTEN;
        if (action & MODEA_CORRECT) block_mode_flags |= OBJF_READ_LOCK | OBJF_UPDATED;
        if (action & MODEA_REMOVE) block_mode_flags |= OBJF_READ_LOCK | OBJF_DELETED;
    }
    return m;
}

// Appends a reference to the mode unless the list has one of that name. The list thus keeps the
// order of first mention, and a repeated name returns before need_mode, raising neither an error
// nor block flags.
void allow_mode(unsigned char* list_head, const char* name) {
    uint32_t last = 0;
    for (uint32_t n = get_be24(list_head); n; n = get_be24(op_addr(n) + NODE_NEXT)) {
        if (std::strncmp(mode_name(get_be24(op_addr(n) + MREF_MODE)), name, 30) == 0) return;
        last = n;
    }
    uint32_t mode = need_mode(name);
    unsigned char* node = alloc_op(MREF_SIZE);
    put_be24(node + MREF_MODE, mode);
    if (last) put_be24(op_addr(last) + NODE_NEXT, op_offset(node));
    else put_be24(list_head, op_offset(node));
}

// `link` is the place that holds the offset of the current node, either the list head or the
// previous node's NODE_NEXT. After a removal it stays put, because it already leads to the
// following node. A name not in the list changes nothing and is no error.
void disallow_mode(unsigned char* list_head, const char* name) {
    unsigned char* link = list_head;
    for (uint32_t n = get_be24(link); n; n = get_be24(link)) {
        if (std::strncmp(mode_name(get_be24(op_addr(n) + MREF_MODE)), name, 30) == 0) {
            put_be24(link, get_be24(op_addr(n) + NODE_NEXT));
            continue;
        }
        link = op_addr(n) + NODE_NEXT;
    }
}

int compile_mode_decl(int32_t) { return compile_mode(); }

int compile_mode() {
    int32_t t = gettok();
    char name[LEX_TEXT_SIZE];
    std::memcpy(name, lex_text, sizeof name);
    // A token without bits in 0x7FFF0000 is looked up like a plain name, so a statement can add
    // clauses to an existing mode whose name is not read as TOK_NAME. Only a plain name can make a
    // new mode.
    uint32_t mode = t == TOK_NAME || (t & 0x7FFF0000) == 0 ? search(name) : 0;
    if (!mode) {
        if (t != TOK_NAME) {
            syntax_error(39);
            return skip_statement();
        }
        // A bad name is reported, but the mode is still made, so the clauses that follow have a
        // record to go into.
        if (check_name(name) != 0) syntax_error(39);
        mode = new_mode(name, false);
        if (lookup_field(name)) compile_warning("Potential conflict between field and mode of same name", name);
    }
    // `bits` is what a clause adds to MODE_ACTION, and `refused` the bits that must not be there
    // yet. ENTRY and CORRECT leave each other out of `refused`, so they combine in either order;
    // the clauses with a 0 there go with anything.
    struct action_clause {
        int token;
        uint16_t bits;
        uint16_t refused;
    };
    static const action_clause actions[] = {
        {KW_ENTRY, MODEA_ENTRY, MODEA_KINDS & ~(MODEA_ENTRY | MODEA_CORRECT)},
        {KW_ENTRY_ONCE, MODEA_ONCE | MODEA_ENTRY, MODEA_KINDS & ~(MODEA_ENTRY | MODEA_CORRECT)},
        {KW_CORRECT, MODEA_CORRECT, MODEA_KINDS & ~(MODEA_ENTRY | MODEA_CORRECT)},
        {KW_DUPLICATE, MODEA_DUPLICATE | MODEA_PROCESS | MODEA_CORRECT, MODEA_KINDS & ~(MODEA_DUPLICATE | MODEA_CORRECT)},
        {KW_REMOVE, MODEA_REMOVE, MODEA_KINDS & ~MODEA_REMOVE},
        {KW_FIND, MODEA_FIND, MODEA_KINDS & ~MODEA_FIND},
        {KW_NEXT_SCR, MODEA_NEXT_SCR, MODEA_KINDS & ~MODEA_NEXT_SCR},
        {KW_PREV_SCR, MODEA_PREV_SCR, MODEA_KINDS & ~MODEA_PREV_SCR},
        {KW_ONCE, MODEA_ONCE, 0},
        {KW_PROCESS, MODEA_PROCESS, 0},
        {KW_CURRENCY, MODEA_CURRENCY, 0},
        {KW_ALWAYS_ADD, MODEA_ALWAYS_SHOW, 0},
        {KW_LOCK, MODEA_LOCK, 0},
    };
    bool icon_given = false;
    for (;;) {
        t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        unsigned char* m = op_addr(mode);
        int token = keyword_token(t);
        const action_clause* action = nullptr;
        if (t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER)
            for (const action_clause& a : actions)
                if (a.token == token) action = &a;
        if (action) {
            uint16_t flags = get_be16(m + MODE_ACTION);
            // A conflict leaves the flags as the earlier clauses set them.
            if (flags & action->refused) syntax_error(41);
            else put_be16(m + MODE_ACTION, static_cast<uint16_t>(flags | action->bits));
            continue;
        }
        // A plain name is no clause; as -1 it reaches the default branch and gives error 5.
        switch (t == TOK_NAME ? -1 : token) {
            case KW_PROMPT: text_clause(mode, MODE_PROMPT, 'N'); break;
            case KW_HELP: text_clause(mode, MODE_HELP, 'H'); break;
            case KW_COLOR: {
                if (get_be24(m + MODE_FG) || get_be24(m + MODE_BG)) syntax_error(41);
                if (keyword_token(gettok()) != KW_ARE) lex_flags |= LEX_PUSHBACK;
                // Both colours are read into local operands and stored together at the end, so an
                // error in either one leaves the record's colours alone. Without ON the background
                // is stored as zeros.
                unsigned char fg[3] = {0, 0, 0}, bg[3] = {0, 0, 0};
                if (colour_operand(fg) != 0) break;
                if (keyword_token(gettok()) == KW_ON) {
                    if (colour_operand(bg) != 0) break;
                } else {
                    lex_flags |= LEX_PUSHBACK;
                }
                std::memcpy(op_addr(mode) + MODE_FG, fg, 3);
                std::memcpy(op_addr(mode) + MODE_BG, bg, 3);
                break;
            }
            case KW_ICON: {
                // An icon set before, by this statement or an earlier one (ICON 0 leaves no trace
                // in the record).
                bool repeated = icon_given || m[MODE_ICON];
                if (repeated) syntax_error(41);
                icon_given = true;
                // The number is read even for a repeated ICON, so that the clause is consumed, but
                // the icon set first is kept.
                int n = small_number(254, true);
                if (n >= 0 && !repeated) op_addr(mode)[MODE_ICON] = static_cast<unsigned char>(n);
                break;
            }
            case KW_SECURITY: {
                int n = small_number(9, false);
                if (n >= 0) op_addr(mode)[MODE_SECURITY] = static_cast<unsigned char>(n);
                break;
            }
            case KW_PERFORM:
                if (gettok() != TOK_NAME) {
                    syntax_error(12);
                    return skip_statement();
                }
                put_be24(op_addr(mode) + MODE_PERFORM, find_proc(lex_text, false));
                break;
            case KW_WHEN: {
                if (get_be24(m + MODE_WHEN)) syntax_error(41);
                // A failed condition gives chain 0 and leaves the record's WHEN as it was.
                uint32_t chain = cond_chain();
                if (chain) put_be24(op_addr(mode) + MODE_WHEN, chain);
                break;
            }
            default:
                syntax_error(5);
                return skip_statement();
        }
    }
    // A mode declared without PROMPT shows its own name, cut to nothing shorter here. Built-in
    // modes bring a prompt already and aren't touched.
    if (!get_be24(op_addr(mode) + MODE_PROMPT)) put_be24(op_addr(mode) + MODE_PROMPT, text_item_chain(mode_name(mode), 'N'));
    return 0;
}

// Gives a mode list to the routines that have none. The calls' order is the order in the list: a
// screen with a primary object and no review flag gets find, next, prev, entry, correct and
// remove, while one with only a query gets find, next and prev.
void add_default_modes() {
    for (uint32_t e = get_be24(op_area() + OPH_PROCS); e; e = get_be24(op_addr(e) + PROC_NEXT)) {
        unsigned char* entry = op_addr(e);
        if (get_be24(entry + PROC_MODES)) continue;
        bool primary = get_be24(entry + PROC_PRIMARY) != 0;
        bool select = get_be24(entry + PROC_QUERY) != 0;
        uint16_t b = get_be16(entry + PROC_FLAGS_B);
        unsigned char* list = entry + PROC_MODES;
        if (primary || select) {
            // Tested before PROCB_REVIEW, so it wins when both flags are set; the two differ only
            // in which screen mode comes first.
            if (b & PROCB_REVIEW_FROM_END) {
                allow_mode(list, "prev-scr");
                allow_mode(list, "next-scr");
            } else if (b & PROCB_REVIEW) {
                allow_mode(list, "next-scr");
                allow_mode(list, "prev-scr");
            }
            allow_mode(list, "find");
            allow_mode(list, "next");
            allow_mode(list, "prev");
        }
        // A routine that only has a query gets no entry mode; one with neither a query nor a
        // primary object does.
        bool entry_mode = !select || primary;
        if (entry_mode) allow_mode(list, "entry");
        if ((get_be16(entry + PROC_FLAGS_A) & PROC_KIND_MASK) == PROC_KIND_SCREEN) {
            if (entry_mode) allow_mode(list, "correct");
            if (primary) allow_mode(list, "remove");
        }
    }
}
