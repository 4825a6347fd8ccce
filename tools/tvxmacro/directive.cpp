/*
 * Carries out one preprocessor directive line at a time: do_directive reads the word after the
 * mark, runs its handler, drops what is left of the line and then writes a newline or a line
 * marker to keep output line numbers right. The handlers share a stack of conditions and a count
 * of its skipping entries, and that count picks the lexer mode for the tokens read here. A define
 * is turned into a body with coded parameter references and handed to the symbol table. An include
 * is only noted while its line is read, and the file is pushed as input once that line is
 * finished.
 */
#include "tools/tvxmacro/directive.h"

#include "tools/tvxmacro/expr.h"
#include "tools/tvxmacro/input.h"
#include "tools/tvxmacro/options.h"
#include "tools/tvxmacro/output.h"
#include "tools/tvxmacro/report.h"
#include "tools/tvxmacro/symtab.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

// Twenty conditions may be open at once; opening one more is fatal.
constexpr size_t max_conditions = 20;
constexpr size_t max_includes = 10;
constexpr size_t max_file_name = 127;
// The limit also lets a parameter's number, 1 to 60, fit in the single body byte that follows
// param_mark.
constexpr size_t max_params = 60;
constexpr size_t max_param_bytes = 1000;

// skip_depth must equal the number of false entries here, so code that changes an entry adjusts
// both. With an undefined A around a defined B the stack is false, true and the depth 1: the inner
// block is still skipped because of the outer entry.
std::vector<bool> conditions;  // true: taking lines
int skip_depth = 0;            // skipping marks on the stack
int defines_seen = 0;

enum directive_code { d_none, d_define, d_undef, d_include, d_ifdef, d_ifndef, d_else, d_endif, d_if, d_line, d_ident };

directive_code lookup(const std::string& word) {
    static const struct { const char* name; directive_code code; } table[] = {
        {"define", d_define}, {"undef", d_undef}, {"include", d_include}, {"ifdef", d_ifdef},
        {"ifndef", d_ifndef}, {"else", d_else}, {"endif", d_endif}, {"if", d_if},
        {"line", d_line}, {"ident", d_ident},
    };
    for (const auto& d : table)
        if (word == d.name) return d.code;
    return d_none;
}

lex_mode mode() { return skip_depth > 0 ? lex_mode::skip : lex_mode::quiet; }

token next_nonblank() {
    token t;
    do t = directive_token(); while (t.kind == tk::blank);
    return t;
}

// Stands in for the line end when a handler has already read it. Passed to drop_rest it stops the
// loop at once; with an older token drop_rest would swallow the following line.
token line_end_token() {
    token t;
    t.kind = tk::eol;
    return t;
}

// End of file counts too, so loops over a line also stop when the last line has no newline.
bool ends_line(const token& t) { return t.kind == tk::eol || t.kind == tk::eof; }

// Reads and drops the rest of the line after the token last read.
void drop_rest(token t) {
    while (!ends_line(t)) t = directive_token();
}

void push_condition(bool taking) {
    if (conditions.size() == max_conditions) fatal("condition stack overflow");
    conditions.push_back(taking);
    if (!taking) ++skip_depth;
}

// Marks a body byte that happens to be the parameter mark.
void append_literal(std::string& body, const std::string& text) {
    // A param_mark in the source text gets literal_mark after it, which keeps it apart from a
    // reference, where a parameter number follows.
    for (char c : text) {
        body += c;
        if (c == param_mark) body += literal_mark;
    }
}

