// The list statements: titles, order, pictures, suppression, sorting, page breaks, group
// indication, totals and subtotals with their breaks, title and label lines.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "frontend/names.h"
#include "tools/fmtcommon/fmt_expr.h"
#include "tools/tvxlistfmt/list.h"
#include "tools/tvxlistfmt/messages.h"

// Turns the statements after FORMAT into a list_def that holds columns, title items, sort keys,
// break sets and groups of computations. compile_list runs a one-pass compiler: run reads
// statement by statement, statement picks the handler by keyword, and expressions go to
// fmt_expr_compiler, which calls back for their operands. Since handlers check flags that earlier
// statements left on the columns, the order of statements matters. A failed statement throws and
// is skipped, and compiling goes on. Columns are looked up by find, which compares at most 30
// characters without regard to case and returns -1 when there is none.
int list_def::find(const std::string& name) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (strncasecmp(columns[i].name.c_str(), name.c_str(), 30) == 0) return static_cast<int>(i);
    return -1;
}

namespace {

// A class bit in the keyword tokens that marks the keywords beginning a statement; the reader is
// given the same bit.
constexpr int32_t C_LIST = 0x80000;

int kw(int32_t t) { return fmt_keyword(t); }
bool is_statement(int32_t t) { return t == TOK_EOF || (fmt_is_keyword(t) && (t & C_LIST)); }

using failed = fmt_failed;

struct compiler : fmt_expr_host {
    list_def& d;
    fmt_reader in{C_LIST};
    fmt_expr_compiler ex{in, d.exprs, *this};
    int blocks = 0;  // IF blocks open
    int field_sets = 0;
    bool seen_sort = false, seen_summary = false, seen_title = false, seen_label = false;

    explicit compiler(list_def& def) : d(def) {}

    int32_t next() { return in.next(); }
    void back() { in.back(); }
    void skip_statement() { in.skip_statement(); }
    void optional(int token) {
        if (kw(next()) != token) back();
    }
    [[noreturn]] void fail(int n) { in.fail(n); }
    // Unlike fail, this returns. Callers that must give up the statement throw failed after it,
    // the others go on with what they have.
    void message(int n) { compile_error(msg_text(n), lex_text); }
    bool whole(int32_t t, long* out) { return fmt_whole_number(t, out); }

    // A column by name with its optional literal subscript.
    int column_ref() {
        std::snprintf(diag_lookup_name, sizeof diag_lookup_name, "%s", lex_text);
        int c = d.find(lex_text);
        if (c < 0) fail(16);
        int occurs = d.columns[c].occurs;
        if (kw(next()) == KW_LBRACKET) {
            long n;
            if (!whole(next(), &n)) fail(74);
            if (kw(next()) != KW_RBRACKET) fail(74);
            if (occurs <= 1) fail(76);
            if (n < 1 || n > occurs) fail(77);
            // Occurrences lie in consecutive columns and find gives the first: with three
            // occurrences from column 5, subscript 2 is column 6.
            return c + static_cast<int>(n) - 1;
        }
        back();
        // An array without a subscript is refused, so a column number from here stands for one
        // occurrence.
        if (occurs > 1) fail(75);
        return c;
    }

    // Stops at the first token that is not a name and hands it back, which lets a word such as
    // within follow the set. An empty set is an error. The 51st set is reported but still
    // returned; subtotals, page breaks and distinct sets all count.
    std::vector<int> field_set() {
        std::vector<int> set;
        for (;;) {
            int32_t t = next();
            if (t != TOK_NAME) {
                back();
                break;
            }
            set.push_back(column_ref());
        }
        if (set.empty()) fail(13);
        if (++field_sets > 50) message(LM_FIELD_SETS);
        return set;
    }

    // Names up to the next statement keyword.
    std::vector<int> name_list() {
        // May stay empty; unlike in field_set, a token that is neither a name nor a statement
        // keyword is an error.
        std::vector<int> list;
        for (;;) {
            int32_t t = next();
            if (is_statement(t)) {
                back();
                return list;
            }
            if (t != TOK_NAME) fail(13);
            list.push_back(column_ref());
        }
    }

    void subtotal() {
        optional(KW_ON);
        if (next() != TOK_NAME) fail(13);
        int c = column_ref();
        list_column& col = d.columns[c];
        if (!fld_is_number(col.size)) fail(86);
        if (col.flags & LC_SUBTOTALLED) fail(41);
        subtotal_breaks(c);
        col.flags |= LC_SUBTOTALLED;
    }

