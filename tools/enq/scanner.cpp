// The definition scanner.
#include "tools/enq/scanner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

#include "foundation/date.h"
#include "foundation/keywords.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Commas and semicolons count as blanks between words, so "a,,b" yields just the two words a and
// b.
bool is_separator(char c) { return is_blank(c) || c == ',' || c == ';'; }
// Each of these characters is a token by itself and also ends the word before it: "(abc)" is read
// as "(", "abc" and ")".
bool is_single(char c) {
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == '@';
}
bool is_quote(char c) { return c == '\'' || c == '"'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_eol(char c) { return c == '\n' || c == '\r'; }

}  // namespace

// The old text is dropped before the open, so after a -1 the scanner is closed and next_src_line
// finds nothing to read.
int enq_scanner::open_enq(const std::string& path) {
    close_enq();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a read error ends the file like its end
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    open_text(text, path);
    return 0;
}

void enq_scanner::open_text(const std::string& text, const std::string& name) {
    data_ = text;
    data_pos_ = 0;
    line_.clear();
    pos_ = 0;
    // Zero, because next_src_line adds one before it takes a line; the first line is thus number
    // 1.
    line_no = prev_line_no = 0;
    line_count = token_count = 0;
    cur_flags = 0;
    token.clear();
    prev_token.clear();
    token_code = 0;
    src_name = name;
    open_ = true;
}

void enq_scanner::close_enq() {
    open_ = false;
    data_.clear();
    data_pos_ = 0;
}

// Hands out one line with its newline still on it, which the is_eol tests elsewhere rely on. A
// last line without a newline is returned too. Marker lines are used up here unless raw is set,
// yet they still count in line_count.
bool enq_scanner::next_src_line(std::string& out, bool raw) {
    for (;;) {
        ++line_no;
        ++line_count;
        if (!open_ || data_pos_ >= data_.size()) return false;
        size_t nl = data_.find('\n', data_pos_);
        size_t end = nl == std::string::npos ? data_.size() : nl + 1;
        out.assign(data_, data_pos_, end - data_pos_);
        data_pos_ = end;
        if (raw || out.empty() || out[0] != '#') return true;
        // A line marker: "#", a line number, a file name; the next line has that number.
        size_t p = 1;
        while (p < out.size() && is_blank(out[p])) ++p;
        int n = 0;
        while (p < out.size() && is_digit(out[p])) {
            // Digits past this limit are skipped rather than added, which keeps n from
            // overflowing.
            if (n < 1000000) n = n * 10 + (out[p] - '0');
            ++p;
        }
        while (p < out.size() && is_blank(out[p])) ++p;
        size_t q = p;
        while (q < out.size() && !is_eol(out[q])) ++q;
        src_name.assign(out, p, q - p);
        // For a marker with number 12 this stores 11, and the next pass of the loop makes it 12
        // for the line that follows.
        line_no = n - 1;  // the loop adds one for the next line
    }
}

void enq_scanner::report(bool syntax, int number, const std::string& tok) {
    // Set before any of the returns below, so an error counts even when error_mode keeps its
    // message from being stored.
    error_flag_ = true;
    enq_message m;
    m.file = src_name;
    m.line = line_no;
    if (token_code == ET_COMMENT) {
        // A comment where the parser wanted something else.
        if (syntax && diag_.error_mode <= 0) return;
        m.number = EM_COMMENTS_AT_START;
        m.token = token;
    } else {
        m.syntax = syntax;
        m.number = number;
        m.token = tok;
    }
    if (diag_.error_mode == 0) return;
    // A negative mode drops syntax messages and marks the others for a box; a positive mode stores
    // both kinds.
    if (diag_.error_mode < 0) {
        if (syntax) return;
        m.box = true;
    }
    diag_.messages.push_back(m);
    if (diag_.sink) diag_.sink(m);
}

