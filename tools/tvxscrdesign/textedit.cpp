// Statement text updates. Lines are strings of any length; every operation leaves one text line
// an entry (each with its newline), so the reader's columns are columns of src_lines.
#include "tools/tvxscrdesign/textedit.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/expr_scan.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/reader.h"

namespace painter {

// Rewrites the source text of the painted object in pm.src_lines to follow what is changed on the
// canvas: clause values, positions, item texts and whole statements. An edit finds its place by
// line and column, usually has stmt_tokens read the statement there through the shared reader, and
// then changes text at the token columns. Those columns are valid until text in front of them on
// the line changes, so several edits to a line run from the right to the left. settle_lines closes
// an edit, and it needs the line count taken before the first change.
int text_changed = 0;

namespace {

// A copy of the reader's current token, which survives further reading. line and col count from 0
// in pm.src_lines, and end is the column just behind the token, so end - col is its length in the
// text.
struct token {
    int32_t tok = TOK_EOF;
    std::string text;
    int line = 0, col = 0, end = 0;
    bool nested = false;  // inside a block the statement holds
};

token current() {
    token t;
    t.tok = rd.tok;
    t.text = rd.tok_text;
    if (rd.tok == TOK_EOF) {
        // The end of the text gets a line one past the last entry, which must not be used as an
        // index; delete_text_range turns it into the end of the last entry.
        t.line = int(pm.src_lines.size());
    } else {
        t.line = rd.tok_line;
        t.col = rd.tok_col;
        t.end = rd.tok_end_col;
    }
    return t;
}

// A quoted literal may hold the text "@" without being a position, so the token code is tested as
// well.
bool is_at(const token& t) { return t.tok != TOK_ALPHA && t.tok != TK_REPEAT && t.text == "@"; }
bool is_kw(const token& t, int k) { return tok_is(t.tok, k); }

// The statement at (line, col): its keyword and the tokens up to the next statement, which
// goes to `next` (TOK_EOF at the end of the text).
bool opens_inner_block() {
    return tok_is(rd.tok, KW_VALIDATION) || tok_is(rd.tok, KW_EXTRACT) || tok_is(rd.tok, KW_FOR) ||
           tok_is(rd.tok, KW_REPEAT) || tok_is(rd.tok, KW_WHILE) || tok_is(rd.tok, KW_IF) ||
           tok_is(rd.tok, KW_SELECT) || tok_is(rd.tok, KW_SWITCH);
}
bool closes_inner_block() {
    return tok_is(rd.tok, KW_END) || tok_is(rd.tok, KW_END_EXTRACT) || tok_is(rd.tok, KW_END_FOR) ||
           tok_is(rd.tok, KW_END_IF) || tok_is(rd.tok, KW_END_ON) || tok_is(rd.tok, KW_END_SWITCH) ||
           tok_is(rd.tok, KW_END_VALIDATION) || tok_is(rd.tok, KW_END_WHILE) || tok_is(rd.tok, KW_END_SELECT) ||
           tok_is(rd.tok, KW_END_REPEAT);
}
bool key_name() {
    return tok_is(rd.tok, KW_ERROR) || tok_is(rd.tok, KW_HELP_KEY) || tok_is(rd.tok, KW_LEFT_ARROW) ||
           tok_is(rd.tok, KW_RIGHT_ARROW) || tok_is(rd.tok, KW_UP_ARROW) || tok_is(rd.tok, KW_DOWN_ARROW);
}

// The statement at (line, col): its keyword and the tokens up to the next statement, which
// goes to `next` (TOK_EOF at the end of the text). A block that a clause opens ("validation",
// "on" and a key name) belongs to the statement whole, its statements included; its tokens are
// marked nested, so no clause is looked for inside it.
std::vector<token> stmt_tokens(int line, int col, token* next) {
    std::vector<token> out;
    seek_src(line, col);
    next_tok();
    out.push_back(current());
    // The reader returns a statement keyword again and again until it is consumed; without this
    // the loop below would stop at the statement's own keyword.
    consume();
    int depth = 0;
    bool after_on = false;
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF) break;
        // Outside a block the next statement keyword ends the statement. "validation", and a key
        // name right after "on", pass this test because they open a block that belongs to it.
        if (depth == 0 && is_statement(rd.tok) && !tok_is(rd.tok, KW_VALIDATION) && !(after_on && key_name())) break;
        token t = current();
        t.nested = depth > 0;
        // The mark was set from the depth before this token, so the word that opens the outer
        // block is not nested. With "validation" the depth goes to 1, an "if" inside makes it 2,
        // and two closing words bring it back to 0.
        if ((depth == 0 && tok_is(rd.tok, KW_VALIDATION)) || (after_on && key_name()) || (depth > 0 && opens_inner_block())) {
            ++depth;
        } else if (depth > 0 && closes_inner_block()) {
            --depth;
            // The mark is set again from the lowered depth, so the word closing the outermost
            // block is not nested, just like the word that opened it.
            t.nested = depth > 0;
        } else if (depth > 0 && tok_is(rd.tok, KW_ON)) {
            // Inside a block "on" must be remembered for the next token, where a key name deepens
            // the block. The continue skips the assignment below, which would clear the flag at
            // this depth.
            after_on = true;
            out.push_back(t);
            if (is_statement(rd.tok)) consume();
            continue;
        }
        after_on = depth == 0 && tok_is(rd.tok, KW_ON);
        if (is_statement(rd.tok)) consume();
        out.push_back(t);
    }
    *next = current();
    consume();
    return out;
}

