// The WHERE-conditions wizard's clause logic: a where clause normalised to one condition per
// line, read into a grid of fields by nine criteria columns (the conditions of a column joined
// by AND, the columns by OR) and written back as clause text. A clause the grid cannot hold
// whole is refused, so that nothing of it is lost or widened.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "screen/form.h"
#include "screen/keys.h"
#include "screen/menu.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "tools/enq/scanner.h"
#include "tools/tvxquerydef/exprscreen.h"
#include "tools/tvxquerydef/querydef.h"

// Turns a clause into the table qd_grid and back, and runs the screen on which the cells are
// edited. where_wizard calls grid_start, then where_to_grid, which normalises and checks a copy of
// the lines, cuts it up with where_read_part and files the conditions through grid_put_condition.
// Cells are plain text, with [AND] between the conditions of one cell. On Accept where_from_grid
// writes them out as bracketed lines. qd_grid, rs and gs are shared state: grid_start resets the
// first two and needs field_choices filled, and gs is set just while where_wizard runs.
criteria_grid qd_grid;

namespace {

constexpr size_t CELL_CHARS = 300, MAX_ROWS = 400, MAX_WORDS = 600, MAX_TEXT = 2700, BREAK_AT = 70;
const char* const AND_MARK = "[AND]";

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The word of a token as the wizard keeps it: alpha literals quoted again.
std::string token_word(const enq_scanner& sc, int32_t code) {
    if (code != TOK_ALPHA) return sc.token;
    // A one-character literal gets single quotes, other lengths double quotes. With its quotes on,
    // a literal that spells AND cannot match a connector.
    return sc.token.size() == 1 ? "'" + sc.token + "'" : "\"" + sc.token + "\"";
}

// Carries over between where_read_part calls: a relation or connector ends the part before it and
// waits in pending as the next one. It must be reset before a new clause is read.
struct read_state {
    std::string pending;
    bool has_pending = false, not_flag = false, in_between = false;
} rs;

}  // namespace

// Upper-cases word on a match; otherwise leaves it alone and returns 0. A negated relation shares
// the code of the plain one, so the negation shows in the text alone.
int relation_text(std::string& word) {
    static const struct {
        const char* text;
        int code;
    } table[] = {{">", 19},        {"NOT >", 19},  {">=", 20},          {"NOT >=", 20},  {"<", 17},
                 {"NOT <", 17},    {"<=", 18},     {"NOT <=", 18},      {"=", 21},       {"NOT =", 21},
                 {"<>", 22},       {"NOT <>", 22}, {"!=", 22},          {"NOT !=", 22},  {"BETWEEN", 11},
                 {"NOT BETWEEN", 11}, {"IN", 24},  {"NOT IN", 24},      {"LIKE", 9},     {"NOT LIKE", 9},
                 {"NOT", 7}};
    std::string u = upper(word);
    for (auto& t : table)
        if (u == t.text) {
            word = u;
            return t.code;
        }
    return 0;
}

int connector_code(std::string& word) {
    std::string u = upper(word);
    if (u == "AND" || u == "OR") {
        word = u;
        return u == "AND" ? 10 : 25;
    }
    return 0;
}

// Codes a word: 5 and 6 for the brackets, 10 and 25 for AND and OR, a relation's own code, and 13
// for operands and the rest.
int where_token_kind(std::string& word) {
    if (word == "(") return 5;
    if (word == ")") return 6;
    if (int c = connector_code(word)) return c;
    if (int r = relation_text(word)) return r;
    return 13;
}