    // with breaks [on] field {field} [within value {value}]: the column's subtotal record.
    void subtotal_breaks(int c) {
        list_column& col = d.columns[c];
        if (kw(next()) != KW_WITH || kw(next()) != KW_BREAKS) fail(99);
        optional(KW_ON);
        subtotal_rec s;
        s.column = c;
        s.breaks = field_set();
        if (kw(next()) == KW_WITHIN) {
            // The limits are checked against the type and length of one break field, so within
            // needs a set of exactly one.
            if (s.breaks.size() != 1) {
                message(LM_WITHIN_ONE);
                throw failed{};
            }
            const list_column& b = d.columns[s.breaks[0]];
            bool numeric = fld_is_number(b.size);
            for (;;) {
                int32_t t = next();
                if (is_statement(t)) {
                    back();
                    break;
                }
                if (numeric) {
                    if (t != TOK_NUMBER && t != TOK_DATE && t != TOK_TIME) fail(9);
                    // Limits must rise strictly: 10, 20, 20 fails at the third. Dates and times go
                    // through the same check by their lex_value.
                    if (!s.number_limits.empty() && lex_value <= s.number_limits.back()) fail(97);
                    s.number_limits.push_back(lex_value);
                } else {
                    if (t != TOK_ALPHA) fail(8);
                    std::string v = lex_text;
                    if (v.size() > static_cast<size_t>(b.element_length)) fail(48);
                    // Padded with blanks to the field's length, so that texts of equal length are
                    // compared: in a field of five, AB becomes AB and three blanks.
                    v.resize(static_cast<size_t>(b.element_length), ' ');
                    if (!s.text_limits.empty() && v <= s.text_limits.back()) fail(97);
                    s.text_limits.push_back(v);
                }
            }
            d.bands = true;
        } else {
            back();
        }
        // Taken before push_back, so it is the index of the new record; keyword_operand reads a
        // negative one as no subtotal.
        col.subtotal = static_cast<int>(d.subtotals.size());
        d.subtotals.push_back(s);
        d.subtotal_mode = true;
    }

    // --- expressions and computed columns -------------------------------------------------
    fmt_column* find_field(const char* name) override {
        int c = d.find(name);
        return c < 0 ? nullptr : &d.columns[static_cast<size_t>(c)];
    }
    // A column by name; a literal subscript picks the occurrence's column now.
    fmt_expr* field_operand(fmt_expr_compiler&) override {
        int c = column_ref();
        const list_column& col = d.columns[static_cast<size_t>(c)];
        // Columns defined by set total or set sub_total are read from their accumulator, other
        // columns by their field.
        if (col.flags & LC_TOTAL_DEF) return accumulator(c, LH_TOTAL);
        if (col.flags & LC_SUBTOTAL_DEF) return accumulator(c, LH_SUBTOTAL);
        return column_expr(c);
    }
    // total [of] field and sub_total [of] field; the aggregate words are no operands here.
    fmt_expr* keyword_operand(fmt_expr_compiler&, int k) override {
        if (k == KW_SUM || k == KW_AVERAGE || k == KW_COUNT || k == KW_MAX || k == KW_MIN) fail(13);
        if (k != KW_TOTAL && k != KW_SUB_TOTAL) return nullptr;
        optional(KW_OF);
        if (next() != TOK_NAME) fail(13);
        int c = column_ref();
        const list_column& col = d.columns[static_cast<size_t>(c)];
        // The column must have been totalled by a statement before this one, as the check reads
        // flags already set.
        if (k == KW_TOTAL && !(col.flags & (LC_TOTALLED | LC_TOTAL_DEF))) {
            in.error(msg_text(LM_NOT_TOTALLED));
            throw failed{};
        }
        if (k == KW_SUB_TOTAL && col.subtotal < 0) {
            in.error(msg_text(LM_NOT_SUBTOTALLED));
            throw failed{};
        }
        refers_accumulator = true;
        return accumulator(c, k == KW_TOTAL ? LH_TOTAL : LH_SUBTOTAL);
    }
    // Set by total of and sub_total of, cleared by set_statement before it compiles an expression
    // and read after it, to mark the column with LC_ACCUMULATOR.
    bool refers_accumulator = false;

