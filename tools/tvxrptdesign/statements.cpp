// Statement updates and editor operations. The text is the truth: an operation finds the item's
// statement through the positions the layout noted, changes the text, and lays the section out
// again; the canvas is never patched by hand.
#include "tools/tvxrptdesign/statements.h"
#include "tools/tvxrptdesign/statement_parts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/catalogue.h"
#include "tools/tvxrptdesign/reader.h"

namespace rptpaint {

int (*choose_insert_line)() = nullptr;

namespace statement_parts {

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

void warn_update() { rpt_out.message(msg_text(20089)); }

// Removes the text between two positions; a line left blank goes, and on the last line the
// characters before the end become blanks so that what follows keeps its column.
void erase_range(lines_t& L, int l1, int c1, int l2, int c2) {
    if (L.empty() || l1 >= int(L.size())) return;
    if (l2 >= int(L.size())) {
        l2 = int(L.size()) - 1;
        c2 = int(L[size_t(l2)].size());
    }
    c1 = std::min<int>(c1, int(L[size_t(l1)].size()));
    if (l1 == l2) {
        std::string& s = L[size_t(l1)];
        c2 = std::min<int>(c2, int(s.size()));
        if (c2 > c1) s.erase(size_t(c1), size_t(c2 - c1));
        if (blank(s)) L.erase(L.begin() + l1);
        return;
    }
    std::string first = L[size_t(l1)].substr(0, size_t(c1));
    std::string last = L[size_t(l2)];
    for (int i = 0; i < c2 && i < int(last.size()); ++i)
        if (!std::isspace((unsigned char)last[size_t(i)])) last[size_t(i)] = ' ';
    L.erase(L.begin() + l1, L.begin() + l2 + 1);
    int at = l1;
    if (!blank(first)) L.insert(L.begin() + at++, first);
    if (!blank(last)) L.insert(L.begin() + at, last);
}

void insert_text(lines_t& L, int line, int col, const std::string& text) {
    if (line >= int(L.size())) {
        L.push_back(text);
        return;
    }
    std::string& s = L[size_t(line)];
    s.insert(size_t(std::min<int>(col, int(s.size()))), text);
}

// The text from the column moves to a new line after it, behind two tabs.
void split_line(lines_t& L, int line, int col) {
    if (line >= int(L.size())) return;
    std::string rest = L[size_t(line)].substr(size_t(col));
    L[size_t(line)].erase(size_t(col));
    L.insert(L.begin() + line + 1, "\t\t" + rest);
}

std::vector<text_at> words_in(const lines_t& L, int l1, int c1, int l2, int c2) {
    std::vector<text_at> out;
    for (int l = l1; l <= l2 && l < int(L.size()); ++l) {
        const std::string& s = L[size_t(l)];
        int from = l == l1 ? c1 : 0, to = l == l2 ? std::min<int>(c2, int(s.size())) : int(s.size());
        for (int i = from; i < to;) {
            char c = s[size_t(i)];
            if (c == '"' || c == '\'') {
                size_t e = s.find(c, size_t(i) + 1);
                i = e == std::string::npos ? to : int(e) + 1;
            } else if (word_char(c)) {
                int b = i;
                while (i < int(s.size()) && word_char(s[size_t(i)])) ++i;
                out.push_back({l, b, i});
            } else {
                ++i;
            }
        }
    }
    return out;
}
std::string lower_word(const lines_t& L, const text_at& w) {
    std::string t = L[size_t(w.line)].substr(size_t(w.col), size_t(w.end - w.col));
    for (char& c : t) c = char(std::tolower((unsigned char)c));
    return t;
}

// Writes the changed text back and lays the section out again.
bool commit(const lines_t& L) {
    if (!set_section_text(L)) {
        rpt_out.message(msg_text(20090));
        return false;
    }
    relayout();
    return true;
}

int print_column(int canvas_col) { return canvas_col - rm.rpt_margin + 1; }

bool row_has_items(int row, uint16_t except) {
    for (int c = 0; c < CANVAS_COLS; ++c) {
        uint16_t code = cell_code(row, c);
        uint16_t kind = code & ITEM_KIND_MASK;
        if ((kind == ITEM_TEXT || kind == ITEM_EXPR) && code != except) return true;
        // Items hidden under another on a cell count too.
        const cell_queue& q = cell_queues[row + 1][c + 1];
        for (cell_node* n = q.head; n; n = n->next)
            if (n->value != except && (n->value & ITEM_KIND_MASK) != ITEM_SKIP) return true;
    }
    return false;
}

// The item codes of a row's texts and expressions, one each, in canvas order.
std::vector<uint16_t> row_items(int row) {
    std::vector<uint16_t> out;
    for (int c = 0; c < CANVAS_COLS; ++c) {
        const cell_queue& q = cell_queues[row + 1][c + 1];
        for (cell_node* n = q.head; n; n = n->next)
            if (std::find(out.begin(), out.end(), n->value) == out.end()) out.push_back(n->value);
    }
    return out;
}

int skip_row_start(uint16_t code) {
    for (int r = 0; r < CANVAS_ROWS; ++r)
        if (cell_code(r, 0) == code) return r;
    return -1;
}

// The line where a statement inserted at a text position goes: the line is split there when
// text precedes the position.
int open_line_at(lines_t& L, int line, int col) {
    if (line >= int(L.size())) return int(L.size());
    const std::string& s = L[size_t(line)];
    size_t at = size_t(std::min<int>(col, int(s.size())));
    if (!blank(s.substr(0, at))) {
        // Nothing after the position: the statement goes on the next line.
        if (!blank(s.substr(at))) split_line(L, line, col);
        return line + 1;
    }
    return line;
}

// Where a new statement for an empty row goes (the line index), after writing a skip for the
// empty rows above it; -1 when the developer chose no line.
int seek_row_position(lines_t& L, int row) {
    int found = -1;
    for (int r = row - 1; r >= 0 && found < 0; --r)
        for (int c = 0; c < CANVAS_COLS; ++c)
            if (cell_code(r, c)) {
                found = r;
                break;
            }
    int at;
    if (found < 0) {
        int chosen = choose_insert_line ? choose_insert_line() : int(L.size());
        if (chosen < 0) return -1;
        at = std::min<int>(chosen, int(L.size()));
    } else {
        // Past the statement of the row's last item.
        item_pos* last = nullptr;
        for (int c = CANVAS_COLS - 1; c >= 0 && !last; --c)
            if (uint16_t code = cell_code(found, c)) last = item_position(code);
        if (!last) return -1;
        at = open_line_at(L, last->next_line, last->next_col);
    }
    int gap = row - found - 1;
    if (gap > 0) {
        L.insert(L.begin() + at, gap > 1 ? "\tskip " + std::to_string(gap) : std::string("\tskip"));
        ++at;
    }
    return at;
}

}  // namespace statement_parts

using namespace statement_parts;

uint16_t cell_code(int row, int col) {
    if (row < 0 || row >= CANVAS_ROWS || col < 0 || col >= CANVAS_COLS) return 0;
    return rm.canvas[row + 1][col + 1];
}

int run_first_col(int row, int col) {
    uint16_t code = cell_code(row, col);
    while (col > 0 && cell_code(row, col - 1) == code) --col;
    return col;
}

item_pos* item_position(uint16_t code) {
    int index = code & ITEM_INDEX_MASK;
    switch (code & ITEM_KIND_MASK) {
        case ITEM_EXPR: return index < rm.expr_slots && rm.expr_items[index] ? &rm.expr_items[index]->pos : nullptr;
        case ITEM_TEXT: return index < rm.text_slots && rm.text_items[index] ? &rm.text_items[index]->pos : nullptr;
        case ITEM_SKIP: return index < rm.skip_slots && rm.skip_items[index] ? &rm.skip_items[index]->pos : nullptr;
    }
    return nullptr;
}

void relayout() { load_section_code(false); }

std::vector<std::string> section_text() {
    lines_t L;
    for (int i = 0; i < rm.line_count; ++i) {
        std::string l = rm.src_lines[i];
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        L.push_back(l);
    }
    return L;
}

bool set_section_text(const std::vector<std::string>& lines) { return set_section_lines(lines); }

namespace statement_parts {

// The statement position of an item that a change works on: null, with the message shown, when
// the item has none.
item_pos* statement_of(uint16_t code) {
    item_pos* p = item_position(code);
    if (!p) rpt_out.message(msg_text(20088));
    return p;
}

// The statement text of an item is removed (see delete_item); the position where the item's
// statement stood is left in *stmt_line.
bool erase_item(lines_t& L, uint16_t code, int* stmt_line) {
    item_pos* p = statement_of(code);
    if (!p) return false;
    item_pos pos = *p;
    if (stmt_line) {
        const std::string& s = L[size_t(pos.stmt_line)];
        *stmt_line = blank(s.substr(0, size_t(pos.stmt_col))) ? pos.stmt_line : pos.stmt_line + 1;
    }
    if ((code & ITEM_KIND_MASK) == ITEM_SKIP || (pos.first && pos.last)) {
        erase_range(L, pos.stmt_line, pos.stmt_col, pos.next_line, pos.next_col);
    } else {
        erase_range(L, pos.line, pos.col, pos.next_line, pos.next_col);
        // The statement keeps leaving its line open.
        if (!pos.first && pos.last && pos.open) insert_text(L, pos.line, pos.col, "no new_line ");
    }
    return true;
}

}  // namespace statement_parts

bool delete_item(uint16_t code) {
    lines_t L = section_text();
    if (!erase_item(L, code, nullptr)) return false;
    return commit(L);
}

bool set_item_literal(uint16_t code, const std::string& text) {
    item_pos* p = item_position(code);
    if (!p || (code & ITEM_KIND_MASK) != ITEM_TEXT) return false;
    lines_t L = section_text();
    std::string& s = L[size_t(p->line)];
    size_t c = size_t(p->col);
    size_t d = c;
    while (d < s.size() && std::isdigit((unsigned char)s[d])) ++d;
    if (d > c && d < s.size()) {  // a repeat literal: the count changes
        s.replace(c, d - c, std::to_string(text.size()));
    } else if (c < s.size() && (s[c] == '"' || s[c] == '\'')) {
        size_t e = s.find(s[c], c + 1);
        if (e == std::string::npos) e = s.size();
        s.replace(c + 1, e - c - 1, text);
    } else {
        warn_update();
        return false;
    }
    return commit(L);
}

bool set_item_col(uint16_t code, int canvas_col) {
    item_pos* p = statement_of(code);
    if (!p) return false;
    int n = print_column(canvas_col);
    if (n < 1) return true;
    lines_t L = section_text();
    if (p->has_col) {
        auto words = words_in(L, p->expr_line, p->expr_col, p->end_line, p->end_col);
        for (size_t i = 0; i < words.size(); ++i)
            if (lower_word(L, words[i]) == "col" && i + 1 < words.size() &&
                std::isdigit((unsigned char)L[size_t(words[i + 1].line)][size_t(words[i + 1].col)])) {
                const text_at& w = words[i + 1];
                L[size_t(w.line)].replace(size_t(w.col), size_t(w.end - w.col), std::to_string(n));
                return commit(L);
            }
        warn_update();
        return false;
    }
    insert_text(L, p->end_line, p->end_col, " in col " + std::to_string(n));
    return commit(L);
}

int item_attrs(uint16_t code) {
    item_pos* p = item_position(code);
    if (!p) return 0;
    lines_t L = section_text();
    int bits = 0;
    for (const text_at& w : words_in(L, p->expr_line, p->expr_col, p->end_line, p->end_col)) {
        std::string t = lower_word(L, w);
        if (t == "bold") bits |= TEXT_BOLD;
        if (t == "underline" || t == "underlined") bits |= TEXT_UNDERLINE;
    }
    return bits;
}

bool set_item_attrs(uint16_t code, int bits) {
    item_pos* p = statement_of(code);
    if (!p) return false;
    std::string words = std::string(bits & TEXT_BOLD ? "bold " : "") + (bits & TEXT_UNDERLINE ? "underlined" : "");
    lines_t L = section_text();
    auto found = words_in(L, p->expr_line, p->expr_col, p->end_line, p->end_col);
    std::vector<text_at> old;
    for (const text_at& w : found) {
        std::string t = lower_word(L, w);
        if (t == "bold" || t == "underline" || t == "underlined") old.push_back(w);
    }
    if (old.empty()) {
        if (words.empty()) return true;
        if (words.back() == ' ') words.pop_back();
        insert_text(L, p->end_line, p->end_col, " " + words);
        return commit(L);
    }
    // Removed from the last, so the earlier positions hold; the new words take the first's place.
    for (size_t i = old.size(); i-- > 1;) {
        std::string& s = L[size_t(old[i].line)];
        size_t e = size_t(old[i].end);
        while (e < s.size() && s[e] == ' ') ++e;
        s.erase(size_t(old[i].col), e - size_t(old[i].col));
    }
    std::string& s = L[size_t(old[0].line)];
    s.replace(size_t(old[0].col), size_t(old[0].end - old[0].col), words);
    return commit(L);
}

// The picture clause among an item's words: true with `pic` at its PIC (PICTURE) word and `value`
// at the word after it and an optional IS (words.size() where the item ends first).
static bool pic_clause(const lines_t& L, const std::vector<text_at>& words, size_t& pic, size_t& value) {
    for (size_t i = 0; i < words.size(); ++i) {
        std::string t = lower_word(L, words[i]);
        if (t != "pic" && t != "picture") continue;
        size_t j = i + 1;
        if (j < words.size() && lower_word(L, words[j]) == "is") ++j;
        pic = i;
        value = j;
        return true;
    }
    return false;
}

std::string item_pic(uint16_t code) {
    item_pos* p = item_position(code);
    if (!p) return "";
    lines_t L = section_text();
    auto words = words_in(L, p->expr_line, p->expr_col, p->end_line, p->end_col);
    size_t i = 0, j = 0;
    if (!pic_clause(L, words, i, j) || j >= words.size()) return "";
    // The picture runs to the next blank.
    const std::string& s = L[size_t(words[j].line)];
    size_t e = s.find_first_of(" \t", size_t(words[j].col));
    return s.substr(size_t(words[j].col), e == std::string::npos ? std::string::npos : e - size_t(words[j].col));
}

bool set_item_pic(uint16_t code, const std::string& pic) {
    item_pos* p = statement_of(code);
    if (!p) return false;
    lines_t L = section_text();
    auto words = words_in(L, p->expr_line, p->expr_col, p->end_line, p->end_col);
    size_t i = 0, j = 0;
    if (pic_clause(L, words, i, j) && j < words.size() && words[j].line == words[i].line) {
        std::string& s = L[size_t(words[j].line)];
        size_t b = size_t(words[j].col);
        size_t e = s.find_first_of(" \t", b);
        if (e == std::string::npos) e = s.size();
        if (pic.empty()) {
            size_t from = size_t(words[i].col);
            while (from > 0 && s[from - 1] == ' ') --from;
            s.erase(from, e - from);
        } else {
            s.replace(b, e - b, pic);
        }
        return commit(L);
    }
    if (pic.empty()) return true;
    insert_text(L, p->end_line, p->end_col, " pic " + pic);
    return commit(L);
}

bool replace_item_expr(uint16_t code, const std::string& text) {
    item_pos* p = statement_of(code);
    if (!p) return false;
    lines_t L = section_text();
    item_pos pos = *p;
    if (pos.expr_line == pos.line) {
        L[size_t(pos.line)].replace(size_t(pos.col), size_t(pos.expr_col - pos.col), text);
    } else {
        erase_range(L, pos.line, pos.col, pos.expr_line, pos.expr_col);
        insert_text(L, pos.line, pos.col, text);
    }
    return commit(L);
}

bool set_skip_count(uint16_t code, int n, bool add) {
    item_pos* p = item_position(code);
    if (!p || (code & ITEM_KIND_MASK) != ITEM_SKIP) {
        warn_update();
        return false;
    }
    lines_t L = section_text();
    auto words = words_in(L, p->stmt_line, p->stmt_col + 4, p->end_line, p->end_col);
    for (const text_at& w : words) {
        std::string& s = L[size_t(w.line)];
        if (!std::isdigit((unsigned char)s[size_t(w.col)])) continue;
        int count = std::atoi(s.substr(size_t(w.col), size_t(w.end - w.col)).c_str());
        int now = add ? count + n : n;
        if (now <= 0) break;
        s.replace(size_t(w.col), size_t(w.end - w.col), std::to_string(now));
        return commit(L);
    }
    bool has_number = false;
    for (const text_at& w : words)
        if (std::isdigit((unsigned char)L[size_t(w.line)][size_t(w.col)])) has_number = true;
    int now = add ? n + 1 : n;
    if (has_number || now <= 0) {
        warn_update();
        return false;
    }
    insert_text(L, p->stmt_line, p->stmt_col + 4, " " + std::to_string(now));
    return commit(L);
}

}  // namespace rptpaint