// Reads the next operand, relation or connector into out and returns 0, or 115 at the end of the
// clause. AGE NOT BETWEEN 1 AND 5 OR SIZE = 2 comes out as AGE, NOT BETWEEN, 1 AND 5, OR, SIZE, =,
// 2. With reset true it clears rs and reads nothing.
int where_read_part(enq_scanner& sc, std::string& out, bool reset) {
    if (reset) {
        rs = read_state{};
        return 0;
    }
    out.clear();
    if (rs.has_pending) {
        out = rs.not_flag && rs.pending.compare(0, 4, "NOT ") != 0 ? "NOT " + rs.pending : rs.pending;
        rs.has_pending = rs.not_flag = false;
        return 0;
    }
    for (;;) {
        int32_t code = sc.next_token();
        if (code == TOK_EOF || code == ET_COMMENT) return out.empty() ? 115 : 0;
        std::string word = token_word(sc, code);
        std::string w = word;
        int r = code == TOK_ALPHA ? 0 : relation_text(w);
        if (r == 7) {
            // NOT is remembered and put on the next relation, so NOT AGE = 1 reads as AGE, NOT =,
            // 1. A second NOT before that relation cancels the first.
            rs.not_flag = !rs.not_flag;
            continue;
        }
        if (r) {
            rs.pending = w;
            rs.has_pending = true;
            if (r == 11) rs.in_between = true;
            if (out.empty()) continue;  // the relation alone is the next part
            return 0;
        }
        int k = code == TOK_ALPHA ? 0 : connector_code(w);
        // The first AND after BETWEEN joins its two bounds and stays inside the value; the one
        // after that is a connector again.
        if (k == 10 && rs.in_between) {
            out += (out.empty() ? "" : " ") + w;
            rs.in_between = false;
            continue;
        }
        if (k) {
            rs.pending = w;
            rs.has_pending = true;
            if (out.empty()) continue;
            return 0;
        }
        out += (out.empty() ? "" : " ") + word;
    }
}

namespace {

int row_of(const std::string& field) {
    std::string f = qd_lower(field);
    for (size_t i = 0; i < qd_grid.rows.size(); ++i)
        if (qd_lower(qd_grid.rows[i]) == f) return int(i);
    return -1;
}

}  // namespace

// rows, types and marks run in parallel, and each of the nine cell columns has one entry per row.
// Whoever adds a row must extend them all, as grid_put_condition does.
void grid_start() {
    qd_grid = criteria_grid{};
    for (const field_choice& c : field_choices) {
        qd_grid.rows.push_back(c.text);
        qd_grid.types.push_back(c.type);
        qd_grid.marks.push_back(c.in_select);
    }
    for (auto& col : qd_grid.cells) col.assign(qd_grid.rows.size(), "");
    qd_grid.or_group = 1;
    qd_grid.current = 1;
    rs = read_state{};
}

// Adds a condition to the column that or_group points at; connector is the word that follows the
// condition. AGE = 1 AND SIZE = 2 OR AGE = 3 puts = 1 and = 2 into column 1, rows AGE and SIZE,
// and = 3 into column 2, row AGE. On -1 the grid may be partly filled, so the caller has to give
// up the whole clause.
int grid_put_condition(const std::string& field, const std::string& relation, const std::string& value,
                       const std::string& connector, bool reset) {
    if (reset) {
        qd_grid.or_group = 1;
        return 0;
    }
    int row = row_of(field);
    if (row < 0) {
        if (qd_grid.rows.size() >= MAX_ROWS) return -1;
        qd_grid.rows.push_back(qd_lower(field));
        qd_grid.types.push_back(0);
        qd_grid.marks.push_back(true);
        for (auto& col : qd_grid.cells) col.push_back("");
        row = int(qd_grid.rows.size()) - 1;
    }
    // or_group counts from 1. The 6 in the size test below covers the five characters of [AND] and
    // the blank between relation and value.
    std::string& cell = qd_grid.cells[size_t(qd_grid.or_group - 1)][size_t(row)];
    // A condition that does not fit its cell refuses the clause instead of being dropped,
    // which would widen the rows it selects.
    if (relation.size() + value.size() + 6 >= CELL_CHARS - cell.size()) return -1;
    if (!cell.empty()) cell += AND_MARK;
    cell += relation + " " + value;
    if (upper(connector) == "OR") {
        // A tenth alternative has no column of its own: refused rather than joined by AND.
        if (qd_grid.or_group >= 9) return -1;
        ++qd_grid.or_group;
    }
    return 0;
}