    fmt_expr* column_expr(int c) {
        list_column& col = d.columns[static_cast<size_t>(c)];
        fmt_expr* e = ex.new_expr(EK_FIELD);
        // The node keeps the column's address, so elements of d.columns must not move when
        // set_statement adds a column.
        e->field = &col;
        e->size = col.size;
        e->type = col.type;
        return e;
    }
    fmt_expr* accumulator(int c, int kind) {
        list_column& col = d.columns[static_cast<size_t>(c)];
        fmt_expr* e = ex.new_expr(EK_HOST);
        e->host = &col;
        e->host_kind = kind;
        e->size = col.size;
        e->type = 'N';
        return e;
    }

    // The longest text operand of an alpha expression, and the largest integer digits and
    // decimals of a numeric one's operands.
    static int longest_text(const fmt_expr* e) {
        // Operands are not added up: a literal of 2 and a field of 10 give 10. A text call counts
        // by its own size, and its arguments are looked at too.
        if (!e) return 0;
        int n = e->kind == EK_TEXT ? static_cast<int>(e->text.size())
              : e->kind == EK_FIELD ? e->field->element_length
              : (e->kind == EK_CALL && !fld_is_number(e->size)) ? e->size : 0;
        n = std::max(n, std::max(longest_text(e->left), longest_text(e->right)));
        for (const fmt_expr* a : e->args) n = std::max(n, longest_text(a));
        return n;
    }
    static void digits(const fmt_expr* e, int& ints, int& decs) {
        if (!e) return;
        // Only nodes without operands count, so the size of an intermediate result does not widen
        // the display.
        if (!e->left && !e->right && fld_is_number(e->size)) {
            ints = std::max(ints, fld_integers(e->size));
            decs = std::max(decs, fld_decimals(e->size));
        }
        digits(e->left, ints, decs);
        digits(e->right, ints, decs);
    }
    // The display size of a computed number: the largest integer digits plus one (unless
    // digits and decimals reach 18), the largest decimals, signed.
    static uint16_t computed_display(const fmt_expr* e, int* decimals) {
        int ints = 0, decs = 0;
        digits(e, ints, decs);
        // Operands of 5.2 and 3.4 digits give 5 and 4, and one more integer digit makes 6.4.
        // Digits of 16 and 2 already fill 18 and stay; 15 and 6 are over, so the integers shrink
        // to 12 and the decimals are kept.
        if (ints + decs < 18) ++ints;
        if (ints + decs > 18) ints = std::max(0, 18 - decs);
        *decimals = decs;
        return fld_number_size(FLD_FLOAT, ints, decs, true);
    }

    list_stmt* new_stmt(int kind) {
        // The returned pointer is kept in groups, arms and else bodies, so statements must keep
        // their place when later ones are added.
        d.stmts.emplace_back();
        d.stmts.back().kind = kind;
        return &d.stmts.back();
    }
    void add_to_group(int kind, list_stmt* s) {
        // Record computations in a row share a group, a total or subtotal gets its own: set a, set
        // b, set total t, set c gives {a, b}, {t}, {c}. Two totals in a row leave an empty record
        // group between them.
        if (kind != CG_RECORD || d.groups.empty() || d.groups.back().kind != CG_RECORD) d.groups.push_back({kind, {}});
        d.groups.back().stmts.push_back(s);
        // After a total or subtotal definition a new group of computations begins.
        if (kind != CG_RECORD) d.groups.push_back({CG_RECORD, {}});
    }

