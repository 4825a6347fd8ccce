// The sections and print statements of the report definition compiler: a section heading
// opens its section, and a print statement's items with their clauses are read into it.
#include "tools/tvxreportfmt/compile_parts.h"

#include <algorithm>
#include <cstring>

#include "foundation/picture.h"
#include "frontend/names.h"
#include "tools/tvxreportfmt/messages.h"

namespace fmt_compile {

// Opens the sections of a report definition and compiles print statements into items for the run.
// section_statement picks the section or adds a break group, and start_section makes it the
// current one. print_statement reads an expression for each item, hands the clauses behind it to
// item_clauses, and calls finish_item once the next item or statement shows that no clause is
// left. The running column is passed through these calls, while column_unknown and no_new_line are
// members because a clause sets them for later steps.
void compiler::start_section(int id, rpt_section* s) {
    section = id;
    current = s;
    in_groups = true;
}

// A second definition of the same section is reported, but compiling goes on and its statements
// replace the earlier ones.
void compiler::single_section(int id, rpt_section& s) {
    if (s.defined) message_error(RM_GROUP_DEFINED);
    s.defined = true;
    s.body.clear();
    start_section(id, &s);
}

void compiler::section_statement(int k) {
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
        // groups is a deque, so the section pointer that start_section keeps in current stays
        // valid when later groups are appended.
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
            // A field that was not extracted is reported and passed over, so a group that names no
            // other field still fails the empty check below.
            if (!(f->flags & RF_EXTRACTED)) {
                message_error(RM_NOT_EXTRACTED);
                continue;
            }
            g.fields.push_back(f);
        }
        if (g.fields.empty()) fail(13);
    }
}

// Collects the literal columns of the detail and break sections, which serve as the table columns
// in HTML. Ordinals follow the sorted order: with columns 1 and 40 they are 1 and 2, and adding
// column 20 gives it 2 and moves 40 to 3.
void compiler::note_column(int column) {
    if (section != S_BEFORE && section != S_AFTER && section != S_DETAIL) return;
    for (const column_member& m : p.columns)
        if (m.column == column) return;
    p.columns.push_back({column, 0, false});
    std::sort(p.columns.begin(), p.columns.end(),
              [](const column_member& a, const column_member& b) { return a.column < b.column; });
    for (size_t i = 0; i < p.columns.size(); ++i) p.columns[i].ordinal = static_cast<int>(i) + 1;
}

void compiler::print_statement(rpt_stmt* s) {
    if (!page_since_header) p.header_prints = true;
    int running = 1;
    for (;;) {
        if (!s->items.empty()) note_item_end();
        int32_t t = in.peek();
        if (is_statement(t)) break;
        // NOT can begin an expression, so it starts a new item although it tests as a clause.
        if (is_clause(t) && kw(t) != KW_NOT) {
            if (s->items.empty()) fail(13);
            // Clauses of the item before.
            item_clauses(s, running);
            continue;
        }
        // The previous item is finished only now because its clauses could still change its column
        // or size. This also brings running up to date for the new item.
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
    // The last item ends the line unless a NO NEW LINE clause was read with one of the items; a
    // following print can then continue the same line.
    s->items.back().flags |= PI_ENDS_LINE;
    if (no_new_line) s->items.back().flags &= static_cast<uint16_t>(~PI_ENDS_LINE);
    no_new_line = false;
}

void compiler::note_item_end() {
    // With a token read ahead, the item ended at the one before it.
    item_line = in.pending ? lex_prev_line : lex_line;
    std::snprintf(item_text, sizeof item_text, "%s", in.pending ? lex_prev_text : lex_text);
}

void compiler::item_clauses(rpt_stmt* s, int& running) {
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
                // A column out of range is reported and clamped so that compiling can go on: 0
                // becomes 1 and 350 becomes 300.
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
                // The position is known only at run time, so later items without a column of their
                // own get column 0, behind the previous item, until a literal column ends that
                // state.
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
        // The request must be set before the next read, so that the picture arrives as raw text.
        lex_flags = LEX_RAW_REQUEST;
        in.next();
        if (picture_compile(lex_text) < 0) fail(42);
        bool num_pic = fld_is_number(picture_size);
        // A numeric picture needs a numeric expression and a text picture a text one. For text,
        // just the size is kept from the picture.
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
        // Font numbers 1 to 15 fill the low four bits, so the old number is cleared and the style
        // flags stay.
        it.flags = static_cast<uint16_t>((it.flags & ~PI_FONT) | n);
        break;
    }
    case KW_NO_NEW_LINE: no_new_line = true; break;
    default: fail(0);
    }
    (void)s;
}

// Settles the item's column, checks its right end and moves running past it. Column 1 with width
// 10 gives end 11 and running 12, which leaves one blank before the next item.
void compiler::finish_item(print_item& it, int& running) {
    if (it.flags & PI_COMPUTED) return;
    if (column_unknown && !item_has_column) {
        it.column = 0;
        return;
    }
    if (!item_has_column) it.column = running;
    int width = it.size == 0 ? 0 : field_width(it.type, it.size, 0);
    int end = it.column + width;
    // end is one past the last column used, so 301 is still allowed: column 291 with width 10
    // fills up to 300. More is an error, while passing the report's own width is a warning.
    if (end > 301 || end > p.width + 1) {
        int line = lex_line;
        // The lexer may already be past the item, so lex_line holds the item's line for the
        // message and is put back afterwards.
        lex_line = item_line;
        if (end > 301) compile_error(msg_text(RM_LINE_TOO_LARGE), item_text);
        else compile_warning(msg_text(RM_LINE_EXCEEDS), item_text);
        lex_line = line;
    }
    running = end + 1;
}

}  // namespace fmt_compile