namespace {

// removed marks a word as gone without shifting the others, so the indices from matching() hold
// until pack() erases the marked words.
struct word {
    std::string text;
    int kind = 13;
    bool removed = false;
};

bool is_relation(int kind) { return (kind >= 17 && kind <= 22) || kind == 9 || kind == 11 || kind == 24; }

// The index of the ")" that closes the "(" at i, or -1.
int matching(const std::vector<word>& w, size_t i) {
    int depth = 0;
    for (size_t j = i; j < w.size(); ++j) {
        if (w[j].removed) continue;
        if (w[j].kind == 5) ++depth;
        if (w[j].kind == 6 && --depth == 0) return int(j);
    }
    return -1;
}

// Whether a word left between the brackets at i and j is one that `p` looks for.
template <class P>
bool any_inside(const std::vector<word>& w, size_t i, int j, P p) {
    for (int k = int(i) + 1; k < j; ++k)
        if (!w[size_t(k)].removed && p(w[size_t(k)])) return true;
    return false;
}

// Merges the words i to j into one word of kind 13.
void merge(std::vector<word>& w, size_t i, size_t j) {
    std::string text;
    for (size_t k = i; k <= j; ++k) {
        if (w[k].removed) continue;
        text += (text.empty() ? "" : " ") + w[k].text;
        if (k > i) w[k].removed = true;
    }
    w[i].text = text;
    w[i].kind = 13;
}

void pack(std::vector<word>& w) {
    w.erase(std::remove_if(w.begin(), w.end(), [](const word& x) { return x.removed; }), w.end());
}

// The clause's lines as one text for the scanner, ended as a statement.
std::string where_text(const std::array<std::string, 9>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text + "//\n";
}

}  // namespace

// Rewrites the clause with one condition and its connector to a line. Returns 0, with lines
// unchanged, when brackets do not pair, a BETWEEN lacks its AND, a limit is passed or an OR stays
// inside brackets.
int where_normalise(std::array<std::string, 9>& lines) {
    std::string text = where_text(lines);
    enq_diag diag;
    bool error = false;
    enq_scanner sc(diag, error);
    sc.open_text(text, "where");
    std::vector<word> w;
    size_t total = 0;
    for (;;) {
        int32_t code = sc.next_token();
        if (code == TOK_EOF || code == ET_COMMENT) break;
        word x;
        x.text = token_word(sc, code);
        x.kind = code == TOK_ALPHA ? 13 : where_token_kind(x.text);
        total += x.text.size();
        if (w.size() >= MAX_WORDS || total > MAX_TEXT) return 0;
        w.push_back(x);
    }
    sc.close_enq();
    // 1. Brackets around no relation: an argument list or a bracketed term.
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i].removed || w[i].kind != 5) continue;
        int j = matching(w, i);
        if (j < 0) return 0;
        // IN ( 1 , 2 ) becomes IN and one word here, while ( AGE = 1 ) keeps its brackets for step
        // 3.
        if (!any_inside(w, i, j, [](const word& x) { return is_relation(x.kind); })) merge(w, i, size_t(j));
    }
    pack(w);
    // 2. One word per condition: from its first operand to its AND (outside a BETWEEN), OR or ")".
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i].kind != 13) continue;
        bool between = false;
        size_t j = i;
        // In AGE BETWEEN 1 AND 5 AND SIZE = 2 the first AND clears between and is taken in, and
        // the second ends the condition, which leaves AGE BETWEEN 1 AND 5 as one word.
        for (; j + 1 < w.size(); ++j) {
            const word& n = w[j + 1];
            if (n.kind == 11) between = true;
            if (n.kind == 10 && between) {
                between = false;
                continue;
            }
            if (n.kind == 10 || n.kind == 25 || n.kind == 6) break;
        }
        if (between) return 0;
        merge(w, i, j);
        // Packing at once puts the connector or bracket right after i, where the loop goes on.
        pack(w);
    }
    // 3. Brackets around no OR are removed.
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i].removed || w[i].kind != 5) continue;
        int j = matching(w, i);
        if (j < 0) return 0;
        if (!any_inside(w, i, j, [](const word& x) { return x.kind == 25; })) w[i].removed = w[size_t(j)].removed = true;
    }
    pack(w);
    // Brackets still here enclose an OR, as in AGE = 1 AND ( SIZE = 2 OR SIZE = 3 ). The grid has
    // AND inside a column and OR between columns, so it has no place for them.
    for (const word& x : w)
        if (x.kind == 5 || x.kind == 6) return 0;
    // 5. Back into the lines: a new line after every AND and OR.
    std::array<std::string, 9> out;
    size_t n = 0;
    for (const word& x : w) {
        if (n >= out.size()) return 0;
        if (out[n].size() + x.text.size() + 1 >= CELL_CHARS) return 0;
        out[n] += x.text + " ";
        if (x.kind == 10 || x.kind == 25) ++n;
    }
    lines = out;
    return 1;
}

