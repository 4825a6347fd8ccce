// The source reader: lines from the work file or from the painted object's lines, comments and
// continuations skipped, "#define" names collected (also from the files "#include" names), and
// every token classified with its line and columns.
#include "tools/tvxscrdesign/reader.h"

#include <cctype>
#include <cstring>

#include "foundation/date.h"
#include "foundation/keywords.h"
#include "foundation/memory.h"
#include "foundation/paths.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/parser.h"

namespace painter {

// Each next_tok call turns source text into one classified token, with the position and mode state
// shared in rd. Text arrives through next_src_line, which fills line_buf from the file opened by
// open_source or, after seek_src, from pm.src_lines; scan_word or scan_quoted then cuts out the
// piece at the cursor. A bare word is tried in turn as a defined name, keyword, number, date and
// repeated character before it counts as a plain name. Callers steer the next call through
// tok_word, which can ask for picture mode, give a token back or hold a statement keyword.
reader_state rd;

namespace {

bool picture_mode() { return rd.tok_word == TK_PICTURE_MODE; }

// Copies at most the buffer size less one and sets the terminator itself, because strncpy leaves
// none when the text is too long.
void set_line(const char* text) {
    std::strncpy(rd.line_buf, text, sizeof rd.line_buf - 1);
    rd.line_buf[sizeof rd.line_buf - 1] = 0;
    rd.cursor = 0;
}

void next_src_line() {
    if (rd.from_lines) {
        // Several lines inserted into one entry: go on after the newline.
        if (rd.line_buf[rd.cursor] == '\n' && rd.line_buf[rd.cursor + 1]) {
            // With "a\nb" in one entry and the cursor on the newline, the buffer becomes "b" while
            // cur_line stays, so both parts report the same entry and columns count from the start
            // of the part. A newline with nothing after it falls through to the next entry.
            ++rd.cursor;
            std::memmove(rd.line_buf, rd.line_buf + rd.cursor, std::strlen(rd.line_buf + rd.cursor) + 1);
            rd.cursor = 0;
            return;
        }
        ++rd.cur_line;
        if (rd.cur_line < int(pm.src_lines.size())) {
            set_line(pm.src_lines[size_t(rd.cur_line)].c_str());
            rd.more = 2;
        } else {
            rd.more = 0;
            // Holding cur_line at the entry count keeps repeated calls at the end from running it
            // further up.
            rd.cur_line = int(pm.src_lines.size());
            set_line("");
        }
        return;
    }
    // In file mode more is the length read, in line mode it is 2; the reader only tests it for
    // zero, which means the source is used up.
    rd.more = read_src_line();
    if (rd.more) ++rd.file_line;
    rd.cursor = 0;
}

// True where nothing more can be read from this line: its end, a "//" comment, or a backslash that
// is the last character before the line end, with or without a carriage return. The continuation
// needs no joining, since next_tok simply goes on with the next line.
bool at_line_end() {
    const char* p = rd.line_buf + rd.cursor;
    if (!*p || *p == '\n') return true;
    if (p[0] == '/' && p[1] == '/') return true;
    if (p[0] == '\\' && (!p[1] || p[1] == '\n' || (p[1] == '\r' && (!p[2] || p[2] == '\n')))) return true;
    return false;
}

// Commas and semicolons count as blanks between tokens, except in picture mode, where they belong
// to the picture's text.
bool separator(char c, bool picture) {
    return c == ' ' || c == '\t' || c == '\r' || (!picture && (c == ',' || c == ';'));
}

// strchr also finds the terminating zero of its list, so c must be tested too; otherwise the end
// of a line would count as a token.
bool single_char_token(char c) { return std::strchr("()[]@{}", c) != nullptr && c; }

// Cuts a word at the cursor without stopping at quotes, so that 20'-' stays in one piece for
// scan_repeat_literal. Inside a block comment (comment_state 1) it is also what finds the closing
// mark: it then sets state 2 and returns empty text, which makes next_tok look further.
void scan_word() {
    bool picture = picture_mode();
    const char* p = rd.line_buf + rd.cursor;
    std::string text;
    if (p[0] == '/' && p[1] == '*') {
        rd.tok_text = "/*";
        rd.cursor += 2;
        return;
    }
    if (!picture && single_char_token(*p)) {
        rd.tok_text = std::string(1, *p);
        ++rd.cursor;
        return;
    }
    while (*p && *p != '\n' && !(p[0] == '/' && p[1] == '/') && !separator(*p, picture)) {
        if (!picture && single_char_token(*p)) break;
        if (rd.comment_state == 1 && p[0] == '*' && p[1] == '/') {
            p += 2;
            rd.comment_state = 2;
            text.clear();
            break;
        }
        if (static_cast<unsigned char>(*p) < 32) {
            report_syntax(69);
            ++p;
            continue;
        }
        // next_tok lower-cases the word later, so the capitals must be noted here.
        if (std::isupper(static_cast<unsigned char>(*p))) rd.upper_seen = true;
        text += *p++;
    }
    rd.cursor = int(p - rd.line_buf);
    rd.tok_text = text;
}

// Takes the text up to the same quote character on the same line; there is no escape for a quote
// inside. An unclosed literal is reported but still delivered as far as the line goes. With
// keep_quotes the quotes are part of both tok_text and tok_size.
void scan_quoted() {
    const char* p = rd.line_buf + rd.cursor;
    rd.quote_char = *p++;
    std::string text;
    if (rd.keep_quotes) text += rd.quote_char;
    size_t body = 0;
    while (*p && *p != '\n' && *p != rd.quote_char) {
        if (static_cast<unsigned char>(*p) < 32 && *p != '\t') {
            report_syntax(69);
            ++p;
            continue;
        }
        text += *p++;
        ++body;
    }
    if (*p == rd.quote_char) {
        if (rd.keep_quotes) text += rd.quote_char;
        ++p;
    } else {
        report_syntax(68);
    }
    if (body == 0 && !rd.keep_quotes) report_syntax(69);
    // A literal must be followed by a separator, a bracket, a comment or the line end, so 'ab'cd
    // is reported.
    if (*p && *p != '\n' && !separator(*p, false) && !single_char_token(*p) && !(p[0] == '/' && p[1] == '/'))
        report_syntax(69);
    rd.cursor = int(p - rd.line_buf);
    rd.tok_text = text;
    rd.tok_size = uint16_t(text.size());
}

// Sets tok_value and tok_size only when the whole word is numeric and has at least one digit; a
// lone sign or point returns false and stays a name.
bool scan_number(const std::string& w) {
    size_t i = 0;
    bool negative = false;
    if (i < w.size() && (w[i] == '-' || w[i] == '+')) negative = w[i++] == '-';
    int ints = 0, decs = 0;
    bool point = false, digit = false;
    double v = 0, scale = 1;
    for (; i < w.size(); ++i) {
        char c = w[i];
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digit = true;
            if (point) {
                scale /= 10;
                v += (c - '0') * scale;
                ++decs;
            } else {
                v = v * 10 + (c - '0');
                ++ints;
            }
        } else {
            return false;
        }
    }
    if (!digit) return false;
    rd.tok_value = negative ? -v : v;
    // The size packs the format: 0x4000 always, whole digits in bits 5 to 9, decimals in the low
    // five bits, 0x400 for a minus. For "-12.5" that is 0x4000 + 0x400 + 2 * 32 + 1 = 0x4441.
    rd.tok_size = uint16_t(0x4000 | (ints & 0x1F) << 5 | (decs & 0x1F) | (negative ? 0x400 : 0));
    return true;
}

// A count, a quote, one character and the same quote: the character repeated.
bool scan_repeat_literal(std::string w) {
    size_t i = 0;
    int count = 0;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) count = count * 10 + (w[i++] - '0');
    if (i == 0 || i + 1 >= w.size() || (w[i] != '\'' && w[i] != '"')) return false;
    char q = w[i];
    // The word must end right after the second quote: 20'-' has i = 2 and length 5, which is i +
    // 3.
    if (w.size() != i + 3 || w[i + 2] != q) return false;
    char c = w[i + 1];
    if (count == 0) return false;
    if (count >= 300) report_syntax(68);
    // The text is held to 299 characters; a larger count has been reported just above.
    int n = count > 299 ? 299 : count;
    std::string text(size_t(n), c);
    rd.tok_text = rd.keep_quotes ? std::string(1, q) + text + q : text;
    rd.tok_size = uint16_t(count);
    return true;
}

