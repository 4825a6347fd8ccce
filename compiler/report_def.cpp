// REPORT definitions, REPORT FINISH, REPORT SECTION, SKIP, NEED and PAGE, the report look-up
// and the end-of-compilation check that every named report was defined.
#include <strings.h>

#include <cstring>

#include "compiler/db_stmts.h"
#include "compiler/blocks.h"
#include "compiler/lookups.h"
#include "compiler/program.h"
#include "compiler/report_def.h"
#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"

namespace {

// Compiles the REPORT statements and SKIP, NEED and PAGE, and keeps the chain of report records in
// the operation area. find_report is the shared entry point: a name not yet known gets a record
// marked undefined, so statements may use a report ahead of its definition. The definition
// collects its clauses in a scratch record, and store_report then copies that over the named
// record or a new one, which clears the mark. check_report_references has to run after the last
// definition, since it reports the marks that remain. Most parsing steps read one token too far
// and hand it back through LEX_PUSHBACK.
bool is_word(int32_t t) { return t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && t != TOK_EOF; }

// Reads an optional noise word.
// The optional word COLUMNS after WIDTH or MARGIN (not a reserved word).
void skip_columns() {
    if (gettok() != TOK_NAME || strcasecmp(lex_text, "columns") != 0) lex_flags |= LEX_PUSHBACK;
}

// Puts a new record at the front of the chain. With a name it is a forward reference, marked
// undefined until store_report overwrites the flags; without one it belongs to a definition and
// gets no mark.
uint32_t new_report(const char* name) {
    unsigned char* base = op_area();
    unsigned char* r = alloc_op(REP_SIZE);
    uint32_t off = op_offset(r);
    if (name) {
        uint32_t text = op_offset(put_name(name));
        // put_name allocates too, so the record is addressed through its offset from here on and
        // not through r.
        put_be24(op_addr(off) + REP_NAME, text);
        put_be16(op_addr(off) + REP_FLAGS, REPF_UNDEFINED);
    }
    base = op_area();
    put_be24(op_addr(off) + REP_NEXT, get_be24(base + OPH_REPORTS));
    put_be24(op_area() + OPH_REPORTS, off);
    return off;
}

// ON has been read: the report named next, 0 after syntax error 117 (the statement is skipped).
uint32_t on_report() {
    if (gettok() != TOK_NAME) {
        syntax_error(117);
        skip_statement();
        return 0;
    }
    // find_report makes a record for an unknown name, so a result of 0 comes only from the syntax
    // error above.
    return find_report(lex_text);
}

// An alpha expression in its own level; `error` for a numeric one.
uint32_t alpha_chain(int error) {
    push_level();
    int failed = parse_expr();
    if (!failed) {
        // An expression of the wrong type is reported but its chain is still returned; only one
        // that cannot be parsed gives 0. The level is popped either way.
        if (!expr_type.alpha && (expr_type.digits || expr_type.decimals)) syntax_error(error);
        end_expr();
    }
    uint32_t chain = pop_level();
    return failed ? 0 : chain;
}

// The value is meaningful only for a literal. An expression that turns out 0 at run time cannot be
// caught here.
bool is_literal_zero(bool literal, double value) { return literal && value == 0; }

// The operation of a report statement (SKIP, NEED, PAGE), after its statement marker.
uint32_t report_statement(int32_t keyword, int opcode) {
    prog.report_used = true;
    put_debug_op(keyword);
    return op_offset(genop(opcode));
}

// The line count of SKIP or NEED (1 to 999) into slot A of the operation, then an optional
// LINE; t is the token after them. False when the count cannot be read.
bool line_count(uint32_t op_off, int32_t& t) {
    bool literal = false;
    double value = 0;
    if (num_operand_val(op_addr(op_off) + OPR_A, 999, &literal, &value) != 0) return false;
    // A literal 0 is reported, but the count was read, so parsing goes on and the result is still
    // true.
    if (is_literal_zero(literal, value)) syntax_error(10);
    t = gettok();
    if (is_keyword(t, KW_LINE)) t = gettok();
    return true;
}

// After the statement's operands: an optional ON report, stored in the operation's slot at `slot`;
// any other token stays for the dispatcher. Always 0.
int report_tail(int32_t t, uint32_t op_off, size_t slot) {
    if (is_keyword(t, KW_ON)) {
        uint32_t rep = on_report();
        // With 0, on_report has already reported the error and skipped the statement, so the slot
        // is left alone.
        if (rep) put_be24(op_addr(op_off) + slot, rep);
    } else {
        lex_flags |= LEX_PUSHBACK;
    }
    return 0;
}

int compile_report_finish() {
    unsigned char* op = genop(OP_FINISH_REPORT);
    uint32_t op_off = op_offset(op);
    int32_t t = gettok();
    return report_tail(t, op_off, OPR_A);
}

// Slot A has two uses: with FINISH it takes the optional ON report, otherwise the section record,
// and the ON report then goes to slot B.
int compile_report_section() {
    prog.report_used = true;
    unsigned char* op = genop(OP_REPORT_SECTION);
    uint32_t op_off = op_offset(op);
    int32_t t = gettok();
    if (is_keyword(t, KW_FINISH)) {
        t = gettok();
        return report_tail(t, op_off, OPR_A);
    }
    if (!is_keyword(t, KW_ARE)) lex_flags |= LEX_PUSHBACK;
    uint32_t sec = op_offset(alloc_op(RSEC_SIZE));
    put_be24(op_addr(op_off) + OPR_A, sec);
    push_level();
    int failed = parse_expr();
    // A numeric section name counts as a failure, like an expression that cannot be parsed; both
    // end in error 51.
    if (!failed && !expr_type.alpha && (expr_type.digits || expr_type.decimals)) failed = 1;
    if (!failed) end_expr();
    uint32_t chain = pop_level();
    if (failed) {
        syntax_error(51);
        return skip_statement();
    }
    put_be24(op_addr(sec) + RSEC_NAME, chain);
    uint16_t flags = 0;
    bool colour = false, scale = false;
    for (;;) {
        t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        // Names, literals and the end of the file have no keyword token. The -1 sends them to the
        // default case.
        int word = is_word(t) ? keyword_token(t) : -1;
        bool repeated = false;
        switch (word) {
            case KW_HIDDEN:
                // HIDDEN and CAN-HIDE exclude each other, so either one after the other is treated
                // as a repetition.
                repeated = flags & (RSECF_HIDDEN | RSECF_CAN_HIDE);
                flags |= RSECF_HIDDEN;
                break;
            case KW_CAN_HIDE:
                repeated = flags & (RSECF_HIDDEN | RSECF_CAN_HIDE);
                flags |= RSECF_CAN_HIDE;
                break;
            case KW_COLOR:
                repeated = colour;
                colour = true;
                // Leaves the switch, not the loop: when the foreground cannot be read, no ON and
                // background are looked for.
                if (num_operand(op_addr(sec) + RSEC_FG, -1) != 0) break;
                if (is_keyword(gettok(), KW_ON)) num_operand(op_addr(sec) + RSEC_BG, -1);
                else lex_flags |= LEX_PUSHBACK;
                break;
            case KW_SCALE:
                repeated = scale;
                scale = true;
                skip_word(KW_ARE);
                num_operand(op_addr(sec) + RSEC_SCALE, -2);
                break;
            case KW_STYLE_CLASS: {
                repeated = flags & RSECF_STYLE_CLASS;
                flags |= RSECF_STYLE_CLASS;
                skip_word(KW_ARE);
                uint32_t style = alpha_chain(51);
                // A repeated clause still has its expression compiled, to get past it, but the
                // first style stays in the record.
                if (!repeated) put_be24(op_addr(sec) + RSEC_STYLE, style);
                break;
            }
            case KW_ON: {
                uint32_t rep = on_report();
                if (!rep) return 0;
                put_be24(op_addr(op_off) + OPR_B, rep);
                // A report that has only been mentioned carries just the undefined mark, so the
                // FULL-XML definition has to come before this section.
                if (!(get_be16(op_addr(rep) + REP_FLAGS) & REPF_FULL_XML))
                    compile_error("Report must be FULL-XML", lex_text);
                break;
            }
            default:
                syntax_error(0);
                skip_statement();
                put_be16(op_addr(sec) + RSEC_FLAGS, flags);
                return 0;
        }
        if (repeated) syntax_error(41);
    }
    lex_flags |= LEX_PUSHBACK;
    put_be16(op_addr(sec) + RSEC_FLAGS, flags);
    return 0;
}

// Stores a LENGTH or DEPTH operand: a literal 0 means no limit.
void lines_operand(unsigned char* scratch, int pos, bool* literal, double* value) {
    // A literal 0 is stored as 0x7FFF, while *value stays 0, so lines_clause can still tell that
    // no limit was asked for.
    num_operand_val(scratch + pos, 999, literal, value);
    if (is_literal_zero(*literal, *value)) put_be24(scratch + pos, 0x7FFF);
    skip_word(KW_LINE);
}

// The report record being built (in `scratch` until the end) and the clauses given.
struct report_state {
    // Operands are gathered outside the operation area, so the named record keeps its old contents
    // until store_report has compared them with the new ones.
    unsigned char scratch[REP_SIZE] = {};
    uint32_t op_off = 0;  // the REPORT operation
    uint16_t flags = 0;
    uint32_t named = 0;   // the record of NAME, 0 without
    bool name_given = false, title_given = false, length_given = false, depth_given = false, width_given = false;
    bool margin_given = false, font_given = false, pitch_given = false, point_given = false, form_given = false;
    bool header_given = false, footer_given = false, colour_given = false;
    // Needed to compare LENGTH with DEPTH when the second of them arrives, in whichever order they
    // are written.
    bool length_lit = false, depth_lit = false;
    double length_val = 0, depth_val = 0;
};

// Marks a clause given; true when it was given before.
bool again(bool& given) {
    bool repeated = given;
    given = true;
    return repeated;
}

// NAME name: the report named before by a statement that used it.
void name_clause(report_state& s, bool repeated) {
    skip_word(KW_ARE);
    int32_t n = gettok();
    char name[LEX_TEXT_SIZE];
    std::strncpy(name, lex_text, sizeof name - 1);
    name[sizeof name - 1] = 0;
    if (n != TOK_NAME || check_name(name) != 0) {
        syntax_error(39);
        return;
    }
    // The name has been read and checked by now; a second NAME must not replace the first.
    if (repeated) return;
    uint32_t r = find_report(name);
    // find_report returns a fresh undefined record for a new name, so that case passes as well.
    // Only a name already defined gives error 116.
    if (!(get_be16(op_addr(r) + REP_FLAGS) & REPF_UNDEFINED)) {
        syntax_error(116);
        return;
    }
    s.named = r;
}

// LENGTH or DEPTH: a literal length shorter than a literal depth is an error.
void lines_clause(report_state& s, bool length, bool repeated) {
    skip_word(KW_ARE);
    if (length) lines_operand(s.scratch, REP_LENGTH, &s.length_lit, &s.length_val);
    else lines_operand(s.scratch, REP_DEPTH, &s.depth_lit, &s.depth_val);
    // LENGTH 50 with DEPTH 60 gives error 98, while LENGTH 0 with DEPTH 60 passes, since 0 means
    // no limit. Operands that are not literals are not compared.
    if (!repeated && s.length_lit && s.length_val != 0 && s.depth_lit && s.depth_val != 0 && s.length_val < s.depth_val)
        syntax_error(98);
}

// DEFAULT FONT, DEFAULT PITCH or DEFAULT POINT. True when given before.
bool default_clause(report_state& s) {
    int32_t d = gettok();
    bool repeated = false;
    if (is_keyword(d, KW_FONT)) {
        repeated = again(s.font_given);
        skip_word(KW_ARE);
        num_operand(s.scratch + REP_FONT, 15);
    } else if (is_keyword(d, KW_PITCH) || is_keyword(d, KW_POINT)) {
        bool pitch = is_keyword(d, KW_PITCH);
        repeated = again(pitch ? s.pitch_given : s.point_given);
        skip_word(KW_ARE);
        num_operand(s.scratch + (pitch ? REP_PITCH : REP_POINT), -2);
    } else {
        syntax_error(0);
        skip_clause();
    }
    return repeated;
}

// HEADER or FOOTER procedure name.
void header_footer_clause(report_state& s, bool header, bool repeated) {
    skip_word(KW_ARE);
    if (gettok() != TOK_NAME) {
        syntax_error(39);
        return;
    }
    // Looked up for a repeated clause too, but only the first procedure is stored.
    uint32_t proc = find_proc(lex_text, false);
    if (!repeated) put_be24(s.scratch + (header ? REP_HEADER : REP_FOOTER), proc);
}

// A clause that sets one of the report's output flags unless one it excludes was given. -1 for
// any other word, else 1 when excluded (reported as repeated), 0 when taken.
int output_flag_clause(report_state& s, int word) {
    // A set that contains the clause's own bit also catches its repetition: FULL-PAGE is refused
    // after FULL-PAGE as well as after FULL-XML.
    uint16_t bit = 0, excluded = 0;
    switch (word) {
        case KW_TO_SCREEN: bit = REPF_TO_SCREEN, excluded = REPF_FILE | REPF_DIRECT | REPF_SPOOL_ONLY; break;
        case KW_SPOOL_ONLY: bit = REPF_SPOOL_ONLY, excluded = REPF_TO_SCREEN; break;
        case KW_FULL_PAGE: bit = REPF_FULL_PAGE, excluded = REPF_FULL_PAGE | REPF_FULL_XML; break;
        case KW_FULL_XML: bit = REPF_FULL_XML, excluded = REPF_FULL_XML | REPF_FULL_PAGE | REPF_NO_XML; break;
        case KW_NO_XML: bit = REPF_NO_XML, excluded = REPF_NO_XML | REPF_FULL_XML; break;
        default: return -1;
    }
    if (s.flags & excluded) return 1;
    s.flags |= bit;
    return 0;
}

// One clause of REPORT. 1 when given before, 0 when taken, 2 for a word that is no clause
// (reported, clause skipped), -1 where the statement ends here.
int report_clause(report_state& s, int word, bool title_first) {
    // A result of -1 means the word sets no output flag, and the switch below takes it.
    if (int taken = output_flag_clause(s, word); taken >= 0) return taken;
    bool repeated = false;
    switch (word) {
        case KW_TITLE: {
            repeated = again(s.title_given);
            // A title that opens the statement has no TITLE word before it, so there is no ARE to
            // pass over.
            if (!title_first) skip_word(KW_ARE);
            uint32_t chain = alpha_chain(8);
            if (!repeated) put_be24(s.scratch + REP_TITLE, chain);
            break;
        }
        case KW_NAME:
            repeated = again(s.name_given);
            name_clause(s, repeated);
            break;
        case KW_LENGTH:
        case KW_DEPTH: {
            bool length = word == KW_LENGTH;
            repeated = again(length ? s.length_given : s.depth_given);
            lines_clause(s, length, repeated);
            break;
        }
        case KW_WIDTH:
        case KW_MARGIN:
            repeated = again(word == KW_WIDTH ? s.width_given : s.margin_given);
            skip_word(KW_ARE);
            num_operand(s.scratch + (word == KW_WIDTH ? REP_WIDTH : REP_MARGIN), 300);
            skip_columns();
            break;
        case KW_DEFAULT: repeated = default_clause(s); break;
        case KW_FORM: {
            repeated = again(s.form_given);
            skip_word(KW_TYPE);
            skip_word(KW_ARE);
            uint32_t chain = alpha_chain(8);
            if (!repeated) put_be24(s.scratch + REP_FORM, chain);
            break;
        }
        case KW_HEADER:
        case KW_FOOTER: {
            bool header = word != KW_FOOTER;
            repeated = again(header ? s.header_given : s.footer_given);
            header_footer_clause(s, header, repeated);
            break;
        }
        case KW_FILE:
        case KW_DIRECT: {
            // FILE, DIRECT and TO-SCREEN name competing destinations. Any one of them given
            // earlier makes this clause a repetition, and its operand is read but not stored.
            repeated = s.flags & (REPF_FILE | REPF_DIRECT | REPF_TO_SCREEN);
            if (!repeated) s.flags |= word == KW_FILE ? REPF_FILE : REPF_DIRECT;
            skip_word(word == KW_FILE ? KW_ARE : KW_TO);
            uint32_t chain = alpha_chain(8);
            if (!repeated) put_be24(s.scratch + REP_FILE, chain);
            break;
        }
        case KW_COLOR:
            repeated = again(s.colour_given);
            if (num_operand(s.scratch + REP_FG, -1) != 0) break;
            if (is_keyword(gettok(), KW_ON)) num_operand(s.scratch + REP_BG, -1);
            else lex_flags |= LEX_PUSHBACK;
            break;
        // Kept in the operation itself, not in the report record.
        case KW_NO_MESSAGE: put_be16(op_addr(s.op_off) + OPR_W, REPORTF_NO_MESSAGE); break;
        case KW_ON:
            if (compile_on_error(s.op_off, false, ERRLIST_NONE) != 0) return -1;
            break;
        default:
            syntax_error(5);
            skip_clause();
            return 2;
    }
    return repeated ? 1 : 0;
}

// The report's number and flags, then the record: the named one (checked against what used it)
// or a new one.
void store_report(report_state& s) {
    unsigned char* header = op_area();
    // The count before the increment is the new report's number, so numbers start at 0.
    // current_report relies on the latest number being one below the count.
    put_be16(s.scratch + REP_NUMBER, get_be16(header + OPH_REPORT_COUNT));
    put_be16(header + OPH_REPORT_COUNT, static_cast<uint16_t>(get_be16(header + OPH_REPORT_COUNT) + 1));
    put_be16(s.scratch + REP_FLAGS, s.flags);
    uint32_t rec = s.named;
    if (s.named) {
        unsigned char* old = op_addr(s.named);
        // Nonzero sizes here were set by statements that used the report before its definition. If
        // they needed 80 columns, a WIDTH of 72 gives warning 125.
        uint32_t rows = get_be24(old + REP_LENGTH), cols = get_be24(old + REP_WIDTH);
        uint32_t width = get_be24(s.scratch + REP_WIDTH), length = get_be24(s.scratch + REP_LENGTH);
        if ((cols && width < cols) || (rows && length < rows)) syntax_warning(125);
        // A recorded number of rows calls for a FULL-PAGE definition; any other gives error 127.
        if (rows && !(s.flags & REPF_FULL_PAGE)) syntax_error(127);
    } else {
        rec = new_report(nullptr);
    }
    put_be24(op_addr(s.op_off) + OPR_A, rec);
    unsigned char* r = op_addr(rec);
    if (!r) return;  // never: the record was found or made above
    // The name and the chain link are 24-bit offsets that only the record holds. Without these two
    // copies the block copy would lose the name and cut off the reports further down the chain.
    std::memcpy(s.scratch + REP_NAME, r + REP_NAME, 3);
    std::memcpy(s.scratch + REP_NEXT, r + REP_NEXT, 3);
    std::memcpy(r, s.scratch, REP_SIZE);
    // Checked only at the end, because WIDTH, LENGTH and NAME may follow FULL-PAGE in the
    // statement.
    if (s.flags & REPF_FULL_PAGE) {
        if (!s.width_given || !s.length_given) compile_error("FULL-PAGE REPORT requires WIDTH and LENGTH", nullptr);
        else if (!s.named) compile_error("FULL-PAGE only valid for named reports", nullptr);
    }
}

int compile_report_definition(int32_t t) {
    prog.report_defined = true;
    report_state s;
    s.op_off = op_offset(genop(OP_REPORT));
    bool first = true;
    // The caller has already read the first token, so the loop fetches the next one only after a
    // clause is done.
    for (;; t = gettok(), first = false) {
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        int word = is_word(t) ? keyword_token(t) : -1;
        // A first token that is no clause word, or one that can also begin a value, starts the
        // title: in REPORT "Sales" WIDTH 80 the literal is taken as if TITLE stood before it.
        bool title_first = first && (!(t & KWC_CLAUSE) || (t & KWC_VALUE));
        if (title_first) {
            lex_flags |= LEX_PUSHBACK;
            word = KW_TITLE;
        }
        int taken = report_clause(s, word, title_first);
        if (taken < 0) return 0;
        // Reported after the operands have been read, so the loop goes on with the next clause.
        if (taken == 1) syntax_error(41);
    }
    lex_flags |= LEX_PUSHBACK;
    store_report(s);
    return 0;
}

}  // namespace

