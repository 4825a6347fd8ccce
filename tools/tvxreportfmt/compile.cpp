// The report definition compiler: declarations, sections, statements and expressions read
// from the front end's lexer into the program of report_program.h.
#include <algorithm>
#include <cstring>

#include "format/builtin_codes.h"
#include "foundation/catalogue.h"
#include "foundation/expr_stack.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "engine/builtins.h"
#include "frontend/builtin.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "frontend/names.h"
#include "tools/fmtcommon/fmt_expr.h"
#include "tools/tvxreportfmt/messages.h"
#include "tools/tvxreportfmt/report_program.h"

rpt_field* rpt_program::find_field(const std::string& name) {
    std::string key = name.substr(0, 30);
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (strncasecmp(it->name.c_str(), key.c_str(), 30) == 0) return &*it;
    return nullptr;
}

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

namespace {

// The formatter's statement, section and clause classes of a keyword code.
constexpr int32_t C_STATEMENT = 0x400000, C_CLAUSE = 0x200000, C_SECTION = 0x800000;

bool is_kw(int32_t t) { return fmt_is_keyword(t); }
int kw(int32_t t) { return fmt_keyword(t); }
bool is_statement(int32_t t) { return t == TOK_EOF || (is_kw(t) && (t & C_STATEMENT)); }
bool is_section(int32_t t) { return t == TOK_EOF || (is_kw(t) && (t & C_SECTION)); }
bool is_clause(int32_t t) { return is_kw(t) && (t & C_CLAUSE); }

using failed = fmt_failed;

enum section_id : int { S_NONE, S_REPORT_HEADER, S_REPORT_FOOTER, S_PAGE_HEADER, S_PAGE_FOOTER, S_DETAIL, S_BEFORE, S_AFTER };

struct compiler : fmt_expr_host {
    rpt_program& p;
    fmt_reader in{C_STATEMENT};
    fmt_expr_compiler ex{in, p.exprs, *this};
    bool in_groups = false;
    int section = S_NONE;
    rpt_section* current = nullptr;
    bool setting_seen[8] = {};
    bool page_since_header = true;  // no report header yet

    explicit compiler(rpt_program& prog) : p(prog) {}

    fmt_expr* new_expr(int kind) { return ex.new_expr(kind); }
    rpt_stmt* new_stmt(int kind) {
        p.stmts.emplace_back();
        p.stmts.back().kind = kind;
        return &p.stmts.back();
    }

    // A field looked up by the name just read; the name is what "Field not defined" names.
    rpt_field* lookup() {
        std::snprintf(diag_lookup_name, sizeof diag_lookup_name, "%s", lex_text);
        return p.find_field(lex_text);
    }

    [[noreturn]] void fail(int n) { in.fail(n); }
    void message_error(int n) { compile_error(msg_text(n), lex_text); }

    // A whole number without sign or decimals.
    bool whole_number(int32_t t, long* out) { return fmt_whole_number(t, out); }
    void optional(int token) {
        if (kw(in.next()) != token) in.back();
    }
    void optional_is() { optional(KW_ARE); }

    // --- declarations ---------------------------------------------------------------------
    bool first_setting(int which) {
        if (setting_seen[which]) {
            syntax_error(41);
            return false;
        }
        setting_seen[which] = true;
        return true;
    }
    long setting_number() {
        optional_is();
        long n;
        if (!whole_number(in.next(), &n)) fail(10);
        return n;
    }

    void declaration(int k) {
        switch (k) {
        case KW_WIDTH: {
            first_setting(0);
            long n = setting_number();
            if (n == 0 || p.margin + n > 300) message_error(RM_WIDTH);
            optional(KW_COL);
            if (p.to_screen && n >= 256) n = 255;
            p.width = static_cast<int>(n);
            break;
        }
        case KW_DEPTH: {
            first_setting(1);
            long n = setting_number();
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
                if (desc) f->flags |= RF_DESCENDING;
                keys.push_back({f, desc});
            }
            p.sort = keys;
            break;
        }
        case KW_DEFINE: field_statement(); break;
        }
    }