// Puts parameter references for whole words of a quoted constant that are parameter names.
void append_quoted(std::string& body, const std::string& text, const std::vector<std::string>& params) {
    // Splits the constant into runs of name characters and single other bytes, and compares whole
    // runs only. With parameter x, the constant "x-xy" gets a reference for the first x, while xy
    // is copied as text.
    size_t i = 0;
    while (i < text.size()) {
        if (!is_name_char(static_cast<unsigned char>(text[i]))) {
            append_literal(body, text.substr(i, 1));
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && is_name_char(static_cast<unsigned char>(text[j]))) ++j;
        std::string word = text.substr(i, j - i);
        size_t p = 0;
        while (p < params.size() && params[p] != word) ++p;
        if (p < params.size()) {
            body += param_mark;
            body += static_cast<char>(p + 1);
        } else {
            append_literal(body, word);
        }
        i = j;
    }
}

// Reads the line to its end on every path. A bad name or parameter list returns before sym_define,
// so an earlier definition of the name stays in force.
void do_define() {
    ++defines_seen;
    token t = next_nonblank();
    if (t.kind != tk::name) {
        report("bad define name: " + (ends_line(t) ? std::string() : t.text));
        drop_rest(t);
        return;
    }
    macro_def def;
    def.name = t.text;
    // The message shows at most the first eight characters of the name, so customer_id appears as
    // customer. The new definition still goes ahead.
    if (sym_find(def.name) && !opt.no_warnings) report(format_text("(warning) %.8s redefined", def.name.c_str()));
    std::vector<std::string> params;
    // The very next character is looked at, without skipping blanks: F(x) has a parameter, while F
    // (x) is a plain macro whose body is (x).
    int c = in_peek();
    if (c == '(') {
        in_get();
        def.kind = macro_kind::function;
        size_t bytes = 0;
        for (token p = next_nonblank();; p = next_nonblank()) {
            // A closing bracket is accepted here only for an empty list, F(). In F(a,) params
            // already holds a, so the bracket is reported as a bad argument.
            if (params.empty() && p.kind == tk::op && p.text == ")") break;
            if (p.kind != tk::name) {
                report("bad argument:" + (ends_line(p) ? std::string() : p.text));
                drop_rest(p);
                return;
            }
            // One extra byte is counted per name: three names of four letters use 15 of the 1000.
            bytes += p.text.size() + 1;
            if (params.size() == max_params || bytes > max_param_bytes) {
                report(params.size() == max_params ? "too many arguments" : "argument buffer overflow");
                drop_rest(p);
                return;
            }
            params.push_back(p.text);
            token sep = next_nonblank();
            if (sep.kind == tk::op && sep.text == ")") break;
            if (sep.kind != tk::op || sep.text != ",") {
                report("bad argument:" + (ends_line(sep) ? std::string() : sep.text));
                drop_rest(sep);
                return;
            }
        }
        def.params = static_cast<int>(params.size());
    } else if (c != ' ' && c != '\t' && c != 0 && !is_line_end(c)) {
        report("invalid define name");
    }

    // Blanks before the body are dropped here and those after it are trimmed below, so they do not
    // become part of the macro.
    token b = directive_token();
    while (b.kind == tk::blank) b = directive_token();
    for (; !ends_line(b); b = directive_token()) {
        switch (b.kind) {
        case tk::name: {
            size_t p = 0;
            while (p < params.size() && params[p] != b.text) ++p;
            if (p < params.size()) {
                def.body += param_mark;
                def.body += static_cast<char>(p + 1);
            } else {
                append_literal(def.body, b.text);
            }
            break;
        }
        case tk::quoted:
            append_quoted(def.body, b.text, params);
            break;
        case tk::backslash:
            // A backslash before the line end continues the body on the next line.
            if (b.text.size() == 2 && is_line_end(static_cast<unsigned char>(b.text[1])))
                def.body += '\n';
            else
                append_literal(def.body, b.text);
            break;
        default:
            append_literal(def.body, b.text);
        }
    }
    while (!def.body.empty() && (def.body.back() == ' ' || def.body.back() == '\t')) def.body.pop_back();
    try {
        sym_define(std::move(def));
    } catch (const std::bad_alloc&) {
        fatal("define table overflow", -1);
    }
}

