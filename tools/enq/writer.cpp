// The definition writer: the canonical layout of a query definition.
#include "tools/enq/writer.h"

#include <cctype>
#include <set>

#include "foundation/keywords.h"
#include "tools/enq/scanner.h"

namespace {

// Turns a query_def back into definition text by appending to one string, `out`. writer::run()
// fixes the order of the clauses: comments, the head of a DELETE, UPDATE or INSERT, the select
// part with its conditions, then the format part for a selection. All text goes through line(),
// the one place that adds line ends and the "//" marks of comment mode, so the other methods never
// deal with either. Names that begin with a digit count as generated and are left out of the
// select list. The same class also replays stored UNION tokens on their own for
// enq_union_source().
bool generated(const std::string& n) { return !n.empty() && std::isdigit(static_cast<unsigned char>(n[0])); }

// Only a field with more than one occurrence gets a subscript: occurrence 3 of 12 gives "[3]", a
// single field gives nothing.
std::string subscript_text(const sel_field* f) {
    return f->occurs > 1 ? "[" + std::to_string(f->occurrence) + "]" : "";
}
std::string reference(const sel_field* f) { return f->name + subscript_text(f); }
// A field named with the alias it was selected under, so that it reads back as the same field.
std::string alias_reference(const sel_field* f) {
    return (f->alias.empty() ? "" : f->alias + ".") + reference(f);
}
// The alias wins over the object name, and a field with neither is written bare. The dot is part
// of the result, so callers just put the name after it.
std::string qualifier(const sel_field* f) {
    if (!f->alias.empty()) return f->alias + ".";
    if (!f->object.empty()) return f->object + ".";
    return "";
}
bool quoted(const std::string& s) { return !s.empty() && (s[0] == '"' || s[0] == '\''); }
// A text that already begins with a quote character is returned unchanged. Otherwise double quotes
// are used unless the text holds one: say "hi" becomes 'say "hi"', and an empty text becomes a
// pair of double quotes.
std::string quote(const std::string& s) {
    if (quoted(s)) return s;
    return s.find('"') == std::string::npos ? "\"" + s + "\"" : "'" + s + "'";
}
// A letter without a case here falls back to "alpha", unlike the display types in
// write_lst_format(), which fall back to "numeric".
std::string type_word(char t) {
    switch (t) {
        case '1': return "money";
        case 'D': return "date";
        case 'N': return "numeric";
        case 'S': return "string";
        case 'T': return "time";
    }
    return "alpha";
}
// A picture is written as it was read; one that would not read back unquoted (capitals,
// blanks, a comment mark) is quoted.
std::string picture_text(const std::string& p) {
    // An already quoted picture counts as not plain, but quote() then hands it back as it is, so
    // it is not quoted twice.
    bool plain = !p.empty() && p.find("//") == std::string::npos && !quoted(p);
    for (char c : p)
        if ((c >= 'A' && c <= 'Z') || c == ' ' || c == '\t' || c == '`') plain = false;
    return plain ? p : quote(p);
}

// One object builds one text, since `out` is only ever appended to. The query is held by reference
// and must outlive the writer. It is not const because writing can change it: write_select()
// stores generated value names and write_rpt_body() completes line ends.
class writer {
public:
    writer(query_def& q, bool comment_mode) : q(q), comment_mode(comment_mode) {}
    bool query_only = false;  // the comments and the query clauses, no format part

    std::string run();
    void write_union_tokens(const union_text& u, bool head);
    std::string out;

private:
    // With eol false the line stays open and the next call continues it without a new comment
    // mark. In comment mode line("a = ", false) followed by line("b") gives "//a = b".
    void line(const std::string& text, bool eol = true) {
        if (comment_mode && at_line_start) out += "//";
        out += text;
        if (eol) out += '\n';
        at_line_start = eol;
    }
    void write_comments();
    void write_delete();
    void write_update();
    void write_insert();
    void write_select();
    void write_from();
    void write_condition(const char* word, const text_line* lines);
    void write_group_by();
    void write_order_by();
    void write_lst_format();
    void write_rpt_body();
    void write_input_inline(const sel_field* f, std::string& text);