// One text line an entry again, empty entries removed; the following objects move with the
// number of lines gained or lost.
void settle_lines(size_t old_count) {
    // Cleared entries vanish here and entries holding several newlines are split. With 10 old
    // entries, one split in two and two cleared, 9 remain and the following objects move by -1.
    // Lines and columns the caller took earlier may no longer fit afterwards.
    std::vector<std::string> out;
    for (const std::string& l : pm.src_lines) {
        size_t s = 0;
        while (s < l.size()) {
            size_t nl = l.find('\n', s);
            if (nl == std::string::npos) {
                out.push_back(l.substr(s));
                break;
            }
            out.push_back(l.substr(s, nl - s + 1));
            s = nl + 1;
        }
    }
    pm.src_lines = std::move(out);
    int delta = int(pm.src_lines.size()) - int(old_count);
    if (delta) shift_following(delta);
    text_changed = 1;
}

void refuse() { painter_status(msg_text(19150)); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Replaces the text from token a's start to token b's end by `text`.
void replace_tokens(const token& a, const token& b, const std::string& text) {
    // Across lines, the head of the first line, the new text and the tail of the last line end up
    // in the first entry, and the others are emptied. The number of entries stays the same until
    // settle_lines, so line numbers of other tokens still hold.
    if (a.line == b.line) {
        pm.src_lines[size_t(a.line)].replace(size_t(a.col), size_t(b.end - a.col), text);
        return;
    }
    std::string& first = pm.src_lines[size_t(a.line)];
    std::string keep = first.substr(0, size_t(a.col));
    std::string& last = pm.src_lines[size_t(b.line)];
    std::string rest = last.substr(size_t(b.end));
    first = keep + text + rest;
    for (int l = a.line + 1; l <= b.line; ++l) pm.src_lines[size_t(l)].clear();
}

void insert_text(int line, int col, const std::string& text) {
    pm.src_lines[size_t(line)].insert(size_t(col), text);
}

// The keywords that begin a clause of a field or display statement.
bool clause_start(const token& t, bool in_look_up) {
    // Words inside a block belong to the statements there, so they neither begin nor end a clause
    // of the outer statement.
    if (t.nested) return false;
    if (is_at(t)) return true;
    static const int words[] = {KW_LOWER_CASE, KW_UPPER_CASE, KW_OPTIONAL, KW_AUTO_RETURN, KW_BLANK_WHEN_ZERO,
                                KW_BLANK_DECIMALS_WHEN_ZERO, KW_ALLOW, KW_DISALLOW, KW_FILL, KW_HELP,
                                KW_TIME_OUT, KW_DEFAULT, KW_WHEN, KW_HELP_SCREEN, KW_LOOK_UP, KW_VALIDATION,
                                KW_PROMPT, KW_SECURITY, KW_LOG, KW_PIC, KW_VALUE, KW_BOLD, KW_DIM, KW_INVERSE,
                                KW_UNDERLINE, KW_BLINK, KW_FOREGROUND, KW_BACKGROUND, KW_BLANK, KW_NO_CLEAR,
                                KW_SHOW_VALUE};
    for (int w : words)
        if (is_kw(t, w)) return true;
    // Within a "look_up" clause "on" and "key" are part of the clause, so they do not end it;
    // elsewhere they begin one.
    return !in_look_up && (is_kw(t, KW_ON) || is_kw(t, KW_KEY));
}

// These clauses are a keyword without a value. For them a non-empty value just asks for the clause
// to be present, and its text is not written.
bool flag_clause(int k) {
    return k == KW_OPTIONAL || k == KW_BLANK_WHEN_ZERO || k == KW_BLANK_DECIMALS_WHEN_ZERO || k == KW_UPPER_CASE ||
           k == KW_LOWER_CASE;
}

// Where the "@" position that starts at `at` ends (after its column): its line and column.
bool position_end(const std::vector<token>& t, size_t at, int* line, int* col) {
    const std::string& l = pm.src_lines[size_t(t[at].line)];
    // Looks for the comma between row and column, passing over commas in parentheses: in "@ f(1,
    // 2), 5" the one after ")" counts. A position whose comma is not on the line of its "@" is
    // given up.
    size_t p = size_t(t[at].end), depth = 0;
    for (; p < l.size(); ++p) {
        char c = l[p];
        if (c == '(') ++depth;
        else if (c == ')' && depth) --depth;
        else if (c == ',' && depth == 0) break;
        else if (c == '\n') return false;
    }
    if (p >= l.size()) return false;
    // The first token behind that comma must stand on the same line; its end is the place
    // returned.
    for (size_t i = at + 1; i < t.size(); ++i)
        if (t[i].line == t[at].line && t[i].col > int(p)) {
            *line = t[i].line;
            *col = t[i].end;
            return true;
        }
    return false;
}

}  // namespace