// Returns 1 when the grid holds the whole clause, an empty one included, and 0 after a message. It
// works on a copy, so the caller's lines stay as they were.
int where_to_grid(std::array<std::string, 9>& lines) {
    bool empty = std::all_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find_first_not_of(' ') == std::string::npos; });
    if (empty) return 1;
    std::array<std::string, 9> copy = lines;
    // The normalised text is new text, so it has to parse as well before it is read into the grid.
    if (!where_normalise(copy) || where_lines_check(copy) < 0) {
        msg_printf("%s", qd_msg(15430));
        return 0;
    }
    std::string text = where_text(copy);
    enq_diag diag;
    bool error = false;
    enq_scanner sc(diag, error);
    sc.open_text(text, "where");
    std::string part;
    where_read_part(sc, part, true);
    grid_put_condition("", "", "", "", true);
    bool ok = false;
    for (;;) {
        std::string field, relation, value, connector;
        if (where_read_part(sc, field, false) != 0) break;
        if (where_read_part(sc, relation, false) != 0) break;
        std::string r = relation;
        if (!relation_text(r) || r == "NOT") break;
        if (where_read_part(sc, value, false) != 0) break;
        int at_end = where_read_part(sc, connector, false);
        // The one way to success: the text ends right after a whole condition. The other ways out
        // of the loop leave ok false, and a half-filled grid is then refused.
        if (at_end == 115) {
            ok = grid_put_condition(field, relation, value, "", false) == 0;
            break;
        }
        std::string c = connector;
        if (!connector_code(c)) break;
        if (grid_put_condition(field, relation, value, c, false) != 0) break;
    }
    sc.close_enq();
    if (!ok) {
        msg_printf("%s", qd_msg(15430));
        return 0;
    }
    return 1;
}

// Appends text to lines, starting at index line behind what that line already holds, in pieces of
// at most 71 characters. Returns the index of the last line used, or -1 when the nine do not
// suffice. The cuts drop no characters, so the pieces joined give the text again.
int lines_append_broken(std::array<std::string, 9>& lines, const std::string& text, int line) {
    std::string rest = text;
    while (!rest.empty()) {
        if (line >= 9) return -1;
        size_t cut = rest.size();
        if (rest.size() > BREAK_AT) {
            cut = 0;
            static const char* const words[] = {"AND", "INPUT", "input", "ABS", "abs", "CONCAT", "concat",
                                                "SUBSTRING", "substring", "HELP IS", "help is", "PROMPT IS", "prompt is"};
            for (const char* k : words) {
                size_t len = std::strlen(k);
                // Keeps the rightmost listed word whose last letter falls in positions 9 to 71 and
                // cuts before it: an AND at offset 60 ends at 63, so 60 characters stay and the
                // next line starts with AND.
                for (size_t at = rest.find(k); at != std::string::npos; at = rest.find(k, at + 1)) {
                    size_t last = at + len;  // position (1-based) of the last letter
                    if (last >= 9 && last <= 71 && at > cut) cut = at;
                }
            }
            // Without such a word the cut goes after the last blank, bracket or operator in the
            // first 71 characters.
            if (cut == 0) {
                for (size_t i = std::min<size_t>(71, rest.size()); i-- > 0;)
                    if (std::strchr(" ()+*/", rest[i])) {
                        cut = i + 1;
                        break;
                    }
            }
            // An unbroken run is cut at 68; a cut of 0 would leave rest as it is.
            if (cut == 0) cut = 68;
        }
        lines[size_t(line)] += rest.substr(0, cut);
        rest.erase(0, cut);
        if (!rest.empty()) ++line;
    }
    return line;
}

