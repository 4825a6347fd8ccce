// The report painter's reader. The tokenizer takes lines from the file or from the loaded
// section; keywords are classed by the file kind's masks. The query part, header statements,
// field definitions and section headings build the file model; print and skip statements of a
// loaded section become items on the canvas.
#include "tools/tvxrptdesign/reader.h"
#include "tools/tvxrptdesign/reader_parts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "files/dict.h"
#include "format/bigendian.h"
#include "foundation/catalogue.h"
#include "foundation/date.h"
#include "foundation/hooks.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/diag.h"
#include "tools/tvxrptdesign/pool.h"
#include "frontend/names.h"

namespace rptpaint {

namespace {
void default_message(const char* text) { std::fprintf(stderr, "%s\n", text); }
bool default_ask(const char*) { return false; }
}  // namespace

// Until other functions are put here, messages go to stderr and every question is answered no;
// first_error may stay null and is tested before the call.
rpt_output rpt_out = {default_message, default_ask, nullptr};

// Bytes from 128 up count as letters, so a name with UTF-8 or accented characters stays one word.
bool word_char(char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '$' || (unsigned char)c >= 128; }

namespace reader_parts {

// ---- tokenizer -------------------------------------------------------------------------------

scan_state sc;

// Copies only the scan_mark base of the state; go_back restores just that part, so what scan_state
// adds to it is not rolled back.
scan_mark mark_here() { return static_cast<const scan_mark&>(sc); }
void go_back(const scan_mark& m) { static_cast<scan_mark&>(sc) = m; }
// Every token handed out passes here. The end of the token before it moves to kept_line and
// kept_end, so push_back can restore it one step back, and no further.
rpt_token& took(rpt_token& t) {
    sc.kept_line = sc.used_line;
    sc.kept_end = sc.used_end;
    sc.used_line = t.line;
    sc.used_end = t.end_col;
    return t;
}

// Codes up to 16 are plain token kinds; above that a code holds a keyword's class bits, which
// is_stmt, is_clause and is_verb test against the masks set_file_kind chose.
bool is_kw(const rpt_token& t) { return t.code > 16 && t.code != TOK_EOF; }
bool is_stmt(const rpt_token& t) { return is_kw(t) && (t.code & rm.stmt_class); }
bool is_clause(const rpt_token& t) { return is_kw(t) && (t.code & rm.clause_class); }
bool is_verb(const rpt_token& t) { return is_kw(t) && (t.code & rm.verb_class); }
// w must be in lower case, because the tokenizer folds names and keywords before they get here.
bool is_word(const rpt_token& t, const char* w) {
    return (t.code == TOK_NAME || is_kw(t)) && t.text == w;
}
bool is_punct(const rpt_token& t, const char* p) { return t.code == RT_PUNCT && t.text == p; }

// Outside a load nothing is reported or counted. The loaders set error_count to 0, so first_error
// runs at most once per load, at the first error. A number outside the table prints with an empty
// text.
void report_syntax_error(int n) {
    if (!sc.loading) return;
    if (rm.error_count++ == 0 && rpt_out.first_error) rpt_out.first_error();
    char text[600];
    const char* what = n >= 0 && n < SYNTAX_ENTRIES && syntax_table[n].text ? syntax_table[n].text : "";
    std::snprintf(text, sizeof text, "%d: %s '%s' (line %d)", n, what, sc.tok.text.c_str(), sc.tok.line + 1);
    rpt_out.message(text);
}

// The result refers to sc.tok, which the next call overwrites: a caller that reads on before it is
// done with a token must copy it, as load_section_code does with t. A pending token is handed out
// again without scanning.
rpt_token& next_tok() {
    if (sc.pending) {
        sc.pending = false;
        return took(sc.tok);
    }
    rpt_token t;
    for (;;) {
        if (sc.line >= int(sc.lines.size())) {
            t.code = TOK_EOF;
            t.line = int(sc.lines.size());
            sc.tok = t;
            return took(sc.tok);
        }
        const std::string& s = sc.lines[size_t(sc.line)];
        if (sc.pos == 0) {
            // A # starts a comment only as the first character of a line after blanks; elsewhere
            // it is punctuation. A // is looked for between tokens, so it does not cut a quoted
            // literal.
            size_t b = s.find_first_not_of(" \t");
            if (b != std::string::npos && s[b] == '#') sc.pos = s.size();
        }
        while (sc.pos < s.size() && std::isspace((unsigned char)s[sc.pos])) ++sc.pos;
        if (sc.pos >= s.size() || s.compare(sc.pos, 2, "//") == 0) {
            ++sc.line;
            sc.pos = 0;
            continue;
        }
        break;
    }
    const std::string& s = sc.lines[size_t(sc.line)];
    t.line = sc.line;
    t.col = int(sc.pos);
    char c = s[sc.pos];
    if (c == '"' || c == '\'') {
        size_t end = s.find(c, sc.pos + 1);
        // Without a closing quote the literal ends with the line. There is no escape: the first
        // quote of the same kind closes it, and the other kind may stand inside.
        if (end == std::string::npos) end = s.size();
        t.code = TOK_ALPHA;
        t.quote = c;
        t.text = s.substr(sc.pos + 1, end - sc.pos - 1);
        while (!t.text.empty() && (t.text.back() == '\n' || t.text.back() == '\r')) t.text.pop_back();
        sc.pos = end < s.size() ? end + 1 : end;
    } else if (std::isdigit((unsigned char)c) || (c == '.' && sc.pos + 1 < s.size() && std::isdigit((unsigned char)s[sc.pos + 1]))) {
        size_t p = sc.pos;
        while (p < s.size() && (std::isdigit((unsigned char)s[p]) || s[p] == '.')) ++p;
        // A word of digits with slashes or letters is a date: a numeric literal of its day number.
        size_t w = p;
        while (w < s.size() && (word_char(s[w]) || s[w] == '/')) ++w;
        // In "12/31/99" the digits stop at the first slash, the word runs on to its end, and all
        // of it becomes one token. "10/2" is taken as a date word as well; a blank before the
        // slash makes it a number followed by punctuation.
        if (w > p && s[p] != '\'' && s[p] != '"') {
            std::string word = s.substr(sc.pos, w - sc.pos);
            int day = date_from_text(word.c_str());
            t.code = TOK_NUMBER;
            t.text = word;
            t.date = true;
            t.value = day > 0 ? day : 0;
            sc.pos = w;
            t.end_col = int(sc.pos);
            sc.tok = t;
            if (day <= 0) report_syntax_error(45);
            return took(sc.tok);
        }
        // A repeat literal: a count, a quote, one character and the same quote.
        if (p + 2 < s.size() && (s[p] == '\'' || s[p] == '"') && s[p + 2] == s[p] &&
            std::isprint((unsigned char)s[p + 1]) && (p + 3 >= s.size() || !word_char(s[p + 3]))) {
            // 20'-' gives twenty dashes. A count outside 1 to 299 is reported and brought to the
            // nearer end: 0 becomes 1, and 500 becomes 299.
            long count = std::strtol(s.substr(sc.pos, p - sc.pos).c_str(), nullptr, 10);
            t.code = RT_REPEAT;
            t.quote = s[p];
            sc.tok = t;
            if (count < 1 || count > 299) {
                sc.pos = p + 3;
                report_syntax_error(68);
                count = count < 1 ? 1 : 299;
            }
            t.text.assign(size_t(count), s[p + 1]);
            sc.pos = p + 3;
        } else {
            t.code = TOK_NUMBER;
            // The text is kept beside the value because read_integer looks in it for a point.
            t.text = s.substr(sc.pos, p - sc.pos);
            t.value = std::strtod(t.text.c_str(), nullptr);
            sc.pos = p;
        }
    } else if (word_char(c)) {
        size_t p = sc.pos;
        while (p < s.size() && word_char(s[p])) {
            if (std::isupper((unsigned char)s[p])) t.capitals = true;
            t.text += char(std::tolower((unsigned char)s[p]));
            ++p;
        }
        sc.pos = p;
        int32_t code = keyword_lookup(t.text.c_str());
        t.code = code > 16 ? code : TOK_NAME;
    } else {
        t.code = RT_PUNCT;
        static const char* const two[] = {">=", "<=", "!=", "<>"};
        t.text = std::string(1, c);
        for (const char* w : two)
            if (s.compare(sc.pos, 2, w) == 0) t.text = w;
        sc.pos += t.text.size();
    }
    t.end_col = int(sc.pos);
    sc.tok = t;
    return took(sc.tok);
}

// Only the last token can be given back, as sc.tok holds just one; calling this twice in a row
// does no more than calling it once.
void push_back() {
    sc.pending = true;
    sc.used_line = sc.kept_line;
    sc.used_end = sc.kept_end;
}

// Reads up to the next statement keyword and leaves it pending.
void skip_stmt() {
    for (;;) {
        rpt_token& t = next_tok();
        // The token that ends the skip is left for the caller's loop, which must take it, or the
        // next skip would stop at the same place. In a section "on" and "validation" end it too,
        // because load_section_code opens levels for them.
        if (t.code == TOK_EOF || is_stmt(t) || (sc.section && (is_word(t, "on") || is_word(t, "validation")))) {
            push_back();
            return;
        }
    }
}

// ---- fields ---------------------------------------------------------------------------------

field_node* find_field(const std::string& name) {
    for (field_node* f = rm.field_list; f; f = f->next)
        if (name == f->name) return f;
    return nullptr;
}

bool lookup_field(const std::string& name, item_scan& it) {
    // The report's own fields come first and so hide dictionary fields of the same name.
    if (field_node* f = find_field(name)) {
        it.type = f->type;
        it.size = f->size;
        return true;
    }
    // Then the open dictionaries, in their search order.
    if (dict_count() > 0 && !name.empty()) {
        unsigned char rec[DICT_FIELD_BUF] = {};
        std::memcpy(rec + DF_NAME, name.data(), std::min<size_t>(name.size(), 30));
        if (dict_field_read(-1, rec, 1) >= 0) {
            it.type = char(rec[DF_TYPE]);
            it.size = uint16_t(get_be16(rec + DF_DESC));
            return true;
        }
    }
    // An unknown name is no error here: it gets a numeric type of one digit so that scanning can
    // go on, with unknown set for the caller to see.
    it.type = 'N';
    it.size = FLD_ONE_DIGIT;
    it.unknown = true;
    return false;
}

field_node* add_field(const std::string& name, char type, uint16_t size) {
    // pool_alloc gives zeroed memory, so next is null without being set, and the node lives until
    // its part of the pool is released. Duplicates are not checked here; find_field returns the
    // earlier one.
    auto* f = static_cast<field_node*>(pool_alloc(sizeof(field_node)));
    std::snprintf(f->name, sizeof f->name, "%s", name.c_str());
    f->type = type;
    f->size = size;
    f->occurs = 1;
    if (rm.field_tail) rm.field_tail->next = f;
    else rm.field_list = f;
    rm.field_tail = f;
    return f;
}

// ---- header, fields and sections ------------------------------------------------------------

bool read_integer(int& n) {
    rpt_token& t = next_tok();
    if (t.code != TOK_NUMBER || t.text.find('.') != std::string::npos) {
        // A token that is no whole number goes back and n stays as it was, so the caller can try
        // it as something else. "2.0" fails too, for its point.
        push_back();
        return false;
    }
    n = int(t.value);
    return true;
}

void add_section(const std::string& name, int line, int16_t flags) {
    auto* s = static_cast<section_node*>(pool_alloc(sizeof(section_node)));
    std::snprintf(s->name, sizeof s->name, "%s", name.c_str());
    s->line = int16_t(line);
    s->flags = flags;
    if (rm.sections_tail) rm.sections_tail->next = s;
    else rm.sections = s;
    rm.sections_tail = s;
    ++rm.group_total;
}

void header_value(const std::string& word) {
    // "width is 80" and "width 80" read alike. A minus sign is never part of a number token, so
    // "width -5" ends in error 10.
    if (!is_word(next_tok(), "is")) push_back();
    int n = 0;
    if (!read_integer(n) || n < 0) {
        report_syntax_error(10);
        skip_stmt();
        return;
    }
    if (word == "width") rm.rpt_width = int16_t(n);
    else if (word == "depth") rm.rpt_depth = int16_t(n);
    else if (word == "length") rm.rpt_length = int16_t(n);
    else rm.rpt_margin = int16_t(n > 178 ? 0 : n);
}

// "group by", "order by", "sort on" lists: names in the select list, the others reported.
void group_fields(group_field*& list, int message) {
    group_field* tail = list;
    while (tail && tail->next) tail = tail->next;
    for (;;) {
        rpt_token& t = next_tok();
        if (is_punct(t, ",") || is_word(t, "ascending") || is_word(t, "descending")) continue;
        if (t.code != TOK_NAME) {
            push_back();
            return;
        }
        field_node* f = find_field(t.text);
        if (!f) {
            // An unknown name is only told: this does not go through report_syntax_error, so
            // error_count stays as it is and the load can still succeed.
            char text[600];
            std::snprintf(text, sizeof text, "%s '%s' %s", msg_text(message), t.text.c_str(), msg_text(20084));
            rpt_out.message(text);
            continue;
        }
        auto* g = static_cast<group_field*>(pool_alloc(sizeof(group_field)));
        g->field = f;
        if (tail) tail->next = g;
        else list = g;
        tail = g;
    }
}

// The next name of a comma list into `name`; false where the list ends: at the end of the
// text, a statement or a token `ends` accepts (read again after), or at a token that is no name
// (syntax error 39, then `recover`).
bool list_name(rpt_token& name, bool (*ends)(const rpt_token&), void (*recover)()) {
    // Commas in a row count as one, so "a,,b" gives a and b. name is the caller's own copy and
    // survives the tokens read after it.
    do name = next_tok();
    while (is_punct(name, ","));
    if (name.code == TOK_EOF || is_stmt(name) || ends(name)) {
        push_back();
        return false;
    }
    if (name.code != TOK_NAME) {
        report_syntax_error(39);
        recover();
        return false;
    }
    return true;
}

void select_list() {
    rpt_token& first = next_tok();
    if (!(is_word(first, "distinct") || is_word(first, "unique"))) push_back();
    auto query_word = [](const rpt_token& t) { return is_kw(t) && (t.code & KWC_QUERY) != 0; };
    for (rpt_token t; list_name(t, query_word, push_back);) {
        item_scan it;
        rpt_token& u = next_tok();
        if (is_punct(u, "=")) {
            scan_expr(it);
        } else {
            push_back();
            lookup_field(t.text, it);
            // The subscript is scanned only to get past it: its type goes into sub and is dropped,
            // and the column keeps the type of the name.
            if (is_punct(next_tok(), "[")) {
                item_scan sub;
                scan_expr(sub);
                if (!is_punct(next_tok(), "]")) push_back();
            } else {
                push_back();
            }
        }
        if (!find_field(t.text)) add_field(t.text, it.type, it.size);
    }
}

// A picture with its repeat counts written out: "x(12)" as twelve x.
std::string expand_picture(const std::string& pic) {
    std::string out;
    for (size_t i = 0; i < pic.size(); ++i) {
        if (pic[i] == '(' && !out.empty()) {
            size_t close = pic.find(')', i);
            if (close == std::string::npos) break;
            long n = std::strtol(pic.substr(i + 1, close - i - 1).c_str(), nullptr, 10);
            // The character before the parenthesis is already in out, so n - 1 more are added:
            // "9(5).99" becomes "99999.99". A count below 2 or from 2048 up leaves the single
            // character.
            if (n > 1 && n < 2048) out.append(size_t(n - 1), out.back());
            i = close;
            continue;
        }
        out += pic[i];
    }
    return out;
}

// Field definitions: names, each completed by its clauses.
void field_definitions() {
    for (rpt_token t; list_name(t, [](const rpt_token&) { return false; }, skip_stmt);) {
        char type = 0;
        uint16_t size = 0;
        for (;;) {
            rpt_token u = next_tok();
            if (is_word(u, "occurs")) {
                int n = 0;
                if (!read_integer(n) || n < 1 || n > 32767) {
                    if (next_tok().code != TOK_NAME) report_syntax_error(78);
                }
                if (!is_word(next_tok(), "times")) push_back();
            } else if (is_word(u, "pic") || is_word(u, "picture")) {
                if (!is_word(next_tok(), "is")) push_back();
                rpt_token p = next_tok();
                std::string pic = expand_picture(p.text);
                bool alpha = pic.find_first_of("xXaA") != std::string::npos;
                if (alpha) {
                    size = uint16_t(std::min<size_t>(pic.size(), 2047));
                    // A picture sets the letter only when no earlier clause did; a type clause
                    // after it replaces the letter but leaves the size.
                    if (!type) type = 'A';
                } else {
                    size_t dot = pic.find('.');
                    int ints = 0, decs = 0;
                    // "zz9.99" counts 3 digits before the point and 2 after it; characters other
                    // than 9 and z take no part.
                    for (size_t i = 0; i < pic.size(); ++i)
                        if (pic[i] == '9' || pic[i] == 'z' || pic[i] == 'Z') (dot != std::string::npos && i > dot ? decs : ints)++;
                    size = fld_number_size(FLD_FLOAT, ints, decs, pic.find('-') != std::string::npos);
                    if (!type) type = 'N';
                }
                rpt_token& r = next_tok();
                if (!(is_word(r, "round") || is_word(r, "rounded"))) push_back();
            } else if (is_word(u, "type")) {
                if (!is_word(next_tok(), "is")) push_back();
                rpt_token& w = next_tok();
                static const struct { const char* word; char letter; } types[] = {
                    {"alpha", 'A'}, {"boolean", 'B'}, {"date", 'D'}, {"float", 'F'}, {"money", '1'},
                    {"number", 'N'}, {"decimal", 'N'}, {"time", 'T'}, {"zoned", 'Z'}, {"string", 'S'}};
                char letter = 0;
                for (const auto& e : types)
                    if (w.text == e.word) letter = e.letter;
                if (!letter) report_syntax_error(43);
                else type = letter;
            } else if (is_word(u, "like")) {
                if (field_node* f = find_field(next_tok().text)) {
                    type = f->type;
                    size = f->size;
                }
            } else {
                push_back();
                break;
            }
        }
        char def_type = char(type);
        uint16_t def_size = size;
        if (!complete_field_type(&def_type, &def_size)) continue;
        add_field(t.text, def_type, def_size);
    }
}

// The query part of a ".enq": up to "format is rpt".
void check_format() {
    // Words not named here are passed over token by token, so a clause such as "where" needs no
    // handling of its own. Only "format is rpt" returns; another format, or the end of the text,
    // leads to the message and tidy_up.
    for (;;) {
        rpt_token t = next_tok();
        if (t.code == TOK_EOF) break;
        if (is_word(t, "select")) {
            select_list();
        } else if (is_word(t, "group") || is_word(t, "order")) {
            if (!is_word(next_tok(), "by")) {
                push_back();
                report_syntax_error(1);
                skip_stmt();
                continue;
            }
            if (t.text == "group") group_fields(rm.group_by_fields, 20083);
            else group_fields(rm.order_by_fields, 20085);
        } else if (is_word(t, "union")) {
            // The later selects of a union are passed over, so the first select list alone defines
            // the fields.
            for (;;) {
                rpt_token& u = next_tok();
                if (u.code == TOK_EOF || is_word(u, "order") || is_word(u, "format")) {
                    push_back();
                    break;
                }
            }
        } else if (is_word(t, "format")) {
            rpt_token u = next_tok();
            if (is_word(u, "is")) u = next_tok();
            if (is_word(u, "rpt")) return;
            break;
        }
    }
    rpt_out.message(msg_text(20082));
    tidy_up(-1);
}

void read_enq_statement(const rpt_token& t) {
    if (is_word(t, "sort")) {
        if (!is_word(next_tok(), "on")) push_back();
        group_fields(rm.sort_on_fields, 20086);
    } else if (is_word(t, "default")) {
        if (!is_word(next_tok(), "font")) {
            skip_stmt();
            return;
        }
        if (!is_word(next_tok(), "is")) push_back();
        int n = 0;
        if (!read_integer(n) || n < 0 || n > 15) {
            report_syntax_error(10);
            skip_stmt();
            return;
        }
        rm.rpt_font = int16_t(n);
    } else if (is_word(t, "width") || is_word(t, "depth") || is_word(t, "length") || is_word(t, "margin")) {
        header_value(t.text);
    } else if (is_word(t, "report")) {
        rpt_token& u = next_tok();
        if (is_word(u, "header") || is_word(u, "footer")) add_section("report " + u.text, t.line + 1, 0);
        else {
            push_back();
            report_syntax_error(0);
        }
    } else if (is_word(t, "header") || is_word(t, "heading") || is_word(t, "footer") || is_word(t, "detail")) {
        add_section(t.text, t.line + 1, 0);
    } else if (is_word(t, "before") || is_word(t, "after")) {
        // "before customer, region" gives the section name "before customer region". A word that
        // would bring the name to 503 characters or more is left out.
        std::string name = t.text;
        for (;;) {
            rpt_token& u = next_tok();
            if (is_punct(u, ",")) continue;
            if (u.code != TOK_NAME) {
                push_back();
                break;
            }
            if (name.size() + 1 + u.text.size() < 503) name += " " + u.text;
        }
        add_section(name, t.line + 1, 0);
    } else if (is_word(t, "define") || is_word(t, "field") || is_word(t, "fields")) {
        field_definitions();
    } else {
        skip_stmt();
    }
}

void read_spl_statement(const rpt_token& t) {
    if (is_word(t, "define") || is_word(t, "field") || is_word(t, "fields")) {
        field_definitions();
    } else if (is_word(t, "screen") || is_word(t, "menu") || is_word(t, "procedure")) {
        rpt_token& u = next_tok();
        if (u.code == TOK_EOF || is_stmt(u)) {
            push_back();
            report_syntax_error(11);
            return;
        }
        int16_t flags = t.text == "screen" ? SEC_SCREEN : t.text == "menu" ? SEC_MENU : SEC_PROCEDURE;
        // u refers to sc.tok, so the section must be added before skip_stmt reads on and
        // overwrites the name.
        add_section(u.text, t.line + 1, flags);
        skip_stmt();
    } else if (is_word(t, "report")) {
        rpt_token& u = next_tok();
        if (is_word(u, "finish")) return;
        if (u.code != TOK_ALPHA) push_back();
        for (;;) {
            // Copied because header_value reads more tokens before it compares the word; a
            // reference would hold another token by then.
            rpt_token v = next_tok();
            if (v.code == TOK_EOF || is_stmt(v)) {
                push_back();
                return;
            }
            if (is_word(v, "width") || is_word(v, "depth") || is_word(v, "length") || is_word(v, "margin"))
                header_value(v.text);
        }
    } else {
        skip_stmt();
    }
}

bool read_lines(const std::string& path, std::vector<std::string>& lines) {
    // The file is read as bytes, so the carriage return of a CR LF line is taken off by hand on
    // every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

}  // namespace reader_parts

using namespace reader_parts;

// Has to run before load_report_program, which relies on the mode and the three masks. The ending
// is compared as written, so ".ENQ" is not known; both modes are cleared first and stay 0 in that
// case.
bool set_file_kind(const std::string& path) {
    // Each kind: its ending, its mode, and the keyword classes of its statements, clauses and verbs.
    struct file_kind {
        const char* ext;
        int16_t rpt_model::*mode;
        int32_t stmt, clause, verb;
    };
    static const file_kind kinds[] = {
        {".enq", &rpt_model::enq_mode, KWC_REPORT, KWC_REPORT_CLAUSE, KWC_QUERY_FUNC},
        {".spl", &rpt_model::spl_mode, KWC_STATEMENT, KWC_CLAUSE, KWC_VALUE},
    };
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    rm.enq_mode = rm.spl_mode = 0;
    for (const file_kind& k : kinds) {
        if (ext != k.ext) continue;
        rm.*k.mode = 1;
        rm.stmt_class = k.stmt;
        rm.clause_class = k.clause;
        rm.verb_class = k.verb;
        return true;
    }
    return false;
}

// Returns 1 when the file was read without syntax errors, else 0. The old lists are just let go
// of, because their nodes belong to the pool and are freed by releasing it.
int load_report_program(const std::string& path) {
    rm.group_by_fields = rm.order_by_fields = rm.sort_on_fields = nullptr;
    rm.rpt_width = rm.rpt_depth = rm.rpt_length = rm.rpt_margin = 0;
    rm.rpt_font = -1;
    rm.error_count = 0;
    rm.sections = rm.sections_tail = nullptr;
    rm.group_total = 0;
    rm.field_list = rm.field_tail = nullptr;
    sc = scan_state{};
    if (!read_lines(path, sc.lines)) return 0;
    sc.loading = true;
    // The query part comes first in the text and its select list defines the fields that a later
    // "sort on" looks up.
    if (rm.enq_mode) check_format();
    for (;;) {
        rpt_token t = next_tok();
        if (t.code == TOK_EOF) break;
        if (rm.enq_mode) read_enq_statement(t);
        else read_spl_statement(t);
    }
    sc.loading = false;
    if (rm.error_count > 0) {
        rpt_out.message(msg_text(20081));
        return 0;
    }
    return 1;
}

// Gives 0 when the text holds no operand or literal, 1 when it is an expression to its end, and 2
// when something is left over. The scan state is set aside and put back, so this can run in the
// middle of other reading.
int test_expression(const std::string& text, char* type, uint16_t* size) {
    scan_state kept = sc;
    sc = scan_state{};
    // The added word marks the end: a scan that stops right before it has used the whole text. An
    // unclosed quote swallows the word and so cannot give 1.
    sc.lines.push_back(text + " print");
    item_scan it;
    scan_expr(it);
    rpt_token& t = next_tok();
    int result = it.operands + it.literals == 0 ? 0 : is_word(t, "print") ? 1 : 2;
    if (type) *type = it.type;
    if (size) *size = it.size;
    sc = kept;
    return result;
}

bool set_section_lines(const std::vector<std::string>& lines) {
    rm.line_count = 0;
    for (const std::string& l : lines) {
        if (rm.line_count >= MAX_SRC_LINES) return false;
        // Line buffers are used again from one section to the next; a new one is allocated only
        // past lines_alloc. Each holds SRC_LINE_BYTES, so a longer line is cut.
        if (rm.line_count >= rm.lines_alloc) rm.src_lines[rm.lines_alloc++] = static_cast<char*>(pool_alloc(SRC_LINE_BYTES));
        std::snprintf(rm.src_lines[rm.line_count++], SRC_LINE_BYTES, "%s\n", l.c_str());
    }
    return true;
}

// Rebuilds the canvas and the items from rm.src_lines, so set_section_lines must have filled them.
// Items are built only while build_items is on, that is, during this call. The result is 0 when
// reading a print or skip statement has to stop, or when the user declines to go on after errors.
int load_section_code(bool for_painting) {
    clear_canvas();
    rm.n_exprs = rm.n_texts = rm.n_skips = rm.error_count = 0;
    rm.expr_slots = rm.text_slots = rm.skip_slots = 0;
    rm.print_row = 1;
    rm.print_col = 0;
    rm.build_items = 1;
    levels.clear();
    saved_rows = 0;
    sc = scan_state{};
    for (int i = 0; i < rm.line_count; ++i) {
        std::string l = rm.src_lines[i];
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        sc.lines.push_back(l);
    }
    sc.loading = true;
    sc.section = true;
    int result = 1;
    for (;;) {
        rpt_token t = next_tok();
        if (t.code == TOK_EOF) break;
        const std::string& w = t.text;
        bool kw = is_kw(t) || t.code == TOK_NAME;
        if (kw && (w == "if" || w == "switch")) {
            if (!rm.flat_branches) enter_level(true);
        } else if (kw && (w == "else" || w == "else_if" || w == "case")) {
            // Each branch starts again at the row saved last, so the branches of one "if" lie over
            // each other on the canvas and can share cells. With flat_branches they follow one
            // another instead.
            if (!rm.flat_branches && !levels.empty() && levels.back().saved) rm.print_row = rm.nest_rows[saved_rows - 1];
            if (!rm.flat_branches && !levels.empty()) rm.print_col = 0;
        } else if (kw && (w == "end_if" || w == "end_switch")) {
            if (!rm.flat_branches) leave_level(t);
        } else if (kw && (w == "while" || w == "for" || w == "extract" || w == "confirm" || w == "record" ||
                          w == "validation")) {
            // These blocks open a level whatever flat_branches says. The flag must not change
            // during a load, because opening and closing a branch both test it and the levels
            // would no longer match.
            enter_level(false);
        } else if (kw && w == "on") {
            rpt_token& u = next_tok();
            if (is_word(u, "error") || is_word(u, "help_key") || is_word(u, "up_arrow") || is_word(u, "down_arrow") ||
                is_word(u, "right_arrow") || is_word(u, "left_arrow"))
                enter_level(true);
            else
                push_back();
        } else if (kw && (w == "end" || w == "end_while" || w == "end_for" || w == "end_extract" ||
                          w == "end_confirm" || w == "end_validation" || w == "end_on" || w == "end_record")) {
            leave_level(t);
        } else if (kw && w == "print") {
            // print and skip read their own operands and go round the skip_stmt below, which
            // passes over the rest of the other statements.
            if (read_print_stmt(t.line, t.col) == ITEM_STOP) {
                result = 0;
                break;
            }
            continue;
        } else if (kw && w == "skip") {
            if (rm.skip_slots >= SKIP_LIMIT) {
                rpt_out.message(msg_text(20169));
                result = 0;
                break;
            }
            read_skip_stmt(t.line, t.col);
            continue;
        }
        skip_stmt();
    }
    rm.build_items = 0;
    sc.loading = false;
    // Errors decide the result only for painting, where the user may go on in spite of them;
    // otherwise they are just counted and reported.
    if (result && rm.error_count > 0 && for_painting && !rpt_out.ask_yes(msg_text(20087))) result = 0;
    return result;
}

}  // namespace rptpaint