void shift_following(int n) {
    // The test on cur_obj matters when no object is current: at -1 the index would start at 0 and
    // every object would be moved.
    for (size_t i = size_t(pm.cur_obj) + 1; pm.cur_obj >= 0 && i < pm.objects.size(); ++i) pm.objects[i].line += n;
}

// Removes the text from (line, col) up to, but not including, (to_line, to_col). Callers pass the
// place of the next token or statement as the end, so that token itself stays.
void delete_text_range(int line, int col, int to_line, int to_col) {
    size_t old = pm.src_lines.size();
    if (line >= int(old)) return;
    // An end behind the last line, as current() gives at the end of the text, becomes the end of
    // the last entry.
    if (to_line >= int(old)) {
        to_line = int(old) - 1;
        to_col = int(pm.src_lines.back().size());
    }
    if (line == to_line) {
        std::string& l = pm.src_lines[size_t(line)];
        // Tabs and newlines at the end of the range are kept, so the line is not joined to the
        // next one. Cutting "ab\n" from column 1 to 3 stops at 2 and leaves "a\n".
        int e = to_col;
        while (e > col && (l[size_t(e) - 1] == '\t' || l[size_t(e) - 1] == '\n')) --e;
        if (e > col) l.erase(size_t(col), size_t(e - col));
    } else {
        std::string& first = pm.src_lines[size_t(line)];
        std::string keep = first.substr(0, size_t(col));
        // If just blanks stand in front of the cut, the whole first entry goes; otherwise what is
        // kept gets a newline again, because its own was within the range.
        bool blanks = true;
        for (char c : keep) blanks = blanks && is_blank(c);
        first = blanks ? "" : keep + "\n";
        for (int l = line + 1; l < to_line; ++l) pm.src_lines[size_t(l)].clear();
        std::string& last = pm.src_lines[size_t(to_line)];
        // The removed part of the last line is overwritten with blanks, not erased, so the text
        // behind it keeps its column: "\t12 x" cut up to column 4 becomes a tab, three blanks and
        // "x".
        for (int c = 0; c < to_col && c < int(last.size()); ++c)
            if (!is_blank(last[size_t(c)]) && last[size_t(c)] != '\n') last[size_t(c)] = ' ';
    }
    settle_lines(old);
}