// Finds an include file: -I folders in order, then the including file's folder for the quoted
// form. The system's own header folders are never searched: 4GL sources include only files of
// the application and the folders its build names.
std::FILE* find_include(std::string name, bool quoted, std::string& opened) {
    // The path is converted first because the test for an absolute name looks for a leading slash.
    path_to_unix(name);
    std::vector<std::string> tries;
    if (!name.empty() && name[0] == '/') {
        tries.push_back(name);
    } else {
        // With folders inc and lib and a quoted a.h in a source whose dir is src/, the tries are
        // inc/a.h, lib/a.h and src/a.h. No slash is added to dir, so it has to bring its own.
        for (const std::string& dir : opt.include_dirs) tries.push_back(dir + "/" + name);
        if (quoted) tries.push_back(in_cur().dir + name);
    }
    // Reached for a relative name in angle brackets when no include folder was given. No open was
    // tried, so ENOENT is supplied for the message.
    if (tries.empty()) {
        std::printf("Error %d opening '%s'\n", ENOENT, name.c_str());
        return nullptr;
    }
    int err = 0;
    for (size_t i = 0; i < tries.size(); ++i) {
        std::string path = tries[i];
        if (std::FILE* fp = open_source(path, err)) {
            opened = path;
            return fp;
        }
    }
    std::printf("Error %d opening '%s'\n", err, tries.back().c_str());
    return nullptr;
}

// Reads the file name of an #include; empty (after the message) when it is not good.
std::string include_name(token& last, bool& quoted) {
    token t = next_nonblank();
    last = t;
    std::string name;
    if (t.kind == tk::quoted) {
        quoted = true;
        // Must come before the substr below, which takes one character off both ends and would cut
        // a real one from an unclosed name.
        if (!t.closed) {
            report("bad include file name");
            return "";
        }
        name = t.text.substr(1, t.text.size() - 2);
    } else if (t.kind == tk::op && t.text == "<") {
        quoted = false;
        // The lexer splits a name such as lib/a.h into tokens, so their texts are joined again.
        // Blanks are read with directive_token and stay part of the name.
        for (t = directive_token(); !(t.kind == tk::op && t.text == ">"); t = directive_token()) {
            if (ends_line(t)) {
                // Handing the line end back in last keeps do_directive from dropping the next line
                // as well.
                last = t;
                report("bad include file name");
                return "";
            }
            name += t.text;
        }
        last = t;
    } else {
        report("bad include file");
        return "";
    }
    if (name.size() > max_file_name) {
        report("bad include file name");
        return "";
    }
    return name;
}

// #line number [file]
void do_line(token& last, bool& marker) {
    token t = next_nonblank();
    last = t;
    if (t.kind != tk::number) {
        report("invalid #line args");
        return;
    }
    int32_t number = 0;
    // Stops at the first character that is not a digit, so 12L gives 12. The sum is done unsigned
    // because signed overflow is undefined; a number too large wraps, 4294967297 to 1.
    for (size_t i = 0; i < t.text.size() && t.text[i] >= '0' && t.text[i] <= '9'; ++i)
        number = static_cast<int32_t>(static_cast<uint32_t>(number) * 10 + static_cast<uint32_t>(t.text[i] - '0'));
    std::string name = in_cur().name;
    token n = next_nonblank();
    last = n;
    if (n.kind == tk::quoted) {
        // A closed constant loses both quotes, an unclosed one just the opening quote.
        name = n.text.substr(1, n.text.size() - (n.closed ? 2 : 1));
    } else if (!ends_line(n)) {
        name.clear();
        for (; !ends_line(n) && n.kind != tk::blank; n = directive_token()) name += n.text;
        last = n;
    }
    drop_rest(last);
    last = line_end_token();
    // The next line is the given number in the given file.
    source_file& f = in_cur();
    f.name = name;
    f.line = line_plus(number, -1);
    f.pending_nl = true;
    marker = true;
}

}  // namespace