    void field_statement() {
        int32_t t = in.next();
        bool first = true;
        for (;;) {
            if (is_statement(t) && !first) {
                in.back();
                return;
            }
            if (t != TOK_NAME && !(first && is_kw(t) && !is_statement(t))) fail(39);
            first = false;
            char name[LEX_TEXT_SIZE];
            std::snprintf(name, sizeof name, "%s", lex_text);
            if (t != TOK_NAME || check_name(name) != 0) syntax_error(39);
            if (p.find_field(name)) syntax_error(40);
            rpt_field f;
            f.name = std::string(name).substr(0, 30);
            bool seen[4] = {};
            bool have_type = false, have_size = false, rounding = false, numeric_pic = false;
            for (;;) {
                t = in.next();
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
                    lex_flags = LEX_RAW_REQUEST;
                    in.next();
                    int rc = picture_compile(lex_text);
                    if (rc < 0) fail(42);
                    f.size = picture_size;
                    numeric_pic = fld_is_number(f.size);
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
            if (static_cast<long>(f.element_length) * f.occurs > 32767) {
                syntax_error(79);
                f.element_length = 0;
            }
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

    // --- expressions ----------------------------------------------------------------------
    static bool numeric(const fmt_expr* e) { return fmt_expr_compiler::numeric(e); }
    fmt_expr* condition() { return ex.condition(); }
    fmt_expr* additive() { return ex.additive(); }
    fmt_expr* binary(int kind, fmt_expr* l, fmt_expr* r) { return ex.binary(kind, l, r); }
    fmt_expr* field_ref(rpt_field* f) { return ex.field_ref(f); }

    fmt_column* find_field(const char* name) override { return p.find_field(name); }
    // The aggregate functions are the operands this language adds.
    fmt_expr* keyword_operand(fmt_expr_compiler&, int k) override {
        if (k == KW_SUM || k == KW_AVERAGE || k == KW_COUNT || k == KW_MAX || k == KW_MIN) return aggregate(k);
        return nullptr;
    }

    fmt_expr* aggregate(int function) {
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
            if (kw(t) == KW_RPAREN && function == KW_COUNT) {
            } else if (kw(t) == KW_MUL && function == KW_COUNT) {
                if (kw(in.next()) != KW_RPAREN) fail(0);
            } else {
                in.back();
                in_aggregate = true;
                a->arg = additive();
                in_aggregate = false;
                if (kw(in.next()) != KW_RPAREN) fail(0);
            }
        } else {
            in.back();
            if (function != KW_COUNT) fail(0);
        }
        current->aggrs.insert(current->aggrs.begin(), a);
        fmt_expr* e = ex.new_expr(EK_HOST);
        e->host = a;
        if (function == KW_COUNT) {
            e->type = 'N';
            e->size = fld_number_size(FLD_BINARY, 8, 0, false);
        } else {
            if (!a->arg) fail(0);
            e->type = a->arg->type;
            e->size = a->arg->size;
            if ((function == KW_SUM || function == KW_AVERAGE) && !numeric(a->arg)) fail(23);
        }
        return e;
    }
    bool in_aggregate = false;
    int blocks = 0;   // IF, WHILE, FOR and SWITCH blocks open

    // --- sections -------------------------------------------------------------------------
    void start_section(int id, rpt_section* s) {
        section = id;
        current = s;
        in_groups = true;
    }
    void single_section(int id, rpt_section& s) {
        if (s.defined) message_error(RM_GROUP_DEFINED);
        s.defined = true;
        s.body.clear();
        start_section(id, &s);
    }

    void section_statement(int k) {
        if (k == KW_REPORT) {
            int w = kw(in.next());
            if (w == KW_HEADER) {
                single_section(S_REPORT_HEADER, p.report_header);
                page_since_header = false;
            } else if (w == KW_FOOTER) {
                single_section(S_REPORT_FOOTER, p.report_footer);
            } else {
                in.back();
                fail(0);
            }
        } else if (k == KW_HEADER) {
            single_section(S_PAGE_HEADER, p.page_header);
        } else if (k == KW_FOOTER) {
            single_section(S_PAGE_FOOTER, p.page_footer);
        } else if (k == KW_DETAIL) {
            single_section(S_DETAIL, p.detail);
        } else {
            p.groups.emplace_back();
            break_group& g = p.groups.back();
            g.after = k == KW_AFTER;
            start_section(g.after ? S_AFTER : S_BEFORE, &g.section);
            for (;;) {
                int32_t t = in.next();
                if (is_statement(t)) {
                    in.back();
                    break;
                }
                if (t != TOK_NAME) fail(13);
                rpt_field* f = lookup();
                if (!f) fail(16);
                if (!(f->flags & RF_EXTRACTED)) {
                    message_error(RM_NOT_EXTRACTED);
                    continue;
                }
                g.fields.push_back(f);
            }
            if (g.fields.empty()) fail(13);
        }
    }

    // --- body statements ------------------------------------------------------------------
    bool page_mode() const { return section == S_PAGE_HEADER || section == S_PAGE_FOOTER; }

    void note_column(int column) {
        if (section != S_BEFORE && section != S_AFTER && section != S_DETAIL) return;
        for (const column_member& m : p.columns)
            if (m.column == column) return;
        p.columns.push_back({column, 0, false});
        std::sort(p.columns.begin(), p.columns.end(),
                  [](const column_member& a, const column_member& b) { return a.column < b.column; });
        for (size_t i = 0; i < p.columns.size(); ++i) p.columns[i].ordinal = static_cast<int>(i) + 1;
    }

    void print_statement(rpt_stmt* s) {
        if (!page_since_header) p.header_prints = true;
        int running = 1;
        for (;;) {
            if (!s->items.empty()) note_item_end();
            int32_t t = in.peek();
            if (is_statement(t)) break;
            if (is_clause(t) && kw(t) != KW_NOT) {
                if (s->items.empty()) fail(13);
                // Clauses of the item before.
                item_clauses(s, running);
                continue;
            }
            if (!s->items.empty()) finish_item(s->items.back(), running);
            print_item it;
            it.expr = condition();
            it.type = it.expr->type;
            const fmt_expr* e = it.expr;
            if (e->kind == EK_FIELD || e->kind == EK_NUMBER || e->kind == EK_TEXT) it.size = e->size;
            else if (!numeric(e)) it.size = 0;
            else it.size = e->size;
            it.column = running;
            s->items.push_back(it);
            item_has_column = false;
            item_has_font = false;
        }
        if (s->items.empty()) fail(13);
        finish_item(s->items.back(), running);
        s->items.back().flags |= PI_ENDS_LINE;
        if (no_new_line) s->items.back().flags &= static_cast<uint16_t>(~PI_ENDS_LINE);
        no_new_line = false;
    }
    bool item_has_column = false, item_has_font = false, no_new_line = false;
    // Where the item being compiled ended: its width is known only once the next token has been
    // read, and its diagnostics name the item's own line and last word.
    int item_line = 0;
    char item_text[LEX_TEXT_SIZE] = {};
    void note_item_end() {
        // With a token read ahead, the item ended at the one before it.
        item_line = in.pending ? lex_prev_line : lex_line;
        std::snprintf(item_text, sizeof item_text, "%s", in.pending ? lex_prev_text : lex_text);
    }
    bool column_unknown = false;

    void item_clauses(rpt_stmt* s, int& running) {
        print_item& it = s->items.back();
        int32_t t = in.next();
        int k = kw(t);
        switch (k) {
        case KW_COL:
        case KW_IN: {
            if (k == KW_IN && kw(in.next()) != KW_COL) fail(0);
            int32_t n = in.next();
            if (n == TOK_NUMBER || n == TOK_ALPHA || n == TOK_NAME || kw(n) == KW_LPAREN || kw(n) == KW_MINUS) {
                long v;
                if (n == TOK_NUMBER && whole_number(n, &v)) {
                    if (v < 1 || v > 300) message_error(RM_COLUMN_RANGE);
                    it.column = static_cast<int>(std::clamp(v, 1L, 300L));
                    note_column(it.column);
                    if (!column_unknown) running = it.column;
                    else {
                        running = it.column;
                        column_unknown = false;
                    }
                } else if (n == TOK_NUMBER) {
                    fail(13);
                } else {
                    in.back();
                    fmt_expr* c = additive();
                    if (!numeric(c)) fail(9);
                    it.column_expr = c;
                    it.flags |= PI_COMPUTED;
                    it.column = 0;
                    column_unknown = true;
                }
            } else {
                fail(13);
            }
            item_has_column = true;
            break;
        }
        case KW_PIC: {
            optional_is();
            lex_flags = LEX_RAW_REQUEST;
            in.next();
            if (picture_compile(lex_text) < 0) fail(42);
            bool num_pic = fld_is_number(picture_size);
            if (num_pic != numeric(it.expr)) fail(46);
            if (num_pic) {
                it.has_picture = true;
                it.picture = picture_code;
            }
            it.size = picture_size;
            if (kw(in.next()) != KW_ROUND) in.back();
            else it.size |= 0x8000;
            break;
        }
        case KW_BOLD: it.flags |= PI_BOLD; break;
        case KW_DIM: it.flags |= PI_DIM; break;
        case KW_ITALIC: it.flags |= PI_ITALIC; break;
        case KW_UNDERLINE: it.flags |= PI_UNDERLINE; break;
        case KW_SUB_SCRIPT: it.flags |= PI_SUB; break;
        case KW_SUPER_SCRIPT: it.flags |= PI_SUPER; break;
        case KW_FONT: {
            if (item_has_font) syntax_error(41);
            item_has_font = true;
            optional_is();
            long n;
            if (!whole_number(in.next(), &n) || n < 1 || n > 15) fail(10);
            it.flags = static_cast<uint16_t>((it.flags & ~PI_FONT) | n);
            break;
        }
        case KW_NO_NEW_LINE: no_new_line = true; break;
        default: fail(0);
        }
        (void)s;
    }

    // Running-column bookkeeping once an item's clauses are known.
    void finish_item(print_item& it, int& running) {
        if (it.flags & PI_COMPUTED) return;
        if (column_unknown && !item_has_column) {
            it.column = 0;
            return;
        }
        if (!item_has_column) it.column = running;
        int width = it.size == 0 ? 0 : field_width(it.type, it.size, 0);
        int end = it.column + width;
        if (end > 301 || end > p.width + 1) {
            int line = lex_line;
            lex_line = item_line;
            if (end > 301) compile_error(msg_text(RM_LINE_TOO_LARGE), item_text);
            else compile_warning(msg_text(RM_LINE_EXCEEDS), item_text);
            lex_line = line;
        }
        running = end + 1;
    }

    int count_value(bool allow_default) {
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

    stmt_list block_until(std::initializer_list<int> ends, int* ended) {
        if (++blocks > 200) {
            in.back();
            syntax_fatal(25);
        }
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
            if (rpt_stmt* s = statement()) body.push_back(s);
        }
    }

    rpt_stmt* statement() {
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
                s->arms.push_back({nullptr, block_until({KW_END, KW_END_FOR}, &ended)});
                return s;
            }
            case KW_SWITCH: return switch_statement();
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

    rpt_stmt* set_statement() {
        rpt_stmt* s = new_stmt(SK_SET);
        if (in.next() != TOK_NAME) fail(13);
        rpt_field* f = lookup();
        if (!f) fail(16);
        if (f->flags & RF_EXTRACTED) {
            message_error(RM_EXTRACTED_CHANGE);
            throw failed{};
        }
        fmt_expr* target = field_ref(f);
        s->field = f;
        s->subscript = target->subscript;
        int kind = fmt_assign_kind(kw(in.next()));
        if (kind == -2) fail(0);
        if (kind >= 0 && !numeric(target)) fail(22);
        fmt_expr* v = condition();
        if (numeric(v) != numeric(target)) fail(23);
        if (v->kind == EK_NUMBER && numeric(target)) {
            if (v->number < 0 && !fld_is_signed(f->size) && fld_is_number(f->size)) syntax_warning(48);
            else if (fld_integers(v->size) > fld_integers(f->size) || fld_decimals(v->size) > fld_decimals(f->size))
                syntax_warning(108);
        } else if (v->kind == EK_TEXT && v->text.size() > static_cast<size_t>(f->element_length)) {
            syntax_warning(108);
        }
        s->expr = kind >= 0 ? binary(kind, target, v) : v;
        return s;
    }

    rpt_stmt* switch_statement() {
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
                    if ((v == TOK_ALPHA) == num) fail(103);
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
            if (s->cases.empty()) {
                compile_error(msg_text(RM_END_SWITCH), lex_text);
                throw failed{};
            }
            if (rpt_stmt* st = statement()) s->cases.back().body.push_back(st);
        }
    }

    // --- the whole file -------------------------------------------------------------------
    void skip_to_format() {
        for (;;) {
            int32_t t = in.next();
            if (t == TOK_EOF) return;
            if (kw(t) == KW_FORMAT) break;
        }
        if (kw(in.next()) != KW_ARE) in.back();
        in.next();  // the format name
    }

    void run() {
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
};

}  // namespace

int compile_report_spec(rpt_program& prog) {
    if (prog.buffer_length < prog.record_length) prog.buffer_length = prog.record_length;
    compiler c(prog);
    try {
        c.run();
    } catch (const failed&) {
    }
    return diag_errors;
}