// Reports are numbered in the order of their definitions: the latest has the highest number.
uint32_t current_report() {
    // The head of the chain need not be the latest definition, because a named report is linked in
    // when it is first mentioned. The search therefore goes by number: with a count of 3 it looks
    // for number 2. Returns 0 while nothing is defined.
    unsigned char* base = op_area();
    unsigned count = get_be16(base + OPH_REPORT_COUNT);
    if (!count) return 0;
    for (uint32_t off = get_be24(base + OPH_REPORTS); off; off = get_be24(base + off + REP_NEXT)) {
        // Undefined records have not been given a number yet and must not match.
        if (!(get_be16(base + off + REP_FLAGS) & REPF_UNDEFINED) && get_be16(base + off + REP_NUMBER) + 1u == count)
            return off;
    }
    return 0;
}

uint32_t find_report(const char* name) {
    // Without a name a new record is made at each call, so nothing is shared between such callers.
    if (!name) return new_report(nullptr);
    unsigned char* base = op_area();
    for (uint32_t off = get_be24(base + OPH_REPORTS); off; off = get_be24(base + off + REP_NEXT)) {
        uint32_t text = get_be24(base + off + REP_NAME);
        // Case is ignored and only the first 30 characters count, so two longer names that agree
        // that far mean the same report.
        if (text && strncasecmp(reinterpret_cast<const char*>(base + text), name, 30) == 0) return off;
    }
    return new_report(name);
}

