// Writing the painted object with its statements ordered by screen position: the text is cut
// into units at the statements sorted (each from its keyword, or from its line's start when
// only blanks precede it) and the units of each section are put in order; everything else is
// written as it stands.
#include "tools/tvxscrdesign/sorter.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "foundation/keywords.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/reader.h"

namespace painter {

namespace {

struct stmt_tok {
    int32_t tok;
    size_t start;     // where its unit would begin in the text
    int depth;        // inside how many blocks
    bool pair = false;
    int row = 0, col = 0;  // its first "@" position when that is a constant pair
};

struct unit {
    int row, col;
    size_t start;
};

bool is(int32_t tok, int k) { return tok_is(tok, k); }
bool section_word(int32_t t) { return is(t, KW_BEFORE) || is(t, KW_AFTER) || is(t, KW_DETAIL); }
bool end_word(int32_t t) { return is(t, KW_END_SCREEN) || is(t, KW_END_PROCEDURE) || is(t, KW_END_MENU); }
bool opener(int32_t t) {
    return is(t, KW_VALIDATION) || is(t, KW_EXTRACT) || is(t, KW_FOR) || is(t, KW_WHILE) || is(t, KW_IF) ||
           is(t, KW_SELECT) || is(t, KW_REPEAT) || is(t, KW_SWITCH);
}
bool closer(int32_t t) {
    return is(t, KW_END) || is(t, KW_END_EXTRACT) || is(t, KW_END_FOR) || is(t, KW_END_IF) || is(t, KW_END_ON) ||
           is(t, KW_END_SWITCH) || is(t, KW_END_VALIDATION) || is(t, KW_END_WHILE) || is(t, KW_END_SELECT) ||
           is(t, KW_END_REPEAT);
}

// A constant "row, col" pair in the text after an "@" at `at`.
bool constant_pair(const std::string& l, size_t at, int* row, int* col) {
    auto number = [&](size_t* p, int* v) {
        while (*p < l.size() && (l[*p] == ' ' || l[*p] == '\t')) ++*p;
        size_t e = *p;
        while (e < l.size() && std::isdigit(static_cast<unsigned char>(l[e]))) ++e;
        if (e == *p || e - *p > 4) return false;
        if (e < l.size() && !(l[e] == ' ' || l[e] == '\t' || l[e] == ',' || l[e] == '\n' || l[e] == '\r')) return false;
        *v = std::atoi(l.substr(*p, e - *p).c_str());
        *p = e;
        return true;
    };
    size_t p = at;
    if (!number(&p, row)) return false;
    while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
    if (p >= l.size() || l[p] != ',') return false;
    ++p;
    return number(&p, col);
}

bool greater(const unit& a, const unit& b, int mode) {
    if (mode == 2) return a.row > b.row || (a.row == b.row && a.col > b.col);
    if (std::abs(a.col - b.col) <= 3) return a.row > b.row;
    return a.col > b.col;
}

void shell_sort(std::vector<unit>& u, int mode) {
    int n = int(u.size());
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; ++i)
            for (int j = i - gap; j >= 0 && greater(u[size_t(j)], u[size_t(j + gap)], mode); j -= gap)
                std::swap(u[size_t(j)], u[size_t(j + gap)]);
}

}  // namespace

std::string sorted_object_text(int mode, int32_t sort_key) {
    std::string text;
    std::vector<size_t> line_start;
    for (const std::string& l : pm.src_lines) {
        line_start.push_back(text.size());
        text += l;
    }
    // The statements and section words with their depth and first constant position.
    std::vector<stmt_tok> st;
    int depth = 0;
    bool after_on = false;
    rewind_lines();
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF) break;
        int32_t t = rd.tok;
        bool stmt = is_statement(t) || section_word(t) || end_word(t);
        if (is_statement(t)) consume();
        if (after_on) {
            after_on = false;
            if (!is(t, KW_INDEX)) ++depth;  // "on" and a key name: a block
        }
        if (stmt) {
            const std::string& l = pm.src_lines[size_t(rd.tok_line)];
            size_t col = size_t(rd.tok_col);
            bool blanks = true;
            for (size_t c = 0; c < col; ++c) blanks = blanks && (l[c] == ' ' || l[c] == '\t');
            if (closer(t) && depth > 0) --depth;
            st.push_back({t, line_start[size_t(rd.tok_line)] + (blanks ? 0 : col), depth});
            if (opener(t)) ++depth;
            if (is(t, KW_ON)) after_on = true;
        } else if (!st.empty() && !st.back().pair && rd.tok != TOK_ALPHA && rd.tok_text == "@" && !st.back().row) {
            int r, c;
            if (constant_pair(pm.src_lines[size_t(rd.tok_line)], size_t(rd.tok_end_col), &r, &c)) {
                st.back().pair = true;
                st.back().row = r, st.back().col = c;
            } else {
                st.back().row = -1;  // its first position is not constant
            }
        }
    }
    std::string out;
    // Every positioned item may make a unit (a menu's options included, which are not texts).
    size_t limit = pm.texts.size() + pm.exprs.size() + pm.fields.size() + pm.options.size() + pm.boxes.size();
    // The object's own statement and its clauses, as they are.
    size_t i = st.size() > 1 ? 1 : st.size();
    size_t written = i < st.size() ? st[i].start : text.size();
    out = text.substr(0, written);
    auto copy_to = [&](size_t to) {
        out += text.substr(written, to - written);
        written = to;
    };
    while (i < st.size()) {
        int32_t t = st[i].tok;
        if (end_word(t) && st[i].depth == 0) break;
        if (is(t, KW_AFTER) || is(t, KW_CONFIRM)) {
            size_t j = i + 1;
            while (j < st.size() && !(st[j].depth == 0 && (is(st[j].tok, KW_DETAIL) || is(st[j].tok, KW_BEFORE) ||
                                                           end_word(st[j].tok) || (is(t, KW_CONFIRM) && is(st[j].tok, KW_AFTER)))))
                ++j;
            copy_to(j < st.size() ? st[j].start : text.size());
            i = j;
            continue;
        }
        bool before = is(t, KW_BEFORE);
        int section_mode = before ? 2 : mode;
        size_t j = i + 1;
        while (j < st.size() && !(st[j].depth == 0 && (section_word(st[j].tok) || is(st[j].tok, KW_CONFIRM) || end_word(st[j].tok))))
            ++j;
        size_t end = j < st.size() ? st[j].start : text.size();
        std::vector<unit> units;
        for (size_t k = i; k < j; ++k) {
            const stmt_tok& s = st[k];
            if (s.depth != 0) continue;
            bool sortable = before ? (is(s.tok, KW_DISPLAY) || is(s.tok, KW_BOX))
                                   : sort_key != -2 && keyword_token(s.tok) == keyword_token(sort_key) && s.tok > 16;
            if (sortable && s.pair && units.size() < limit) units.push_back({s.row, s.col, s.start});
        }
        if (units.empty()) {
            copy_to(end);
        } else {
            copy_to(units[0].start);  // the section's head
            std::vector<size_t> ends;
            for (size_t u = 0; u < units.size(); ++u) ends.push_back(u + 1 < units.size() ? units[u + 1].start : end);
            std::vector<std::pair<unit, size_t>> spans;
            for (size_t u = 0; u < units.size(); ++u) spans.push_back({units[u], ends[u]});
            shell_sort(units, section_mode);
            for (const unit& u : units)
                for (const auto& s : spans)
                    if (s.first.start == u.start) out += text.substr(u.start, s.second - u.start);
            written = end;
        }
        i = j;
    }
    copy_to(text.size());
    return out;
}

}  // namespace painter