    // set [total | sub_total] field op expression
    list_stmt* set_statement(bool in_if) {
        int k = kw(next());
        int group = k == KW_TOTAL ? CG_TOTAL : k == KW_SUB_TOTAL ? CG_SUBTOTAL : CG_RECORD;
        if (group == CG_RECORD) back();
        if (group != CG_RECORD && in_if) fail(20);
        if (next() != TOK_NAME) fail(13);
        int c = d.find(lex_text);
        bool created = c < 0;
        if (created) {
            char name[LEX_TEXT_SIZE];
            std::snprintf(name, sizeof name, "%s", lex_text);
            std::string title = name;
            if (check_name(name)) fail(39);
            list_column col;
            col.name = title.substr(0, 30);
            col.titles = {title.substr(0, 39)};
            col.title_width = static_cast<int>(col.titles[0].size());
            col.type = 'N';
            // The new column starts as an 18-digit number, because its real type is known only
            // after the expression is compiled; until then the expression can already refer to it,
            // as a number.
            col.size = col.display_size = fld_number_size(FLD_BINARY, 18, 0, true);
            col.element_length = fld_size_bytes(col.size);
            d.columns.push_back(col);
            c = static_cast<int>(d.columns.size()) - 1;
        } else {
            c = column_ref();
            const list_column& col = d.columns[static_cast<size_t>(c)];
            if (col.flags & LC_EXTRACTED) {
                if (group == CG_RECORD) {
                    message(LM_EXTRACTED_CHANGE);
                    throw failed{};
                }
                fail(40);
            }
            // A total or subtotal definition needs a name not yet in use, and a column so defined
            // cannot be set again.
            if (group != CG_RECORD || (col.flags & (LC_TOTAL_DEF | LC_SUBTOTAL_DEF))) fail(40);
        }
        int kind = fmt_assign_kind(kw(next()));
        if (kind == -2) fail(0);
        list_column& col = d.columns[static_cast<size_t>(c)];
        // A kind of 0 or more combines the old value with the new one and needs a number. A new
        // column passes here with its provisional type and is checked again below, once the
        // expression is known.
        if (kind >= 0 && !fld_is_number(col.size)) fail(22);
        refers_accumulator = false;
        fmt_expr* target = group == CG_TOTAL ? accumulator(c, LH_TOTAL)
                         : group == CG_SUBTOTAL ? accumulator(c, LH_SUBTOTAL) : column_expr(c);
        fmt_expr* v = ex.condition();
        if (created) {
            if (!fmt_expr_compiler::numeric(v)) {
                if (kind >= 0) fail(23);
                int n = std::max(1, longest_text(v));
                col.type = 'A';
                col.size = col.display_size = static_cast<uint16_t>(n);
                col.element_length = n;
            } else {
                int decs = 0;
                // Display and storage sizes differ: with 4 decimals the stored size has 14 integer
                // digits, binary for a record column and floating for a total or subtotal.
                col.display_size = computed_display(v, &decs);
                col.size = fld_number_size(group == CG_RECORD ? FLD_BINARY : FLD_FLOAT, 18 - decs, decs, true);
                col.element_length = fld_size_bytes(col.size);
            }
            // target was built with the provisional size and type and has to follow the final ones
            // before it goes into a combined expression.
            target->size = col.size;
            target->type = col.type;
        } else if (fmt_expr_compiler::numeric(v) != fld_is_number(col.size)) {
            fail(23);
        }
        if (refers_accumulator) col.flags |= LC_ACCUMULATOR;
        list_stmt* s = new_stmt(LS_SET);
        s->column = c;
        s->expr = kind >= 0 ? ex.binary(kind, target, v) : v;
        if (group == CG_RECORD) {
            col.flags |= LC_COMPUTED;
        } else {
            col.flags |= LC_SUPPRESSED | (group == CG_TOTAL ? uint32_t{LC_TOTAL_DEF} : uint32_t{LC_SUBTOTAL_DEF});
            col.definition = s->expr;
            if (group == CG_SUBTOTAL) {
                // After the expression comes the with breaks clause, which a subtotal definition
                // must have.
                subtotal_breaks(c);
            }
        }
        return s;
    }

    // if condition statements {else_if condition statements} [else statements] end
    list_stmt* if_statement() {
        if (++blocks > 200) syntax_fatal(25);
        fmt_nesting_exit guard{blocks};
        list_stmt* s = new_stmt(LS_IF);
        auto cond = [&] {
            fmt_expr* e = ex.condition();
            if (!fmt_expr_compiler::numeric(e)) fail(22);
            return e;
        };
        s->arms.push_back({cond(), {}});
        // Points into the arm being filled and is set again after each push_back on arms, which
        // may move the earlier ones.
        std::vector<list_stmt*>* body = &s->arms.back().second;
        for (;;) {
            int32_t t = next();
            if (t == TOK_EOF) {
                // The end of the text goes back to the reader, so that enclosing blocks and run
                // see it as well.
                back();
                syntax_error(25);
                return s;
            }
            int k = kw(t);
            // Errors are caught inside the block, so one bad statement does not lose the matching
            // end; only a failed first condition gives up this if.
            try {
                if (k == KW_END || k == KW_END_IF) return s;
                if (k == KW_ELSE_IF) {
                    s->arms.push_back({cond(), {}});
                    body = &s->arms.back().second;
                } else if (k == KW_ELSE) {
                    body = &s->else_body;
                } else if (k == KW_SET) {
                    body->push_back(set_statement(true));
                } else if (k == KW_IF) {
                    body->push_back(if_statement());
                } else {
                    message(LM_END_IN_IF);
                    skip_statement();
                }
            } catch (const failed&) {
                skip_statement();
            }
        }
    }