// A column needs an outer pair of brackets when it holds more than one condition, be it in two
// rows or joined by [AND] in one cell.
bool column_is_compound(int column) {
    int filled = 0;
    for (const std::string& c : qd_grid.cells[size_t(column - 1)]) {
        if (c.empty()) continue;
        ++filled;
        if (c.find(AND_MARK) != std::string::npos) return true;
    }
    return filled > 1;
}

// Writes the columns out with AND inside a column and OR between the filled ones. With = 1 for AGE
// and = 2 for SIZE in column 1 and = 3 for AGE in column 2, the lines are ( ( AGE = 1 ) AND, then
// ( SIZE = 2 ) ) OR, then ( AGE = 3 ). An empty grid gives nine empty lines; on -1 out is not
// touched.
int where_from_grid(std::array<std::string, 9>& out) {
    std::array<std::string, 9> lines;
    int line = -1;
    bool any = false;
    for (int col = 1; col <= 9; ++col) {
        bool compound = column_is_compound(col);
        bool first_in_column = true;
        auto& cells = qd_grid.cells[size_t(col - 1)];
        for (size_t row = 0; row < cells.size(); ++row) {
            const std::string& cell = cells[row];
            if (cell.empty()) continue;
            size_t at = 0;
            while (at <= cell.size()) {
                size_t end = cell.find(AND_MARK, at);
                std::string cond = cell.substr(at, end == std::string::npos ? std::string::npos : end - at);
                at = end == std::string::npos ? cell.size() + 1 : end + std::strlen(AND_MARK);
                // Too many lines for the nine: refused, so that a clause is never cut short.
                if (line + 1 >= 9) {
                    msg_printf("%s", qd_msg(15478));
                    return -1;
                }
                // The bracket of the previous condition is closed here, once its connector is
                // known, because both go at the end of its last line.
                if (line >= 0) lines[size_t(line)] += first_in_column ? " ) OR" : " ) AND";
                std::string text = std::string(first_in_column && compound ? "( ( " : "( ") + qd_grid.rows[row] + " " + cond;
                line = lines_append_broken(lines, text, line + 1);
                if (line < 0) {
                    msg_printf("%s", qd_msg(15478));
                    return -1;
                }
                first_in_column = false;
                any = true;
            }
        }
        // A compound column ends in two brackets: one is added here, the other with the next OR or
        // after the last column.
        if (!first_in_column && compound) lines[size_t(line)] += " )";
    }
    if (any) lines[size_t(line)] += " )";
    out = lines;
    return 0;
}

// --- The grid screen ----------------------------------------------------------------------------

