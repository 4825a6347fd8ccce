// Condition lines to condition text, through the front end's lexer reading the lines of one
// field from memory (no work file is needed for that).
#include "tools/tvxbuilder/where.h"

#include <strings.h>

#include <cstring>

#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "tools/tvxbuilder/messages.h"

namespace builder {

namespace {

// The lines of the field being read, handed to the lexer one by one.
std::vector<std::string> src_lines;
size_t src_next = 0;

size_t src_line_size = 0;  // length of the line being read

const char* read_condition_line() {
    if (src_next >= src_lines.size()) return nullptr;
    src_line_size = src_lines[src_next].size();
    return src_lines[src_next++].c_str();
}

// The condition text being built, as lines.
struct where_text {
    std::vector<std::string>& lines;
    void append(const std::string& piece) {
        if (lines.empty() || lines.back().size() + piece.size() > static_cast<size_t>(WHERE_LINE_FILL))
            lines.emplace_back();
        lines.back() += piece;
    }
    bool empty() const { return lines.empty(); }
};

// One token of the lexer: its code and text (literals keep their quotes).
struct token {
    int32_t code = TOK_EOF;
    std::string text;
    bool eof() const { return code == TOK_EOF; }
    bool is(const char* word) const { return text == word && code != TOK_ALPHA; }
};

token next_token() {
    token t;
    t.code = gettok();
    lex_flags = 0;  // no sticky statement words: every word is read once
    t.text = lex_text;
    // Words come back folded to lower case; a value keeps the letters as typed, taken from the
    // line just behind the read position.
    size_t n = t.text.size();
    if (t.code != TOK_ALPHA && !t.eof() && lex_pos && n && std::strlen(lex_pos) + n <= src_line_size) {
        std::string typed(lex_pos - n, n);
        if (strcasecmp(typed.c_str(), lex_text) == 0) t.text = typed;
    }
    return t;
}

bool is_value(const token& t) {
    if (t.eof()) return false;
    if (t.code == TOK_ALPHA || t.code == TOK_NAME || t.code == TOK_NUMBER || t.code == TOK_DATE || t.code == TOK_TIME)
        return true;
    // A keyword that is a value of its own (space, spaces) is taken as written.
    static const char* const words[] = {"space", "spaces"};
    for (const char* w : words)
        if (t.text == w) return true;
    return false;
}

// The value as written in the condition: alpha fields get double quotes around a value that is
// neither quoted already nor a keyword.
std::string value_text(const gen_field& f, const token& t) {
    bool keyword = t.code != TOK_ALPHA && t.code != TOK_NAME && t.code != TOK_NUMBER && t.code != TOK_DATE &&
                   t.code != TOK_TIME;
    if ((f.type == 'A' || f.type == 'S') && !keyword && t.text[0] != '"' && t.text[0] != '\'')
        return "\"" + t.text + "\"";
    return t.text;
}

const char* operator_text(const token& t) {
    if (t.code == TOK_ALPHA) return nullptr;
    static const struct {
        const char* word;
        const char* text;
    } ops[] = {{"=", "= "},           {"!=", "!= "},      {"<>", "!= "},  {">", "> "},
               {"greater", "> "},     {"greater_than", "> "}, {"<", "< "}, {"less", "< "},
               {"less_than", "< "},   {">=", ">= "},      {"<=", "<= "}};
    for (const auto& o : ops)
        if (t.text == o.word) return o.text;
    return nullptr;
}

// Reads one field's conditions into pieces of text (a quoted value is one piece, so that a
// line never breaks inside it); false after an error was reported.
bool field_conditions(const gen_field& f, std::vector<std::string>& group) {
    std::string name = f.name + subscript_text(f.subscript);
    token t = next_token();
    while (!t.eof()) {
        size_t start = group.size();
        group.push_back(name + " ");
        while (t.is("(")) {
            group.insert(group.begin() + static_cast<long>(start), "(");
            start++;
            t = next_token();
        }
        if (const char* op = operator_text(t)) {
            group.push_back(op);
            t = next_token();
            if (!is_value(t)) return syntax_error(8), false;
            group.push_back(value_text(f, t));
        } else if (t.is("between")) {
            group.push_back("between ");
            t = next_token();
            if (!is_value(t)) return syntax_error(8), false;
            group.push_back(value_text(f, t) + " ");
            t = next_token();
            if (!t.is("and")) return compile_error(msg(16167), lex_text), false;
            group.push_back("and ");
            t = next_token();
            if (!is_value(t)) return syntax_error(8), false;
            group.push_back(value_text(f, t));
        } else {
            if (!is_value(t)) return compile_error(msg(16168), lex_text), false;
            group[start] = "pattern (" + name + " , ";
            group.push_back(value_text(f, t));
            group.push_back(")");
        }
        t = next_token();
        while (t.is(")")) {
            group.push_back(")");
            t = next_token();
        }
        if (t.eof()) break;
        if (t.is("or")) {
            group.push_back(" or ");
            t = next_token();
        } else {
            group.push_back(" and ");
            if (t.is("and")) t = next_token();
        }
    }
    return true;
}

}  // namespace

bool form_conditions_to_where(const std::vector<gen_field>& fields, std::vector<std::string>& where) {
    where.clear();
    where_text text{where};
    int errors_before = diag_errors;
    bool kept_no_limit = diag_no_limit;
    diag_no_limit = true;
    for (const gen_field& f : fields) {
        if ((f.flags & GF_REMOVED) || f.conditions.empty()) continue;
        // The lexer reads the field's lines as a source of their own.
        line_reader kept_reader = lex_reader;
        bool kept_ended = lex_ended;
        lex_option_set kept_options = lex_options;
        push_lex();
        src_lines.clear();
        for (const std::string& l : f.conditions) src_lines.push_back(l + "\n");
        src_next = 0;
        lex_reader = read_condition_line;
        lex_ended = false;
        lex_options = lex_option_set{};
        lex_options.keep_quotes = true;
        std::vector<std::string> group;
        bool ok = field_conditions(f, group);
        pop_lex();
        lex_reader = kept_reader;
        lex_ended = kept_ended;
        lex_options = kept_options;
        if (!ok) continue;  // the rest of this field's conditions is skipped
        if (!text.empty()) text.append((f.flags & GF_OR_JOIN) ? " or " : " and ");
        text.append("(");
        for (const std::string& piece : group) text.append(piece);
        text.append(")");
    }
    diag_no_limit = kept_no_limit;
    return diag_errors == errors_before;
}

std::string sql_enquiry_text(const std::vector<gen_object>& objects, const std::vector<gen_field>& fields,
                             const std::vector<std::string>& where) {
    std::string out = "select\n";
    for (const gen_field& f : fields)
        if (!(f.flags & GF_REMOVED) && f.subscript <= 1) out += "\t" + f.name + "\n";
    out += "from\n";
    for (const gen_object& o : objects)
        if (!(o.flags & 0x01)) out += "\t" + o.name + "\n";
    if (!where.empty()) {
        out += "\twhere\t" + where[0] + "\n";
        for (size_t i = 1; i < where.size(); i++) out += "\t\t" + where[i] + "\n";
    }
    return out;
}

}  // namespace builder