// Reads up to the same quote character that opened the string, so the other kind may stand inside.
// There is no escape: a doubled quote closes the string, and the second one is then reported as a
// bad follower. Characters that are not allowed are reported and left out, and reading goes on.
void enq_scanner::scan_string() {
    char quote = line_[pos_++];
    token.clear();
    if (keep_quotes) token += quote;
    bool closed = false;
    while (!at_end()) {
        char c = line_[pos_++];
        if (c == quote) {
            closed = true;
            break;
        }
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\t' || (u >= ' ' && u <= 127)) token += c;
        else report(true, 69, token);
    }
    if (!closed) {
        report(true, 68, token);
    } else {
        if (keep_quotes) token += quote;
        // With keep_quotes the token of an empty string holds its two quotes, hence the two
        // lengths to compare with.
        if (token.size() == (keep_quotes ? 2u : 0u)) report(true, 69, token);
        if (pos_ < line_.size()) {
            char n = line_[pos_];
            if (!(is_blank(n) || is_eol(n) || n == ',' || n == ';' || is_single(n))) report(true, 69, token);
        }
    }
    // Clamped, since a plain cast to 16 bits would turn a length of 65536 into 0.
    token_size = static_cast<uint16_t>(token.size() > 0xFFFF ? 0xFFFF : token.size());
}

void enq_scanner::scan_word(bool picture) {
    token.clear();
    while (pos_ < line_.size()) {
        char c = line_[pos_];
        if (is_blank(c) || is_eol(c)) break;
        // In picture mode commas, semicolons and brackets belong to the word; only a blank or the
        // line end stops it.
        if (!picture && (c == ',' || c == ';')) break;
        if (!picture && is_single(c)) {
            if (token.empty()) {
                token += c;
                ++pos_;
            }
            break;
        }
        ++pos_;
        // Backquotes vanish from words. A word made of nothing else leaves the token empty, and
        // next_token then scans on.
        if (c == '`') continue;
        if (static_cast<unsigned char>(c) < ' ') {
            report(true, 69, token);
            continue;
        }
        // Lower case is set here, before next_token looks the word up as a keyword.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        token += c;
    }
}

// Fails without touching token_value or token_size, so the later tests in next_token can still try
// the word. A sign or a point with no digit is not a number.
bool enq_scanner::scan_numeric() {
    const char* p = token.c_str();
    uint16_t sign = 0;
    if (*p == '-') {
        sign = 0x0400;
        ++p;
    } else if (*p == '+') {
        ++p;
    }
    int integer = 0, decimals = 0;
    bool point = false;
    double digits = 0;
    for (const char* q = p; *q; ++q) {
        if (*q == '.') {
            point = true;
            continue;
        }
        if (!is_digit(*q)) return false;
        digits = digits * 10 + (*q - '0');
        if (point) ++decimals;
        else ++integer;
    }
    if (integer + decimals == 0) return false;
    token_value = digits / std::pow(10.0, decimals);
    if (sign) token_value = -token_value;
    int i = integer > 31 ? 31 : integer, d = decimals > 31 ? 31 : decimals;
    // Sign, integer digits and decimals are packed into one value, five bits for each count, which
    // is why both are capped at 31. For -12.50 the value is -12.5 and the size is 0x0400 | 0x4000
    // | 2 << 5 | 2 = 0x4442.
    token_size = static_cast<uint16_t>(sign | 0x4000 | i << 5 | d);
    return true;
}

// Recognises a count followed by one quoted character. For 5"-" the token keeps its whole text and
// token_size becomes 5.
bool enq_scanner::scan_repeat() {
    size_t i = 0;
    long count = 0;
    while (i < token.size() && is_digit(token[i])) {
        if (count < 100000) count = count * 10 + (token[i] - '0');
        ++i;
    }
    if (i == 0 || i >= token.size() || !is_quote(token[i])) return false;
    char quote = token[i];
    if (i + 1 == token.size()) {
        // The blank between the quotes ended the word: 80" " is a repeat of blanks.
        if (pos_ + 1 < line_.size() && line_[pos_] == ' ' && line_[pos_ + 1] == quote &&
            (pos_ + 2 >= line_.size() || is_separator(line_[pos_ + 2]) || is_eol(line_[pos_ + 2]))) {
            token += line_.substr(pos_, 2);
            pos_ += 2;
        } else {
            return false;
        }
    } else if (!(i + 3 == token.size() && token[i + 2] == quote &&
                 static_cast<unsigned char>(token[i + 1]) >= ' ')) {
        return false;
    }
    if (count < 1) return false;
    // A count of 256 or more is reported but still accepted as a repeat, with size 0.
    if (count >= 256) report(true, 68, token);
    token_size = static_cast<uint16_t>(count < 256 ? count : 0);
    return true;
}

bool enq_scanner::subst_param() {
    if (token.empty() || token[0] != '$') return false;
    for (size_t i = 1; i < token.size(); ++i)
        if (!is_digit(token[i])) return false;
    // The tool has no parameter values.
    report(false, EM_NO_PARAMETERS, token);
    token_size = 0;
    return true;
}