namespace {

constexpr int FIELD_WIDTH = 25, FIRST_CRIT_POS = 28, PANE_WIDTH = 77, GRID_ROW = 3, GRID_ROWS = 17;

// pos and width are indexed by the column number, 1 to 9, so entry 0 is unused; first and last are
// the columns in view.
struct grid_screen {
    scr_window* w = nullptr;
    list_pane pane;
    int first = 1, last = 1;
    std::array<int, 10> pos{}, width{};
};
grid_screen* gs = nullptr;

// The condition builder on the current row's field: the relation and value built, trailing
// blank dropped; empty when abandoned.
std::string build_condition() {
    std::string out;
    int count = int(qd_grid.rows.size());
    if (!gs || count == 0) return out;
    size_t row = size_t(std::clamp(gs->pane.current, 0, count - 1));
    if (!criterion_builder(qd_grid.rows[row], qd_grid.types[row], out)) out.clear();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The width a cell needs when shortened after its first [AND]: a mark at offset 3 gives 10, that
// is 3 characters, 5 for the mark and 2 dots.
int and_join_width(const std::string& t) {
    size_t at = t.find(AND_MARK);
    return at == std::string::npos ? int(t.size()) : int(at) + 7;
}

// Sets widths and positions and scrolls the current column into view. With all widths at 10,
// columns 1 to 4 stand at 28, 40, 52 and 64; a fifth at 76 would reach 88, past the limit of 77.
void grid_layout() {
    for (int c = 1; c <= 9; ++c) {
        int wdt = 10;
        for (const std::string& cell : qd_grid.cells[size_t(c - 1)]) wdt = std::max(wdt, and_join_width(cell));
        gs->width[size_t(c)] = wdt;
    }
    if (qd_grid.current < gs->first || qd_grid.current > gs->last) gs->first = qd_grid.current;
    int p = FIRST_CRIT_POS;
    gs->last = gs->first;
    gs->pos[size_t(gs->first)] = p;
    for (int c = gs->first + 1; c <= 9; ++c) {
        int next = p + gs->width[size_t(c - 1)] + 2;
        if (next + gs->width[size_t(c)] + 2 >= PANE_WIDTH) break;
        gs->pos[size_t(c)] = p = next;
        gs->last = c;
    }
    // Wider cells can push out a current column that was in view before; it is then shown by
    // itself.
    if (qd_grid.current > gs->last) {
        gs->first = gs->last = qd_grid.current;
        gs->pos[size_t(qd_grid.current)] = FIRST_CRIT_POS;
    }
}

void grid_header_paint() {
    win_clear_area_i(gs->w, 2, 0, 1, SCR_NOMINAL_COLS, 1);
    win_print(gs->w, 0x10, 2, 2, "Field");
    for (int c = gs->first; c <= gs->last; ++c) {
        if (c > gs->first) win_print(gs->w, 0, 2, gs->pos[size_t(c)] - 2, "OR");
        char title[16];
        std::snprintf(title, sizeof title, "Criteria%d", c);
        win_print(gs->w, c == qd_grid.current ? 0x20 : 0x10, 2, gs->pos[size_t(c)] + 1, title);
    }
}

// Paints one field and its cells in view. grid_layout leaves room for a cell without [AND], so
// just longer chains are shortened: = 1[AND]= 2[AND]= 3 shows as = 1[AND].. in a column 10 wide.
void grid_row_paint(scr_window* w, int row, int col, int index, int current, int width) {
    win_put(w, 0, row, col, "", width);
    if (index < 0) return;
    std::string field = std::string(qd_grid.marks[size_t(index)] ? "*" : " ") + qd_grid.rows[size_t(index)];
    win_put(w, index == current ? 0x20 : 0, row, col + 1, field.c_str(), FIELD_WIDTH);
    for (int c = gs->first; c <= gs->last; ++c) {
        std::string t = qd_grid.cells[size_t(c - 1)][size_t(index)];
        if (int(t.size()) > gs->width[size_t(c)]) {
            size_t at = t.find(AND_MARK);
            t = (at == std::string::npos ? t.substr(0, size_t(gs->width[size_t(c)])) : t.substr(0, at + 5)) + "..";
        }
        win_put(w, 0, row, gs->pos[size_t(c)], t.c_str(), gs->width[size_t(c)]);
    }
}

void grid_paint() {
    win_clear_area_i(gs->w, 2, 0, 19, SCR_NOMINAL_COLS, 1);
    grid_layout();
    grid_header_paint();
    gs->pane.last_top = -1;
    list_paint(gs->w, gs->pane, int(qd_grid.rows.size()), true, grid_row_paint, PANE_WIDTH);
    win_print(gs->w, 0x10, 20, std::min(gs->pos[size_t(gs->first)] + gs->width[size_t(gs->first)] / 2, 70), "AND");
}

}  // namespace

// Corrects one condition as text: 1 when the text may be stored back.
int criterion_text_edit(std::string& text) {
    std::array<std::string, 9> pieces;
    int last = lines_append_broken(pieces, text, 0);
    if (last < 0) {
        msg_printf("%s", qd_msg(15478));
        last = 8;
    }
    int n = std::max(last + 1, 1);
    // Height and top row change together, so the lower edge stays put: one piece takes 5 rows from
    // row 18, nine take 13 from row 10.
    scr_window* w = qd_window(n + 4, SCR_NOMINAL_COLS, 19 - n, 0);
    if (!w) return 0;
    win_print(w, 0x20, 1, 35, qd_msg(15447));
    // Sized once before the loop, because the form fields keep pointers into these buffers.
    std::vector<std::array<char, 78>> buf(static_cast<size_t>(n));
    std::vector<form_field> fields;
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf[size_t(i)].data(), 78, "%s", pieces[size_t(i)].c_str());
        fields.push_back({3 + i, 1, buf[size_t(i)].data(), 77, 1, 78, nullptr, 0, nullptr, nullptr, nullptr});
    }
    int r = field_entry(w, fields.data(), n, 0);
    win_delete(w);
    if (r == -1) return 0;
    std::string joined;
    size_t total = 0;
    for (auto& b : buf) {
        std::string t = b.data();
        total += t.size();
        size_t s = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
        if (s == std::string::npos) continue;
        joined += t.substr(s, e - s + 1) + " ";
    }
    if (total > 299) {
        msg_printf("%s", qd_msg(15479));
        return 0;
    }
    // Blanked text is accepted too and comes back empty, which removes the condition from its
    // cell. Other text ends in a blank that the callers strip.
    text = joined;
    return 1;
}