    void title_line(bool label) {
        // Title lines and label lines exclude each other; a mix is reported, and the line is still
        // compiled.
        if ((label && seen_title) || (!label && seen_label)) syntax_error(94);
        if (label) seen_label = true;
        else seen_title = true;
        int32_t t = next();
        if (t != TOK_NUMBER) fail(0);
        long n;
        if (!whole(t, &n) || n < 1 || n > 9) fail(10);
        int line = static_cast<int>(n) - 1;
        if (label) {
            d.labels = true;
            d.headings_off = true;
        } else {
            d.title_given = true;
        }
        if (d.title_lines < n) d.title_lines = static_cast<int>(n);
        optional(KW_ARE);
        if (d.heading.size() < 9) d.heading.resize(9);
        std::string& text = d.heading[line];
        // pos is the place behind the last item. An expression only reserves its width: after a
        // text of 5 and an item of 4, a text of 3 lands at 9, and the resize fills 5 to 8 with
        // blanks.
        int pos = 0;
        int limit = label ? 2048 : 2048;
        int first_item = static_cast<int>(d.titles.size());
        for (;;) {
            int32_t u = next();
            if (is_statement(u)) {
                back();
                break;
            }
            if (u == TOK_ALPHA) {
                std::string v = lex_text;
                if (pos + static_cast<int>(v.size()) > limit) fail(95);
                if (text.size() < static_cast<size_t>(pos) + v.size()) text.resize(static_cast<size_t>(pos) + v.size(), ' ');
                text.replace(static_cast<size_t>(pos), v.size(), v);
                pos += static_cast<int>(v.size());
                continue;
            }
            back();
            title_item it;
            it.line = line;
            it.position = pos;
            it.expr = ex.condition();
            bool numeric = fmt_expr_compiler::numeric(it.expr);
            int width;
            // A single column brings its own display size, type and picture; other expressions get
            // a size worked out from their operands. Display type '1' is not passed on: the item
            // then has the column's type.
            if (fmt_column* f = fmt_expr_compiler::single_field(it.expr)) {
                const list_column& c = *static_cast<const list_column*>(f);
                it.size = c.display_size;
                it.type = c.display_type && c.display_type != '1' ? c.display_type : c.type;
                it.has_picture = c.has_picture;
                it.picture = c.picture;
                width = c.has_picture ? picture_code_width(c.picture.c_str())
                                      : field_width(c.type, c.display_size, c.display_type);
            } else if (!numeric) {
                it.size = static_cast<uint16_t>(std::max(1, longest_text(it.expr)));
                it.type = 'A';
                width = it.size;
            } else {
                int decs;
                it.size = computed_display(it.expr, &decs);
                it.type = 'N';
                width = field_width('N', it.size, 0);
            }
            if (kw(next()) == KW_PIC) {
                optional(KW_ARE);
                // Has to be set before next(), as it asks for the coming token in raw form for
                // picture_compile.
                lex_flags = LEX_RAW_REQUEST;
                next();
                if (picture_compile(lex_text) < 0) fail(42);
                if (fld_is_number(picture_size) != numeric) fail(46);
                it.size = picture_size;
                it.has_picture = fld_is_number(picture_size);
                it.picture = picture_code;
                width = picture_width;
            } else {
                back();
            }
            if (pos + width > limit) fail(95);
            d.titles.push_back(it);
            pos += width;
        }
        // Uses d.width as it is now, so report width acts on the title lines after it. With width
        // 80 and 20 used, text and items move by 30; a line wider than the page is not moved.
        if (!label) {
            // A title line is centred on the page width, its items with it.
            int shift = (d.width - pos) / 2;
            if (shift > 0) {
                text.insert(0, static_cast<size_t>(shift), ' ');
                for (size_t i = static_cast<size_t>(first_item); i < d.titles.size(); ++i) d.titles[i].position += shift;
            }
        }
    }