// A count and a quote followed by a blank: the word ended at the blank; it is a repeated blank
// when the blank, the same quote and a separator follow.
bool repeat_blank(std::string& w) {
    size_t i = 0;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i;
    if (i == 0 || i + 1 != w.size() || (w[i] != '\'' && w[i] != '"')) return false;
    const char* p = rd.line_buf + rd.cursor;
    if (p[0] == ' ' && p[1] == w[i] && (p[2] == ' ' || p[2] == '\t' || p[2] == '\r' || p[2] == 0 || p[2] == '\n')) {
        w += ' ';
        w += w[i];
        // For 20' ' scan_word stopped with 20' and the cursor on the blank. The blank and closing
        // quote are added to the word and stepped over, so scan_repeat_literal sees the complete
        // form.
        rd.cursor += 2;
        return true;
    }
    return false;
}

void skip_rest_of_line() {
    for (;;) {
        size_t n = std::strlen(rd.line_buf);
        // Lines from the file come without their newline, while painted lines may still carry one,
        // so the backslash is looked for in both places.
        bool continued = n >= 2 && rd.line_buf[n - 2] == '\\' && rd.line_buf[n - 1] == '\n';
        if (n >= 1 && rd.line_buf[n - 1] == '\\') continued = true;
        rd.cursor = int(n);
        // The test of more ends the loop when the source stops after a continued line.
        if (!continued || !rd.more) return;
        next_src_line();
    }
}

}  // namespace

