// The report painter's reader. The tokenizer takes lines from the file or from the loaded
// section; keywords are classed by the file kind's masks. The query part, header statements,
// field definitions and section headings build the file model; print and skip statements of a
// loaded section become items on the canvas.
#include "tools/tvxrptdesign/reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "files/dict.h"
#include "format/bigendian.h"
#include "format/builtin_codes.h"
#include "foundation/catalogue.h"
#include "foundation/date.h"
#include "foundation/hooks.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/builtin.h"
#include "frontend/diag.h"
#include "tools/tvxrptdesign/model.h"
#include "tools/tvxrptdesign/pool.h"
#include "frontend/names.h"

namespace rptpaint {

namespace {
void default_message(const char* text) { std::fprintf(stderr, "%s\n", text); }
bool default_ask(const char*) { return false; }
}  // namespace

rpt_output rpt_out = {default_message, default_ask, nullptr};

bool word_char(char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '$' || (unsigned char)c >= 128; }

namespace {

constexpr uint16_t ONE_DIGIT = 0x4020;  // size word of an unknown field: one integer digit
constexpr uint16_t DATE_SIZE_WORD = 0x4080;  // size word of a date literal

// ---- tokenizer -------------------------------------------------------------------------------

struct scan_state {
    std::vector<std::string> lines;
    int line = 0;
    size_t pos = 0;
    rpt_token tok;
    bool pending = false;
    bool loading = false;   // diagnostics are shown
    bool section = false;   // reading a loaded section's code
    int used_line = 0, used_end = 0;  // where the last token taken (not pushed back) ends
    int kept_line = 0, kept_end = 0;  // the same before it, for a push back
} sc;

struct scan_mark {
    int line;
    size_t pos;
    rpt_token tok;
    bool pending;
    int used_line, used_end, kept_line, kept_end;
};
scan_mark mark_here() { return {sc.line, sc.pos, sc.tok, sc.pending, sc.used_line, sc.used_end, sc.kept_line, sc.kept_end}; }
void go_back(const scan_mark& m) {
    sc.line = m.line;
    sc.pos = m.pos;
    sc.tok = m.tok;
    sc.pending = m.pending;
    sc.used_line = m.used_line;
    sc.used_end = m.used_end;
    sc.kept_line = m.kept_line;
    sc.kept_end = m.kept_end;
}
rpt_token& took(rpt_token& t) {
    sc.kept_line = sc.used_line;
    sc.kept_end = sc.used_end;
    sc.used_line = t.line;
    sc.used_end = t.end_col;
    return t;
}

bool is_kw(const rpt_token& t) { return t.code > 16 && t.code != RT_END; }
bool is_stmt(const rpt_token& t) { return is_kw(t) && (t.code & rm.stmt_class); }
bool is_clause(const rpt_token& t) { return is_kw(t) && (t.code & rm.clause_class); }
bool is_verb(const rpt_token& t) { return is_kw(t) && (t.code & rm.verb_class); }
bool is_word(const rpt_token& t, const char* w) {
    return (t.code == RT_NAME || is_kw(t)) && t.text == w;
}
bool is_punct(const rpt_token& t, const char* p) { return t.code == RT_PUNCT && t.text == p; }

void report_syntax_error(int n) {
    if (!sc.loading) return;
    if (rm.error_count++ == 0 && rpt_out.first_error) rpt_out.first_error();
    char text[600];
    const char* what = n >= 0 && n < SYNTAX_ENTRIES && syntax_table[n].text ? syntax_table[n].text : "";
    std::snprintf(text, sizeof text, "%d: %s '%s' (line %d)", n, what, sc.tok.text.c_str(), sc.tok.line + 1);
    rpt_out.message(text);
}


rpt_token& next_tok() {
    if (sc.pending) {
        sc.pending = false;
        return took(sc.tok);
    }
    rpt_token t;
    for (;;) {
        if (sc.line >= int(sc.lines.size())) {
            t.code = RT_END;
            t.line = int(sc.lines.size());
            sc.tok = t;
            return took(sc.tok);
        }
        const std::string& s = sc.lines[size_t(sc.line)];
        if (sc.pos == 0) {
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
        if (end == std::string::npos) end = s.size();
        t.code = RT_ALPHA;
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
        if (w > p && s[p] != '\'' && s[p] != '"') {
            std::string word = s.substr(sc.pos, w - sc.pos);
            int day = date_from_text(word.c_str());
            t.code = RT_NUMBER;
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
            t.code = RT_NUMBER;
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
        t.code = code > 16 ? code : RT_NAME;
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

void push_back() {
    sc.pending = true;
    sc.used_line = sc.kept_line;
    sc.used_end = sc.kept_end;
}

// Reads up to the next statement keyword and leaves it pending.
void skip_stmt() {
    for (;;) {
        rpt_token& t = next_tok();
        if (t.code == RT_END || is_stmt(t) || (sc.section && (is_word(t, "on") || is_word(t, "validation")))) {
            push_back();
            return;
        }
    }
}

// ---- fields ---------------------------------------------------------------------------------

struct item_scan {
    char type = 'N';
    uint16_t size = ONE_DIGIT;
    bool is_signed = false;
    bool unknown = false;
    int operands = 0;   // primaries other than literals
    int literals = 0;   // quoted or repeat literals
    int operators = 0;
    std::string literal;
    char quote = 0;
    bool repeat = false;
    bool input_width_one = false;
    int line = 0, col = 0, end_line = 0, end_col = 0;
};

field_node* find_field(const std::string& name) {
    for (field_node* f = rm.field_list; f; f = f->next)
        if (name == f->name) return f;
    return nullptr;
}

bool lookup_field(const std::string& name, item_scan& it) {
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
    it.type = 'N';
    it.size = ONE_DIGIT;
    it.unknown = true;
    return false;
}

field_node* add_field(const std::string& name, char type, uint16_t size) {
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

// ---- expressions ----------------------------------------------------------------------------

void scan_expr(item_scan& it, int depth = 0);

bool is_operator(const rpt_token& t) {
    static const char* const ops[] = {"/", "=", ">", ">=", "<", "<=", "-", "*", "!=", "<>", "+", "%"};
    if (t.code == RT_PUNCT) {
        for (const char* o : ops)
            if (t.text == o) return true;
        return false;
    }
    return is_word(t, "between") || is_word(t, "and") || is_word(t, "or") || is_word(t, "like");
}

void combine(item_scan& it, const item_scan& right, const std::string& op) {
    bool compare = op == "=" || op == ">" || op == ">=" || op == "<" || op == "<=" || op == "!=" || op == "<>" ||
                   op == "and" || op == "or" || op == "like" || op == "between";
    if (compare) {
        it.type = 'N';
        it.size = ONE_DIGIT;
    } else if (fld_is_number(it.size) && fld_is_number(right.size)) {
        int ints = std::max(fld_integers(it.size), fld_integers(right.size));
        int decs = std::max(fld_decimals(it.size), fld_decimals(right.size));
        it.size = fld_number_size(FLD_FLOAT, ints, decs, fld_is_signed(it.size) || fld_is_signed(right.size));
    } else if (!fld_is_number(it.size) && !fld_is_number(right.size) && op == "+") {
        it.size = uint16_t(std::min(2047, int(it.size) + int(right.size)));
    }
    it.unknown = it.unknown || right.unknown;
}

void scan_primary(item_scan& it, int depth) {
    rpt_token t = next_tok();
    if (is_word(t, "not")) {
        scan_primary(it, depth);
        ++it.operands;
        return;
    }
    if (is_punct(t, "-")) {
        scan_primary(it, depth);
        it.is_signed = true;
        if (fld_is_number(it.size)) it.size |= FLD_SIGNED;
        ++it.operands;
        return;
    }
    if (t.code == RT_NUMBER && t.date) {
        it.type = 'D';
        it.size = DATE_SIZE_WORD;
        ++it.operands;
    } else if (t.code == RT_NUMBER) {
        size_t dot = t.text.find('.');
        int ints = int(dot == std::string::npos ? t.text.size() : dot);
        int decs = dot == std::string::npos ? 0 : int(t.text.size() - dot - 1);
        it.type = 'N';
        it.size = fld_number_size(FLD_FLOAT, std::max(1, ints), decs, false);
        ++it.operands;
    } else if (t.code == RT_ALPHA || t.code == RT_REPEAT) {
        it.type = 'A';
        it.size = uint16_t(std::min<size_t>(t.text.size(), 2047));
        it.literal = t.text;
        it.quote = t.quote;
        it.repeat = t.code == RT_REPEAT;
        ++it.literals;
    } else if (is_punct(t, "(")) {
        scan_expr(it, depth + 1);
        if (!is_punct(next_tok(), ")")) {
            push_back();
            report_syntax_error(22);
        }
        ++it.operands;
    } else if (is_punct(t, "{")) {
        for (;;) {
            rpt_token& u = next_tok();
            if (is_punct(u, "}")) break;
            if (u.code == RT_END || is_stmt(u)) {
                push_back();
                report_syntax_error(22);
                break;
            }
        }
        it.type = 'N';
        it.size = ONE_DIGIT;
        ++it.operands;
    } else if (is_word(t, "input")) {
        char type = 0;
        int decs = 0;
        for (;;) {
            rpt_token& u = next_tok();
            if (is_word(u, "alpha") || is_word(u, "string") || is_word(u, "date") || is_word(u, "time") ||
                is_word(u, "money") || is_word(u, "decimal") || is_word(u, "number")) {
                if (!type) type = u.text == "alpha" ? 'A' : u.text == "string" ? 'S' : u.text == "date" ? 'D'
                                : u.text == "time" ? 'T' : u.text == "money" ? '1' : 'N';
                if (u.text == "money") decs = 2;
            } else if (is_word(u, "lower_case") || is_word(u, "upper_case")) {
            } else if (is_word(u, "justify")) {
                next_tok();
            } else if (is_word(u, "help")) {
                if (!is_word(next_tok(), "is")) push_back();
                next_tok();
            } else if (is_word(u, "prompt")) {
                if (!is_word(next_tok(), "is")) push_back();
                if (next_tok().code != RT_ALPHA) report_syntax_error(0);
                break;
            } else {
                push_back();
                report_syntax_error(0);
                break;
            }
        }
        it.type = type ? type : 'N';
        if (it.type == 'A' || it.type == 'S') {
            it.size = 1;
            it.input_width_one = true;
        } else {
            it.size = fld_number_size(FLD_FLOAT, 8 - decs, decs, true);
        }
        ++it.operands;
    } else if (is_verb(t) && builtin_find(t.code)) {
        const builtin_entry* b = builtin_find(t.code);
        const bi_entry* r = bi_code(b->code);
        if (!is_punct(next_tok(), "(")) {
            push_back();
            report_syntax_error(22);
        } else {
            item_scan widest;
            bool any = false;
            rpt_token& first = next_tok();
            if (!(is_word(first, "distinct") || is_word(first, "unique"))) push_back();
            for (;;) {
                rpt_token& u = next_tok();
                if (is_punct(u, ")")) break;
                if (is_punct(u, ",")) continue;
                if (is_punct(u, "*")) continue;
                if (u.code == RT_END || is_stmt(u)) {
                    push_back();
                    report_syntax_error(22);
                    break;
                }
                push_back();
                item_scan arg;
                scan_expr(arg, depth + 1);
                if (!any || fld_integers(arg.size) > fld_integers(widest.size) ||
                    (!fld_is_number(arg.size) && arg.size > widest.size))
                    widest = arg;
                any = true;
            }
            if (r && r->result) {
                it.type = r->result;
                it.size = r->size;
            } else if (any) {
                it.type = widest.type;
                it.size = widest.size;
            }
        }
        ++it.operands;
    } else if (t.code == RT_NAME || (is_kw(t) && !is_stmt(t) && !is_clause(t))) {
        lookup_field(t.text, it);
        if (is_punct(next_tok(), "[")) {
            item_scan sub;
            scan_expr(sub, depth + 1);
            if (!is_punct(next_tok(), "]")) push_back();
        } else {
            push_back();
        }
        ++it.operands;
    } else {
        push_back();
        return;
    }
    it.end_line = sc.used_line;
    it.end_col = sc.used_end;
}

void scan_expr(item_scan& it, int depth) {
    scan_primary(it, depth);
    for (;;) {
        rpt_token t = next_tok();
        if (is_word(t, "not")) t = next_tok();
        if (!is_operator(t)) {
            push_back();
            return;
        }
        item_scan right;
        scan_primary(right, depth);
        combine(it, right, t.text);
        it.operands += right.operands + right.literals;
        ++it.operators;
        it.end_line = right.end_line;
        it.end_col = right.end_col;
    }
}

// ---- header, fields and sections ------------------------------------------------------------

bool read_integer(int& n) {
    rpt_token& t = next_tok();
    if (t.code != RT_NUMBER || t.text.find('.') != std::string::npos) {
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
        if (t.code != RT_NAME) {
            push_back();
            return;
        }
        field_node* f = find_field(t.text);
        if (!f) {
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

void select_list() {
    rpt_token& first = next_tok();
    if (!(is_word(first, "distinct") || is_word(first, "unique"))) push_back();
    for (;;) {
        rpt_token t = next_tok();
        if (is_punct(t, ",")) continue;
        if (t.code == RT_END || is_stmt(t) || (is_kw(t) && (t.code & KWC_QUERY))) {
            push_back();
            return;
        }
        if (t.code != RT_NAME) {
            report_syntax_error(39);
            push_back();
            return;
        }
        item_scan it;
        rpt_token& u = next_tok();
        if (is_punct(u, "=")) {
            scan_expr(it);
        } else {
            push_back();
            lookup_field(t.text, it);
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
    for (;;) {
        rpt_token t = next_tok();
        if (is_punct(t, ",")) continue;
        if (t.code == RT_END || is_stmt(t)) {
            push_back();
            return;
        }
        if (t.code != RT_NAME) {
            report_syntax_error(39);
            skip_stmt();
            return;
        }
        char type = 0;
        uint16_t size = 0;
        for (;;) {
            rpt_token u = next_tok();
            if (is_word(u, "occurs")) {
                int n = 0;
                if (!read_integer(n) || n < 1 || n > 32767) {
                    if (next_tok().code != RT_NAME) report_syntax_error(78);
                }
                if (!is_word(next_tok(), "times")) push_back();
            } else if (is_word(u, "pic") || is_word(u, "picture")) {
                if (!is_word(next_tok(), "is")) push_back();
                rpt_token p = next_tok();
                std::string pic = expand_picture(p.text);
                bool alpha = pic.find_first_of("xXaA") != std::string::npos;
                if (alpha) {
                    size = uint16_t(std::min<size_t>(pic.size(), 2047));
                    if (!type) type = 'A';
                } else {
                    size_t dot = pic.find('.');
                    int ints = 0, decs = 0;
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
    for (;;) {
        rpt_token t = next_tok();
        if (t.code == RT_END) break;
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
            for (;;) {
                rpt_token& u = next_tok();
                if (u.code == RT_END || is_word(u, "order") || is_word(u, "format")) {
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
        std::string name = t.text;
        for (;;) {
            rpt_token& u = next_tok();
            if (is_punct(u, ",")) continue;
            if (u.code != RT_NAME) {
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
        if (u.code == RT_END || is_stmt(u)) {
            push_back();
            report_syntax_error(11);
            return;
        }
        int16_t flags = t.text == "screen" ? SEC_SCREEN : t.text == "menu" ? SEC_MENU : SEC_PROCEDURE;
        add_section(u.text, t.line + 1, flags);
        skip_stmt();
    } else if (is_word(t, "report")) {
        rpt_token& u = next_tok();
        if (is_word(u, "finish")) return;
        if (u.code != RT_ALPHA) push_back();
        for (;;) {
            rpt_token v = next_tok();
            if (v.code == RT_END || is_stmt(v)) {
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

// ---- section layout -------------------------------------------------------------------------

struct nest_level {
    bool saved;  // a print row was saved for this level
};
std::vector<nest_level> levels;
int saved_rows = 0;

void enter_level(bool save_row) {
    bool saved = save_row && saved_rows < MAX_SAVED_ROWS;
    if (saved) rm.nest_rows[saved_rows++] = rm.print_row;
    levels.push_back({saved});
}

bool leave_level(const rpt_token& t) {
    if (levels.empty()) {
        skip_stmt();
        if (next_tok().code != RT_END) {
            char text[200];
            std::snprintf(text, sizeof text, "%s %d", msg_text(20168), t.line);
            rpt_out.message(text);
        }
        push_back();
        return false;
    }
    if (levels.back().saved) --saved_rows;
    levels.pop_back();
    return true;
}

enum { ITEM_OK = 0, ITEM_STOP = -1 };

bool ends_print_items(const rpt_token& t) {
    return t.code == RT_END || (is_clause(t) && !is_verb(t) && !is_word(t, "input"));
}

// Notes where the item's text ends and what follows it.
void note_end(item_pos& p) {
    p.end_line = int16_t(sc.used_line);
    p.end_col = int16_t(sc.used_end);
    scan_mark m = mark_here();
    rpt_token& n = next_tok();
    p.next_line = int16_t(n.code == RT_END ? int(sc.lines.size()) : n.line);
    p.next_col = int16_t(n.code == RT_END ? 0 : n.col);
    bool last = ends_print_items(n);
    go_back(m);
    p.last = last;
}

// The text item of a print statement: counted, and when the items are built placed at col.
void add_text_item(const item_scan& it, int16_t attrs, const item_pos& pos, int col) {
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
        if (it.line < int(sc.lines.size())) {
            const std::string& l = sc.lines[size_t(it.line)];
            size_t end = it.end_line == it.line ? size_t(it.end_col) : l.size();
            if (size_t(it.col) < l.size()) src = l.substr(size_t(it.col), end - size_t(it.col));
        }
        while (!src.empty() && std::isspace((unsigned char)src.back())) src.pop_back();
        std::snprintf(ei->text, sizeof ei->text, "%s", src.c_str());
        int width = it.input_width_one ? 1 : field_width(it.type, it.size, 0);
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
        it.end_line = t.line;
        it.end_col = t.end_col;
        scan_expr(it);
        int expr_line = sc.used_line, expr_col = sc.used_end;
        if (it.operands == 0 && it.literals == 0) {
            // Not an item: pass the word over.
            rpt_token& u = next_tok();
            if (u.code == RT_END || is_stmt(u)) {
                push_back();
                break;
            }
            continue;
        }
        rm.print_col += 1;
        bool placed = true, item_open = false, has_col = false;
        int16_t attrs = 0;
        for (;;) {
            rpt_token u = next_tok();
            if (is_word(u, "no")) {
                if (is_word(next_tok(), "new_line")) open_line = item_open = true;
                else push_back();
            } else if (is_word(u, "no_new_line")) {
                item_open = true;
                if (!rm.flat_branches) open_line = true;
            } else if (is_punct(u, "@")) {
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
                scan_mark before = mark_here();
                rpt_token n = next_tok();
                scan_mark after_number = mark_here();
                rpt_token after = next_tok();
                if (n.code == RT_NUMBER && !is_operator(after)) {
                    go_back(after_number);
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
                if (it.unknown && p.text.find_first_of("xXaA") != std::string::npos) it.type = 'A';
                rpt_token& r = next_tok();
                if (!(is_word(r, "round") || is_word(r, "rounded"))) push_back();
            } else {
                push_back();
                break;
            }
        }
        if (!placed) continue;
        bool text = it.literals == 1 && it.operands == 0 && it.operators == 0;
        int col = rm.print_col + rm.rpt_margin;
        item_pos pos{};
        pos.stmt_line = int16_t(stmt_line);
        pos.stmt_col = int16_t(stmt_col);
        pos.line = int16_t(it.line);
        pos.col = int16_t(it.col);
        pos.expr_line = int16_t(expr_line);
        pos.expr_col = int16_t(expr_col);
        pos.first = it.line == first_line && it.col == first_col;
        pos.open = item_open;
        pos.has_col = has_col;
        note_end(pos);
        if (text) add_text_item(it, attrs, pos, col);
        else add_expr_item(it, pos, col);
    }
    if (!open_line) {
        ++rm.print_row;
        rm.print_col = 0;
    }
    return ITEM_OK;
}

void read_skip_stmt(int stmt_line, int stmt_col) {
    if (rm.print_col != 0) {
        ++rm.print_row;
        rm.print_col = 0;
    }
    int count = 1;
    bool to = false;
    rpt_token t = next_tok();
    if (t.code == RT_END || is_stmt(t)) {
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

}  // namespace

bool set_file_kind(const std::string& path) {
    std::string ext = path.size() >= 4 ? path.substr(path.size() - 4) : "";
    rm.enq_mode = rm.spl_mode = 0;
    if (ext == ".enq") {
        rm.enq_mode = 1;
        rm.stmt_class = KWC_REPORT;
        rm.clause_class = KWC_REPORT_CLAUSE;
        rm.verb_class = KWC_QUERY_FUNC;
        return true;
    }
    if (ext == ".spl") {
        rm.spl_mode = 1;
        rm.stmt_class = KWC_STATEMENT;
        rm.clause_class = KWC_CLAUSE;
        rm.verb_class = KWC_VALUE;
        return true;
    }
    return false;
}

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
    if (rm.enq_mode) check_format();
    for (;;) {
        rpt_token t = next_tok();
        if (t.code == RT_END) break;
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

int test_expression(const std::string& text, char* type, uint16_t* size) {
    scan_state kept = sc;
    sc = scan_state{};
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
        if (rm.line_count >= rm.lines_alloc) rm.src_lines[rm.lines_alloc++] = static_cast<char*>(pool_alloc(SRC_LINE_BYTES));
        std::snprintf(rm.src_lines[rm.line_count++], SRC_LINE_BYTES, "%s\n", l.c_str());
    }
    return true;
}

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
        if (t.code == RT_END) break;
        const std::string& w = t.text;
        bool kw = is_kw(t) || t.code == RT_NAME;
        if (kw && (w == "if" || w == "switch")) {
            if (!rm.flat_branches) enter_level(true);
        } else if (kw && (w == "else" || w == "else_if" || w == "case")) {
            if (!rm.flat_branches && !levels.empty() && levels.back().saved) rm.print_row = rm.nest_rows[saved_rows - 1];
            if (!rm.flat_branches && !levels.empty()) rm.print_col = 0;
        } else if (kw && (w == "end_if" || w == "end_switch")) {
            if (!rm.flat_branches) leave_level(t);
        } else if (kw && (w == "while" || w == "for" || w == "extract" || w == "confirm" || w == "record" ||
                          w == "validation")) {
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
    if (result && rm.error_count > 0 && for_painting && !rpt_out.ask_yes(msg_text(20087))) result = 0;
    return result;
}

}  // namespace rptpaint