int compile_report(int32_t keyword) {
    put_debug_op(keyword);
    // The token after REPORT chooses the statement. Any other than FINISH or SECTION is passed on,
    // since it may be the first token of a title.
    int32_t t = gettok();
    if (is_keyword(t, KW_FINISH)) return compile_report_finish();
    if (is_keyword(t, KW_SECTION)) return compile_report_section();
    return compile_report_definition(t);
}

int compile_skip(int32_t keyword) {
    uint32_t op_off = report_statement(keyword, OP_SKIP);
    int32_t t = gettok();
    bool to = is_keyword(t, KW_TO);
    if (to) {
        put_be16(op_addr(op_off) + OPR_W, SKIPF_TO);
        skip_word(KW_LINE);
        t = gettok();
    }
    // SKIP alone means one line, but SKIP TO needs a line number and gives error 9 without it. The
    // token stays in t, where report_tail tests it for ON.
    if (is_keyword(t, KW_ON) || (t & KWC_STATEMENT) || t == TOK_EOF) {
        if (to) {
            syntax_error(9);
            return skip_statement();
        }
        put_be24(op_addr(op_off) + OPR_A, 1);
    } else {
        lex_flags |= LEX_PUSHBACK;
        if (!line_count(op_off, t)) return skip_statement();
    }
    return report_tail(t, op_off, OPR_B);
}