bool open_source(const std::string& path) {
    // The earlier file is closed before the new one is tried, so a failed open leaves no file
    // open; the other reader state is then unchanged.
    close_source_file();
    rd.src = std::fopen(path.c_str(), "rb");
    if (!rd.src) return false;
    rd.src_path = path;
    rd.from_lines = false;
    rd.ahead.clear();
    rd.line_buf[0] = 0;
    rd.cursor = 0;
    rd.file_line = 0;
    rd.tok = 0;
    rd.tok_word = 0;
    // An empty buffer with more set makes the first next_tok call fetch line one, which also
    // brings file_line from 0 to 1.
    rd.more = 2;
    rd.comment_state = 0;
    return true;
}

void close_source_file() {
    if (rd.src) std::fclose(rd.src);
    // Clearing the pointer lets this be called again, or before any open.
    rd.src = nullptr;
}

int read_src_line() {
    if (rd.ahead.find('\n') == std::string::npos && rd.src) {
        char buf[512];
        while (rd.ahead.size() < 511 && rd.ahead.find('\n') == std::string::npos) {
            size_t want = 511 - rd.ahead.size();
            size_t n = std::fread(buf, 1, want, rd.src);
            if (n == 0) break;
            rd.ahead.append(buf, n);
        }
    }
    if (rd.ahead.empty()) {
        rd.line_buf[0] = 0;
        return 0;
    }
    size_t nl = rd.ahead.find('\n');
    size_t len = nl == std::string::npos ? std::min<size_t>(rd.ahead.size(), 511) : nl;
    if (len > 511) len = 511;
    bool newline = nl != std::string::npos && nl == len;
    std::memcpy(rd.line_buf, rd.ahead.data(), len);
    rd.line_buf[len] = 0;
    rd.ahead.erase(0, len + (newline ? 1 : 0));
    // The newline is counted, so an empty line returns 1 and 0 is left to mean the end of the
    // file.
    return int(len) + (newline ? 1 : 0);
}

// Besides going to the start, this switches the reader from the file to the painted object's
// lines.
void rewind_lines() { seek_src(0, 0); }

// Places the reader at a zero-based line and column of pm.src_lines; a column past the line's end
// is brought back to it, and a line past the last gives the end state. A pushed-back token and
// picture mode are dropped. The place must lie outside a block comment, because the comment state
// starts again at none.
void seek_src(int line, int col) {
    rd.from_lines = true;
    rd.cur_line = line;
    if (line < int(pm.src_lines.size())) {
        set_line(pm.src_lines[size_t(line)].c_str());
        rd.more = 2;
    } else {
        set_line("");
        rd.more = 0;
    }
    rd.cursor = col < int(std::strlen(rd.line_buf)) ? col : int(std::strlen(rd.line_buf));
    rd.tok = 0;
    rd.tok_word = 0;
    rd.comment_state = 0;
}