// Sets clause k of the statement at (line, col) to value, adding the clause when it is absent and
// removing it when value is empty. False means the change was refused and the text is as it was;
// removing a clause that is not there counts as success.
bool update_stmt_text(int line, int col, int k, const std::string& value) {
    size_t old = pm.src_lines.size();
    token next;
    std::vector<token> t = stmt_tokens(line, col, &next);
    // Past the keyword and the first expression (a name with its subscript, or a literal).
    size_t i = 1;
    // The first token after the keyword is passed unless it already begins a clause, so that a
    // following subscript can be skipped too.
    if (i < t.size() && !clause_start(t[i], false)) ++i;
    if (i < t.size() && t[i].text == "[")
        while (i < t.size() && t[i].text != "]") ++i, (void)0;
    if (i < t.size() && t[i].text == "]") ++i;
    size_t found = t.size();
    // Each clause word found sets look_up anew, so "on" and "key" are passed over from a "look_up"
    // up to the next clause.
    for (bool look_up = false; i < t.size(); ++i) {
        if (!clause_start(t[i], look_up)) continue;
        look_up = is_kw(t[i], KW_LOOK_UP);
        if (is_kw(t[i], k)) {
            found = i;
            break;
        }
    }
    if (found < t.size()) {
        // The clause's value: its tokens up to the next clause.
        size_t j = found + 1;
        for (bool look_up = k == KW_LOOK_UP; j < t.size() && !clause_start(t[j], look_up); ++j) {}
        // The clause reaches to the next clause of the statement or, when it is the last one, to
        // the next statement.
        const token& end = j < t.size() ? t[j] : next;
        if (value.empty()) {
            delete_text_range(t[found].line, t[found].col, end.line, end.col);
            return true;
        }
        if (flag_clause(k)) return true;
        size_t v = found + 1;
        // Filler words between the keyword and its value stay in the text, so v moves past them. A
        // "security" clause may have the level word followed by another filler, hence the second
        // step below.
        if (v < j && (is_kw(t[v], KW_ARE) || (k == KW_SECURITY && is_kw(t[v], KW_LEVEL)))) ++v;
        if (k == KW_SECURITY && v < j && is_kw(t[v], KW_ARE)) ++v;
        if (k == KW_LOOK_UP) {
            // For "look_up" everything after the keyword is the value, so v is not used and the
            // whole clause body is replaced.
            if (found + 1 < j) replace_tokens(t[found + 1], t[j - 1], value);
            else insert_text(t[found].line, t[found].end, " " + value);
        } else if (v >= j) {
            insert_text(t[v - 1].line, t[v - 1].end, " " + value);
        } else if (k == KW_HELP || k == KW_PIC) {
            // These clauses have their first value token replaced; further tokens up to the next
            // clause stay as they are.
            replace_tokens(t[v], t[v], value);
        } else if (k == KW_VALUE || k == KW_LOG) {
            if (value[0] == '"' || value[0] == '\'' || t[v].tok != TOK_ALPHA) {
                replace_tokens(t[v], t[v], value);
            } else {
                // An unquoted value going into a literal takes over the literal's own quote
                // character, read from the source: abc written over 'old' gives 'abc'.
                char q = pm.src_lines[size_t(t[v].line)][size_t(t[v].col)];
                replace_tokens(t[v], t[v], q + value + q);
            }
        } else {
            replace_tokens(t[v], t[j - 1], value);
        }
        settle_lines(old);
        return true;
    }
    if (value.empty()) return true;
    const char* name = keyword_name(k);
    if (!name) {
        refuse();
        return false;
    }
    std::string clause = name;
    if (!flag_clause(k)) {
        // A value that already begins with a quote is taken as a finished literal and gets no
        // further quotes.
        bool quote = (k == KW_HELP || k == KW_VALUE) && value[0] != '"' && value[0] != '\'';
        // A text holding a double quote goes in single ones; one holding both is refused.
        bool dbl = value.find('"') != std::string::npos, single = value.find('\'') != std::string::npos;
        if (quote && dbl && single) {
            refuse();
            return false;
        }
        // The text say "hi" is therefore written as 'say "hi"', while a text without double quotes
        // goes in double ones.
        char q = quote && dbl ? '\'' : '"';
        clause += " " + (quote ? q + value + q : value);
    }
    // A new picture goes right behind the first position whose end can be found. Without such a
    // position it is added at the end like the other clauses.
    if (k == KW_PIC) {
        for (size_t a = 1; a < t.size(); ++a) {
            int pl, pc;
            if (is_at(t[a]) && position_end(t, a, &pl, &pc)) {
                insert_text(pl, pc, " " + clause);
                settle_lines(old);
                return true;
            }
        }
    }
    const token& last = t.back();
    // When the next statement shares the line, the line is broken behind the last token: adding
    // bold to "display x accept y" gives "display x", then "bold accept y" on a line of its own.
    // settle_lines makes two entries of it.
    if (next.tok != TOK_EOF && next.line == last.line) {
        std::string& l = pm.src_lines[size_t(last.line)];
        std::string rest = l.substr(size_t(last.end));
        if (rest.empty() || rest.back() != '\n') rest += '\n';
        l = l.substr(0, size_t(last.end)) + "\n\t\t" + clause + rest;
    } else {
        // Otherwise the clause becomes a new entry, directly in front of the next statement's line
        // or, at the end of the text, after the line of the last token.
        size_t at = next.tok == TOK_EOF ? size_t(last.line) + 1 : size_t(next.line);
        pm.src_lines.insert(pm.src_lines.begin() + long(at), "\t\t" + clause + "\n");
    }
    settle_lines(old);
    return true;
}