int compile_need(int32_t keyword) {
    uint32_t op_off = report_statement(keyword, OP_NEED);
    int32_t t = 0;
    // Unlike SKIP, NEED has no default, so a count that cannot be read ends the statement.
    if (!line_count(op_off, t)) return skip_statement();
    return report_tail(t, op_off, OPR_B);
}

int compile_page(int32_t keyword) {
    uint32_t op_off = report_statement(keyword, OP_PAGE);
    uint16_t flags = 0;
    for (;;) {
        int32_t t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        if (is_keyword(t, KW_NO_FOOTER)) {
            flags |= PAGEF_NO_FOOTER;
        } else if (is_keyword(t, KW_NO_HEADER)) {
            flags |= PAGEF_NO_HEADER;
        } else if (is_keyword(t, KW_ON)) {
            uint32_t rep = on_report();
            if (!rep) break;
            // PAGE has no line count, so its report goes in slot A, where SKIP and NEED keep the
            // count and use B for the report.
            put_be24(op_addr(op_off) + OPR_A, rep);
            continue;
        } else {
            syntax_error(5);
            skip_statement();
            break;
        }
    }
    lex_flags |= LEX_PUSHBACK;
    put_be16(op_addr(op_off) + OPR_W, flags);
    return 0;
}

// Only new_report sets the undefined mark, and only together with a name, so the message always
// has a name to show.
void check_report_references() {
    unsigned char* base = op_area();
    for (uint32_t off = get_be24(base + OPH_REPORTS); off; off = get_be24(base + off + REP_NEXT)) {
        if (get_be16(base + off + REP_FLAGS) & REPF_UNDEFINED)
            compile_error("REPORT referenced but not defined", reinterpret_cast<const char*>(base + get_be24(base + off + REP_NAME)));
    }
}