int32_t next_tok() {
    // A pushed-back token is read once more; a statement keyword stays until it is consumed.
    if (rd.tok_word & TK_PUSHED) {
        rd.tok_word = rd.tok;
        return rd.tok;
    }
    // Nothing is read here, so a caller that does not change tok_word gets the same keyword on
    // every call.
    if (rd.tok_word > 16 && (rd.tok_word & 0x20000000)) return rd.tok;
    // Taken before tok_word is overwritten at the end, so picture mode holds for one token and
    // must be asked for again.
    bool picture = picture_mode();
    rd.prev_text = rd.tok_text;
    rd.upper_seen = false;
    bool quoted = false;
    for (;;) {
        rd.tok_text.clear();
        quoted = false;
        for (;;) {
            while (rd.more && at_line_end()) next_src_line();
            while (separator(rd.line_buf[rd.cursor], picture)) ++rd.cursor;
            if (!at_line_end() || !rd.more) break;
        }
        if (!rd.more && at_line_end()) break;
        // cur_line is an index from 0, whereas file_line counts from 1.
        rd.tok_line = rd.from_lines ? rd.cur_line : rd.file_line;
        rd.prev_tok_col = rd.tok_col;
        rd.tok_col = rd.cursor;
        if (rd.comment_state == 2) rd.comment_state = 0;
        char c = rd.line_buf[rd.cursor];
        if ((c == '\'' || c == '"') && rd.comment_state != 1) {
            scan_quoted();
            quoted = true;
        } else {
            scan_word();
        }
        // Words inside a block comment are read and dropped until scan_word meets the closing
        // mark.
        if (rd.comment_state == 1) continue;
        if (!quoted && rd.tok_text.rfind("//", 0) == 0) {
            rd.cursor = int(std::strlen(rd.line_buf));
            rd.comment_state = 2;
            continue;
        }
        // A directive is recognised only with its '#' in the first column. No condition is
        // evaluated, so defines from both branches of an #if are collected.
        if (!quoted && rd.tok_col == 0 && !rd.tok_text.empty() && rd.tok_text[0] == '#') {
            const char* p = rd.line_buf + 1;
            while (*p == ' ' || *p == '\t') ++p;
            std::string word;
            while (std::isalpha(static_cast<unsigned char>(*p))) word += char(std::tolower(static_cast<unsigned char>(*p++)));
            if (word == "define") add_define(rd.line_buf);
            else if (word == "include" && !rd.skip_includes) do_define_include(rd.src_path, rd.line_buf);
            // Must follow the two calls above, since skipping continued lines replaces the buffer
            // they read from.
            skip_rest_of_line();
            rd.comment_state = 2;
            continue;
        }
        if (!quoted && rd.tok_text == "/*") {
            rd.comment_state = 1;
            continue;
        }
        if (rd.tok_text.empty() && !quoted && rd.more) continue;
        break;
    }
    rd.prev_end_col = rd.tok_end_col;
    rd.tok_end_col = rd.cursor;
    if (!rd.more && rd.tok_text.empty() && !quoted) {
        rd.tok = TOK_EOF;
        rd.comment_state = 0;
    } else if (quoted) {
        rd.tok = TOK_ALPHA;
    } else {
        bool defined = false;
        // Runs before the word is lower-cased, so defined names match by case, and only on their
        // first 64 characters, the length add_define keeps.
        for (const std::string& d : pm.defines)
            if (d.compare(0, 64, rd.tok_text, 0, 64) == 0) defined = true;
        if (defined) {
            rd.tok = TK_DEFINED;
        } else {
            // word keeps the original case for scan_repeat_literal, so 3'X' gives XXX although
            // keywords are looked up in lower case.
            std::string word = rd.tok_text;
            if (!picture && repeat_blank(word)) rd.tok_text = word;
            std::string lower = rd.tok_text;
            str_lower(lower.data());
            rd.tok_text = lower;
            int32_t code = picture ? 0 : keyword_lookup(lower.c_str());
            if (code) {
                rd.tok = code;
                // Constant keywords are delivered as the values they stand for: the number 1 or 0,
                // or a one-character literal.
                if (code & 0x08000000) {
                    int t = keyword_token(code);
                    if (t == KW_FALSE || t == KW_ZERO || t == KW_TRUE) {
                        rd.tok = TOK_NUMBER;
                        rd.tok_value = t == KW_TRUE ? 1 : 0;
                        rd.tok_size = FLD_ONE_DIGIT;
                    } else if (t == KW_SPACE || t == KW_YES || t == KW_NO) {
                        rd.tok = TOK_ALPHA;
                        rd.tok_text = t == KW_SPACE ? " " : t == KW_YES ? "Y" : "N";
                        rd.tok_size = 1;
                    }
                }
            } else if (picture) {
                rd.tok = TOK_NAME;
            } else if (scan_number(rd.tok_text)) {
                rd.tok = TOK_NUMBER;
            } else if (int day = date_from_text(rd.tok_text.c_str()); day > 0 && std::isdigit(static_cast<unsigned char>(rd.tok_text[0]))) {
                rd.tok = TOK_NUMBER;
                rd.tok_value = day;
                // The same layout as in scan_number: 0x4000 + 5 * 32, a whole number of five
                // digits without decimals.
                rd.tok_size = 0x40A0;
            } else if (scan_repeat_literal(word)) {
                rd.tok = TK_REPEAT;
            } else {
                rd.tok = TOK_NAME;
            }
        }
    }
    rd.tok_word = rd.tok;
    return rd.tok;
}