    void display() {
        int w = kw(next());
        if (w != KW_TYPE && w != KW_PIC) fail(0);
        optional(KW_OF);
        if (next() != TOK_NAME) fail(13);
        list_column& c = d.columns[column_ref()];
        optional(KW_ARE);
        if (w == KW_TYPE) {
            char t;
            switch (kw(next())) {
            case KW_ALPHA: t = 'A'; break;
            case KW_DATE: t = 'D'; break;
            case KW_MONEY: t = '1'; break;
            case KW_DECIMAL: t = 'N'; break;
            case KW_TIME: t = 'T'; break;
            case KW_STRING: t = 'S'; break;
            default: fail(43);
            }
            bool numeric = fld_is_number(c.size);
            // Alpha and string suit text columns only, the other types numeric ones only; the
            // column's size tells which it is.
            if ((t == 'A' || t == 'S') == numeric) fail(44);
            c.display_type = t;
            return;
        }
        lex_flags = LEX_RAW_REQUEST;
        next();
        if (picture_compile(lex_text) < 0) fail(42);
        if (fld_is_number(picture_size) != fld_is_number(c.size)) fail(46);
        c.display_size = picture_size;
        // A text picture changes only the size; a numeric one also brings its code and width.
        if (fld_is_number(picture_size)) {
            c.has_picture = true;
            c.picture = picture_code;
            c.display_width = picture_width;
        }
    }

    void field_statement() {
        int w = kw(next());
        if (w == KW_ORDER) {
            optional(KW_ARE);
            d.order = name_list();
            return;
        }
        if (w != KW_TITLE) fail(0);
        optional(KW_OF);
        if (next() != TOK_NAME) fail(13);
        list_column& c = d.columns[column_ref()];
        optional(KW_ARE);
        std::vector<std::string> lines;
        for (int32_t t = next();; t = next()) {
            if (t != TOK_ALPHA) {
                if (lines.empty()) fail(8);
                back();
                break;
            }
            if (std::strlen(lex_text) > 39) fail(96);
            if (lines.size() == 9) {
                message(LM_FIELD_TITLES);
                throw failed{};
            }
            lines.push_back(lex_text);
        }
        // Assigned only after all lines have passed, so a failed statement leaves the old titles.
        c.titles = lines;
        c.flags |= LC_TITLE_GIVEN;
        d.field_titles = true;
    }

    void statement(int32_t t) {
        switch (kw(t)) {
        case KW_NEW:
            if (kw(next()) != KW_PAGE) fail(0);
            optional(KW_ON);
            d.new_page_sets.push_back(field_set());
            break;
        case KW_TOTAL: {
            optional(KW_ON);
            if (next() != TOK_NAME) fail(13);
            list_column& c = d.columns[column_ref()];
            if (!fld_is_number(c.size)) fail(86);
            if (c.flags & LC_TOTALLED) fail(41);
            c.flags |= LC_TOTALLED;
            d.totals = true;
            break;
        }
        case KW_SUB_TOTAL: subtotal(); break;
        // With the word record this names the one summary set and may come once; without it, each
        // statement adds another set.
        case KW_DISTINCT: {
            if (kw(next()) == KW_RECORD) {
                if (seen_summary) fail(41);
                seen_summary = true;
                optional(KW_ON);
                d.summary_set = field_set();
                d.summary = true;
            } else {
                back();
                d.unique_sets.push_back(field_set());
            }
            break;
        }
        case KW_SORT: {
            if (seen_sort) fail(41);
            seen_sort = true;
            optional(KW_ON);
            for (;;) {
                int32_t u = next();
                if (is_statement(u)) {
                    back();
                    break;
                }
                // desc applies to the next name alone, and the keys keep the order in which they
                // are written.
                bool desc = kw(u) == KW_DESC;
                if (desc) u = next();
                if (u != TOK_NAME) fail(13);
                int c = column_ref();
                d.columns[c].flags |= LC_SORT_KEY | (desc ? uint32_t{LC_DESCENDING} : 0u);
                d.sort.push_back({c, desc});
            }
            d.sorted = !d.sort.empty();
            break;
        }
        case KW_NO: {
            if (kw(next()) != KW_HEADER) fail(0);
            d.headings_off = true;
            break;
        }
        case KW_SUPPRESS:
            for (int c : name_list()) d.columns[c].flags |= LC_SUPPRESSED;
            break;
        case KW_TITLE:
        case KW_LABEL: {
            int w = kw(next());
            if (w == KW_LINE) {
                title_line(kw(t) == KW_LABEL);
            } else if (kw(t) == KW_LABEL && w == KW_WIDTH) {
                optional(KW_ARE);
                long wd, m = 1;
                if (!whole(next(), &wd) || wd < 1) fail(10);
                if (kw(next()) == KW_REPEATING) {
                    if (!whole(next(), &m) || m < 1) fail(10);
                    optional(KW_TIMES);
                } else {
                    back();
                }
                // The whole row must stay below 2048: 500 wide and four across is accepted, 512
                // and four across is not.
                if (wd * m >= 2048) fail(95);
                d.label_width = static_cast<int>(wd);
                d.labels_across = static_cast<int>(m);
            } else {
                fail(0);
            }
            break;
        }
        case KW_DISPLAY: display(); break;
        case KW_DEFINE: field_statement(); break;
        case KW_REPORT: {
            if (kw(next()) != KW_WIDTH) fail(0);
            optional(KW_ARE);
            long n;
            if (!whole(next(), &n) || n < 1 || n > 2048) fail(10);
            // A width for the screen is cut to 255 without a message.
            if (d.to_screen && n > 255) n = 255;
            d.width = static_cast<int>(n);
            break;
        }
        case KW_ELSE:
        case KW_ELSE_IF:
        case KW_END:
        case KW_END_IF: syntax_error(24); skip_statement(); break;
        case KW_SET: {
            list_stmt* st = set_statement(false);
            const list_column& c = d.columns[static_cast<size_t>(st->column)];
            // The column's flags tell the group: set_statement refuses to set a total or subtotal
            // column again, so such a flag means this statement defined it.
            add_to_group(c.flags & LC_TOTAL_DEF ? CG_TOTAL : c.flags & LC_SUBTOTAL_DEF ? CG_SUBTOTAL : CG_RECORD, st);
            break;
        }
        case KW_IF: add_to_group(CG_RECORD, if_statement()); break;
        default:
            syntax_error(1);
            skip_statement();
        }
    }

