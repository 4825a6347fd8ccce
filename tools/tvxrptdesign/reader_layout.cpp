// The report painter's reader, section layout: the print and skip statements of a loaded
// section become text and expression items on the canvas, rows kept for nested branches.
#include "tools/tvxrptdesign/reader_parts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "foundation/catalogue.h"
#include "tools/tvxrptdesign/pool.h"
#include "frontend/names.h"

namespace rptpaint::reader_parts {

// ---- section layout -------------------------------------------------------------------------

std::vector<nest_level> levels;
// The number of entries in use in rm.nest_rows, and so also the index of the next free one.
int saved_rows = 0;

// Opens a nesting level. Past MAX_SAVED_ROWS the level is still pushed, but marked as not saved,
// so that levels and their ends keep matching while the row table stays within its size.
void enter_level(bool save_row) {
    bool saved = save_row && saved_rows < MAX_SAVED_ROWS;
    if (saved) rm.nest_rows[saved_rows++] = rm.print_row;
    levels.push_back({saved});
}

// Closes the innermost level. With none open it passes over the statement, shows message 20168
// with the line number unless the text ends there, and returns false.
bool leave_level(const rpt_token& t) {
    if (levels.empty()) {
        skip_stmt();
        if (next_tok().code != TOK_EOF) {
            char text[200];
            std::snprintf(text, sizeof text, "%s %d", msg_text(20168), t.line);
            rpt_out.message(text);
        }
        push_back();
        return false;
    }
    // Only a level that stored a row gives its entry back; otherwise the count would drop below
    // the rows of the outer levels.
    if (levels.back().saved) --saved_rows;
    levels.pop_back();
    return true;
}

// A clause word that is also a verb, or "input", can begin an expression, so these do not end the
// list of items.
bool ends_print_items(const rpt_token& t) {
    return t.code == TOK_EOF || (is_clause(t) && !is_verb(t) && !is_word(t, "input"));
}

// Notes where the item's text ends and what follows it.
void note_end(item_pos& p) {
    // The end is noted before the look ahead below, which reads another token. The mark then takes
    // the scanner back, so the caller still finds that token.
    p.end_line = int16_t(sc.used_line);
    p.end_col = int16_t(sc.used_end);
    scan_mark m = mark_here();
    rpt_token& n = next_tok();
    p.next_line = int16_t(n.code == TOK_EOF ? int(sc.lines.size()) : n.line);
    p.next_col = int16_t(n.code == TOK_EOF ? 0 : n.col);
    bool last = ends_print_items(n);
    go_back(m);
    p.last = last;
}

// The text item of a print statement: counted, and when the items are built placed at col.
void add_text_item(const item_scan& it, int16_t attrs, const item_pos& pos, int col) {
    // Counted whether or not items are built, so a pass that only counts and one that builds go
    // through the same numbers. The number stored in stmt therefore starts at 1.
    ++rm.n_texts;
    if (rm.build_items) {
        auto* ti = static_cast<text_item*>(pool_alloc(sizeof(text_item)));
        std::snprintf(ti->text, sizeof ti->text, "%s", it.literal.c_str());
        ti->attrs = attrs;
        ti->stmt = int16_t(rm.n_texts);
        ti->flags = int16_t((it.quote == '\'' ? TEXT_SINGLE_QUOTES : 0) | (it.repeat ? TEXT_REPEAT : 0));
        ti->pos = pos;
        int slot = rm.text_slots++;
        rm.text_items[slot] = ti;
        place_item(rm.print_row, col, ITEM_TEXT, slot);
        // Moves on by the stored text, which snprintf may have cut to the array, so the column
        // agrees with what the item holds.
        rm.print_col += int(std::strlen(ti->text));
    }
}

// The expression item of a print statement: counted, and when the items are built placed at col
// with the source text it was read from.
void add_expr_item(const item_scan& it, const item_pos& pos, int col) {
    ++rm.n_exprs;
    if (rm.build_items) {
        auto* ei = static_cast<expr_item*>(pool_alloc(sizeof(expr_item)));
        std::string src;
        // Only the first source line of an expression is kept. From column 6 to end column 17 on
        // one line, 11 characters are copied; if it runs on to another line, the rest of the first
        // line is taken.
        if (it.line < int(sc.lines.size())) {
            const std::string& l = sc.lines[size_t(it.line)];
            size_t end = it.end_line == it.line ? size_t(it.end_col) : l.size();
            // The test also guards substr, which throws when the start lies past the end of the
            // string.
            if (size_t(it.col) < l.size()) src = l.substr(size_t(it.col), end - size_t(it.col));
        }
        while (!src.empty() && std::isspace((unsigned char)src.back())) src.pop_back();
        std::snprintf(ei->text, sizeof ei->text, "%s", src.c_str());
        int width = it.input_width_one ? 1 : field_width(it.type, it.size, 0);
        // An item takes at least one column, even when its type and size give no width.
        ei->width = int16_t(width < 1 ? 1 : width);
        ei->stmt = int16_t(rm.n_exprs);
        ei->pos = pos;
        int slot = rm.expr_slots++;
        rm.expr_items[slot] = ei;
        place_item(rm.print_row, col, ITEM_EXPR, slot);
        rm.print_col += ei->width;
    }
}

// One print statement; -1 when an item table is full (the load stops).
int read_print_stmt(int stmt_line, int stmt_col) {
    // Reads items until a clause word or the end of the text, each with its options, and then
    // moves to the next row unless the line was left open. A "box" statement is passed over and
    // moves nothing.
    rpt_token& first = next_tok();
    if (is_word(first, "box")) {
        skip_stmt();
        return ITEM_OK;
    }
    push_back();
    int first_line = first.line, first_col = first.col;
    bool open_line = false;
    for (;;) {
        rpt_token t = next_tok();
        if (ends_print_items(t)) {
            push_back();
            break;
        }
        push_back();
        // Every item may take a slot: the tables are checked before each one.
        if (rm.text_slots >= TEXT_LIMIT) {
            rpt_out.message(msg_text(20170));
            return ITEM_STOP;
        }
        if (rm.expr_slots >= EXPR_LIMIT) {
            rpt_out.message(msg_text(20171));
            return ITEM_STOP;
        }
        item_scan it;
        it.line = t.line;
        it.col = t.col;
        // The first token serves as the end until scan_expr sets a real one.
        it.end_line = t.line;
        it.end_col = t.end_col;
        scan_expr(it);
        // The end of the bare expression is kept here, before the options are read; note_end later
        // records the end with the options included.
        int expr_line = sc.used_line, expr_col = sc.used_end;
        if (it.operands == 0 && it.literals == 0) {
            // Not an item: pass the word over.
            rpt_token& u = next_tok();
            // A statement or the end of the text stays unread for the caller. Any other word is
            // consumed, as the loop would otherwise meet the same token again without end.
            if (u.code == TOK_EOF || is_stmt(u)) {
                push_back();
                break;
            }
            continue;
        }
        // Leaves one blank column between items: a 5 letter text at column 1 brings print_col to
        // 6, and this step puts the next item at 7. The first item of a fresh row lands on column
        // 1.
        rm.print_col += 1;
        bool placed = true, item_open = false, has_col = false;
        int16_t attrs = 0;
        for (;;) {
            rpt_token u = next_tok();
            if (is_word(u, "no")) {
                if (is_word(next_tok(), "new_line")) open_line = item_open = true;
                else push_back();
            } else if (is_word(u, "no_new_line")) {
                // The item is marked open in either case, but with flat_branches set this spelling
                // does not keep the row open.
                item_open = true;
                if (!rm.flat_branches) open_line = true;
            } else if (is_punct(u, "@")) {
                // Row and column are scanned only to get past them. An item with its own position
                // is not placed in the flow, and is neither counted nor built.
                item_scan a, b;
                scan_expr(a);
                if (!is_punct(next_tok(), ",")) push_back();
                scan_expr(b);
                placed = false;
            } else if (is_word(u, "col") || is_word(u, "in")) {
                if (u.text == "in" && !is_word(next_tok(), "col")) {
                    push_back();
                    continue;
                }
                // Two marks are needed: one to start again at the number if it begins a longer
                // expression, one to give back only the token after it. "col 20" sets the column,
                // while "col 20 + x" has no fixed place and leaves the item out.
                scan_mark before = mark_here();
                rpt_token n = next_tok();
                scan_mark after_number = mark_here();
                rpt_token after = next_tok();
                if (n.code == TOK_NUMBER && !is_operator(after)) {
                    go_back(after_number);
                    // Replaces the running column, including the blank added above. The margin is
                    // not part of it and is added when the item is placed: 20 with a margin of 5
                    // gives 25.
                    rm.print_col = int(n.value);
                    has_col = true;
                } else {
                    go_back(before);
                    item_scan c;
                    scan_expr(c);
                    placed = false;
                }
            } else if (is_word(u, "bold")) {
                attrs |= TEXT_BOLD;
            } else if (is_word(u, "underline") || is_word(u, "underlined")) {
                attrs |= TEXT_UNDERLINE;
            } else if (is_word(u, "blink") || is_word(u, "dim") || is_word(u, "inverse") || is_word(u, "italic") ||
                       is_word(u, "sub_script") || is_word(u, "super_script") || is_word(u, "bell")) {
            } else if (is_word(u, "font")) {
                next_tok();
            } else if (is_word(u, "pic") || is_word(u, "picture")) {
                if (!is_word(next_tok(), "is")) push_back();
                rpt_token p = next_tok();
                // When the size or type could not be settled, an x or a in the picture shows that
                // the value is text.
                if (it.unknown && p.text.find_first_of("xXaA") != std::string::npos) it.type = 'A';
                rpt_token& r = next_tok();
                if (!(is_word(r, "round") || is_word(r, "rounded"))) push_back();
            } else {
                push_back();
                break;
            }
        }
        if (!placed) continue;
        // Fixed text is exactly one literal with no operand or operator; everything else goes in
        // as an expression.
        bool text = it.literals == 1 && it.operands == 0 && it.operators == 0;
        int col = rm.print_col + rm.rpt_margin;
        item_pos pos{};
        pos.stmt_line = int16_t(stmt_line);
        pos.stmt_col = int16_t(stmt_col);
        pos.line = int16_t(it.line);
        pos.col = int16_t(it.col);
        pos.expr_line = int16_t(expr_line);
        pos.expr_col = int16_t(expr_col);
        // Compared by position, so it holds for the item that starts at the statement's first
        // token.
        pos.first = it.line == first_line && it.col == first_col;
        pos.open = item_open;
        pos.has_col = has_col;
        // Must follow the option loop, as it takes the scanner's present position as the item's
        // end and the next token as what follows.
        note_end(pos);
        if (text) add_text_item(it, attrs, pos, col);
        else add_expr_item(it, pos, col);
    }
    // One open item is enough to keep the row for the whole statement; the next print then goes on
    // from the present column.
    if (!open_line) {
        ++rm.print_row;
        rm.print_col = 0;
    }
    return ITEM_OK;
}

// Moves the row down by a count or to a given line, and when items are built puts a skip item on
// the row where it starts.
void read_skip_stmt(int stmt_line, int stmt_col) {
    // A line left open by a print is finished first. From row 4 with column 12, "skip 2" goes to
    // row 5 and then to row 7.
    if (rm.print_col != 0) {
        ++rm.print_row;
        rm.print_col = 0;
    }
    int count = 1;
    bool to = false;
    rpt_token t = next_tok();
    // A bare skip keeps the count of 1, and the token read belongs to what follows.
    if (t.code == TOK_EOF || is_stmt(t)) {
        push_back();
    } else {
        if (is_word(t, "to")) {
            to = true;
            rpt_token& u = next_tok();
            if (!(is_word(u, "line") || is_word(u, "lines") || is_word(u, "row") || is_word(u, "rows"))) push_back();
        } else {
            push_back();
        }
        int n = 0;
        if (!read_integer(n)) {
            // The word that is not a number is consumed before the error, then the rest of the
            // statement is passed over; no skip is counted.
            next_tok();
            report_syntax_error(10);
            skip_stmt();
            return;
        }
        rpt_token& u = next_tok();
        if (!(is_word(u, "line") || is_word(u, "lines") || is_word(u, "row") || is_word(u, "rows"))) push_back();
        count = to ? n - rm.print_row : n;
    }
    if (count <= 0 && rm.build_items) {
        report_syntax_error(10);
        return;
    }
    // Kept before the row moves, because the item is placed where the skip begins, not where it
    // ends.
    int start = rm.print_row;
    rm.print_row += count;
    ++rm.n_skips;
    if (rm.build_items) {
        auto* s = static_cast<skip_item*>(pool_alloc(sizeof(skip_item)));
        s->lines = int16_t(count);
        s->stmt = int16_t(rm.n_skips);
        s->flags = to ? SKIP_TO : 0;
        s->pos.stmt_line = s->pos.line = int16_t(stmt_line);
        s->pos.stmt_col = s->pos.col = int16_t(stmt_col);
        s->pos.first = 1;
        note_end(s->pos);
        int slot = rm.skip_slots++;
        rm.skip_items[slot] = s;
        place_item(start, 1, ITEM_SKIP, slot);
    }
}

}  // namespace rptpaint::reader_parts