namespace {

// Rewrites the position after the "@" that ends at (line, col) for a 0-based row and column.
void set_position_text(int line, int col, int r, int c) {
    if (r < 0 || c < 0) return;
    std::string& l = pm.src_lines[size_t(line)];
    auto rewrite = [&](size_t p, int value) -> size_t {
        // p: the start of the row or column text; returns where the text after it may start.
        size_t e = p;
        while (e < l.size() && std::isdigit(static_cast<unsigned char>(l[e]))) ++e;
        // Digits are a literal number just when a blank, a comma or the line's end follows them. A
        // literal is overwritten with the value plus 1, because the text counts from 1: value 7 is
        // written as 8.
        bool literal = e > p && (e == l.size() || is_blank(l[e]) || l[e] == ',' || l[e] == '\n' || l[e] == '\r');
        std::string number = std::to_string(value + 1);
        if (literal) {
            l.replace(p, e - p, number);
            return p + number.size();
        }
        l.insert(p, number + " + ");
        return p + number.size() + 3;
    };
    size_t p = size_t(col);
    while (p < l.size() && is_blank(l[p])) ++p;
    p = rewrite(p, r);
    // Looks for the comma outside parentheses that separates row and column. If the line ends
    // first, the row has been rewritten and the column is left alone.
    for (int depth = 0; p < l.size() && !(l[p] == ',' && depth == 0); ++p) {
        if (l[p] == '(') ++depth;
        else if (l[p] == ')') --depth;
        if (l[p] == '\n') return;
    }
    if (p >= l.size()) return;
    ++p;
    while (p < l.size() && is_blank(l[p])) ++p;
    rewrite(p, c);
}

}  // namespace

bool move_item_stmt(int line, int col, int row, int column) {
    size_t old = pm.src_lines.size();
    token next;
    std::vector<token> t = stmt_tokens(line, col, &next);
    for (size_t a = 1; a < t.size(); ++a)
        if (is_at(t[a])) {
            // The offsets turn a canvas position into the statement's own. Row 7 with an offset of
            // 2 gives 5, which set_position_text writes as 6.
            set_position_text(t[a].line, t[a].end, row - row_off(), column - col_off());
            settle_lines(old);
            return true;
        }
    refuse();
    return false;
}

bool move_prompt_stmt(int line, int col, int row, int column, int field_row, int field_col) {
    size_t old = pm.src_lines.size();
    token next;
    std::vector<token> t = stmt_tokens(line, col, &next);
    int ro = row_off(), co = col_off();
    size_t q = t.size();
    for (size_t a = 1; a + 1 < t.size(); ++a)
        if (!t[a].nested && (is_kw(t[a], KW_PROMPT) || is_kw(t[a], KW_TITLE))) {
            q = a + 1;
            if (q < t.size() && is_kw(t[q], KW_ARE)) ++q;
            break;
        }
    // The prompt or title must be a literal right after its keyword and filler word; an
    // expression, or no such clause at all, is refused.
    if (q >= t.size() || t[q].tok != TOK_ALPHA) {
        refuse();
        return false;
    }
    if (q + 1 < t.size() && is_at(t[q + 1])) {
        set_position_text(t[q + 1].line, t[q + 1].end, row - ro, column - co);
        settle_lines(old);
        return true;
    }
    // A prompt without a position of its own stands in front of its field, which then starts
    // after it: the prompt gets the position, and the field its own place as it stands.
    insert_text(t[q].line, t[q].end, " @ " + std::to_string(row - ro + 1) + ", " + std::to_string(column - co + 1));
    // A negative field_row leaves the field's position untouched. The tokens before q stand in
    // front of the text just inserted, so their columns are still right.
    if (field_row >= 0)
        for (size_t a = 1; a < q; ++a)
            if (is_at(t[a])) {
                set_position_text(t[a].line, t[a].end, field_row - ro, field_col - co);
                break;
            }
    settle_lines(old);
    return true;
}

void set_item_text(int line, int col, const std::string& text) {
    size_t old = pm.src_lines.size();
    token next;
    std::vector<token> t = stmt_tokens(line, col, &next);
    if (t.size() < 2) return;
    const token& item = t[1];
    std::string& l = pm.src_lines[size_t(item.line)];
    if (is_kw(t[0], KW_OPTION)) {
        replace_tokens(item, item, text);
        if (l.empty() || l.back() != '\n') l += '\n';
    } else if (is_kw(t[0], KW_DISPLAY)) {
        // Compares the new text with the quote character the literal has in the source, found at
        // the token's column.
        if (item.tok == TOK_ALPHA && text.find(l[size_t(item.col)]) != std::string::npos) {
            // The text holds the literal's quote: it is written in the other one.
            char q = l[size_t(item.col)] == '"' ? '\'' : '"';
            // A text with both kinds of quote cannot be written as one literal, so the statement
            // stays unchanged.
            if (text.find(q) != std::string::npos) return;
            replace_tokens(item, item, q + text + q);
        } else if (item.tok == TOK_ALPHA) {
            token inner = item;
            inner.col = item.col + 1;
            // Just the characters between the quotes are replaced. The last one is spared when it
            // matches the opening quote; a literal without a closing quote is replaced up to its
            // end.
            inner.end = item.end > inner.col && l[size_t(item.end) - 1] == l[size_t(item.col)] ? item.end - 1 : item.end;
            replace_tokens(inner, inner, text);
        } else if (item.tok == TK_REPEAT) {
            size_t e = size_t(item.col);
            while (e < l.size() && std::isdigit(static_cast<unsigned char>(l[e]))) ++e;
            // A repeated item begins with its count, and that count alone is rewritten, with the
            // length of the new text: 10 becomes 12 for a text of 12 characters.
            l.replace(size_t(item.col), e - size_t(item.col), std::to_string(text.size()));
        } else if (item.tok == TOK_NAME) {
            replace_tokens(item, item, text);
        } else {
            return;
        }
    } else {
        return;
    }
    settle_lines(old);
}