    void run() {
        for (;;) {
            // Everything before format is skipped; without that word nothing is compiled.
            int32_t t = next();
            if (t == TOK_EOF) return;
            if (kw(t) == KW_FORMAT) break;
        }
        if (kw(next()) != KW_ARE) back();
        // The token after format and its optional word is passed over; statements start behind it.
        next();
        for (;;) {
            int32_t t = next();
            if (t == TOK_EOF) break;
            // fail unwinds to here; the rest of the statement is skipped and the next one
            // compiled, so one run can report several errors.
            try {
                if (!is_statement(t)) {
                    syntax_error(1);
                    skip_statement();
                    continue;
                }
                statement(t);
            } catch (const failed&) {
                skip_statement();
            }
        }
    }
};

}  // namespace

// The steps after run need the finished set of columns, titles and subtotals. Returns the error
// count; def is filled in even when there were errors.
int compile_list(list_def& def) {
    compiler c(def);
    c.run();
    // Heading lines: the title lines and the column title lines.
    int most = 0;
    for (const list_column& col : def.columns)
        if (col.flags & LC_TITLE_GIVEN) most = std::max(most, static_cast<int>(col.titles.size()));
    // Two title lines and columns with up to 3 title lines make 5. Without column titles one line
    // is kept for the names, so 3, and labels keep none, so 2.
    def.heading_lines = def.title_lines + (def.field_titles ? most : (def.labels ? 0 : 1));
    if (def.heading_lines > 9) compile_error(msg_text(LM_TOO_MANY_TITLES), "");
    def.heading.resize(9);
    for (size_t i = 0; i < def.columns.size(); ++i) {
        list_column& col = def.columns[i];
        // The sets are compared in order as well: a subtotal on a, b does not match a summary on
        // b, a.
        if (!def.summary_set.empty())
            for (const subtotal_rec& s : def.subtotals)
                if (s.column == static_cast<int>(i) && s.breaks == def.summary_set && !(col.flags & LC_SUPPRESSED))
                    col.flags |= LC_SHOWS_SUBTOTAL;
    }
    // Computed columns are stored behind the record, each at the end so far, which is then
    // rounded up to an even length.
    int end = def.record_length;
    for (list_column& col : def.columns) {
        if (col.flags & LC_EXTRACTED) continue;
        // With a record of 40 and lengths 5 and 8, the offsets are 40 and 46 and the buffer is 54
        // long.
        col.offset = end;
        end += col.element_length;
        if (end % 2) ++end;
    }
    def.buffer_length = end;
    return diag_errors;
}
