// The report definition compiler: declarations, sections, statements and expressions read
// from the front end's lexer into the program of report_program.h.
#include <algorithm>
#include <cstring>

#include "foundation/picture.h"
#include "frontend/names.h"
#include "tools/tvxreportfmt/messages.h"
#include "tools/tvxreportfmt/compile_parts.h"

// Parses a report definition in one pass by recursive descent. compile_report_spec starts run(),
// which sorts each leading keyword into a section, a declaration or a body statement; statement()
// recurses through block_until and switch_statement for nested blocks. Tokens come from in.next(),
// a token read too far goes back with in.back(), and the current token's text sits in the shared
// lex_text. Declarations fill the program's settings and fields and must come ahead of the
// sections, whose bodies collect the statements. A thrown failed abandons one statement; the
// nearest handler skips past it, so a single run can report several errors.
rpt_field* rpt_program::find_field(const std::string& name) {
    // Stored names are cut to 30 characters as well, so two names that differ only after the 30th
    // are the same field.
    std::string key = name.substr(0, 30);
    // Searches from the newest entry back, so when a name occurs twice the field added last is
    // found. Case is ignored.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (strncasecmp(it->name.c_str(), key.c_str(), 30) == 0) return &*it;
    return nullptr;
}

// Registers a field whose place in the buffer is given by the caller: buffer_length is not
// advanced here, unlike for DEFINE. RF_EXTRACTED later makes SET and FOR object to the field as a
// target.
rpt_field& rpt_program::add_extracted(const std::string& name, int occurs, uint16_t size, int element_length,
                                      char type, int offset, const std::string& title) {
    rpt_field f;
    f.name = name.substr(0, 30);
    for (char& c : f.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    f.occurs = occurs < 1 ? 1 : occurs;
    f.size = size;
    f.element_length = element_length;
    f.type = type;
    f.offset = offset;
    f.flags = RF_EXTRACTED;
    f.title = title;
    fields.push_back(f);
    return fields.back();
}

const column_member* rpt_program::column_of(int column) const {
    for (const column_member& m : columns)
        if (m.column == column) return &m;
    return nullptr;
}

namespace fmt_compile {

bool is_kw(int32_t t) { return fmt_is_keyword(t); }
int kw(int32_t t) { return fmt_keyword(t); }
// End of input counts as a statement and as a section too, so loops that read a list up to the
// next statement also stop there. The class bits are tested only once the token is known to be a
// keyword.
bool is_statement(int32_t t) { return t == TOK_EOF || (is_kw(t) && (t & C_STATEMENT)); }
bool is_section(int32_t t) { return t == TOK_EOF || (is_kw(t) && (t & C_SECTION)); }
bool is_clause(int32_t t) { return is_kw(t) && (t & C_CLAUSE); }

// Callers keep this pointer in bodies and arms while further statements are added, so p.stmts must
// be a container whose elements stay put as it grows.
rpt_stmt* compiler::new_stmt(int kind) {
    p.stmts.emplace_back();
    p.stmts.back().kind = kind;
    return &p.stmts.back();
}

// Works on the text of the token just read, so call it before reading another. The name is saved
// first, which keeps it at hand for diagnostics after lex_text has changed.
rpt_field* compiler::lookup() {
    std::snprintf(diag_lookup_name, sizeof diag_lookup_name, "%s", lex_text);
    return p.find_field(lex_text);
}

void compiler::optional(int token) {
    if (kw(in.next()) != token) in.back();
}

// Reports a setting given twice. The callers in declaration() ignore the result and carry on, so
// the later value replaces the earlier one.
bool compiler::first_setting(int which) {
    if (setting_seen[which]) {
        syntax_error(41);
        return false;
    }
    setting_seen[which] = true;
    return true;
}

long compiler::setting_number() {
    optional_is();
    long n;
    if (!whole_number(in.next(), &n)) fail(10);
    return n;
}

// Limits that involve two settings are checked in both branches, because either may be written
// first; each check sees only what has been read so far.
void compiler::declaration(int k) {
    switch (k) {
    case KW_WIDTH: {
        first_setting(0);
        long n = setting_number();
        // Margin and width share 300 columns: with a margin of 10, a width of 290 passes and 291
        // is reported.
        if (n == 0 || p.margin + n > 300) message_error(RM_WIDTH);
        optional(KW_COL);
        // Screen output is capped after the range check, so a width of 280 with no margin is
        // accepted and stored as 255.
        if (p.to_screen && n >= 256) n = 255;
        p.width = static_cast<int>(n);
        break;
    }
    case KW_DEPTH: {
        first_setting(1);
        long n = setting_number();
        // A length of 0 means there is nothing to compare with yet; if LENGTH follows later, its
        // own branch makes the comparison.
        if (n >= 1000) message_error(RM_DEPTH);
        else if (p.length > 0 && p.length < n) syntax_error(98);
        optional(KW_LINE);
        p.depth = static_cast<int>(n);
        break;
    }
    case KW_LENGTH: {
        first_setting(2);
        long n = setting_number();
        if (n == 0 || n >= 1000) message_error(RM_LENGTH);
        else if (p.depth > n) syntax_error(98);
        optional(KW_LINE);
        p.length = static_cast<int>(n);
        break;
    }
    case KW_MARGIN: {
        first_setting(3);
        long n = setting_number();
        if (n + p.width > 300) message_error(RM_MARGIN);
        optional(KW_COL);
        p.margin = static_cast<int>(n);
        break;
    }
    case KW_DEFAULT: {
        if (kw(in.next()) != KW_FONT) fail(0);
        first_setting(4);
        long n = setting_number();
        if (n > 15) fail(10);
        p.default_font = static_cast<int>(n);
        break;
    }
    case KW_FORM: {
        first_setting(5);
        optional(KW_TYPE);
        optional_is();
        if (in.next() != TOK_ALPHA) fail(8);
        p.form_type = std::string(lex_text).substr(0, 29);
        break;
    }
    case KW_SORT: {
        first_setting(6);
        optional(KW_ON);
        std::vector<sort_key> keys;
        // Reads keys until the next statement keyword or the end of input. DESC stands in front of
        // the name it applies to and covers that one key only.
        for (;;) {
            int32_t t = in.next();
            if (is_statement(t)) {
                in.back();
                break;
            }
            bool desc = false;
            if (kw(t) == KW_DESC) {
                desc = true;
                t = in.next();
            }
            rpt_field* f = t == TOK_NAME ? lookup() : nullptr;
            if (!f) fail(16);
            // The direction is recorded twice, on the field itself and in the sort key.
            if (desc) f->flags |= RF_DESCENDING;
            keys.push_back({f, desc});
        }
        // Assigned only after the whole list has been read, so a bad key leaves the previous sort
        // order in place.
        p.sort = keys;
        break;
    }
    case KW_DEFINE: field_statement(); break;
    }
}

// One DEFINE can declare several fields. Each pass takes a name and its clauses, and the token
// that ends the clauses is either the next name or the start of the next statement.
void compiler::field_statement() {
    int32_t t = in.next();
    bool first = true;
    for (;;) {
        if (is_statement(t) && !first) {
            in.back();
            return;
        }
        // A keyword used as the first name is let through here and reported below, so its clauses
        // are still read. Later in the list anything but a name ends the statement with an error.
        if (t != TOK_NAME && !(first && is_kw(t) && !is_statement(t))) fail(39);
        first = false;
        char name[LEX_TEXT_SIZE];
        std::snprintf(name, sizeof name, "%s", lex_text);
        if (t != TOK_NAME || check_name(name) != 0) syntax_error(39);
        if (p.find_field(name)) syntax_error(40);
        rpt_field f;
        f.name = std::string(name).substr(0, 30);
        // Indexed by clause: 0 OCCURS, 1 PIC, 2 TYPE, 3 LIKE. LIKE supplies both size and type, so
        // it clashes with PIC and TYPE in whichever order they are written.
        bool seen[4] = {};
        bool have_type = false, have_size = false, rounding = false, numeric_pic = false;
        for (;;) {
            t = in.next();
            // A keyword classed as both clause and statement ends the clauses, so the statement
            // reading wins.
            if (!is_clause(t) || is_statement(t)) break;
            int k = kw(t);
            int which = k == KW_OCCURS ? 0 : k == KW_PIC ? 1 : k == KW_TYPE ? 2 : k == KW_LIKE ? 3 : -1;
            if (which < 0) fail(5);
            if (seen[which] || (which == 3 && (seen[1] || seen[2])) || ((which == 1 || which == 2) && seen[3]))
                syntax_error(41);
            seen[which] = true;
            if (k == KW_OCCURS) {
                long n;
                if (!whole_number(in.next(), &n) || n < 2 || n > 32767) fail(78);
                f.occurs = static_cast<int>(n);
                optional(KW_TIMES);
            } else if (k == KW_PIC) {
                optional_is();
                // Requested after the optional IS has been dealt with, so that it applies to the
                // picture text.
                lex_flags = LEX_RAW_REQUEST;
                in.next();
                int rc = picture_compile(lex_text);
                if (rc < 0) fail(42);
                f.size = picture_size;
                numeric_pic = fld_is_number(f.size);
                // A numeric picture gives only its digit counts, sign and rounding bit; the
                // storage form is replaced by binary.
                if (numeric_pic)
                    f.size = static_cast<uint16_t>((f.size & (FLD_DECIMALS | FLD_INTEGERS | FLD_SIGNED | 0x8000)) |
                                                   FLD_BINARY);
                have_size = true;
                int32_t r = in.next();
                if (kw(r) == KW_ROUND) {
                    if (!numeric_pic) fail(42);
                    rounding = true;
                } else {
                    in.back();
                }
            } else if (k == KW_TYPE) {
                optional_is();
                int tk = kw(in.next());
                switch (tk) {
                case KW_ALPHA: f.type = 'A'; break;
                case KW_STRING: f.type = 'S'; break;
                case KW_DATE: f.type = 'D'; break;
                case KW_TIME: f.type = 'T'; break;
                case KW_DECIMAL:
                case KW_MONEY: f.type = 'N'; break;
                default: fail(43);
                }
                have_type = true;
            } else {
                int32_t n = in.next();
                rpt_field* other = n == TOK_NAME ? lookup() : nullptr;
                if (!other) fail(16);
                f.size = other->size;
                f.type = other->type;
                f.occurs = std::max(1, other->occurs);
                have_size = have_type = true;
            }
        }
        if (rounding) f.size |= 0x8000;
        // Fills in whichever half is missing: without a type it follows from the size, and without
        // a size each type has a fixed default, 40 for the text types.
        if (!have_type) {
            f.type = fld_is_number(f.size) ? 'N' : 'A';
        } else if (!have_size) {
            f.size = f.type == 'A' || f.type == 'S' ? 40 : f.type == 'D' ? 0x2080 : f.type == 'T' ? 0x2100 : 0x25C4;
        } else if (!seen[3]) {
            bool num = fld_is_number(f.size);
            bool suits = (f.type == 'A' || f.type == 'S') ? !num : num;
            if (!suits) syntax_error(44);
        }
        if (f.occurs < 1) f.occurs = 1;
        f.element_length = fld_size_bytes(f.size);
        // The whole array must fit in 32767 bytes: 40-byte elements allow 819 occurrences (32760),
        // while 820 (32800) is an error. The product is formed as a long so it is not computed in
        // a narrower type. The rejected field is still added with length 0, so later uses of its
        // name resolve and the buffer does not grow.
        if (static_cast<long>(f.element_length) * f.occurs > 32767) {
            syntax_error(79);
            f.element_length = 0;
        }
        // Fields lie end to end. If buffer_length is 100, a field of 3 elements of 8 bytes gets
        // offset 100 and the next one 124.
        f.offset = p.buffer_length;
        p.buffer_length += f.element_length * f.occurs;
        p.fields.push_back(f);
        if (is_statement(t)) {
            in.back();
            return;
        }
        if (t != TOK_NAME) fail(39);
    }
}

// Hook for keywords met where an expression expects an operand: aggregate names are compiled here,
// and null means the keyword is not handled.
fmt_expr* compiler::keyword_operand(fmt_expr_compiler&, int k) {
    if (k == KW_SUM || k == KW_AVERAGE || k == KW_COUNT || k == KW_MAX || k == KW_MIN) return aggregate(k);
    return nullptr;
}

// Aggregates are accepted only in AFTER sections and in report or page footers. Each one becomes
// an rpt_aggr listed on the current section, plus an expression node that points to it.
fmt_expr* compiler::aggregate(int function) {
    if (section != S_AFTER && section != S_REPORT_FOOTER && section != S_PAGE_FOOTER) {
        if (!current) {
            compile_error(msg_text(RM_PUT_AGGR), lex_text);
            throw failed{};
        }
        fail(91);
    }
    if (in_aggregate) fail(106);
    p.aggrs.emplace_back();
    rpt_aggr* a = &p.aggrs.back();
    a->function = function;
    if (kw(in.next()) == KW_LPAREN) {
        int32_t t = in.next();
        if (kw(t) == KW_DISTINCT) {
            if (function != KW_COUNT && function != KW_SUM && function != KW_AVERAGE) {
                compile_error("DISTINCT invalid for this function", lex_text);
                throw failed{};
            }
            a->distinct = true;
            t = in.next();
        }
        // COUNT needs no argument: empty parentheses and the multiplication sign both leave arg
        // unset, as does COUNT without parentheses further down.
        if (kw(t) == KW_RPAREN && function == KW_COUNT) {
        } else if (kw(t) == KW_MUL && function == KW_COUNT) {
            if (kw(in.next()) != KW_RPAREN) fail(0);
        } else {
            in.back();
            // Raised while the argument is parsed, so an aggregate inside another one is refused
            // with error 106 when additive() comes back here.
            in_aggregate = true;
            a->arg = additive();
            in_aggregate = false;
            if (kw(in.next()) != KW_RPAREN) fail(0);
        }
    } else {
        in.back();
        if (function != KW_COUNT) fail(0);
    }
    // Inserted at the front, so the section lists its aggregates in the reverse of the order they
    // were written.
    current->aggrs.insert(current->aggrs.begin(), a);
    fmt_expr* e = ex.new_expr(EK_HOST);
    e->host = a;
    if (function == KW_COUNT) {
        e->type = 'N';
        e->size = fld_number_size(FLD_BINARY, 8, 0, false);
    } else {
        // The result takes the argument's type and size, so MAX of a date is still a date; only
        // SUM and AVERAGE insist on a numeric argument.
        if (!a->arg) fail(0);
        e->type = a->arg->type;
        e->size = a->arg->size;
        if ((function == KW_SUM || function == KW_AVERAGE) && !numeric(a->arg)) fail(23);
    }
    return e;
}

// Reads a line count of at least 1. With allow_default a missing number means 1, as in a bare
// SKIP; SKIP TO and NEED must state one.
int compiler::count_value(bool allow_default) {
    long n = 1;
    int32_t t = in.next();
    if (t == TOK_NUMBER) {
        if (!whole_number(t, &n) || n < 1) fail(10);
    } else if (allow_default) {
        in.back();
    } else {
        fail(10);
    }
    optional(KW_LINE);
    return static_cast<int>(n);
}

// Collects statements until one of the given keywords, which is consumed and passed back through
// ended. Running into a section or the end of input is fatal, since the block was never closed.
stmt_list compiler::block_until(std::initializer_list<int> ends, int* ended) {
    if (++blocks > 200) {
        in.back();
        syntax_fatal(25);
    }
    // The count must drop again on every way out, exceptions included, or blocks standing side by
    // side would add up to the limit of 200 like nested ones.
    fmt_nesting_exit guard{blocks};
    stmt_list body;
    for (;;) {
        int32_t t = in.next();
        if (t == TOK_EOF || is_section(t)) {
            in.back();
            syntax_fatal(25);
        }
        int k = kw(t);
        if (std::find(ends.begin(), ends.end(), k) != ends.end()) {
            *ended = k;
            return body;
        }
        in.back();
        // Null means the statement was rejected and is left out. Sections and end of input, which
        // statement() hands back unread, were ruled out above, so the loop keeps moving.
        if (rpt_stmt* s = statement()) body.push_back(s);
    }
}

// Compiles one statement and catches its failure here, so an error inside a nested block costs
// only the inner statement. A node already made by new_stmt stays in p.stmts but is linked to no
// body.
rpt_stmt* compiler::statement() {
    ex.nesting = 0;
    int32_t t = in.next();
    int k = kw(t);
    try {
        switch (k) {
        case KW_PRINT: {
            rpt_stmt* s = new_stmt(SK_PRINT);
            column_unknown = false;
            print_statement(s);
            return s;
        }
        case KW_SKIP: {
            int32_t n = in.next();
            rpt_stmt* s = new_stmt(SK_SKIP);
            if (kw(n) == KW_TO) {
                s->kind = SK_SKIP_TO;
                optional(KW_LINE);
                s->count = count_value(false);
            } else {
                in.back();
                s->count = count_value(true);
            }
            return s;
        }
        case KW_NEED: {
            if (page_mode()) message_error(RM_NEED_IN_PAGE);
            if (is_statement(in.peek())) fail(0);
            rpt_stmt* s = new_stmt(SK_NEED);
            s->count = count_value(false);
            return s;
        }
        case KW_PAGE: {
            if (page_mode()) message_error(RM_PAGE_IN_PAGE);
            rpt_stmt* s = new_stmt(SK_PAGE);
            // Takes up to two NO clauses in either order: NO FOOTER sets 1, NO HEADER sets 2, both
            // give 3.
            for (int i = 0; i < 2 && kw(in.peek()) == KW_NO; ++i) {
                in.next();
                int w = kw(in.next());
                if (w == KW_FOOTER) s->page_flags |= 1;
                else if (w == KW_HEADER) s->page_flags |= 2;
                else fail(0);
            }
            page_since_header = true;
            return s;
        }
        case KW_SET: return set_statement();
        case KW_IF: {
            rpt_stmt* s = new_stmt(SK_IF);
            fmt_expr* c = condition();
            // Each round adds one arm of condition and body. After ELSE only the END forms close
            // the block, so a further ELSE IF is reported as misplaced.
            for (;;) {
                int ended = 0;
                stmt_list body = block_until({KW_ELSE_IF, KW_ELSE, KW_END, KW_END_IF}, &ended);
                s->arms.push_back({c, body});
                if (ended == KW_ELSE_IF) {
                    c = condition();
                    continue;
                }
                if (ended == KW_ELSE) s->else_body = block_until({KW_END, KW_END_IF}, &ended);
                break;
            }
            return s;
        }
        case KW_WHILE: {
            rpt_stmt* s = new_stmt(SK_WHILE);
            fmt_expr* c = condition();
            int ended = 0;
            s->arms.push_back({c, block_until({KW_END, KW_END_WHILE}, &ended)});
            return s;
        }
        case KW_FOR: {
            rpt_stmt* s = new_stmt(SK_FOR);
            if (in.next() != TOK_NAME) fail(13);
            rpt_field* f = lookup();
            if (!f) fail(16);
            if (f->flags & RF_EXTRACTED) message_error(RM_EXTRACTED_CHANGE);
            s->field = f;
            if (kw(in.next()) != KW_EQ) fail(0);
            s->start = additive();
            int w = kw(in.next());
            if (w == KW_DOWN) {
                s->down = true;
                w = kw(in.next());
            }
            if (w != KW_TO) fail(0);
            s->limit = additive();
            if (!numeric(s->limit)) fail(23);
            if (kw(in.next()) == KW_STEP) {
                s->step = additive();
                if (!numeric(s->step)) fail(23);
            } else {
                in.back();
            }
            int ended = 0;
            // A FOR keeps its body in a single arm with a null condition; the bounds are held in
            // start, limit and step.
            s->arms.push_back({nullptr, block_until({KW_END, KW_END_FOR}, &ended)});
            return s;
        }
        case KW_SWITCH: return switch_statement();
        // Closing words reach this point only when no enclosing block accepts them. Just the
        // keyword is consumed, and compiling goes on with what follows it.
        case KW_CASE:
        case KW_ELSE:
        case KW_ELSE_IF:
        case KW_END:
        case KW_END_IF:
        case KW_END_FOR:
        case KW_END_WHILE:
        case KW_END_SWITCH: syntax_error(24); return nullptr;
        default: break;
        }
        if (is_section(t) || t == TOK_EOF) {
            in.back();
            return nullptr;
        }
        if (is_kw(t) && (t & C_STATEMENT) &&
            (k == KW_WIDTH || k == KW_DEPTH || k == KW_LENGTH || k == KW_MARGIN || k == KW_DEFAULT ||
             k == KW_FORM || k == KW_SORT || k == KW_DEFINE)) {
            syntax_error(92);
            in.skip_statement();
            return nullptr;
        }
        syntax_error(1);
        in.skip_statement();
    } catch (const failed&) {
        in.skip_statement();
    }
    return nullptr;
}

rpt_stmt* compiler::set_statement() {
    rpt_stmt* s = new_stmt(SK_SET);
    if (in.next() != TOK_NAME) fail(13);
    rpt_field* f = lookup();
    if (!f) fail(16);
    if (f->flags & RF_EXTRACTED) {
        message_error(RM_EXTRACTED_CHANGE);
        throw failed{};
    }
    // Also reads a subscript if one is written, so it has to run before the assignment operator is
    // fetched.
    fmt_expr* target = field_ref(f);
    s->field = f;
    s->subscript = target->subscript;
    int kind = fmt_assign_kind(kw(in.next()));
    if (kind == -2) fail(0);
    if (kind >= 0 && !numeric(target)) fail(22);
    fmt_expr* v = condition();
    if (numeric(v) != numeric(target)) fail(23);
    // Fit can be judged now only for literals. A 41-character text set into a 40-byte field draws
    // a warning, not an error.
    if (v->kind == EK_NUMBER && numeric(target)) {
        if (v->number < 0 && !fld_is_signed(f->size) && fld_is_number(f->size)) syntax_warning(48);
        else if (fld_integers(v->size) > fld_integers(f->size) || fld_decimals(v->size) > fld_decimals(f->size))
            syntax_warning(108);
    } else if (v->kind == EK_TEXT && v->text.size() > static_cast<size_t>(f->element_length)) {
        syntax_warning(108);
    }
    // A compound assignment is stored as a plain one whose value combines the target with the
    // operand, so the target expression is used on both sides.
    s->expr = kind >= 0 ? binary(kind, target, v) : v;
    return s;
}

// Counts against the same nesting limit as block_until, because it reads its own statements
// instead of calling that for the CASE bodies.
rpt_stmt* compiler::switch_statement() {
    if (++blocks > 200) syntax_fatal(25);
    fmt_nesting_exit guard{blocks};
    rpt_stmt* s = new_stmt(SK_SWITCH);
    optional(KW_ON);
    int w = kw(in.next());
    if (w == KW_ASC) s->ascii = true;
    else if (w != KW_COLLATE) in.back();
    s->expr = additive();
    bool num = numeric(s->expr);
    for (;;) {
        int32_t t = in.next();
        int k = kw(t);
        if (t == TOK_EOF || is_section(t)) {
            in.back();
            syntax_fatal(25);
        }
        if (k == KW_CASE) {
            rpt_case c;
            for (;;) {
                int32_t v = in.next();
                if (is_statement(v) || is_clause(v)) {
                    in.back();
                    break;
                }
                if (v != TOK_NUMBER && v != TOK_ALPHA && v != TOK_DATE && v != TOK_TIME) fail(47);
                // Text literals need a non-numeric switch expression; number, date and time
                // literals need a numeric one.
                if ((v == TOK_ALPHA) == num) fail(103);
                // The literal was read only to check its kind; additive() reads it again as the
                // start of the value.
                in.back();
                c.values.push_back(additive());
            }
            s->cases.push_back(c);
            continue;
        }
        if (k == KW_ELSE) {
            int ended = 0;
            s->else_body = block_until({KW_END, KW_END_SWITCH}, &ended);
            return s;
        }
        if (k == KW_END || k == KW_END_SWITCH) return s;
        in.back();
        // Statements belong to the latest CASE, so one written before the first CASE has nowhere
        // to go.
        if (s->cases.empty()) {
            compile_error(msg_text(RM_END_SWITCH), lex_text);
            throw failed{};
        }
        if (rpt_stmt* st = statement()) s->cases.back().body.push_back(st);
    }
}

// Everything ahead of FORMAT is passed over without being compiled. If FORMAT never comes, this
// returns at the end of input without reporting anything.
void compiler::skip_to_format() {
    for (;;) {
        int32_t t = in.next();
        if (t == TOK_EOF) return;
        if (kw(t) == KW_FORMAT) break;
    }
    if (kw(in.next()) != KW_ARE) in.back();
    in.next();  // the format name
}

void compiler::run() {
    skip_to_format();
    for (;;) {
        int32_t t = in.next();
        if (t == TOK_EOF) break;
        int k = kw(t);
        try {
            if (is_section(t) && (k == KW_REPORT || k == KW_HEADER || k == KW_FOOTER || k == KW_BEFORE ||
                                  k == KW_AFTER || k == KW_DETAIL)) {
                section_statement(k);
                continue;
            }
            if (k == KW_WIDTH || k == KW_DEPTH || k == KW_LENGTH || k == KW_MARGIN || k == KW_DEFAULT ||
                k == KW_FORM || k == KW_SORT || k == KW_DEFINE) {
                // Once the sections have begun, declarations are refused with error 92, the same
                // one statement() gives for them inside a block.
                if (in_groups) {
                    syntax_error(92);
                    in.skip_statement();
                    continue;
                }
                declaration(k);
                continue;
            }
        } catch (const failed&) {
            in.skip_statement();
            continue;
        }
        in.back();
        if (!in_groups) {
            // Ahead of the first section there is no body to add to, so a valid statement gets
            // error 93 and anything else the general error 1.
            int32_t w = in.next();
            if (is_statement(w)) {
                syntax_error(93);
                in.skip_statement();
            } else {
                syntax_error(1);
                in.skip_statement();
            }
            continue;
        }
        if (rpt_stmt* s = statement()) current->body.push_back(s);
    }
}

}  // namespace fmt_compile

using namespace fmt_compile;

int compile_report_spec(rpt_program& prog) {
    // Raises the buffer to cover the extracted record before compiling, so that fields from DEFINE
    // are placed behind it and not over it.
    if (prog.buffer_length < prog.record_length) prog.buffer_length = prog.record_length;
    compiler c(prog);
    try {
        c.run();
    } catch (const failed&) {
    }
    // Returns the shared error counter, which is not reset here, so errors counted before the call
    // are included.
    return diag_errors;
}