token directive_token() {
    token t = lex_next(mode());
    // A line end from pushed-back text is not the end of the directive's line in the source, so it
    // is turned into a blank and reading goes on.
    if (t.kind == tk::eol && t.from_pushback) t.kind = tk::blank;
    return t;
}

bool skipping() { return skip_depth > 0; }
size_t cond_depth() { return conditions.size(); }
int define_count() { return defines_seen; }

void do_directive() {
    // Taken before any token is read, because a continued directive can end several lines further
    // down.
    const int first_line = in_cur().line;
    // The state before the directive decides what is run and written; #else, #endif and the #if
    // forms may change it on the way.
    const bool was_skipping = skipping();
    bool marker = false;
    bool want_include = false, quoted = false;
    std::string inc_name;

    token t = next_nonblank();
    token last = t;
    if (t.kind == tk::name) {
        directive_code code = lookup(t.text);
        if (code == d_none) {
            // This test comes before the one for skipping, so an unknown word is reported in
            // skipped text too.
            report("invalid preprocessor command");
        } else if (!was_skipping || code == d_ifdef || code == d_ifndef || code == d_else || code == d_endif ||
                   code == d_if) {
            switch (code) {
            case d_define:
                do_define();
                last = line_end_token();
                marker = true;
                break;
            case d_undef:
                last = next_nonblank();
                if (last.kind == tk::name) sym_remove(last.text);
                break;
            case d_include:
                inc_name = include_name(last, quoted);
                want_include = !inc_name.empty();
                break;
            case d_ifdef:
            case d_ifndef: {
                // An entry is pushed even when no name follows, so the matching #endif still finds
                // one. A missing name counts as not defined.
                last = next_nonblank();
                bool defined = last.kind == tk::name && sym_find(last.text);
                push_condition(code == d_ifdef ? defined : !defined);
                break;
            }
            case d_else:
                if (conditions.empty()) {
                    report("invalid #else");
                } else if (conditions.back()) {
                    // Popping first frees the slot, so push_condition cannot overflow here, and it
                    // raises skip_depth for the new false entry.
                    conditions.pop_back();
                    push_condition(false);
                } else {
                    conditions.back() = true;
                    --skip_depth;
                }
                break;
            case d_endif:
                if (conditions.empty()) {
                    report("invalid #endif");
                } else {
                    // The count has to be adjusted while the entry is still on the stack to be
                    // looked at.
                    if (!conditions.back()) --skip_depth;
                    conditions.pop_back();
                }
                break;
            case d_if:
                if (was_skipping) {
                    // The expression in skipped text is not evaluated. The entry is there to pair
                    // with its #endif, and the outer false entry keeps the skipping on even if an
                    // #else turns this one to true.
                    push_condition(false);
                } else {
                    push_condition(eval_if_expression() != 0);
                    last = line_end_token();
                }
                break;
            case d_line:
                do_line(last, marker);
                break;
            // #ident ends up here: it is accepted without a message and its line is dropped.
            default:
                break;
            }
        }
    } else if (!ends_line(t)) {
        report("invalid preprocessor command");
    }
    drop_rest(last);

    if (!was_skipping) out_char('\n');
    // The file is opened only now because pushing it switches the input; the rest of the #include
    // line must be read from the old file first.
    if (want_include) {
        if (in_include_depth() >= max_includes) {
            report("includes nested too deeply");
        } else {
            std::string opened;
            if (std::FILE* fp = find_include(inc_name, quoted, opened)) {
                in_push_file(fp, opened, conditions.size());
                out_marker(1, opened);
                return;
            }
            report("can't open include file " + inc_name);
        }
    }
    if (skipping() || in_peek() == 0) return;
    if (marker || was_skipping || in_next_line() != line_plus(first_line, 1)) out_marker(in_next_line(), in_cur().name);
}