int32_t enq_scanner::finish(int32_t code) {
    token_code = code;
    // Picture mode serves one word: a picture's own code must not ask for the next.
    cur_flags = code == TOK_RAW ? 0 : static_cast<uint32_t>(code);
    // A token in stop_class stays current: next_token returns it again instead of reading past it.
    if (static_cast<uint32_t>(code) & stop_class) cur_flags |= LEX_PUSHBACK;
    // Whether the token is the last of its line.
    size_t p = pos_;
    while (p < line_.size() && is_separator(line_[p])) ++p;
    // Trailing separators are ignored, so a word followed only by a comma still ends its line.
    token_ends_line = p >= line_.size() || is_eol(line_[p]);
    return code;
}

int32_t enq_scanner::next_token() {
    if ((cur_flags & LEX_PUSHBACK) || (cur_flags & stop_class)) {
        cur_flags |= (cur_flags & stop_class) ? LEX_PUSHBACK : 0;
        // A token outside stop_class is given again just once; resetting the flags lets the
        // following call scan on.
        if (!(static_cast<uint32_t>(token_code) & stop_class)) cur_flags = static_cast<uint32_t>(token_code);
        return token_code;
    }
    // Must be read before finish overwrites cur_flags.
    bool picture = cur_flags == LEX_RAW_REQUEST;
    prev_token = token;
    prev_line_no = line_no;
    ++token_count;
    bool literal = false;
    for (;;) {
        if (at_end()) {
            if (!next_src_line(line_)) {
                line_.clear();
                pos_ = 0;
                token = "[EOF]";
                line_no = 0;
                token_ends_line = true;
                token_code = TOK_EOF;
                cur_flags = static_cast<uint32_t>(TOK_EOF);
                return TOK_EOF;
            }
            pos_ = 0;
            continue;
        }
        while (pos_ < line_.size() && is_separator(line_[pos_])) ++pos_;
        if (at_end()) continue;
        if (is_quote(line_[pos_])) {
            scan_string();
            literal = true;
            break;
        }
        scan_word(picture);
        if (!token.empty()) break;
    }
    // Quoted text leaves before the tests below, so a keyword, number or "//" inside quotes stays
    // plain text.
    if (literal) return finish(TOK_ALPHA);
    if (token.size() >= 2 && token[0] == '/' && token[1] == '/') {
        token.erase(0, 2);
        if (token.empty())
            while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
        size_t q = pos_;
        while (q < line_.size() && !is_eol(line_[q])) ++q;
        token.append(line_, pos_, q - pos_);
        pos_ = q;
        return finish(ET_COMMENT);
    }
    // The order of tests decides the kind: keyword, number, date, time, repeat, parameter, and a
    // name if none fits.
    if (int32_t code = keyword_lookup(token.c_str())) return finish(code);
    if (picture) return finish(TOK_RAW);
    if (scan_numeric()) return finish(TOK_NUMBER);
    int day = date_from_text(token.c_str());
    if (day > 0) {
        token_value = day;
        token_size = ES_DATE_SIZE;
        return finish(TOK_NUMBER);
    }
    // Below -1 means a date that is reported and replaced by 0, still typed as a date; 0 and -1
    // fall through to the next tests.
    if (day < -1) {
        report(true, 45, token);
        token_value = 0;
        token_size = ES_DATE_SIZE;
        return finish(TOK_NUMBER);
    }
    if (is_digit(token[0])) {
        int seconds = time_parse(token.c_str());
        if (seconds >= 0 || seconds == -2) {
            if (seconds == -2) report(true, 100, token);
            token_value = seconds < 0 ? 0 : seconds;
            token_size = ES_TIME_SIZE;
            return finish(TOK_NUMBER);
        }
    }
    if (scan_repeat()) return finish(TOK_ALPHA);
    if (subst_param()) return finish(TOK_ALPHA);
    return finish(TOK_NAME);
}

// Reads on to a token in stop_class and leaves it pushed back for the next call. If the current
// token is already one, nothing is skipped. The loop has no other exit, so stop_class must also
// cover TOK_EOF. The result is -1 in every case.
int enq_scanner::skip_statement() {
    for (;;) {
        next_token();
        if (static_cast<uint32_t>(token_code) & stop_class) break;
    }
    cur_flags = static_cast<uint32_t>(token_code) | LEX_PUSHBACK;
    return -1;
}