namespace {

std::vector<std::string> and_items;

}  // namespace

// A cell of several conditions: one corrected or deleted. 0 when the cell changed, -1 not.
int and_list_edit(std::string& cell) {
    and_items.clear();
    // The test is <= so that even an empty cell gives one item, and and_items[i] exists below.
    for (size_t at = 0; at <= cell.size();) {
        size_t end = cell.find(AND_MARK, at);
        and_items.push_back(cell.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? cell.size() + 1 : end + std::strlen(AND_MARK);
    }
    scr_window* w = qd_window(11, SCR_NOMINAL_COLS, 10, 0);
    if (!w) return -1;
    win_print(w, 0x20, 1, 30, qd_msg(15431));
    list_pane pane;
    pane.row = 3;
    pane.col = 1;
    pane.rows = 5;
    menu_item bar[] = {{9, 24, 9, 0, 0, 7, 0, nullptr, nullptr},
                       {-1, -1, 0, 0, 0, 12, 0, "&Delete", nullptr},
                       {-1, -1, 0, 0, 0, 14, 0, "&NewCriteria", nullptr}};
    int result = -1;
    for (bool done = false; !done;) {
        pane.last_top = -1;
        list_paint_texts(w, pane, and_items, true, 77);
        int r = pane_select(w, bar, 3, 0, 1, 0);
        int count = int(and_items.size());
        size_t i = size_t(std::clamp(pane.current, 0, count - 1));
        switch (r) {
        case 0:
        case 1:
        case KEY_END:
        case KEY_TEXT_DBLCLICK: {
            std::string item = and_items[i];
            // Delete skips the text editor and leaves the item empty, so the rebuild drops it;
            // with no items left the cell becomes empty.
            if (r != 1 && !criterion_text_edit(item)) {
                done = true;
                break;
            }
            if (r == 1) item.clear();
            while (!item.empty() && item.back() == ' ') item.pop_back();
            if (cell.size() - and_items[i].size() + item.size() > 288) {
                msg_printf("%s", qd_msg(15433));
                done = true;
                break;
            }
            and_items[i] = item;
            std::string rebuilt;
            for (const std::string& t : and_items)
                if (!t.empty()) rebuilt += (rebuilt.empty() ? "" : AND_MARK) + t;
            cell = rebuilt;
            result = 0;
            done = true;
            break;
        }
        case 2: {
            std::string t = build_condition();
            if (!t.empty() && cell.size() + t.size() + 5 < 298) {
                cell += AND_MARK + t;
                result = 0;
                done = true;
            }
            break;
        }
        case KEY_UP: list_line_up(pane); break;
        case KEY_DOWN: list_line_down(pane, count); break;
        case KEY_HOME: done = true; break;
        default: break;
        }
    }
    win_delete(w);
    return result;
}

// Returns 1 when lines holds the accepted clause, and 0 when the wizard could not start or was
// left without saving; lines changes in the first case alone. Storing the clause is left to the
// caller.
int where_wizard(std::array<std::string, 9>& lines) {
    std::array<std::string, 9> copy = lines;
    grid_screen s;
    gs = &s;
    s.w = qd_window(SCR_NOMINAL_ROWS - 1, SCR_NOMINAL_COLS, 0, 0);
    if (!s.w) {
        gs = nullptr;
        return 0;
    }
    win_print(s.w, 0x20, 0, 27, qd_msg(15423));
    grid_start();
    s.pane.row = GRID_ROW;
    s.pane.col = 1;
    s.pane.rows = GRID_ROWS;
    if (!where_to_grid(copy)) {
        win_delete(s.w);
        gs = nullptr;
        return 0;
    }
    menu_item bar[] = {{22, 17, 21, 0, 0, 6, 0, nullptr, nullptr},      {-1, -1, 0, 0, 0, 14, 0, "&NewCriteria", nullptr},
                       {-1, -1, 9, 0, 0, 7, 0, nullptr, nullptr},       {-1, -1, 0, 0, 0, 12, 0, "&Delete", nullptr},
                       {-1, -1, 0, 0, 0, 10, 0, "&Left", nullptr},      {-1, -1, 0, 0, 0, 11, 0, "&Right", nullptr}};
    bool changed = false;
    int result = -1;
    while (result < 0) {
        grid_paint();
        int r = pane_select(s.w, bar, 6, 0, 1, 0);
        int count = int(qd_grid.rows.size());
        int row = std::clamp(s.pane.current, 0, std::max(0, count - 1));
        // Taken anew on each turn, since the current row or column may have moved; null when the
        // grid has no rows.
        std::string* cell = count ? &qd_grid.cells[size_t(qd_grid.current - 1)][size_t(row)] : nullptr;
        auto accept = [&]() {
            std::array<std::string, 9> out;
            // A grid that needs more than nine lines leaves result at -1, so the screen stays open
            // for a correction.
            if (where_from_grid(out) != 0) return;
            lines = out;
            result = 1;
        };
        switch (r) {
        case 0: accept(); break;
        case 1: {
            if (!cell) break;
            std::string t = build_condition();
            if (t.empty()) break;
            if (cell->empty()) {
                *cell = t;
            } else if (cell->size() + t.size() < 288) {
                *cell += AND_MARK + t;
            } else {
                msg_printf("%s", qd_msg(15433));
                break;
            }
            changed = true;
            // The changed column may have grown, so the view starts at it.
            s.first = qd_grid.current;
            break;
        }
        case 2:
        case KEY_TEXT_DBLCLICK:
        case KEY_END:
            if (!cell) break;
            if (cell->find(AND_MARK) != std::string::npos) {
                if (and_list_edit(*cell) == 0) changed = true;
                break;
            }
            if (cell->empty()) {
                std::string t = build_condition();
                if (!t.empty()) {
                    *cell = t;
                    changed = true;
                    s.first = qd_grid.current;
                }
                break;
            }
            {
                std::string t = *cell;
                if (criterion_text_edit(t)) {
                    while (!t.empty() && t.back() == ' ') t.pop_back();
                    *cell = t;
                    changed = true;
                    s.first = qd_grid.current;
                }
            }
            break;
        case 3:
            if (!cell || cell->empty()) break;
            // With several conditions Delete opens their list to pick one, instead of clearing the
            // whole cell.
            if (cell->find(AND_MARK) != std::string::npos) {
                if (and_list_edit(*cell) == 0) changed = true;
                break;
            }
            cell->clear();
            changed = true;
            break;
        case 4:
        case KEY_LEFT: qd_grid.current = qd_grid.current == 1 ? 9 : qd_grid.current - 1; break;
        case 5:
        case KEY_RIGHT: qd_grid.current = qd_grid.current == 9 ? 1 : qd_grid.current + 1; break;
        case KEY_UP: case KEY_DOWN: case KEY_PAGEUP: case KEY_PAGEDOWN: list_key_move(s.pane, r, count); break;
        case KEY_HOME: {
            if (!changed) {
                result = 0;
                break;
            }
            // An answer other than 1 or 0 goes back to the grid, and so does a yes whose clause
            // does not fit.
            int a = qd_yes_no(qd_msg(QD_SAVE_CHANGES), true);
            if (a == 1) accept();
            else if (a == 0) result = 0;
            break;
        }
        default: break;
        }
    }
    win_delete(s.w);
    gs = nullptr;
    return result;
}
