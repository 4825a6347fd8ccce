// The item dialogs that write statements. Every change is made as statement text in the painted
// object's lines; the object is then read again, which places every item anew.
#include "tools/tvxscrdesign/writers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "foundation/catalogue.h"
#include "foundation/keywords.h"
#include "files/dict.h"
#include "format/bigendian.h"
#include "foundation/picture.h"
#include "screen/form.h"
#include "screen/popup.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/commands.h"
#include "tools/tvxscrdesign/dialogs.h"
#include "tools/tvxscrdesign/expr_scan.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"
#include "tools/tvxscrdesign/placement.h"
#include "tools/tvxscrdesign/reader.h"
#include "tools/tvxscrdesign/textedit.h"

namespace painter {

namespace {

// The index of the item of `kind` under the cursor, with its statement found (the clauses hold
// it); -1 when the cursor is on no such item.
int cursor_item(uint16_t kind) {
    // The cell value packs the item's kind and index into 16 bits. The kind is compared first, so
    // find_stmt runs, and refills the shared clauses in cl, only for an item of the kind asked
    // for.
    uint16_t v = at_cursor();
    int index = v & ITEM_INDEX_MASK;
    if ((v & KIND_MASK) != kind || !find_stmt(index, kind)) return -1;
    return index;
}

const char* yn(bool b) { return b ? "Y" : "N"; }

bool is_kind(const text_token& t, int k) { return tok_is(t.tok, k); }

std::string trimmed_right(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

// Blanks after the colon do not count, so "Name:  " is still a label ending in a colon.
// add_display_text uses this to choose texts that are aligned by their right end.
bool ends_in_colon(const std::string& s) {
    std::string t = trimmed_right(s);
    return !t.empty() && t.back() == ':';
}

// Like the other checks passed to entry_form::field, this returns 0 to accept the entry and -1 to
// refuse it. Empty text is accepted before the range test because atoi would read it as 0, which
// lies outside 1 to 9.
int check_security(char* text) {
    if (!*text) return 0;
    int n = std::atoi(text);
    if (n >= 1 && n <= 9) return 0;
    show_message(msg_text(19143));
    return -1;
}

// Empty text passes, as atoi gives 0 for it; only a negative number is refused.
int check_timeout(char* text) {
    if (std::atoi(text) >= 0) return 0;
    show_message(msg_text(19108));
    return -1;
}

// Changes the form's buffer in place: the entry is put in upper case and cut to its first letter,
// so "before" becomes "B". Empty text passes, and add_display_expr then takes the detail section.
int check_section(char* text) {
    for (char* p = text; *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
    if (!*text || text[0] == 'D' || text[0] == 'B') {
        if (*text) text[1] = '\0';
        return 0;
    }
    char msg[200];
    std::snprintf(msg, sizeof msg, "%s D %s B %s", msg_text(19008), msg_text(19009), msg_text(19010));
    show_message(msg);
    return -1;
}

// A text that ends up in quotes must not hold both quote characters.
int check_quotable(char* text) {
    std::string out;
    // The quoted result is thrown away; the check needs just the verdict, and quote_literal has
    // already shown the message when it refuses.
    return quote_literal(text, &out) ? 0 : -1;
}

// Help and option texts: made a text expression, refused when they cannot be.
int check_text_expr(char* text) {
    // Works on a copy, so the form keeps the text as it was typed. The callers run quote_text
    // again on the answer they read back.
    std::string t = text;
    if (quote_text(t)) return 0;
    show_message(msg_text(19244));
    return -1;
}

// The option field: a text that can be made a text expression.
int check_option_text(char* text) { return *text ? check_text_expr(text) : -1; }

// The expression field: something the expression scanner reads as one expression.
int check_expression(char* text) {
    // Tests the text by scanning it as real source: it is added as a spare last line followed by
    // the word accept. If that word is the next token after the expression, the scanner used up
    // all that was typed. This moves the shared reader and overwrites `ex`, so it must not run in
    // the middle of another scan.
    if (!*text) return -1;
    pm.src_lines.push_back(std::string(text) + " accept\n");
    int spare = int(pm.src_lines.size()) - 1;
    seek_src(spare, 0);
    ex = expr_desc{};
    int err = scan_expr(false);
    int terms = ex.n_terms;
    next_tok();
    bool stopped = tok_is(rd.tok, KW_ACCEPT) && rd.tok_line == spare;
    // The spare line goes before either return, so it cannot become part of the object's text.
    pm.src_lines.pop_back();
    if (terms == 0) {
        show_message(msg_text(19104));
        return -1;
    }
    // This case just warns: text with at least one term is accepted even when the scan reported an
    // error or stopped early. Only text without any term is refused.
    if (err || !stopped) show_message(msg_text(19103));
    return 0;
}

// The length limit for check_text_length. A check receives nothing but the field's buffer, so
// text_form leaves the limit here before it runs the form. Zero or less means no limit.
int text_room = 0;

// A text within the room goes straight to the quote check. For a longer one the user is asked:
// answer 0 keeps it whole, any other answer cuts it in the form's buffer and refuses the entry.
// With a room of 10, a text of 14 characters is cut to its first 10.
int check_text_length(char* text) {
    if (int(std::strlen(text)) <= text_room || text_room <= 0) return check_quotable(text);
    if (ask_box(msg_text(19032), 0, msg_text(19241)) != 0) return check_quotable(text);
    text[text_room] = '\0';
    return -1;
}

// The tokens of the confirm block whose keyword stands at (line, col), up to its end.
std::vector<text_token> confirm_tokens(int line, int col, size_t* end) {
    // Finds the token at exactly (line, col) and collects from there to END_CONFIRM or to the next
    // statement outside blocks, that token included. `*end` receives the index of the last token
    // collected, so callers treat the tokens from 1 up to but not including `*end` as the block's
    // contents. When no token stands at the place, the result is empty and `*end` is 0.
    std::vector<text_token> t = object_tokens();
    size_t i = 0;
    while (i < t.size() && !(t[i].line == line && t[i].col == col)) ++i;
    std::vector<text_token> out;
    for (; i < t.size(); ++i) {
        out.push_back(t[i]);
        // The size test keeps the opening keyword itself from ending the block.
        if (out.size() > 1 && (is_kind(t[i], KW_END_CONFIRM) || (is_statement(t[i].tok) && t[i].depth == 0))) break;
    }
    *end = out.empty() ? 0 : out.size() - 1;
    return out;
}

// The first character of the token as it stands in the source, or a null character when its column
// lies past the line's end. The token's line must still be a valid index into pm.src_lines, so use
// it before any lines are removed.
char char_at(const text_token& t) {
    const std::string& l = pm.src_lines[size_t(t.line)];
    return size_t(t.col) < l.size() ? l[size_t(t.col)] : '\0';
}

bool confirm_clause(const text_token& t) {
    // Tells whether a token opens a clause of the confirm block, which also ends the value of the
    // clause before it. A position is known by its "@" character; quoted literals are ruled out
    // first so that their text is not taken for one.
    return is_kind(t, KW_AUTO) || is_kind(t, KW_NO_PROMPT) || is_kind(t, KW_PROMPT) || is_kind(t, KW_DEFAULT) ||
           is_kind(t, KW_WHEN) || (t.tok != TOK_ALPHA && char_at(t) == '@');
}

// One change of the block's text: the range replaced by the text (empty: removed).
struct text_edit {
    // The range is half open: end_col is the column after the last character replaced. Equal start
    // and end make a pure insertion. The places refer to pm.src_lines as it was when the tokens
    // were read.
    int line, col, end_line, end_col;
    std::string text;
};

// Applies one edit; a removal that leaves only blanks on a line removes the line.
void apply_edit(const text_edit& e) {
    if (e.line == e.end_line) {
        std::string& l = pm.src_lines[size_t(e.line)];
        int from = e.col, to = e.end_col;
        if (e.text.empty()) {
            // The blanks after the word go with it; at the line's end the blanks before it.
            while (size_t(to) < l.size() && (l[size_t(to)] == ' ' || l[size_t(to)] == '\t')) ++to;
            // Removing `auto` from "auto when x" takes the blank after it and leaves "when x".
            // Removing it from the end of "when x auto" takes the blank before it instead, and the
            // newline stays.
            if (size_t(to) >= l.size() || l[size_t(to)] == '\n')
                while (from > 0 && (l[size_t(from) - 1] == ' ' || l[size_t(from) - 1] == '\t')) --from;
        }
        l.replace(size_t(from), size_t(to - from), e.text);
        bool blank = true;
        for (char c : l) blank = blank && (c == ' ' || c == '\t' || c == '\n');
        // The line count must agree with the places kept for the objects, so dropping a line goes
        // together with a shift by one.
        if (blank) {
            pm.src_lines.erase(pm.src_lines.begin() + e.line);
            shift_obj_lines(1, -1);
        }
        return;
    }
    // A clause over several lines: its first line keeps what stands before it, its last what
    // follows it.
    std::string head = pm.src_lines[size_t(e.line)].substr(0, size_t(e.col));
    std::string tail = pm.src_lines[size_t(e.end_line)].substr(size_t(e.end_col));
    int removed = e.end_line - e.line;
    pm.src_lines.erase(pm.src_lines.begin() + e.line + 1, pm.src_lines.begin() + e.end_line + 1);
    shift_obj_lines(removed, -1);
    std::string l = head + e.text + tail;
    pm.src_lines[size_t(e.line)] = l;
    // Starting from true makes an empty string count as blank, so the l.back() below is not
    // reached for an empty string.
    bool blank = true;
    for (char c : l) blank = blank && (c == ' ' || c == '\t' || c == '\n');
    if (blank) {
        pm.src_lines.erase(pm.src_lines.begin() + e.line);
        shift_obj_lines(1, -1);
    } else if (l.back() != '\n') {
        // Every entry of src_lines has to end in its newline; it is missing here when the last
        // line's remainder did not bring one.
        pm.src_lines[size_t(e.line)] += '\n';
    }
}

// Reads the row and column from pm.confirm, not from an argument, so edit_confirm has to store the
// new answers there before any text is written.
std::string position_line() {
    char text[64];
    std::snprintf(text, sizeof text, "\t\t@%d,%d\n", pm.confirm.row, pm.confirm.col);
    return text;
}

// A picture typed into a form: written when it compiles.
bool usable_picture(const std::string& pic) { return !pic.empty() && picture_compile(pic.c_str()) >= 0; }

// The section a new item of a screen goes to, and the place of its statement.
void seek_section_end(int section, int* line, int* col) {
    if (section == SECT_BEFORE) seek_before_end(line, col);
    else seek_detail_end(line, col);
}

// Ends a change made by the dialogs. The item lists are built again from the text, so statement
// places and references into pm taken earlier are stale after this call.
void finish_change() {
    reread();
    ed.refresh_status = true;
}

}  // namespace

void dict_help_line(const std::string& name) {
    unsigned char fld[DICT_FIELD_BUF] = {};
    // The search key is the name padded with blanks to 30 characters; a longer name is cut to 30.
    std::memset(fld + DF_NAME, ' ', 30);
    std::memcpy(fld + DF_NAME, name.data(), std::min<size_t>(name.size(), 30));
    // Without an open dictionary the read is skipped and treated as a failed search. Either way
    // the user gets a status line, and cl.help stays as it was.
    int d = dict_count() > 0 ? dict_field_read(-1, fld, 1) : -1;
    if (d < 0) {
        char text[200];
        std::snprintf(text, sizeof text, "%s '%s'", msg_text(19173), name.c_str());
        painter_status(text);
        return;
    }
    // Goes through the field's documentation lines from 1 until a read fails, and takes the first
    // one whose first word begins with "help" in any case. When no line matches, cl.help is left
    // alone.
    for (int line = 1;; ++line) {
        unsigned char rec[DICT_DOC_LEN];
        if (dict_doc_line_read(d, 3, get_be16(fld + DF_ID), uint16_t(line), rec) < 0) return;
        std::string text(reinterpret_cast<const char*>(rec + DD_LINE), size_t(int(DICT_DOC_LEN) - int(DD_LINE)));
        // The record has a fixed length, so the text is cut at its first null byte if it has one.
        size_t nul = text.find('\0');
        if (nul != std::string::npos) text.resize(nul);
        size_t b = text.find_first_not_of(' ');
        if (b == std::string::npos) continue;
        size_t e = text.find(' ', b);
        std::string word = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
        for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (word.compare(0, 4, "help") != 0) continue;
        // The help is what follows the blank after the first word. For "  HELP: Enter the code  "
        // the word starts at 2, the blank stands at 7, and "Enter the code" is stored once the
        // blanks at the end are gone. A line holding just the word gives an empty help.
        std::string rest = e != std::string::npos && e < 78 ? text.substr(e + 1) : "";
        while (!rest.empty() && rest.back() == ' ') rest.pop_back();
        if (rest.size() > 79) rest.resize(79);
        cl.help = rest;
        return;
    }
}

// A negative subscript means none and gives an empty text, 0 gives "[]", and 3 gives "[3]". The
// result is put directly behind the field's name.
std::string subscript_text(int subscript) {
    if (subscript < 0) return "";
    if (subscript == 0) return "[]";
    return "[" + std::to_string(subscript) + "]";
}

void entry_form::label(int row, int col, int length, uint32_t msg, uint32_t flags) {
    labels.push_back({row, col, 0, length, flags, msg, nullptr});
}

// Adds an input field with its own buffer; `fields` keeps a raw pointer into it, so the buffer
// must stay in place as long as the form is used. A field of width 48 takes at most 47 characters,
// and a longer start text is cut to that when shown. Fields are later read by the order of these
// calls, not by their rows.
void entry_form::field(int row, int col, int width, const std::string& start, int (*check)(char*)) {
    data.emplace_back(size_t(width) + 90, '\0');
    std::snprintf(data.back().data(), size_t(width), "%s", start.c_str());
    fields.push_back({row, col, data.back().data(), width - 1, 1, width, check, 0, nullptr, nullptr, nullptr});
}

// All labels and fields must be added before this call, since the popup works on the arrays
// directly. The answers end up in the fields' buffers. False means that the popup returned -1, and
// the callers then change nothing.
bool entry_form::run(uint32_t title, int height, int width) {
    menu_item buttons[] = {{-1, -1, 21, 1021, 0, 0, 0, nullptr, nullptr}, {-1, -1, 9, 1009, 0, 0, 0, nullptr, nullptr}};
    int r = popup_form(height, width, -1, -1, msg_text(title), labels.data(), int(labels.size()), fields.data(),
                       int(fields.size()), buttons, 2, 0, form_button_cb, -1);
    return r != -1;
}

// The index is the order in which the field was added. Only the first letter counts, in either
// case, and an empty field means no.
bool entry_form::yes(size_t i) const { return std::toupper(static_cast<unsigned char>(fields[i].data[0])) == 'Y'; }

// Double quotes are used unless the text holds one: Say "hi" is put between single quotes. A text
// with both kinds is refused with a message and `out` stays untouched.
bool quote_literal(const std::string& text, std::string* out) {
    bool single = text.find('\'') != std::string::npos, dbl = text.find('"') != std::string::npos;
    if (single && dbl) {
        show_message(msg_text(19244));
        return false;
    }
    // The new string is complete before it is assigned, so `out` may point to `text` itself, as
    // the option dialogs do with the log text.
    char q = dbl ? '\'' : '"';
    *out = q + text + q;
    return true;
}

int check_row(char* text) {
    int n = std::atoi(text);
    if (n >= 1 && n <= 23) return 0;
    show_message(msg_text(19100));
    return -1;
}

int check_col(char* text) {
    // The limit is one more than pm.right_col: with a right_col of 79, columns 1 to 80 are
    // accepted.
    int n = std::atoi(text);
    if (n >= 1 && n <= pm.right_col + 1) return 0;
    show_message(msg_text(19101));
    return -1;
}

// ---- The confirm block ----

bool write_confirm_stmt(int at) {
    // Writes a whole new block from pm.confirm, starting at line `at`. The prompt is quoted before
    // anything is inserted, so a refusal leaves the object's lines as they were.
    const confirm_stmt& c = pm.confirm;
    std::string prompt;
    if (!quote_literal(c.prompt, &prompt)) return false;
    std::vector<std::string> lines;
    lines.push_back(std::string("\t") + keyword_name(KW_CONFIRM) + "\n");
    lines.push_back(position_line());
    if (c.flags & CONFF_AUTO) lines.push_back(std::string("\t\t") + keyword_name(KW_AUTO) + "\n");
    lines.push_back(std::string("\t\t") + keyword_name(KW_PROMPT) + " " + prompt + "\n");
    if (!c.when.empty()) lines.push_back(std::string("\t\t") + keyword_name(KW_WHEN) + " " + c.when + "\n");
    // Any other answer means that no default was chosen, and the clause is left out.
    if (c.answer == 'Y' || c.answer == 'N')
        lines.push_back(std::string("\t\t") + keyword_name(KW_DEFAULT) + (c.answer == 'Y' ? " YES\n" : " NO\n"));
    if (c.flags & CONFF_NO_PROMPT) lines.push_back(std::string("\t\t") + keyword_name(KW_NO_PROMPT) + "\n");
    lines.push_back(std::string("\t") + keyword_name(KW_END_CONFIRM) + "\n");
    // Each line goes one further down than the one before, which keeps the block in the order
    // built above.
    for (size_t i = 0; i < lines.size(); ++i) insert_line(at + int(i), lines[i]);
    return true;
}

bool update_confirm_stmt(int line, int col) {
    // Fits an existing block to pm.confirm clause by clause, so that text it does not deal with,
    // and the layout of the rest, survive. It works in three steps: collect the edits from the
    // tokens, apply them, then add lines for clauses that were not met. False means that nothing
    // was changed.
    const confirm_stmt& c = pm.confirm;
    std::string prompt;
    if (!quote_literal(c.prompt, &prompt)) return false;
    size_t end;
    std::vector<text_token> t = confirm_tokens(line, col, &end);
    if (t.empty()) return false;
    // Edits are collected first and applied after the loop, because changing a line now would make
    // the places of the tokens still to be read wrong.
    std::vector<text_edit> edits;
    bool met_pos = false, met_auto = false, met_when = false, met_prompt = false, met_default = false,
         met_no_prompt = false;
    // Starts after the CONFIRM keyword and stops before the block's end token, so neither of the
    // two can be edited away.
    for (size_t i = 1; i < end; ++i) {
        if (!confirm_clause(t[i])) continue;
        // The clause's value: its tokens up to the next clause or the block's end.
        size_t j = i + 1;
        while (j < end && !confirm_clause(t[j])) ++j;
        const text_token& last = t[j - 1];
        text_edit whole{t[i].line, t[i].col, last.line, last.end, ""};
        // `v` is the first token of the value, past an optional ARE. When it reaches `j` the
        // clause has no value, and the new one is inserted right after the keyword.
        size_t v = i + 1;
        if (v < j && is_kind(t[v], KW_ARE)) ++v;
        if (is_kind(t[i], KW_AUTO)) {
            met_auto = true;
            // The clause is a bare word, so just the word is removed, and just when the flag is
            // now off. If the flag is still on, the source stays as written.
            if (!(c.flags & CONFF_AUTO)) edits.push_back({t[i].line, t[i].col, t[i].line, t[i].end, ""});
        } else if (is_kind(t[i], KW_NO_PROMPT)) {
            met_no_prompt = true;
            if (!(c.flags & CONFF_NO_PROMPT)) edits.push_back({t[i].line, t[i].col, t[i].line, t[i].end, ""});
        } else if (is_kind(t[i], KW_PROMPT)) {
            met_prompt = true;
            if (v < j && t[v].tok == TOK_ALPHA) edits.push_back({t[v].line, t[v].col, t[v].line, t[v].end, prompt});
            else edits.push_back({t[i].line, t[i].end, t[i].line, t[i].end, " " + prompt});
            // A position after the prompt's literal is the block's position.
            if (v + 1 < end && char_at(t[v + 1]) == '@') continue;
        } else if (is_kind(t[i], KW_DEFAULT)) {
            met_default = true;
            if (c.answer == 'Y' || c.answer == 'N') {
                std::string word = c.answer == 'Y' ? "YES" : "NO";
                if (v < j) edits.push_back({t[v].line, t[v].col, t[v].line, t[v].end, word});
                else edits.push_back({t[i].line, t[i].end, t[i].line, t[i].end, " " + word});
            } else {
                // Without a chosen answer the clause goes entirely, keyword and value.
                edits.push_back(whole);
            }
        } else if (is_kind(t[i], KW_WHEN)) {
            met_when = true;
            // The condition may be many tokens long and run over several lines, so the whole
            // clause is replaced at once. An empty condition makes the replacement empty, which
            // removes the clause.
            whole.text = c.when.empty() ? "" : std::string(keyword_name(KW_WHEN)) + " " + c.when;
            edits.push_back(whole);
        } else {
            met_pos = true;
            char text[40];
            std::snprintf(text, sizeof text, "@%d,%d", c.row, c.col);
            whole.text = text;
            edits.push_back(whole);
        }
        // Leaves the loop's increment to land on `j`, the next clause or the block's end.
        i = j - 1;
    }
    // The last first, so that the places of the earlier ones stay right.
    for (auto e = edits.rbegin(); e != edits.rend(); ++e) apply_edit(*e);
    // Clauses that were not met go directly below the CONFIRM line. That line still stands at
    // `line`, since the keyword on it keeps apply_edit from dropping it as blank. All are inserted
    // at the same place, so a later one ends up above an earlier one.
    int after = line + 1;
    if (!met_pos) insert_line(after, position_line());
    if (!met_auto && (c.flags & CONFF_AUTO)) insert_line(after, std::string("\t\t") + keyword_name(KW_AUTO) + "\n");
    if (!met_when && !c.when.empty())
        insert_line(after, std::string("\t\t") + keyword_name(KW_WHEN) + " " + c.when + "\n");
    if (!met_prompt) insert_line(after, std::string("\t\t") + keyword_name(KW_PROMPT) + " " + prompt + "\n");
    if (!met_default && (c.answer == 'Y' || c.answer == 'N'))
        insert_line(after, std::string("\t\t") + keyword_name(KW_DEFAULT) + (c.answer == 'Y' ? " YES\n" : " NO\n"));
    if (!met_no_prompt && (c.flags & CONFF_NO_PROMPT)) insert_line(after, "\t\tno-prompt\n");
    // apply_edit writes to pm.src_lines directly, so the change is marked here.
    text_changed = 1;
    return true;
}

void edit_confirm() {
    int line, col;
    // Gives the place where a confirm block stands if the object has one, and otherwise the place
    // where a new one goes. The token loop below tells the two cases apart.
    seek_detail_end(&line, &col);
    std::vector<text_token> t = object_tokens();
    bool exists = false;
    for (const text_token& x : t)
        if (x.line == line && x.col == col && is_kind(x, KW_CONFIRM)) exists = true;
    confirm_stmt c = pm.confirm;
    if (!exists) {
        c = confirm_stmt{};
        c.prompt = msg_text(19099);
        c.row = 23;
        // Places the default prompt near the right edge: with a right_col of 79 and a prompt of 20
        // characters it starts at column 56.
        c.col = pm.right_col - int(c.prompt.size()) - 3;
    }
    entry_form f;
    const uint32_t labels[] = {19001, 19002, 19003, 19004, 19005, 19006, 19007};
    for (int i = 0; i < 7; ++i) f.label(i + 1, 1, 16, labels[i]);
    std::string answer = c.answer == 'Y' || c.answer == 'N' ? std::string(1, c.answer) : "";
    f.field(1, 18, 38, c.prompt, check_quotable);
    f.field(2, 18, 38, std::to_string(c.row), check_row);
    f.field(3, 18, 38, std::to_string(c.col), check_col);
    f.field(4, 18, 38, yn(c.flags & CONFF_AUTO), check_yes_no);
    f.field(5, 18, 38, c.when);
    f.field(6, 18, 38, answer, check_yes_no);
    f.field(7, 18, 38, yn(c.flags & CONFF_NO_PROMPT), check_yes_no);
    if (!f.run(19000, 10, 57)) return;
    c.prompt = f.text(0);
    c.row = std::atoi(f.text(1).c_str());
    c.col = std::atoi(f.text(2).c_str());
    // Just the bits the form asks about are changed; other bits of the flags keep their values.
    c.flags = f.yes(3) ? (c.flags | CONFF_AUTO) : (c.flags & ~CONFF_AUTO);
    c.when = f.text(4);
    char a = char(std::toupper(static_cast<unsigned char>(f.text(5)[0])));
    if (a == 'Y' || a == 'N') c.answer = a;
    c.flags = f.yes(6) ? (c.flags | CONFF_NO_PROMPT) : (c.flags & ~CONFF_NO_PROMPT);
    c.present = true;
    // The functions that write the block read pm.confirm, so the new answers must be stored before
    // the call. If the text is refused, the old values go back, so that the model still matches
    // the unchanged source.
    confirm_stmt old = pm.confirm;
    pm.confirm = c;
    bool ok = exists ? update_confirm_stmt(line, col) : write_confirm_stmt(line);
    if (!ok) {
        pm.confirm = old;
        return;
    }
    finish_change();
}

// ---- Display texts ----

namespace {

// The "Insert text" form: false when cancelled.
bool text_form(int room, std::string* text) {
    // Must be set before the form runs, because check_text_length reads it.
    text_room = room;
    entry_form f;
    f.label(1, 1, 8, 19084);
    f.field(2, 0, 80, *text, check_text_length);
    if (!f.run(19083, 7, 80)) return false;
    *text = f.text(0);
    return true;
}

}  // namespace

int add_display_text() {
    // Changes the display text under the cursor, or adds a new one at the cursor when there is
    // none. Returns 0 after a change and -1 when nothing was changed, which includes a cancelled
    // form and an unaltered text.
    uint16_t v = at_cursor();
    uint16_t kind = v & KIND_MASK;
    int index = v & ITEM_INDEX_MASK;
    bool on_text = kind == ITEM_TEXT;
    int room = free_span(ed.cursor_row, ed.cursor_col, v);
    std::string start = on_text ? pm.texts[size_t(index)].text : "";
    int line = 0, col = 0;
    if (on_text) {
        if (!find_stmt(index, ITEM_TEXT)) return -1;
        // Copied at once, since cl is shared and a later search for another statement would
        // overwrite it.
        line = cl.stmt_line;
        col = cl.stmt_col;
    }
    std::string text = start;
    if (kind == ITEM_PROMPT) text.clear();
    if (!text_form(room, &text)) return -1;
    if (kind == ITEM_PROMPT || text == start) return -1;
    if (on_text) {
        // Emptying an existing text is the way to delete it.
        if (text.empty()) {
            delete_item_at_cursor();
            return 0;
        }
        // The old first column is needed for the alignment below, so it is taken before the text
        // changes.
        int first = item_first_col();
        set_item_text(line, col, text);
        if (ends_in_colon(text)) {
            // Keeps the colon where it was when the length changes. "Name:" at column 10 ends at
            // column 14; changed to "Surname:" it has to start at 10 + 5 - 8 = 7, which again ends
            // at 14. If the start would be negative, a message is shown and the text stays at its
            // old column.
            int moved = first + int(start.size()) - int(text.size());
            if (moved < 0) {
                show_message(msg_text(19235));
            } else if (moved != first) {
                move_item_stmt(line, col, ed.cursor_row, moved);
                ed.cursor_col = moved;
            }
        }
        finish_change();
        return 0;
    }
    if (text.empty()) return -1;
    bool right = ends_in_colon(text) && ask_box(msg_text(19032), 0, msg_text(19232)) == 0;
    std::string literal;
    if (!quote_literal(text, &literal)) return -1;
    obj_node* o = current_object();
    // New texts go into the detail section of a procedure; for other objects, or when there is no
    // current object, they go into the before section.
    int section = o && (o->kind & OBJ_PROCEDURE) ? SECT_DETAIL : SECT_BEFORE;
    int at, at_col;
    seek_section_end(section, &at, &at_col);
    int c = ed.cursor_col;
    if (right) {
        // The cursor marks the last character of a right-aligned text: with the cursor at 20 and 5
        // characters the text starts at 16. If that lies left of the first usable column, a
        // message is shown and the text starts at the cursor.
        c = ed.cursor_col - int(text.size()) + 1;
        if (c < col_off()) {
            show_message(msg_text(19233));
            c = ed.cursor_col;
        }
    }
    insert_line(at, "\tdisplay " + literal + " " + put_position(ed.cursor_row, c) + "\n");
    finish_change();
    return 0;
}

// ---- Menu options ----

void add_menu_option() {
    entry_form f;
    const uint32_t labels[] = {19034, 19019, 19005, 19035, 19036, 19037};
    const int rows[] = {1, 2, 4, 6, 7, 8};
    for (int i = 0; i < 6; ++i) f.label(rows[i], 1, 10, labels[i]);
    f.field(1, 12, 60, "", check_option_text);
    f.field(3, 0, 80, "", check_text_expr);
    f.field(5, 0, 80, "");
    f.field(6, 12, 3, "", check_security);
    f.field(7, 12, 38, "", check_quotable);
    for (int i = 0; i < 5; ++i) f.field(8 + i, 12, 64, "");
    if (!f.run(19033, 15, 80)) return;
    std::string text = f.text(0), help = f.text(1), when = f.text(2), security = f.text(3), log = f.text(4);
    // All texts are quoted or refused before the first line is inserted, so a refusal cannot leave
    // half an option in the source.
    if (text.empty() || !quote_text(text)) return;
    if (!help.empty() && !quote_text(help)) return;
    // A log text that already starts with a quote is taken as a finished literal and not quoted
    // again.
    if (!log.empty() && log[0] != '"' && log[0] != '\'' && !quote_literal(log, &log)) return;
    std::vector<std::string> lines;
    lines.push_back("\toption " + text + " " + put_position(ed.cursor_row, ed.cursor_col) + "\n");
    if (!when.empty()) lines.push_back(std::string("\t\t") + keyword_name(KW_WHEN) + " " + when + "\n");
    if (!help.empty()) lines.push_back("\t\thelp " + help + "\n");
    if (!security.empty()) lines.push_back(std::string("\t\t") + keyword_name(KW_SECURITY) + " " + security + "\n");
    if (!log.empty()) lines.push_back(std::string("\t\t") + keyword_name(KW_LOG) + " " + log + "\n");
    // Fields 5 to 9 are free lines copied as typed. The first empty one ends them, so text in a
    // field below a gap is not written.
    for (size_t i = 5; i < 10 && !f.text(i).empty(); ++i) lines.push_back("\t\t" + f.text(i) + "\n");
    int at, at_col;
    seek_detail_end(&at, &at_col);
    for (size_t i = 0; i < lines.size(); ++i) insert_line(at + int(i), lines[i]);
    finish_change();
}

void modify_menu_option() {
    int index = cursor_item(ITEM_OPTION);
    if (index < 0) return;
    int line = cl.stmt_line, col = cl.stmt_col;
    // The old values are copied because cl is shared; they are compared with the answers after the
    // form has run.
    std::string old_text = pm.options[size_t(index)].text, old_help = cl.help, old_when = cl.when,
                old_security = cl.security, old_log = cl.log;
    entry_form f;
    f.label(1, 0, 10, 19034);
    f.label(2, 0, 10, 19019);
    f.label(4, 0, 10, 19005);
    f.label(6, 0, 10, 19035);
    f.label(7, 0, 10, 19036);
    f.field(1, 12, 60, old_text, check_option_text);
    f.field(3, 0, 79, old_help, check_text_expr);
    f.field(5, 0, 79, old_when);
    f.field(6, 12, 3, old_security, check_security);
    f.field(7, 12, 38, old_log, check_quotable);
    if (!f.run(19040, 10, 80)) return;
    std::string text = f.text(0), help = f.text(1), when = f.text(2), security = f.text(3), log = f.text(4);
    if (text.empty() || !quote_text(text) || (!help.empty() && !quote_text(help))) return;
    if (!log.empty() && log[0] != '"' && log[0] != '\'' && !quote_literal(log, &log)) return;
    bool changed = false;
    // Each clause is rewritten only if its answer differs, which leaves the source of the others
    // as it was. The keyword does not move, so the same line and column serve for all of the
    // calls. An emptied answer removes its clause.
    if (text.substr(0, 60) != old_text.substr(0, 60)) set_item_text(line, col, text), changed = true;
    if (help.substr(0, 80) != old_help.substr(0, 80)) update_stmt_text(line, col, KW_HELP, help), changed = true;
    if (when.substr(0, 80) != old_when.substr(0, 80)) update_stmt_text(line, col, KW_WHEN, when), changed = true;
    if (security != old_security) update_stmt_text(line, col, KW_SECURITY, security), changed = true;
    if (log != old_log) update_stmt_text(line, col, KW_LOG, log), changed = true;
    if (changed) finish_change();
}

// ---- Display expressions ----

namespace {

// The attribute, picture and blank fields of the expression and field forms.
void write_display_clauses(int line, int col, const std::string& pic, int attrs, bool bwz, bool bdwz) {
    // Used for a statement just inserted, so it adds clauses and removes none. A picture that does
    // not compile is left out without a message, and an attribute value of 0 or less writes no
    // words.
    if (usable_picture(pic)) update_stmt_text(line, col, KW_PIC, pic);
    if (attrs > 0) set_attr_words(line, col, attrs);
    // These clauses have no value, but an empty string would tell update_stmt_text to remove them;
    // the single blank means that the clause is to be present.
    if (bwz) update_stmt_text(line, col, KW_BLANK_WHEN_ZERO, " ");
    if (bdwz) update_stmt_text(line, col, KW_BLANK_DECIMALS_WHEN_ZERO, " ");
}

void expr_form_fields(entry_form& f, const std::string& expr, const std::string& attrs, const std::string& pic,
                      bool bwz, bool bdwz) {
    // The callers read the answers by number: 0 expression, 1 attributes, 2 picture, 3 and 4 the
    // two blanking flags. add_display_expr appends the section as number 5, so a field added here
    // would shift it.
    const uint32_t labels[] = {19012, 19014, 19013, 19015, 19016};
    for (int i = 0; i < 5; ++i) f.label(i + 1, 1, 26, labels[i]);
    f.field(1, 28, 48, expr, check_expression);
    f.field(2, 28, 28, attrs, check_attr_letters);
    f.field(3, 28, 28, pic);
    f.field(4, 28, 8, yn(bwz), check_yes_no);
    f.field(5, 28, 8, yn(bdwz), check_yes_no);
}

}  // namespace

void add_display_expr(const std::string& prefill) {
    entry_form f;
    expr_form_fields(f, prefill, "", "", false, false);
    f.label(6, 1, 26, 19017);
    f.field(6, 28, 8, "D", check_section);
    if (!f.run(19011, 10, 77)) return;
    std::string expr = f.text(0);
    if (expr.empty()) return;
    // Anything but B, an empty field included, means the detail section.
    int section = std::toupper(static_cast<unsigned char>(f.text(5)[0])) == 'B' ? SECT_BEFORE : SECT_DETAIL;
    int at, at_col;
    seek_section_end(section, &at, &at_col);
    insert_line(at, "\tdisplay " + expr + " " + put_position(ed.cursor_row, ed.cursor_col) + "\n");
    // The statement has to be in the source before clauses can be added to it. Its keyword stands
    // at column 1, after the tab that begins the inserted line.
    write_display_clauses(at, 1, f.text(2), attr_bits(f.text(1)), f.yes(3), f.yes(4));
    finish_change();
}

int modify_display_expr() {
    // Returns 0 when the cursor is on no expression, -1 when the form is cancelled and 1 after the
    // statement was rewritten.
    int index = cursor_item(ITEM_EXPR);
    if (index < 0) return 0;
    int line = cl.stmt_line, col = cl.stmt_col;
    const expr_item& item = pm.exprs[size_t(index)];
    std::string old_text = item.text, old_pic = item.picture;
    int old_attrs = item.attrs, old_options = cl.options;
    entry_form f;
    expr_form_fields(f, old_text, attr_letters(old_attrs), old_pic, old_options & ACO_BWZ, old_options & ACO_BDWZ);
    if (!f.run(19018, 10, 77)) return -1;
    std::string expr = f.text(0), pic = f.text(2);
    int attrs = attr_bits(f.text(1));
    // A negative result means that the letters could not be read as attributes, and the old ones
    // are kept.
    if (attrs < 0) attrs = old_attrs;
    int options = (f.yes(3) ? ACO_BWZ : 0) | (f.yes(4) ? ACO_BDWZ : 0);
    // The field shows at most 47 characters, so just that much is compared. Otherwise an
    // expression of 60 characters, left untouched in the form, would look changed and be replaced
    // by its first 47.
    if (expr.substr(0, 47) != old_text.substr(0, 47) && !expr.empty()) replace_expr_text(line, col, expr);
    if (attrs != old_attrs) set_attr_words(line, col, attrs);
    if (pic != old_pic && (pic.empty() || usable_picture(pic))) update_stmt_text(line, col, KW_PIC, pic);
    // The exclusive or picks out a flag that was switched. If it was on and is now off, the value
    // is empty and the clause is removed; if it is the same as before, the source is not touched.
    if ((options ^ old_options) & ACO_BWZ) update_stmt_text(line, col, KW_BLANK_WHEN_ZERO, options & ACO_BWZ ? " " : "");
    if ((options ^ old_options) & ACO_BDWZ)
        update_stmt_text(line, col, KW_BLANK_DECIMALS_WHEN_ZERO, options & ACO_BDWZ ? " " : "");
    finish_change();
    return 1;
}

// ---- Accept fields ----

namespace {

// Holds the start values of the field form and takes its answers. modify_accept_field keeps a
// second one with the old values to find out what changed.
struct accept_answers {
    std::string help, allowed, disallowed, def, when, lookup, timeout, pic, attrs;
    int options = 0;
};

// The FIELD form: false when cancelled.
bool field_form(uint32_t title, const std::string& name, accept_answers* a) {
    entry_form f;
    struct {
        int label_row;
        uint32_t msg;
    } labels[] = {{0, 19044}, {1, 19019},  {3, 19014},  {4, 19013},  {5, 19020},  {6, 19021},
                  {7, 19022}, {8, 19005},  {10, 19023}, {11, 19024}, {12, 19025}, {13, 19015},
                  {14, 19016}, {15, 19026}, {16, 19027}, {17, 19028}};
    for (const auto& l : labels) f.label(l.label_row, 1, 26, l.msg);
    auto flag = [&](int bit) { return yn(a->options & bit); };
    // This field shows the name; its answer is not read back below.
    f.field(0, 28, 28, name);
    f.field(2, 0, 80, a->help, check_text_expr);
    f.field(3, 28, 28, a->attrs, check_attr_letters);
    f.field(4, 28, 28, a->pic);
    f.field(5, 28, 28, a->allowed);
    f.field(6, 28, 28, a->disallowed);
    f.field(7, 28, 28, a->def);
    f.field(9, 0, 80, a->when);
    f.field(10, 28, 48, a->lookup);
    f.field(11, 28, 8, flag(ACO_OPTIONAL), check_yes_no);
    f.field(12, 28, 8, flag(ACO_AUTO_RETURN), check_yes_no);
    f.field(13, 28, 8, flag(ACO_BWZ), check_yes_no);
    f.field(14, 28, 8, flag(ACO_BDWZ), check_yes_no);
    f.field(15, 28, 8, a->timeout, check_timeout);
    f.field(16, 28, 8, flag(ACO_UPPER), check_yes_no);
    f.field(17, 28, 8, flag(ACO_LOWER), check_yes_no);
    if (!f.run(title, 21, 80)) return false;
    // The numbers follow the order of the field calls above. The timeout is number 13 and stands
    // between the flags, so adding or moving a field means renumbering here.
    a->help = f.text(1);
    // An empty help stays unquoted, since the callers take an empty text to mean that there is no
    // clause.
    if (!a->help.empty()) quote_text(a->help);
    a->attrs = f.text(2);
    a->pic = f.text(3);
    a->allowed = f.text(4);
    a->disallowed = f.text(5);
    a->def = f.text(6);
    a->when = f.text(7);
    a->lookup = f.text(8);
    a->timeout = f.text(13);
    int o = 0;
    if (f.yes(9)) o |= ACO_OPTIONAL;
    if (f.yes(10)) o |= ACO_AUTO_RETURN;
    if (f.yes(11)) o |= ACO_BWZ;
    if (f.yes(12)) o |= ACO_BDWZ;
    // Upper and lower case exclude each other; when both are answered with yes, upper case wins.
    if (f.yes(14)) o |= ACO_UPPER;
    else if (f.yes(15)) o |= ACO_LOWER;
    a->options = o;
    return true;
}

}  // namespace

void add_accept_field(const std::string& name, int subscript) {
    // Fills the shared cur_field, from which the next line decides whether the field is numeric.
    lookup_field(name);
    bool numeric = !(cur_field.flags & ITF_UNKNOWN) && (cur_field.size & 0x7800);
    accept_answers a;
    std::string shown = name + subscript_text(subscript);
    if (!field_form(19029, shown, &a)) return;
    // Upper and lower case are dropped for a numeric field, whatever was answered in the form.
    if (numeric) a.options &= ~(ACO_UPPER | ACO_LOWER);
    int at, at_col;
    seek_detail_end(&at, &at_col);
    // The bare statement goes in first, and each clause is then added to it in place. Its keyword
    // is at column 1, behind the tab.
    insert_line(at, "\taccept " + shown + " " + put_position(ed.cursor_row, ed.cursor_col) + "\n");
    int line = at, col = 1;
    if (usable_picture(a.pic)) update_stmt_text(line, col, KW_PIC, a.pic);
    int attrs = attr_bits(a.attrs);
    if (attrs > 0) set_attr_words(line, col, attrs);
    const std::pair<int, const std::string*> texts[] = {{KW_HELP, &a.help},       {KW_ALLOW, &a.allowed},
                                                         {KW_TIME_OUT, &a.timeout}, {KW_DISALLOW, &a.disallowed}};
    for (const auto& t : texts)
        if (!t.second->empty()) update_stmt_text(line, col, t.first, *t.second);
    if (a.options & ACO_UPPER) update_stmt_text(line, col, KW_UPPER_CASE, " ");
    if (a.options & ACO_LOWER) update_stmt_text(line, col, KW_LOWER_CASE, " ");
    const std::pair<int, const std::string*> more[] = {{KW_DEFAULT, &a.def}, {KW_LOOK_UP, &a.lookup}, {KW_WHEN, &a.when}};
    for (const auto& t : more)
        if (!t.second->empty()) update_stmt_text(line, col, t.first, *t.second);
    const std::pair<int, int> flags[] = {{KW_OPTIONAL, ACO_OPTIONAL}, {KW_AUTO_RETURN, ACO_AUTO_RETURN},
                                         {KW_BLANK_WHEN_ZERO, ACO_BWZ}, {KW_BLANK_DECIMALS_WHEN_ZERO, ACO_BDWZ}};
    for (const auto& fl : flags)
        if (a.options & fl.second) update_stmt_text(line, col, fl.first, " ");
    finish_change();
}

int modify_accept_field() {
    int index = cursor_item(ITEM_FIELD);
    if (index < 0) return 0;
    // The place and the clauses are copied out of the shared cl before the form runs. The result
    // is 0 without a field under the cursor, -1 when cancelled and 1 when done.
    int line = cl.stmt_line, col = cl.stmt_col;
    const field_item& item = pm.fields[size_t(index)];
    accept_answers old;
    old.help = cl.help;
    old.allowed = cl.allowed;
    old.disallowed = cl.disallowed;
    old.def = cl.default_text;
    old.when = cl.when;
    old.lookup = cl.lookup;
    old.timeout = cl.timeout;
    old.pic = cl.picture;
    old.attrs = attr_letters(cl.attrs);
    old.options = cl.options;
    int old_attrs = cl.attrs;
    // The form starts from a copy, so `old` stays unchanged for the comparisons below.
    accept_answers a = old;
    if (!field_form(19031, item.name + subscript_text(item.subscript), &a)) return -1;
    const struct {
        int k;
        const std::string *now, *was;
    } texts[] = {{KW_HELP, &a.help, &old.help},          {KW_ALLOW, &a.allowed, &old.allowed},
                 {KW_DISALLOW, &a.disallowed, &old.disallowed}, {KW_TIME_OUT, &a.timeout, &old.timeout},
                 {KW_DEFAULT, &a.def, &old.def},        {KW_LOOK_UP, &a.lookup, &old.lookup},
                 {KW_WHEN, &a.when, &old.when}};
    for (const auto& t : texts)
        if (*t.now != *t.was) update_stmt_text(line, col, t.k, *t.now);
    int attrs = attr_bits(a.attrs);
    // Here 0 is a valid answer, meaning that the attributes were cleared, whereas add_accept_field
    // has nothing to write for 0. A negative value leaves the old words in place.
    if (attrs >= 0 && attrs != old_attrs) set_attr_words(line, col, attrs);
    // An emptied picture removes the clause; one that does not compile is ignored and the old
    // picture stays.
    if (a.pic != old.pic && (a.pic.empty() || usable_picture(a.pic))) update_stmt_text(line, col, KW_PIC, a.pic);
    const std::pair<int, int> flags[] = {{KW_UPPER_CASE, ACO_UPPER},       {KW_LOWER_CASE, ACO_LOWER},
                                         {KW_OPTIONAL, ACO_OPTIONAL},      {KW_AUTO_RETURN, ACO_AUTO_RETURN},
                                         {KW_BLANK_WHEN_ZERO, ACO_BWZ}, {KW_BLANK_DECIMALS_WHEN_ZERO, ACO_BDWZ}};
    for (const auto& fl : flags)
        if ((a.options ^ old.options) & fl.second) update_stmt_text(line, col, fl.first, a.options & fl.second ? " " : "");
    finish_change();
    return 1;
}

}  // namespace painter
