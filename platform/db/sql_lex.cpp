/*
 * Cuts SQL text into tokens and answers questions about them: where table names stand, where a
 * parenthesis closes, which placeholders occur. The tokens carry the whole text, spaces and
 * comments included, so sql_join of an unchanged list gives the text back byte for byte. Positions
 * are passed around as indexes into that list. sql_replace changes the list, so indexes found
 * earlier have to be adjusted, or used from the last to the first.
 */
#include "platform/db/sql_lex.h"

#include <cctype>
#include <strings.h>

// Quoted names and strings never match, whatever their text. Lengths are compared first, so
// strncasecmp stays inside both texts.
bool sql_token::is(std::string_view w) const {
    return kind == sql_tok::word && text.size() == w.size() &&
           strncasecmp(text.data(), w.data(), w.size()) == 0;
}

// Bytes from 0x80 up count, so a UTF-8 letter does not split a name. The cast matters: isalnum on
// a negative char is undefined.
static bool word_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

std::vector<sql_token> sql_tokens(std::string_view s) {
    std::vector<sql_token> out;
    size_t i = 0, n = s.size();
    while (i < n) {
        size_t b = i;
        char c = s[i];
        sql_tok k;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            k = sql_tok::space;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t e = s.find("*/", i + 2);
            i = e == std::string_view::npos ? n : e + 2;
            k = sql_tok::comment;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
            k = sql_tok::comment;
        } else if (c == '\'' || c == '"') {
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            k = c == '\'' ? sql_tok::string : sql_tok::quoted;
        } else if (c == ':' && i + 1 < n && s[i + 1] == ':') {
            // Tested before placeholders, or "x::date" would yield the placeholder ":date".
            i += 2;
            k = sql_tok::punct;
        } else if (c == ':' && i + 1 < n && word_char(s[i + 1])) {
            ++i;
            while (i < n && word_char(s[i])) ++i;
            k = sql_tok::placeholder;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
            // Digits are word characters too, so this case has to come before words. "1.5e3" is
            // one number, "1e-5" is three tokens.
            k = sql_tok::number;
        } else if (word_char(c)) {
            while (i < n && word_char(s[i])) ++i;
            k = sql_tok::word;
        } else {
            ++i;
            k = sql_tok::punct;
        }
        out.push_back({k, std::string(s.substr(b, i - b))});
    }
    return out;
}

std::string sql_join(const std::vector<sql_token>& t) {
    std::string r;
    for (auto& x : t) r += x.text;
    return r;
}

size_t sql_next(const std::vector<sql_token>& t, size_t i) {
    while (i < t.size() && (t[i].kind == sql_tok::space || t[i].kind == sql_tok::comment)) ++i;
    return i;
}

std::string sql_table_at(const std::vector<sql_token>& t, size_t i, size_t* end) {
    if (i >= t.size() || t[i].kind != sql_tok::word) return "";
    std::string name = t[i].text;
    size_t e = i + 1;
    // The dot and the second word must follow directly: "s.t" is one name, "s . t" gives only "s".
    if (e + 1 < t.size() && t[e].text == "." && t[e + 1].kind == sql_tok::word) {
        name += "." + t[e + 1].text;
        e += 2;
    }
    if (end) *end = e;
    return name;
}

// For "select * from a x, s.b" the result is 6 and 11: from takes a, and the comma at depth 0
// takes s while in_from holds.
std::vector<size_t> sql_table_positions(const std::vector<sql_token>& t) {
    std::vector<size_t> pos;
    size_t first = sql_next(t, 0);
    bool create_index = false;
    if (first < t.size() && t[first].is("create")) {
        size_t j = sql_next(t, first + 1);
        if (j < t.size() && t[j].is("unique")) j = sql_next(t, j + 1);
        create_index = j < t.size() && t[j].is("index");
    }
    int depth = 0;
    bool in_from = false;
    const sql_token* prev = nullptr;
    for (size_t i = 0; i < t.size(); ++i) {
        const sql_token& x = t[i];
        const sql_token* before = prev;
        if (x.kind != sql_tok::space && x.kind != sql_tok::comment) prev = &x;
        if (x.text == "(") ++depth;
        if (x.text == ")") --depth;
        if (x.kind == sql_tok::word) {
            // The on of a join is followed by a condition, so on counts only in create index; an
            // update right after for belongs to a locking clause and names no table.
            bool takes = x.is("from") || x.is("into") || x.is("table") ||
                         (x.is("update") && !(before && before->is("for"))) ||
                         x.is("join") || (create_index && x.is("on"));
            if (x.is("where") || x.is("order") || x.is("group") || x.is("for") ||
                x.is("having") || x.is("union") || x.is("set") || x.is("values"))
                in_from = false;
            if (takes) {
                size_t j = sql_next(t, i + 1);
                if (j < t.size() && t[j].kind == sql_tok::word && !t[j].is("select")) {
                    pos.push_back(j);
                    in_from = x.is("from") || x.is("join");
                    size_t e;
                    sql_table_at(t, j, &e);
                    // Goes on after the whole name, so a part of it spelled like a keyword is not
                    // read as one; prev is set by hand because the loop skips these tokens.
                    i = e - 1;
                    prev = &t[i];
                }
            }
        } else if (in_from && depth == 0 && x.text == ",") {
            size_t j = sql_next(t, i + 1);
            if (j < t.size() && t[j].kind == sql_tok::word) pos.push_back(j);
        }
    }
    return pos;
}

// The new text becomes a single word token even if it holds several words. Replacing [6, 9) moves
// the token at 11 to 9.
void sql_replace(std::vector<sql_token>& t, size_t from, size_t to, const std::string& text) {
    t.erase(t.begin() + from, t.begin() + to);
    t.insert(t.begin() + from, sql_token{sql_tok::word, text});
}

size_t sql_close_paren(const std::vector<sql_token>& t, size_t i) {
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (t[i].kind != sql_tok::punct) continue;
        if (t[i].text == "(") ++depth;
        if (t[i].text == ")" && --depth == 0) return i;
    }
    return t.size();
}

size_t sql_find(const std::vector<sql_token>& t, size_t i, std::string_view s) {
    int depth = 0;
    for (; i < t.size(); ++i) {
        const sql_token& x = t[i];
        bool hit = x.kind == sql_tok::word ? x.is(s)
                                           : x.kind == sql_tok::punct && x.text == s;
        // Tested before the depth changes, so a "(" can itself be found, as can the ")" that ends
        // a list when the search starts inside it.
        if (depth == 0 && hit) return i;
        if (x.kind == sql_tok::punct && x.text == "(") ++depth;
        if (x.kind == sql_tok::punct && x.text == ")") --depth;
    }
    return t.size();
}

std::vector<std::string> sql_placeholders(const std::vector<sql_token>& t) {
    std::vector<std::string> r;
    for (auto& x : t)
        if (x.kind == sql_tok::placeholder) {
            bool seen = false;
            // Names are compared with their colon and by exact case: ":a :b :a" gives ":a" and
            // ":b".
            for (auto& y : r) seen = seen || y == x.text;
            if (!seen) r.push_back(x.text);
        }
    return r;
}