// Codes up to 16 are not keywords and must not be passed to keyword_token.
bool tok_is(int32_t tok, int keyword) { return tok != TOK_EOF && tok > 16 && keyword_token(tok) == keyword; }

namespace {

// Past a directive's '#' and word, and the blanks after them: where its operand starts.
const char* directive_operand(const char* line) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '#') ++p;
    while (*p == ' ' || *p == '\t') ++p;
    while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

// The name that starts at p, up to a blank, the line's end, a "//" comment or `stop`.
std::string directive_name(const char* p, char stop) {
    std::string name;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != stop && !(p[0] == '/' && p[1] == '/'))
        name += *p++;
    return name;
}

}  // namespace

void add_define(const char* line) {
    // Stopping at '(' leaves MAX for "#define MAX(a,b)".
    std::string name = directive_name(directive_operand(line), '(');
    if (name.empty()) return;
    for (const std::string& d : pm.defines)
        if (d == name) return;
    pm.defines.push_back(name.substr(0, 64));
}

void do_define_include(const std::string& including, const char* line) {
    const char* p = directive_operand(line);
    char quote = 0;
    // The increment is complete before either branch is evaluated, so p[-1] is the opening quote
    // itself; only '<' closes with a different character.
    if (*p == '"' || *p == '\'' || *p == '<') quote = *p++ == '<' ? '>' : p[-1];
    std::string name = directive_name(p, quote);
    if (name.empty()) return;
    for (const std::string& i : pm.includes)
        if (i == name) return;
    size_t slash = including.rfind('/');
    // The name is resolved against the including file's directory: "y.h" in "a/b/x.h" becomes
    // "a/b/y.h".
    std::string path = (slash == std::string::npos ? std::string() : including.substr(0, slash + 1)) + name;
    std::string norm = path;
    path_normalise(norm.data());
    // path_normalise works in place on the characters, so the string's length is set again from
    // the terminator.
    norm.resize(std::strlen(norm.c_str()));
    for (const std::string& i : pm.includes)
        if (i == norm) return;
    // Listed before the file is opened, so files that include each other end the recursion, and a
    // file that cannot be opened is not tried again while listed.
    pm.includes.push_back(norm);
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        report_error(19110, name.c_str());
        return;
    }
    char text[2048];
    while (std::fgets(text, sizeof text, f)) {
        if (text[0] != '#') continue;
        const char* q = text + 1;
        while (*q == ' ' || *q == '\t') ++q;
        std::string word;
        while (std::isalpha(static_cast<unsigned char>(*q))) word += char(std::tolower(static_cast<unsigned char>(*q++)));
        // The nested call gets this file's path, so deeper names are resolved from its directory;
        // this file stays open meanwhile.
        if (word == "define") add_define(text);
        else if (word == "include") do_define_include(path, text);
    }
    std::fclose(f);
}

}  // namespace painter
