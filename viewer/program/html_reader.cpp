#include "viewer/program/html_reader.h"

#include "viewer/common/text_util.h"

#include <cstdlib>
#include <cstring>

namespace {
const char* const tag_names[] = {"!--",   "--",    "!DOCTYPE", "BODY", "BR", "DIV", "HEAD",
                                 "HTML",  "P",     "STYLE",    "TABLE", "TD", "TITLE", "TR",
                                 "A",     "PRE",   "B",        "U",    "I",  "CENTER", "HR"};

struct entity {
    const char* text;
    unsigned char byte;
};
const char* const latin_names[] = {
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",
    "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave",
    "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",
    "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",
    "divide", "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The byte of an entity text ("&...;"), or -1 when it is not in the table.
int entity_byte(const std::string& cand) {
    static const entity fixed[] = {{"&nbsp;", ' '}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&#153;", 153}};
    for (const entity& e : fixed)
        if (cand == e.text) return e.byte;
    if (cand.size() < 3) return -1;
    std::string name = cand.substr(1, cand.size() - 2);
    for (int i = 0; i < 64; ++i)
        if (name == latin_names[i]) return 192 + i;
    return -1;
}

const size_t max_item = 511;

void parse_attributes(const std::string& t, html_node& node) {
    size_t p = 0;
    while (p < t.size()) {
        while (p < t.size() && t[p] == ' ') ++p;
        if (p >= t.size()) break;
        size_t eq = t.find('=', p);
        std::string name = t.substr(p, eq == std::string::npos ? std::string::npos : eq - p);
        p = eq == std::string::npos ? t.size() : eq + 1;
        std::string value;
        if (p < t.size() && (t[p] == '"' || t[p] == '\'')) {
            size_t q = t.find(t[p], p + 1);
            value = t.substr(p + 1, q == std::string::npos ? std::string::npos : q - p - 1);
            p = q == std::string::npos ? t.size() : q + 1;
        } else {
            size_t q = t.find(' ', p);
            value = t.substr(p, q == std::string::npos ? std::string::npos : q - p);
            p = q == std::string::npos ? t.size() : q + 1;
        }
        if (name.empty()) continue;
        if (value.empty()) value.assign(1, ' ');
        node.attr_names.push(name.substr(0, max_item));
        node.attr_values.push(value.substr(0, max_item));
    }
}

// The value after the first occurrence of a property name, to the next ';'; false when absent.
bool property(const std::string& style, const char* name, std::string& value) {
    size_t p = style.find(name);
    if (p == std::string::npos) return false;
    p += std::strlen(name);
    size_t e = style.find(';', p);
    value = style.substr(p, e == std::string::npos ? std::string::npos : e - p).substr(0, max_item);
    return true;
}

int length_in_columns(std::string v) {
    if (v.size() > 2) v.erase(v.size() - 2);
    return static_cast<int>(std::atof(v.c_str()) * 0.8333333333333334);
}
}  // namespace

int html_tag_id(const std::string& name) {
    for (int i = 0; i < 21; ++i)
        if (name == tag_names[i]) return i + 1;
    return tag_other;
}

void html_node::clear() {
    kind = tag = 0;
    name.clear();
    attr_names.clear();
    attr_values.clear();
    text.clear();
}

void html_reader::next_node(html_node& node) {
    node.clear();
    int c;
    while ((c = in_.next()) != byte_reader::end && c == '<') last_ = '<';
    if (c == byte_reader::end) return;
    bool in_tag = last_ == '<';
    last_ = c;
    if (!in_tag) {  // text up to the next '<'
        std::string raw(1, static_cast<char>(c));
        while ((c = in_.next()) != byte_reader::end && c != '<') raw += static_cast<char>(c);
        if (c == byte_reader::end) return;
        last_ = '<';
        std::string out;
        decode_entities(raw, out, std::string::npos);
        node.text.append(out);
        node.kind = 2;
        return;
    }
    bool end_tag = c == '/';
    std::string t = end_tag ? std::string() : std::string(1, static_cast<char>(c));
    while ((c = in_.next()) != byte_reader::end && c != '>') t += static_cast<char>(c);
    if (c == byte_reader::end) return;
    last_ = '>';
    if (end_tag) {
        to_upper_ascii(t);
        node.name = t.substr(0, max_item);
        node.tag = html_tag_id(t);
        node.kind = 3;
        return;
    }
    node.kind = 1;
    if (t.size() > 5 && t.compare(0, 3, "!--") == 0) {
        node.tag = tag_comment;
        parse_attributes(t.substr(3, t.size() - 6), node);
        return;
    }
    size_t blank = t.find(' ');
    std::string name = t.substr(0, blank);
    to_upper_ascii(name);
    node.name = name.substr(0, max_item);
    node.tag = html_tag_id(name);
    if (blank != std::string::npos) parse_attributes(t.substr(blank + 1), node);
}

void decode_entities(const std::string& text, std::string& out, size_t maximum) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            size_t semi = std::string::npos;
            for (size_t k = i + 1; k <= i + 9 && k < text.size(); ++k)
                if (text[k] == ';') {
                    semi = k;
                    break;
                }
            if (semi != std::string::npos) {
                int b = entity_byte(text.substr(i, semi - i + 1));
                if (b >= 0) {
                    out += static_cast<char>(b);
                    i = semi;
                    continue;
                }
            }
        }
        out += text[i];
    }
    if (out.size() > maximum) out.resize(maximum);
}

position_style parse_position_style(const std::string& style_text) {
    position_style s;
    std::string style = style_text;
    to_lower_ascii(style);
    std::string v;
    if (property(style, "left:", v)) s.left = length_in_columns(v);
    if (property(style, "width:", v)) s.width = length_in_columns(v);
    if (property(style, "text-align:", v)) s.align = v == "left" ? 2 : 1;
    if (property(style, "top:", v) && !v.empty()) {
        s.top = length_in_columns(v);
        if (s.top < 0) s.top = -1;
    }
    if (property(style, "display:", v)) {
        trim_leading_spaces(v);
        s.display = v.substr(0, 99);
    }
    return s;
}

position_style node_style(const html_node* node) {
    if (!node) return position_style();
    const auto& names = node->attr_names.items();
    for (size_t i = 0; i < names.size(); ++i) {
        std::string n = names[i];
        to_lower_ascii(n);
        if (n == "style") return parse_position_style(*node->attr_values.get(static_cast<int>(i)));
    }
    return position_style();
}