void delete_box_stmt(int line, int col) {
    token next;
    std::vector<token> t = stmt_tokens(line, col, &next);
    delete_text_range(t[0].line, t[0].col, next.line, next.col);
}

bool move_box_stmt(int line, int col, int index) {
    if (index < 0 || size_t(index) >= pm.boxes.size()) return false;
    const box_item b = pm.boxes[size_t(index)];
    size_t old = pm.src_lines.size();
    token next;
    std::vector<token> t = stmt_tokens(line, col, &next);
    // The two "@" of the statement, or of the window clause of the object.
    std::vector<token> ats;
    for (size_t a = 1; a < t.size(); ++a)
        if (is_at(t[a])) ats.push_back(t[a]);
    obj_node* o = current_object();
    // A statement without positions may be the object's own, whose box is the window clause. The
    // text is then read from its start, and the first two "@" after the window keyword and before
    // the next statement are taken.
    if (ats.empty() && o) {
        rewind_lines();
        bool window = false;
        for (;;) {
            next_tok();
            if (rd.tok == TOK_EOF) break;
            token w = current();
            if (is_statement(rd.tok)) consume();
            if (is_kw(w, KW_WINDOW)) window = true;
            else if (window && is_at(w)) ats.push_back(w);
            else if (window && is_statement(w.tok)) break;
            if (ats.size() == 2) break;
        }
        if (ats.size() == 2) {
            // The object's window follows the box only when its corners came from the window
            // clause, not when the statement had positions of its own.
            o->win_top = b.top, o->win_left = b.left, o->win_bottom = b.bottom, o->win_right = b.right;
        }
    }
    if (ats.size() < 2) {
        refuse();
        return false;
    }
    // The second position first: rewriting it leaves the first one's columns as they are.
    set_position_text(ats[1].line, ats[1].end, b.bottom - 1, b.right - 1);
    // One is taken off because set_position_text adds it again, so a top of 5 is written as 5.
    set_position_text(ats[0].line, ats[0].end, b.top - 1, b.left - 1);
    settle_lines(old);
    return true;
}

void shift_region(int top, int left, int bottom, int right, int rows, int cols) {
    obj_node* o = current_object();
    int ro = row_off(), co = col_off();
    // Turns the region's canvas edges into the numbers used in the text, which count from 1: an
    // edge at 6 with an offset of 2 becomes 5.
    top = top - ro + 1, bottom = bottom - ro + 1, left = left - co + 1, right = right - co + 1;
    // Every "@" of the text, from the last so that rewriting one leaves the others' columns.
    std::vector<token> ats;
    rewind_lines();
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF) break;
        token t = current();
        if (is_statement(rd.tok)) consume();
        if (is_at(t)) ats.push_back(t);
    }
    size_t old = pm.src_lines.size();
    for (size_t n = ats.size(); n-- > 0;) {
        std::string& l = pm.src_lines[size_t(ats[n].line)];
        size_t p = size_t(ats[n].end);
        auto number = [&](size_t* at, int* value) {
            while (*at < l.size() && is_blank(l[*at])) ++*at;
            size_t e = *at;
            while (e < l.size() && std::isdigit(static_cast<unsigned char>(l[e]))) ++e;
            // 0 stands for "not a constant" and cannot be a real end, since the number follows an
            // "@". The limit of four digits also keeps std::stoi within range.
            if (e == *at || e - *at > 4) return size_t(0);
            if (e < l.size() && !(is_blank(l[e]) || l[e] == ',' || l[e] == '\n' || l[e] == '\r')) return size_t(0);
            *value = std::stoi(l.substr(*at, e - *at));
            return e;
        };
        int r, c;
        size_t rs = p, re = number(&rs, &r);
        if (!re) continue;
        size_t q = re;
        while (q < l.size() && is_blank(l[q])) ++q;
        if (q >= l.size() || l[q] != ',') continue;
        size_t cs = q + 1, ce = number(&cs, &c);
        if (!ce) continue;
        if (r < top || r > bottom || c < left || c > right) continue;
        // The column is replaced before the row because it stands further right: a row growing
        // from 9 to 10 would otherwise move the places kept in cs and ce.
        l.replace(cs, ce - cs, std::to_string(c + cols));
        l.replace(rs, re - rs, std::to_string(r + rows));
    }
    if (o) {
        auto inside = [&](int r, int c) { return r >= top && r <= bottom && c >= left && c <= right; };
        // The two corners are tested separately, so a region holding one of them changes the
        // window's size, and a region holding both moves it whole.
        if (inside(o->win_top, o->win_left)) o->win_top += rows, o->win_left += cols;
        if (inside(o->win_bottom, o->win_right)) o->win_bottom += rows, o->win_right += cols;
    }
    settle_lines(old);
    reload_object();
}