namespace builder {

bool browse_program_text(generation& g, int security_level) {
    screen_settings& s = g.s;
    std::string object = g.objects.empty() ? std::string() : g.objects[0].name;
    s.heading = object + " browse";
    s.modes = (security_level == 9 && object.rfind("dict-", 0) != 0) ? (SM_SEARCH | SM_ENTRY | SM_REMOVE | SM_CORRECT)
                                                                     : SM_SEARCH;
    s.start_row = 3;
    s.box_fields = false;
    s.full_desc = false;
    s.in_window = false;
    if (s.browse_mode == 0) s.browse_mode = 1;
    g.out += "mode go-screen prompt is \"Screen\"\n";
    if (s.browse_mode == 2 && !s.drill_program.empty()) g.out += "mode go-drill prompt is \"Detail\"\n";
    if (!g.objects.empty() && g.objects[0].file_type == 'E') {
        g.out += "mode get-first prompt is \"Get-first\"\n";
        s.modes |= SM_GET_FIRST;
    }
    g.screen_no = 1;
    s.review = true;
    s.name = "temp-r";
    layout_grid(g, 2, 80, false);
    if (!gen_screen_fields(g)) return false;
    s.review = false;
    restore_prompts(g);
    g.screen_no = 1;
    s.name = "temp-s";
    layout_fields(g, false);
    return gen_screen_fields(g);
}

}  // namespace builder
