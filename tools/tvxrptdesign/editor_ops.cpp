// The print statement writer and the editor operations of the report painter: items added,
// typed over, deleted, shifted, moved and swapped, rows opened and removed, each through the
// text of its statement.
#include "tools/tvxrptdesign/statement_parts.h"
#include "tools/tvxrptdesign/statements.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/catalogue.h"
#include "tools/tvxrptdesign/reader.h"

namespace rptpaint {

using namespace statement_parts;

// ---- the print statement writer and the editor operations --------------------------------------

bool add_print_item(int row, int col, const std::string& item) {
    // All changes are made in this local copy and take effect through commit, so a return before
    // it leaves the section's text unchanged.
    lines_t L = section_text();
    std::string tail = item + " in col " + std::to_string(print_column(col));
    // The row's item nearest the cursor: at or left of it, else right of it.
    uint16_t near = 0;
    bool right = false;
    for (int c = col; c >= 0 && !near; --c) {
        uint16_t k = cell_code(row, c) & ITEM_KIND_MASK;
        if (k == ITEM_TEXT || k == ITEM_EXPR) near = cell_code(row, c);
    }
    for (int c = col + 1; c < CANVAS_COLS && !near; ++c) {
        uint16_t k = cell_code(row, c) & ITEM_KIND_MASK;
        if (k == ITEM_TEXT || k == ITEM_EXPR) {
            near = cell_code(row, c);
            right = true;
        }
    }
    uint16_t here = cell_code(row, col);
    if (near) {
        // A further line of the same print statement.
        item_pos* p = item_position(near);
        if (!p) {
            warn_update();
            return false;
        }
        // An item right of the cursor gets the new line before its start, and one at or left of it
        // gets the line after its end, so the statement's order follows the columns.
        int at = right ? open_line_at(L, p->line, p->col) : open_line_at(L, p->end_line, p->end_col);
        L.insert(L.begin() + at, "\t\t" + tail);
        return commit(L);
    }
    if ((here & ITEM_KIND_MASK) == ITEM_SKIP) {
        // The skip gives up the rows from the cursor row down; the rows below stay skipped.
        item_pos* p = item_position(here);
        skip_item* s = rm.skip_items[here & ITEM_INDEX_MASK];
        int start = skip_row_start(here);
        if (!p || start < 0) {
            warn_update();
            return false;
        }
        // The number of skipped rows from the cursor row to the end of the skip. A skip of 5 that
        // starts on row 4, with the cursor on row 6, gives j = 4 + 5 - 6 = 3.
        int j = start + s->lines - row;
        int at;
        // Fewer than all rows means the skip began above the cursor and is shortened: in the
        // example it keeps 5 - 3 = 2 rows. On its first row the whole skip is erased and the print
        // takes its place.
        if (j < s->lines) {
            // The skip keeps its first rows; the new print goes after it.
            lines_t kept = L;
            // Starts 4 columns in, past the word "skip", and takes the first word that begins with
            // a digit.
            auto words = words_in(L, p->stmt_line, p->stmt_col + 4, p->end_line, p->end_col);
            bool done = false;
            for (const text_at& w : words) {
                std::string& t = L[size_t(w.line)];
                if (!std::isdigit((unsigned char)t[size_t(w.col)])) continue;
                int count = std::atoi(t.substr(size_t(w.col), size_t(w.end - w.col)).c_str());
                // A "skip to" names a target and a plain skip a count, so the target drops by j:
                // "skip to 9" with j = 3 becomes "skip to 6".
                t.replace(size_t(w.col), size_t(w.end - w.col), std::to_string(s->flags & SKIP_TO ? count - j : s->lines - j));
                done = true;
                break;
            }
            if (!done) {
                warn_update();
                return false;
            }
            at = open_line_at(L, p->next_line, p->next_col);
        } else {
            int stmt_line = 0;
            erase_item(L, here, &stmt_line);
            at = stmt_line;
        }
        L.insert(L.begin() + at, "\tprint " + tail);
        // The print uses one of the j rows, so j - 1 are skipped after it to keep the rows below
        // in place: j = 3 gives "skip 2", j = 2 a bare "skip", and j = 1 nothing.
        if (j > 1) L.insert(L.begin() + at + 1, j - 1 > 1 ? "\tskip " + std::to_string(j - 1) : "\tskip");
        return commit(L);
    }
    // The row has neither an item nor a skip, so the text is first brought to this row; a negative
    // result means that failed.
    int at = seek_row_position(L, row);
    if (at < 0) return false;
    L.insert(L.begin() + at, "\tprint " + tail);
    return commit(L);
}

namespace {

text_item* text_of(uint16_t code) {
    if ((code & ITEM_KIND_MASK) != ITEM_TEXT) return nullptr;
    return rm.text_items[code & ITEM_INDEX_MASK];
}

// The code of the text whose run ends just left of col / starts just right of col.
uint16_t text_left(int row, int col) {
    uint16_t c = cell_code(row, col - 1);
    return text_of(c) ? c : 0;
}
uint16_t text_right(int row, int col) {
    uint16_t c = cell_code(row, col + 1);
    return text_of(c) ? c : 0;
}

// Tells whether the character is the quote that encloses this text, which would end the literal
// early. A double quote is fine inside single quotes, and the other way round.
bool quote_refused(const text_item* t, char c) {
    bool single = t->flags & TEXT_SINGLE_QUOTES;
    return (c == '"' && !single) || (c == '\'' && single);
}

void refuse_char(int number) { rpt_out.message(msg_text(number)); }

void refuse_repeat(const text_item* t) {
    char text[200];
    std::snprintf(text, sizeof text, " %s '%c'", msg_text(20049), t->text[0]);
    rpt_out.message(text);
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Types c at the cell, count times when count is above 1, and gives 1 when it was accepted and 0
// when it was refused. On a text it replaces one character; on a free cell it joins the texts that
// touch it, or starts a new one when there are none. An expression cannot be typed over.
int type_char(int row, int col, char c, int count) {
    uint16_t here = cell_code(row, col);
    uint16_t kind = here & ITEM_KIND_MASK;
    if (kind == ITEM_EXPR) {
        refuse_char(20172);
        return 0;
    }
    if (text_item* t = text_of(here)) {
        if (count > 1 || (t->flags & TEXT_REPEAT)) {
            // Typing the repeated character over its own run changes nothing, so it is accepted
            // without touching the text.
            if (t->flags & TEXT_REPEAT && c == t->text[0]) return 1;
            refuse_repeat(t);
            return 0;
        }
        if (quote_refused(t, c)) {
            refuse_char(20182);
            return 0;
        }
        std::string s = t->text;
        // The character's place in the text is its distance from the run's first column: a run
        // from column 10 with the cursor on 12 changes index 2.
        size_t off = size_t(col - run_first_col(row, col));
        if (off < s.size()) s[off] = c;
        return set_item_literal(here, s) ? 1 : 0;
    }
    // A repeated character always becomes an item of its own, so its neighbours are not looked at.
    uint16_t left = count > 1 ? 0 : text_left(row, col);
    uint16_t right = count > 1 ? 0 : text_right(row, col);
    // A repeat can only grow by its own character. With any other it is treated as no neighbour,
    // and the character may start a new item beside it.
    if (text_item* t = text_of(left); t && (t->flags & TEXT_REPEAT) && c != t->text[0]) left = 0;
    if (text_item* t = text_of(right); t && (t->flags & TEXT_REPEAT) && c != t->text[0]) right = 0;
    if (!left && !right) {
        if (c == ' ') return 1;  // only moves the cursor
        // A new text is always written in double quotes, so it cannot begin with one.
        if (c == '"') {
            refuse_char(20182);
            return 0;
        }
        // A new item adds lines to the section, so the length is checked before the text is
        // touched.
        if (rm.line_count > 497) {
            refuse_char(20090);
            return 0;
        }
        if (rm.text_slots >= TEXT_LIMIT) {
            refuse_char(20051);
            return 0;
        }
        // A repeat is written as a count before the literal and stops at 180: 200 dashes give
        // 180"-", while a single x gives "x".
        std::string item = count > 1 ? std::to_string(std::min(count, 180)) + quoted(std::string(1, c))
                                     : quoted(std::string(1, c));
        return add_print_item(row, col, item) ? 1 : 0;
    }
    text_item* lt = text_of(left);
    text_item* rt = text_of(right);
    if ((lt && quote_refused(lt, c)) || (rt && quote_refused(rt, c))) {
        refuse_char(20182);
        return 0;
    }
    if (lt && rt) {
        // The gap closes: the left text takes the character and the right text's characters.
        if ((lt->flags & TEXT_REPEAT) || (rt->flags & TEXT_REPEAT)) {
            refuse_repeat(lt->flags & TEXT_REPEAT ? lt : rt);
            return 0;
        }
        // With AB on the left, CD on the right and a dash typed between them, the joined text is
        // AB-CD.
        std::string joined = std::string(lt->text) + c + rt->text;
        item_pos lp = lt->pos, rp = rt->pos;
        // The later statement text changes first, so the earlier positions hold.
        bool right_first = rp.line > lp.line || (rp.line == lp.line && rp.col > lp.col);
        uint16_t first_code = right_first ? right : left;
        uint16_t keep = left;
        // Noted before the deletion, as the new layout may give the left text another code, and
        // its column is then the way to find it.
        int left_col = run_first_col(row, col - 1);
        if (right_first) {
            if (!delete_item(first_code)) {
                refuse_char(20053);
                return 0;
            }
            // The left text's slot is the same after the layout when it comes earlier.
            uint16_t now = cell_code(row, left_col);
            if (!text_of(now)) {
                refuse_char(20052);
                return 0;
            }
            return set_item_literal(now, joined) ? 1 : 0;
        }
        // Here the right text stands earlier in the statement. The left one is changed first, so
        // the right one's line and column still identify it for the deletion.
        if (!set_item_literal(keep, joined)) {
            refuse_char(20052);
            return 0;
        }
        // The right text now lies under the joined one: its statement goes.
        for (uint16_t v : row_items(row))
            if (text_item* t = text_of(v); t && t->pos.line == rp.line && t->pos.col == rp.col) return delete_item(v) ? 1 : 0;
        refuse_char(20053);
        return 0;
    }
    if (lt) {
        if (lt->flags & TEXT_REPEAT) {
            // At this point c equals the repeated character, so the new text is the old run one
            // longer: three dashes become four.
            std::string s(std::strlen(lt->text) + 1, c);
            return set_item_literal(left, s) ? 1 : 0;
        }
        return set_item_literal(left, std::string(lt->text) + c) ? 1 : 0;
    }
    // Before a text: it starts at the cursor now.
    std::string s = rt->flags & TEXT_REPEAT ? std::string(std::strlen(rt->text) + 1, c) : c + std::string(rt->text);
    // The move comes before the new text, and the code is read again at the cursor because the
    // layout has changed. Typing A at column 5 before BC at column 6 moves the item to column 5
    // and then makes it ABC.
    if (!set_item_col(right, col)) return 0;
    uint16_t now = cell_code(row, col);
    if (!text_of(now)) return 0;
    return set_item_literal(now, s) ? 1 : 0;
}

bool delete_item_at(int row, int col) {
    uint16_t code = cell_code(row, col);
    uint16_t kind = code & ITEM_KIND_MASK;
    if (kind != ITEM_TEXT && kind != ITEM_EXPR) {
        refuse_char(20172);
        return false;
    }
    // Asked before the erase, while the canvas still shows the row. If no other item is left, a
    // skip takes the item's place, so the rows below do not move up.
    bool empties = !row_has_items(row, code);
    lines_t L = section_text();
    int stmt_line = 0;
    if (!erase_item(L, code, &stmt_line)) return false;
    // The emptied row keeps its place in the layout.
    if (empties) L.insert(L.begin() + std::min<int>(stmt_line, int(L.size())), "\tskip");
    return commit(L);
}

// Removes the character under the cursor, so ABC with the cursor on B becomes AC. The last
// remaining character takes the whole item with it, by the same path as deleting an item.
bool delete_text_char(int row, int col) {
    uint16_t code = cell_code(row, col);
    text_item* t = text_of(code);
    if (!t) return false;
    std::string s = t->text;
    if (s.size() <= 1) return delete_item_at(row, col);
    size_t off = size_t(col - run_first_col(row, col));
    if (off < s.size()) s.erase(off, 1);
    return set_item_literal(code, s);
}

// Moves the row's items by n columns, to the left when n is negative. With n = 2, items at columns
// 10 and 20 go to 12 and 22.
bool shift_row(int row, int col, int n) {
    // Every item that starts at or right of the cursor; one covering the cell left of it stays.
    uint16_t covering = col > 0 ? cell_code(row, col - 1) : 0;
    struct moved {
        uint16_t code;
        int col;
        item_pos pos;
    };
    std::vector<moved> items;
    for (int c = col; c < CANVAS_COLS; ++c) {
        uint16_t code = cell_code(row, c);
        uint16_t kind = code & ITEM_KIND_MASK;
        if ((kind != ITEM_TEXT && kind != ITEM_EXPR) || code == covering) continue;
        // An item fills several cells with the same code, so only its first cell counts and the
        // item is listed once.
        if (c > 0 && cell_code(row, c - 1) == code) continue;
        // The position is copied, as each move below lays the section out again.
        if (item_pos* p = item_position(code)) items.push_back({code, c, *p});
    }
    // From the last in the text, so that the earlier positions hold.
    std::sort(items.begin(), items.end(), [](const moved& a, const moved& b) {
        return a.pos.line != b.pos.line ? a.pos.line > b.pos.line : a.pos.col > b.pos.col;
    });
    for (const moved& m : items) {
        // The code may have changed with the layout: the item is found by its text position.
        uint16_t now = 0;
        for (uint16_t v : row_items(row))
            if (item_pos* p = item_position(v); p && p->line == m.pos.line && p->col == m.pos.col) now = v;
        // A shift to the left stops at the margin: an item at column 3 moved by -5 lands on the
        // margin, not at -2.
        if (!now || !set_item_col(now, std::max<int>(m.col + n, rm.rpt_margin))) return false;
    }
    return true;
}

// Opens n empty rows above or below the row. Inside a skip the count simply grows; on a row with
// items a skip statement is put before or after the row's print. The canvas's last row is refused.
bool open_rows(int row, int n, bool above) {
    if (row >= CANVAS_ROWS - 1) return false;
    lines_t L = section_text();
    std::vector<uint16_t> items = row_items(row);
    uint16_t skip = cell_code(row, 0);
    if ((skip & ITEM_KIND_MASK) == ITEM_SKIP && items.empty()) return set_skip_count(skip, n, true);
    if (items.empty()) {
        // An empty row: a skip for the empty rows down to the row after the new ones.
        int at = seek_row_position(L, row + n + 1);
        // The seek itself has written the needed skip into L, so nothing remains but the commit.
        if (at < 0) return false;
        return commit(L);
    }
    // The first item leads to the start of the row's statement and the last one to its end, so the
    // skip does not land inside the print.
    uint16_t code = above ? items.front() : items.back();
    item_pos* p = item_position(code);
    if (!p) return false;
    std::string stmt = n > 1 ? "\tskip " + std::to_string(n) : "\tskip";
    int at = above ? open_line_at(L, p->stmt_line, p->stmt_col)
                   : open_line_at(L, p->next_line, p->next_col);
    L.insert(L.begin() + at, stmt);
    // A "skip to" below aims n lines further.
    for (int i = rm.skip_slots - 1; i >= 0; --i) {
        skip_item* s = rm.skip_items[i];
        if (!s || !(s->flags & SKIP_TO)) continue;
        int start = skip_row_start(uint16_t(ITEM_SKIP | i));
        // A "skip to" that starts at or above this row aims at a place the new rows do not move.
        if (start <= row) continue;
        // Positions after the insertion moved one line down.
        int line = s->pos.stmt_line >= at ? s->pos.stmt_line + 1 : s->pos.stmt_line;
        // Only the skip's own line is searched, and its first number is the target: with n = 3,
        // "skip to 20" becomes "skip to 23".
        auto words = words_in(L, line, 0, line, int(L[size_t(line)].size()));
        for (const text_at& w : words) {
            std::string& t = L[size_t(w.line)];
            if (!std::isdigit((unsigned char)t[size_t(w.col)])) continue;
            int target = std::atoi(t.substr(size_t(w.col), size_t(w.end - w.col)).c_str());
            t.replace(size_t(w.col), size_t(w.end - w.col), std::to_string(target + n));
            break;
        }
    }
    return commit(L);
}

// Takes the row out of the layout, so the rows below move up. A row inside a longer skip lowers
// its count by one, a skip of one row is deleted, and a row with items loses them all in one
// commit. A blank row that no skip covers is refused.
bool remove_row(int row) {
    std::vector<uint16_t> items = row_items(row);
    uint16_t first = cell_code(row, 0);
    if (items.empty() && (first & ITEM_KIND_MASK) != ITEM_SKIP) {
        refuse_char(20055);
        return false;
    }
    if (items.empty()) {
        skip_item* s = rm.skip_items[first & ITEM_INDEX_MASK];
        if (s->lines > 1) return set_skip_count(first, -1, true);
        return delete_item(first);
    }
    lines_t L = section_text();
    std::vector<item_pos> pos;
    for (uint16_t v : items)
        if (item_pos* p = item_position(v)) pos.push_back(*p);
    // Erased from the last in the text to the first, as each erase moves only the text after it
    // and the positions still to come must hold.
    std::sort(pos.begin(), pos.end(), [](const item_pos& a, const item_pos& b) {
        return a.line != b.line ? a.line > b.line : a.col > b.col;
    });
    for (const item_pos& p : pos) {
        // The first item of a statement is erased from the statement's start, so the keyword goes
        // with it; a later item is erased from its own start.
        if (p.first && p.last) erase_range(L, p.stmt_line, p.stmt_col, p.next_line, p.next_col);
        else if (p.first) erase_range(L, p.stmt_line, p.stmt_col, p.next_line, p.next_col);
        else erase_range(L, p.line, p.col, p.next_line, p.next_col);
    }
    return commit(L);
}

bool move_item(uint16_t code, int col) { return set_item_col(code, col); }

// Exchanges the columns of two different text or expression items; anything else is refused.
// Normally each takes the other's first column, but two items on one row with only blanks between
// them are placed by their widths so they cannot overlap.
bool swap_items(int row1, int col1, int row2, int col2) {
    uint16_t a = cell_code(row1, col1), b = cell_code(row2, col2);
    uint16_t ka = a & ITEM_KIND_MASK, kb = b & ITEM_KIND_MASK;
    if (a == b || (ka != ITEM_TEXT && ka != ITEM_EXPR) || (kb != ITEM_TEXT && kb != ITEM_EXPR)) {
        refuse_char(20172);
        return false;
    }
    int fa = run_first_col(row1, col1), fb = run_first_col(row2, col2);
    // Counts the cells from the first column that carry the same code, so it gives the painted
    // width, not the length of the statement's text.
    auto width = [](uint16_t code, int row, int first) {
        int w = 0;
        while (first + w < CANVAS_COLS && cell_code(row, first + w) == code) ++w;
        return w;
    };
    int wa = width(a, row1, fa), wb = width(b, row2, fb);
    int to_a = fb, to_b = fa;  // the new first columns
    if (row1 == row2) {
        // Neighbours on one row keep the pair's outer columns.
        bool a_left = fa < fb;
        // The cells from l up to but not including r lie between the two items. Items that touch
        // have none, which counts as a blank gap.
        int l = a_left ? fa + wa : fb + wb, r = a_left ? fb : fa;
        bool gap_blank = true;
        for (int c = l; c < r; ++c)
            if (cell_code(row1, c)) gap_blank = false;
        // With a at column 5, 3 wide, and b at column 10, 6 wide, b goes to 5 and a to 10 + 6 - 3
        // = 13. The pair still spans columns 5 to 15, whichever item is the wider.
        if (gap_blank) {
            if (a_left) {
                to_b = fa;
                to_a = fb + wb - wa;
            } else {
                to_a = fb;
                to_b = fa + wa - wb;
            }
        }
    }
    // Copied by value, because the first move lays the section out again and the second item is
    // then looked up by its old text position.
    item_pos pa = *item_position(a), pb = *item_position(b);
    bool a_later = pa.line != pb.line ? pa.line > pb.line : pa.col > pb.col;
    // Codes can change with the layout, so an item is found by its line and column in the text.
    // Gives 0 when no item starts there.
    auto find = [&](const item_pos& p, int row) -> uint16_t {
        for (int r = 0; r < CANVAS_ROWS; ++r) {
            (void)row;
            for (uint16_t v : row_items(r))
                if (item_pos* q = item_position(v); q && q->line == p.line && q->col == p.col) return v;
        }
        return 0;
    };
    // The item later in the text moves first, which leaves the earlier one's position valid for
    // the lookup.
    if (a_later) {
        if (!set_item_col(a, to_a)) return false;
        uint16_t nb = find(pb, row2);
        return nb && set_item_col(nb, to_b);
    }
    if (!set_item_col(b, to_b)) return false;
    uint16_t na = find(pa, row1);
    return na && set_item_col(na, to_a);
}

}  // namespace rptpaint