std::vector<text_token> object_tokens() {
    std::vector<text_token> out;
    rewind_lines();
    int depth = 0;
    bool after_on = false;
    for (;;) {
        next_tok();
        if (rd.tok == TOK_EOF) break;
        // The depth is taken before the token is counted, so an opening word carries the depth
        // outside its block; a closing word is corrected to the same depth below.
        text_token t{rd.tok, rd.tok_line, rd.tok_col, rd.tok_end_col, depth};
        // Unlike stmt_tokens, this counts blocks at the outer level too, and takes a confirm
        // section as a block.
        if (opens_inner_block() || (after_on && key_name()) || tok_is(rd.tok, KW_CONFIRM)) {
            ++depth;
        } else if (depth > 0 && (closes_inner_block() || tok_is(rd.tok, KW_END_CONFIRM))) {
            --depth;
            t.depth = depth;
        }
        after_on = tok_is(rd.tok, KW_ON);
        if (is_statement(rd.tok)) consume();
        out.push_back(t);
    }
    return out;
}

int stmt_end_line(int line, int col) {
    token next;
    std::vector<token> t = stmt_tokens(line, col, &next);
    // Uses the statement's last token and not the start of the next statement, so blank lines
    // between the two are left out.
    return t.empty() ? line : t.back().line;
}

void reload_object() {
    // Passing the present size makes the difference cover just what this call splits or removes;
    // lines settled by earlier edits are not counted twice.
    settle_lines(pm.src_lines.size());
    restore_field_checkpoint();
    int kept = ld.reporting;
    ld.reporting = 2;
    load_object_code();
    // Puts back the setting from before the load, so that a caller's own choice of reporting
    // survives.
    ld.reporting = kept;
}

}  // namespace painter