    query_def& q;
    bool comment_mode;
    // Starts as true so that the very first line gets its mark in comment mode.
    bool at_line_start = true;
};

std::string writer::run() {
    write_comments();
    uint16_t qf = q.query_flags;
    // The first flag that matches decides, in the order delete, update, insert. The delete and
    // update writers add their own where clause, because the select part below is not run for them
    // unless QF_SELECT is set too.
    if (qf & QF_DELETE) write_delete();
    else if (qf & QF_UPDATE) write_update();
    else if (qf & QF_INSERT) write_insert();
    // An INSERT takes this path as well, since its rows are described by a select list, a from
    // list and conditions.
    if (qf & (QF_SELECT | QF_INSERT)) {
        write_select();
        write_from();
        if (q.where_lines) write_condition("where", q.where_lines);
        // Without a union, order by comes before group by. With one, it moves behind the union
        // tokens, after the last select of the union.
        if (!q.unions.present) {
            if ((qf & QF_SELECT) && q.order_by) write_order_by();
            if (q.group_by) write_group_by();
            if (q.having_lines) write_condition("having", q.having_lines);
        } else {
            if (q.group_by) write_group_by();
            if (q.having_lines) write_condition("having", q.having_lines);
            write_union_tokens(q.unions, true);
            if ((qf & QF_SELECT) && q.order_by) write_order_by();
        }
    }
    // A format part belongs to a selection only, so an INSERT ends after its conditions. The chain
    // picks exactly one format: a report body comes before the lotus, external and excel settings,
    // and lst is what remains.
    if ((qf & QF_SELECT) && !query_only) {
        if (q.rpt_format) write_rpt_body();
        else if (q.list_flags & LF_LOTUS) line("format is lotus");
        else if (q.list_flags & LF_EXTERNAL) line("format is external");
        else if (q.excel_format) line(q.excel_file.empty() ? "format is excel" : "format is excel " + quote(q.excel_file));
        else write_lst_format();
    }
    return out;
}

void writer::write_comments() {
    for (const text_line* t = q.comments; t; t = t->next)
        // A text that begins with '/' follows the mark directly, so that it reads back whole.
        line((!t->text.empty() && t->text[0] == '/' ? "//" : "// ") + t->text);
}

void writer::write_delete() {
    // The first object in the list is the target. An empty list leaves the name blank instead of
    // following a null pointer.
    line("delete from " + (q.objects ? q.objects->name : std::string()));
    if (q.where_lines) write_condition("where", q.where_lines);
}

// An input value on one line: the type word, its case, justify width and help, and the prompt.
void writer::write_input_inline(const sel_field* f, std::string& text) {
    text += " = input " + type_word(f->type) + " ";
    if (f->case_flags & CASE_UPPER) text += "uppercase ";
    else if (f->case_flags & CASE_LOWER) text += "lowercase ";
    // A width of 0 means none was given, so the clause is left out. The prompt below has no such
    // test and is written even when empty, as "".
    if (f->justify) text += "justify " + std::to_string(f->justify) + " ";
    if (!f->help.empty()) text += "help is " + quote(f->help) + " ";
    text += quote(f->prompt);
}

void writer::write_update() {
    line("update " + (q.objects ? q.objects->name : std::string()));
    line("set");
    for (const sel_field* f = q.fields; f; f = f->next) {
        if (!(f->flags & SF_SELECTED)) continue;
        std::string text = "\t" + reference(f);
        if (f->is_input()) {
            write_input_inline(f, text);
            line(text);
        } else if (f->expr) {
            // The name and the first expression line share one output line; further expression
            // lines follow as they were stored.
            line(text + " = ", false);
            for (const text_line* t = f->expr; t; t = t->next) line(t->text);
        } else {
            line(text);
        }
    }
    if (q.where_lines) write_condition("where", q.where_lines);
}

void writer::write_insert() {
    line("insert into " + (q.objects ? q.objects->name : std::string()));
    // The fields are looked through once beforehand, so that an INSERT without target fields gets
    // no column list at all rather than an empty pair of parentheses.
    bool any = false;
    for (const sel_field* f = q.fields; f; f = f->next)
        if ((f->flags & SF_SELECTED) && (f->flags & SF_TARGET)) any = true;
    if (!any) return;
    line("(");
    for (const sel_field* f = q.fields; f; f = f->next)
        if ((f->flags & SF_SELECTED) && (f->flags & SF_TARGET)) line("\t" + reference(f));
    line(")");
}

void writer::write_select() {
    line("select");
    if (q.query_flags & QF_DISTINCT) line("distinct");
    // "*" stands for the whole list, so no single field is written after it.
    if (q.query_flags & QF_ALL_FIELDS) {
        line("\t*");
        return;
    }
    bool insert = (q.query_flags & QF_INSERT) != 0;
    std::set<std::string> used;
    // The value names in use are gathered before the first one is generated, so a new name cannot
    // collide with one that appears later in the list.
    for (const sel_field* f = q.fields; f; f = f->next) used.insert(f->value_name);
    int temp = 0;
    for (sel_field* f = q.fields; f; f = f->next) {
        if (!(f->flags & SF_SELECTED)) continue;
        // Only occurrence 1 is written, without a subscript, so three selected elements of one
        // array give one line. A field that is not an array must therefore also carry occurrence 1
        // to appear.
        if (!insert && f->occurrence != 1) continue;
        if (insert && !(f->flags & SF_TARGET)) continue;
        std::string text = "\t" + qualifier(f);
        // Tells the expression branch below whether a name stands in front; without one the " = "
        // is left out too.
        bool named = false;
        if (!insert) {
            if (!generated(f->name)) {
                text += f->name;
                named = true;
            }
        } else {
            // An input needs a name to be assigned to. If "temp-field-1" is already taken, the
            // loop goes on to "temp-field-2". A second writing finds value_name filled and uses
            // the same name again.
            if (f->is_input() && f->value_name.empty()) {
                std::string n;
                do n = "temp-field-" + std::to_string(++temp);
                while (used.count(n));
                used.insert(n);
                f->value_name = n;
            }
            if (!f->value_name.empty() && !generated(f->value_name)) {
                text += f->value_name;
                named = true;
            }
        }
        if (f->is_input()) {
            line(text + " = input");
            line("\t\t" + type_word(f->type));
            if (f->case_flags & CASE_UPPER) line("\t\tuppercase");
            else if (f->case_flags & CASE_LOWER) line("\t\tlowercase");
            if (f->justify) line("\t\tjustify " + std::to_string(f->justify));
            if (!f->help.empty()) line("\t\thelp is " + quote(f->help));
            line("\t\tprompt is " + quote(f->prompt));
        } else if (f->expr) {
            if (named) text += " = ";
            line(text, false);
            for (const text_line* t = f->expr; t; t = t->next) line(t->text);
        } else {
            line(text);
        }
    }
}

void writer::write_from() {
    line("from");
    bool insert = (q.query_flags & QF_INSERT) != 0;
    for (const from_obj* o = q.objects; o; o = o->next) {
        // The target of an INSERT is not one of the objects its rows are read from.
        if (insert && o == q.objects) continue;
        // Objects marked FO_ALL_FIELDS are left out of the list.
        if (o->flags & FO_ALL_FIELDS) continue;
        line("\t" + std::string(o->flags & FO_OPTIONAL ? "outer " : "") + o->name +
             (o->object.empty() ? "" : " = " + o->object));
    }
}

void writer::write_condition(const char* word, const text_line* lines) {
    line(word);
    std::string head = std::string(word) + " ";
    for (const text_line* t = lines; t; t = t->next) {
        std::string text = t->text;
        // The stored first line may still begin with the clause word, which has just been written
        // on its own line. "where a = 1" is cut to "a = 1"; the match is exact in case and needs
        // one blank after the word.
        if (t == lines && text.compare(0, head.size(), head) == 0) text.erase(0, head.size());
        line("\t" + text);
    }
}

void writer::write_group_by() {
    std::string text = "group by";
    for (const field_ref* r = q.group_by; r; r = r->next) text += " " + alias_reference(r->field);
    line(text);
}

void writer::write_order_by() {
    std::string text = "order by ";
    for (const field_ref* r = q.order_by; r; r = r->next) {
        text += alias_reference(r->field) + " ";
        // The direction is a flag of the field, not of the reference, and is written after the
        // field it applies to. Each piece ends in a blank, and so does the finished line.
        if (r->field->flags & SF_DESCENDING) text += "descending ";
    }
    line(text);
}

// Replays the stored tokens with the line breaks they were read with: line_end closes an output
// line and `start` remembers that the next token opens one. Clause words then begin in the first
// column and other tokens after a tab; within a line a single blank separates them.
void writer::write_union_tokens(const union_text& u, bool head) {
    if (!u.present) return;
    // "union all" has to stay on one line, so the head is left open and ALL is joined to it
    // without another blank. The code test keeps comments and other low codes from being taken for
    // a keyword.
    bool first_all = !u.tokens.empty() && keyword_token(u.tokens[0].code) == KW_ALL && u.tokens[0].code > ET_COMMENT;
    bool start = true;
    bool glued = false;  // the next token follows "union " directly
    if (head) {
        if (first_all) {
            line("union ", false);
            start = false;
            glued = true;
        } else {
            line("union");
        }
    }
    bool clause_seen = false;
    for (const union_token& t : u.tokens) {
        int k = keyword_token(t.code);
        bool kw = t.code > ET_COMMENT && t.code != TOK_EOF;
        bool clause = kw && (k == KW_SELECT || k == KW_FROM || k == KW_WHEN || k == KW_GROUP || k == KW_HAVING ||
                             k == KW_UNION);
        std::string text;
        if (t.code == ET_COMMENT) {
            text = (clause_seen ? "\t// " : " // ") + t.text;
        } else {
            if (glued) text = "";
            else if (clause) text = start ? "" : " ";
            else text = start ? "\t" : " ";
            if (t.code == TOK_ALPHA) {
                // The first quote character inside the text decides the delimiter: it's is put in
                // double quotes, say "x" in single ones. Unlike quote(), a leading quote is
                // treated as part of the text.
                size_t quote_at = t.text.find_first_of("\"'");
                bool single = quote_at != std::string::npos && t.text[quote_at] == '"';
                text += single ? "'" + t.text + "'" : "\"" + t.text + "\"";
            } else {
                text += t.text;
            }
        }
        glued = false;
        // UNION itself does not count, so a comment between "union" and the first clause word
        // keeps the blank in front of it instead of a tab.
        if (clause && k != KW_UNION) clause_seen = true;
        line(text, t.line_end);
        start = t.line_end;
    }
    // Closes the line when the last token had no line end of its own.
    if (!start) line("");
}

void writer::write_lst_format() {
    line("format is lst");
    if (!q.label_width.empty())
        line("label width is " + q.label_width + (q.label_repeat.empty() ? "" : " repeating " + q.label_repeat));
    if (!q.report_width.empty()) line("report width is " + q.report_width);
    if (q.no_headings) line("no headings");
    // "label" is used only when the label flag is set and the title flag is not; otherwise the
    // lines are called titles.
    bool label = (q.list_flags & LF_LABEL_LINES) && !(q.list_flags & LF_TITLE_LINES);
    // Neighbouring entries with the same line number are joined into one output line, so entries
    // numbered 1, 1, 2 give two lines. The inner loop moves `t` on, which is why the outer one has
    // no step.
    for (const text_line* t = q.title_lines; t;) {
        std::string text = std::string(label ? "label" : "title") + " line " + std::to_string(t->line) + " is ";
        int n = t->line;
        for (; t && t->line == n; t = t->next) text += t->text;
        line(text);
    }
    // Each kind of setting has its own pass over the fields, so the output is grouped by kind and,
    // within a kind, follows the field order.
    for (const sel_field* f = q.fields; f; f = f->next)
        if (f->flags & SF_SUPPRESS) line("suppress " + alias_reference(f));
    for (const sel_field* f = q.fields; f; f = f->next)
        if (f->flags & SF_UNIQUE) line("unique " + alias_reference(f));
    if (q.unique_record) {
        std::string text = "unique record on";
        for (const field_ref* r = q.unique_record; r; r = r->next) text += " " + alias_reference(r->field);
        line(text);
    }
    if (q.field_order) {
        std::string text = "field order is";
        for (const field_ref* r = q.field_order; r; r = r->next) text += " " + alias_reference(r->field);
        line(text);
    }
    for (const sel_field* f = q.fields; f; f = f->next) {
        if (!(f->flags & SF_TITLES)) continue;
        std::string text = "field title of " + alias_reference(f) + " is";
        for (const text_line* t = f->titles; t; t = t->next) text += " " + quote(t->text);
        line(text);
    }
    for (const sel_field* f = q.fields; f; f = f->next)
        if (!f->disp_pic.empty()) line("display pic of " + alias_reference(f) + " is " + picture_text(f->disp_pic));
    for (const sel_field* f = q.fields; f; f = f->next) {
        if (!f->disp_type) continue;
        const char* w = f->disp_type == '1' ? "money" : f->disp_type == 'A' ? "alpha" : f->disp_type == 'D' ? "date"
                      : f->disp_type == 'S' ? "string" : f->disp_type == 'T' ? "time" : "numeric";
        line("display type of " + alias_reference(f) + " is " + w);
    }
    for (const sel_field* f = q.fields; f; f = f->next)
        if (f->flags & SF_TOTAL) line("total on " + alias_reference(f));
    for (const sel_field* f = q.fields; f; f = f->next) {
        if (!(f->flags & SF_SUBTOTAL)) continue;
        line("subtotal on " + alias_reference(f));
        std::string text = "\twith breaks on";
        for (const field_ref* r = f->breaks; r; r = r->next) text += " " + alias_reference(r->field);
        line(text);
        // Only the first line gets the word "within"; the others continue it as stored.
        for (const text_line* t = f->within; t; t = t->next) line((t == f->within ? "\twithin " : "") + t->text);
    }
    if (q.page_breaks) {
        std::string text = "new page on";
        for (const field_ref* r = q.page_breaks; r; r = r->next) text += " " + alias_reference(r->field);
        line(text);
    }
}

void writer::write_rpt_body() {
    line("format is rpt");
    for (body_line* b = q.rpt_body; b; b = b->next) {
        // line() adds the line end itself, so the one in the text is cut off again. Completing it
        // first makes the cut valid for an empty text too: "" becomes "\n" and is written as an
        // empty line. The added line end stays in the model.
        if (b->text.empty() || b->text.back() != '\n') b->text += '\n';
        line(b->text.substr(0, b->text.size() - 1));
    }
}

}  // namespace

std::string enq_write_text(query_def& q, bool comment_mode) {
    writer w(q, comment_mode);
    return w.run();
}

std::string enq_write_query_text(query_def& q) {
    writer w(q, false);
    w.query_only = true;
    return w.run();
}

std::string enq_union_source(const union_text& u) {
    // The constructor needs a query, but write_union_tokens() works from the union_text alone, so
    // an empty one will do.
    query_def none;
    writer w(none, false);
    w.write_union_tokens(u, false);
    return w.out;
}