namespace painter {

namespace {

// Reads one expression from the reader: true with its first token's place and the place of the
// token that follows it.
bool expr_bounds(token* start, token* after) {
    next_tok();
    if (rd.tok == TOK_EOF || is_statement(rd.tok)) return false;
    *start = current();
    // The first token was read just to learn its place; pushed back, it is returned again when the
    // expression is scanned.
    push_back();
    bool keep = rd.keep_quotes;
    rd.keep_quotes = true;
    scan_expr(true);
    rd.keep_quotes = keep;
    next_tok();
    *after = current();
    // The token after the expression is pushed back too, so the caller's next read still finds it.
    push_back();
    return true;
}

}  // namespace

void replace_expr_text(int line, int col, const std::string& text) {
    size_t old = pm.src_lines.size();
    seek_src(line, col);
    next_tok();
    if (is_statement(rd.tok)) consume();
    token start, after;
    if (!expr_bounds(&start, &after)) {
        refuse();
        return;
    }
    // The new text goes in front of the old expression, which is then cut out from behind it.
    std::string added = text + " ";
    // Putting the new text in first also protects the line: with nothing but blanks before the
    // cut, delete_text_range would drop the whole first entry of an expression running over
    // several lines.
    insert_text(start.line, start.col, added);
    int shift = int(added.size());
    int from_col = start.col + shift;
    // The insertion moves columns on the first line only. With "total" added, 6 characters
    // including the blank, an expression at column 9 is cut from 15, while an end on a later line
    // keeps its column.
    int to_col = after.line == start.line ? after.col + shift : after.col;
    delete_text_range(start.line, from_col, after.line, to_col);
    (void)old;
}

void delete_item_text(int line, int col) {
    seek_src(line, col);
    next_tok();
    token first = current();
    if (tok_is(rd.tok, KW_ACCEPT) || tok_is(rd.tok, KW_OPTION)) {
        // The item is the whole statement, with any block it holds.
        token next;
        std::vector<token> t = stmt_tokens(line, col, &next);
        delete_text_range(t[0].line, t[0].col, next.line, next.col);
        return;
    }
    // The place given is either the DISPLAY keyword, meaning its first item, or a later item
    // itself. A later item's token is pushed back so that skip_display_item sees it.
    bool keyword = tok_is(rd.tok, KW_DISPLAY);
    if (keyword) consume();
    else push_back();
    skip_display_item();
    next_tok();
    token after = current();
    // Something more follows when the next token is neither the end, nor a statement, nor a clause
    // word, except that a clause word with bit 0x08000000 still counts as more.
    bool more = rd.tok != TOK_EOF && !is_statement(rd.tok) && !(is_clause(rd.tok) && !(rd.tok & 0x08000000));
    push_back();
    if (keyword && more) {
        // The keyword stays for the items that follow; one blank stays after it.
        int from = first.end + 1;
        if (after.line == first.line) {
            if (after.col > from) delete_text_range(first.line, from, after.line, after.col);
        } else {
            // The next item is on a later line, so the cut begins right behind the keyword, and
            // delete_text_range ends that line with a newline.
            delete_text_range(first.line, first.end, after.line, after.col);
        }
        return;
    }
    // A later item that ends its line takes the blanks in front of it along.
    int from = first.col;
    if (!keyword && (after.line > first.line || rd.tok == TOK_EOF)) {
        const std::string& l = pm.src_lines[size_t(first.line)];
        while (from > 0 && is_blank(l[size_t(from) - 1])) --from;
    }
    delete_text_range(first.line, from, after.line, after.col);
}

void set_attr_words(int line, int col, int bits) {
    std::string words = attr_keywords(bits);
    while (!words.empty() && words.back() == ' ') words.pop_back();
    size_t old = pm.src_lines.size();
    seek_src(line, col);
    next_tok();
    bool display = tok_is(rd.tok, KW_DISPLAY);
    if (is_statement(rd.tok)) consume();
    else push_back();
    // The statement's (or, in a DISPLAY, the item's) tokens up to the next item or statement.
    std::vector<token> t;
    token end;
    // rd.tok still holds the keyword here, since consuming clears just tok_word. In a DISPLAY one
    // item's tokens are collected, so the attributes of its other items stay; an ACCEPT is taken
    // whole.
    if (display || !tok_is(rd.tok, KW_ACCEPT)) {
        token start, after;
        seek_src(line, col);
        next_tok();
        if (is_statement(rd.tok)) consume();
        else push_back();
        next_tok();
        start = current();
        push_back();
        skip_display_item();
        next_tok();
        after = current();
        push_back();
        // The tokens between start and after, read again.
        seek_src(start.line, start.col);
        for (;;) {
            next_tok();
            token x = current();
            // The second reading stops by place, at the token the first reading found behind the
            // item.
            if (rd.tok == TOK_EOF || (x.line == after.line && x.col >= after.col) || x.line > after.line) break;
            if (is_statement(rd.tok)) consume();
            t.push_back(x);
        }
        end = after;
    } else {
        token next;
        t = stmt_tokens(line, col, &next);
        // Drops the keyword, so t holds what follows it, as in the branch above.
        t.erase(t.begin());
        end = next;
    }
    auto is_attr = [](const token& x) {
        return !x.nested && (is_kw(x, KW_BOLD) || is_kw(x, KW_DIM) || is_kw(x, KW_INVERSE) || is_kw(x, KW_UNDERLINE) ||
                             is_kw(x, KW_FOREGROUND) || is_kw(x, KW_BLINK) || is_kw(x, KW_BACKGROUND));
    };
    std::vector<token> attrs;
    for (const token& x : t)
        if (is_attr(x)) attrs.push_back(x);
    if (!attrs.empty()) {
        // From the last, so that the earlier ones keep their columns; the first is replaced.
        for (size_t n = attrs.size(); n-- > 1;) {
            std::string& l = pm.src_lines[size_t(attrs[n].line)];
            size_t from = size_t(attrs[n].col);
            while (from > 0 && is_blank(l[from - 1])) --from;
            // The blanks in front go as well. For "x bold dim @ 1, 2" and the new word inverse, "
            // dim" is erased first and bold is then replaced, giving "x inverse @ 1, 2".
            l.erase(from, size_t(attrs[n].end) - from);
        }
        std::string& l = pm.src_lines[size_t(attrs[0].line)];
        if (words.empty()) {
            size_t from = size_t(attrs[0].col);
            while (from > 0 && is_blank(l[from - 1])) --from;
            l.erase(from, size_t(attrs[0].end) - from);
        } else {
            l.replace(size_t(attrs[0].col), size_t(attrs[0].end - attrs[0].col), words);
        }
        settle_lines(old);
        return;
    }
    if (words.empty() || t.empty()) return;
    // After the "@" position, else after the last token.
    int pl = t.back().line, pc = t.back().end;
    // position_end writes pl and pc only when it succeeds, so the place after the last token
    // stands if no usable position is found.
    for (size_t a = 0; a < t.size(); ++a)
        if (is_at(t[a]) && !t[a].nested && position_end(t, a, &pl, &pc)) break;
    insert_text(pl, pc, " " + words);
    settle_lines(old);
    (void)end;
}

}  // namespace painter
