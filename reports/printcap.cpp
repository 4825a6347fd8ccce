// Reader of the capability files and the parameterised-string expander of printer escapes.
#include "reports/printcap.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/install.h"
#include "screen/msg.h"

namespace {

// Loads one printer's entry from a capability file into the slots of a caller's table, and expands
// the escape strings found there. cap_find_entry finds the head line by name, then walks the
// comma-separated capabilities over the continuation lines, storing each by its row's kind;
// parse_string decodes the text values. cap_expand is independent of the file reading: it runs a
// string's % codes on a small integer stack and writes the resulting bytes to the caller's buffer.
bool blank(char c) { return c == ' ' || c == '\t'; }

// Folds ASCII letters only, so matching does not depend on the locale.
int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Whether the head line names the wanted entry.
bool names_match(const char* line, const char* wanted) {
    // Names are separated by '|' and the list ends at the first comma. The whole name must match,
    // apart from case and trailing blanks: in "ab|abc plus,d" the wanted "AB" matches, but "abc"
    // does not, because "plus" follows it.
    const char* p = line;
    size_t wl = std::strlen(wanted);
    while (*p && *p != ',') {
        const char* q = p;
        size_t i = 0;
        while (i < wl && q[i] && lower(static_cast<unsigned char>(q[i])) == lower(static_cast<unsigned char>(wanted[i]))) ++i;
        if (i == wl) {
            const char* e = q + wl;
            while (blank(*e)) ++e;
            if (*e == '|' || *e == ',' || *e == 0) return true;
        }
        while (*p && *p != '|' && *p != ',') ++p;
        if (*p == '|') ++p;
    }
    return false;
}

bool read_line(FILE* f, char* buf, int size) {
    // fgets takes at most size - 1 characters, so a longer line comes back in pieces.
    if (!std::fgets(buf, size, f)) return false;
    size_t n = std::strlen(buf);
    if (n && buf[n - 1] == '\n') buf[n - 1] = 0;
    return true;
}

void skip_to_comma(const char*& p) {
    while (*p && *p != ',') ++p;
}

// Parses one string value at p (after '=' and blanks); p ends after the value.
std::string parse_string(const char*& p, bool escapes) {
    std::string v;
    if (*p == '"' || *p == '\'') {
        char q = *p++;
        while (*p) {
            if (*p == q) {
                // Inside quotes a doubled quote stands for one, as in 'it''s', and commas and
                // backslashes are plain text.
                if (p[1] == q) {
                    v += q;
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            v += *p++;
        }
        return v;
    }
    while (*p && *p != ',') {
        if (escapes && *p == '\\' && p[1]) {
            ++p;
            char c = *p;
            // Up to three octal digits: \033 gives 3 * 8 + 3 = 27. A result of 0 becomes 0x80,
            // because the value is kept as a C string and a zero byte would end it.
            if (c >= '0' && c <= '7') {
                int n = 0, k = 0;
                while (k < 3 && *p >= '0' && *p <= '7') {
                    n = n * 8 + (*p - '0');
                    ++p;
                    ++k;
                }
                n &= 0xFF;
                v += static_cast<char>(n ? n : 0x80);
                // The digit loop has already moved past the escape, so the step at the end of the
                // branch is bypassed.
                continue;
            }
            switch (lower(static_cast<unsigned char>(c))) {
            case 'b': v += '\b'; break;
            case 'e': v += '\033'; break;
            case 'f': v += '\f'; break;
            case 'l':
            case 'n': v += '\n'; break;
            case 'r': v += '\r'; break;
            case 's': v += ' '; break;
            case 't': v += '\t'; break;
            // Any other character stands for itself, so "\," puts a comma in the value without
            // ending it.
            default: v += c; break;
            }
            ++p;
            continue;
        }
        v += *p++;
    }
    return v;
}

}  // namespace

void cap_reset(const cap_def* table, int rows, bool release) {
    for (int i = 0; i < rows; ++i) {
        if (table[i].kind == CAP_ESCAPE || table[i].kind == CAP_LITERAL) {
            char** s = static_cast<char**>(table[i].slot);
            // Without release the pointers are cleared but not freed, so the slots need not hold
            // valid pointers beforehand.
            if (release && *s) std::free(*s);
            *s = nullptr;
        } else {
            *static_cast<int16_t*>(table[i].slot) = 0;
        }
    }
}

int cap_find_entry(const char* wanted, const char* file, const cap_def* table, int rows, const char* label) {
    install_root_once();
    std::string path = std::string(tvx_net_root()) + file;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        msg_printf("%s: can't open file '%s' (errno=%d)", label, path.c_str(), errno);
        return -1;
    }
    // The slots are cleared only once the file is open: a failed open leaves them alone, while an
    // entry that is not found leaves them empty.
    cap_reset(table, rows, false);
    char line[512];
    bool found = false;
    while (read_line(f, line, 511)) {
        unsigned char c = static_cast<unsigned char>(line[0]);
        // Only a line starting with a letter or digit can be a head line; comments and indented
        // continuation lines are passed over.
        if (!std::isalnum(c)) continue;
        if (names_match(line, wanted)) {
            found = true;
            break;
        }
    }
    if (!found) {
        std::fclose(f);
        msg_printf("%s: Can't find entry for '%s'", label, wanted);
        return -1;
    }
    const char* p = std::strchr(line, ',');
    p = p ? p : line + std::strlen(line);
    for (;;) {
        while (blank(*p)) ++p;
        if (*p == ',') ++p;
        while (blank(*p)) ++p;
        if (!*p) {
            // Next line of the entry.
            bool more = false;
            while (read_line(f, line, 511)) {
                if (line[0] == '#' || line[0] == 0) continue;
                // An indented line continues the entry. Any other line, or the end of the file,
                // finishes it; comments and empty lines in between do not.
                if (blank(line[0])) more = true;
                break;
            }
            if (!more) break;
            p = line;
            continue;
        }
        if (*p == ',') continue;
        const cap_def* row = nullptr;
        const char* after = nullptr;
        for (int i = 0; i < rows && !row; ++i) {
            size_t n = std::strlen(table[i].name);
            if (std::strncmp(p, table[i].name, n) != 0) continue;
            const char* e = p + n;
            while (blank(*e)) ++e;
            // The name must be followed by a delimiter, so a row named "cr" does not take "cr2=".
            // The first row that fits wins, and case counts here.
            if (*e == '=' || *e == '#' || *e == ',' || *e == 0) {
                row = &table[i];
                after = e;
            }
        }
        if (!row) {
            const char* e = p;
            while (*e && *e != '=' && *e != ',') ++e;
            std::string name(p, static_cast<size_t>(e - p));
            while (!name.empty() && blank(name.back())) name.pop_back();
            // Unknown and invalid capabilities are reported and skipped; the call still returns 0.
            msg_printf("%s: Unknown capability '%s'", label, name.c_str());
            p = e;
            skip_to_comma(p);
            continue;
        }
        p = after;
        bool ok = false;
        if (row->kind == CAP_ESCAPE || row->kind == CAP_LITERAL) {
            if (*p == '=') {
                ++p;
                while (blank(*p)) ++p;
                // "x=," stores an empty string, but "x=" at the end of a line counts as invalid.
                if (*p) {
                    std::string v = parse_string(p, row->kind == CAP_ESCAPE);
                    char** s = static_cast<char**>(row->slot);
                    // A capability given twice keeps its last value, and the earlier string is
                    // freed.
                    std::free(*s);
                    *s = strdup(v.c_str());
                    ok = true;
                }
            }
        } else if (row->kind == CAP_NUMBER) {
            if (*p == '#') {
                ++p;
                while (blank(*p)) ++p;
                int16_t v = 0;
                bool digits = false;
                while (*p >= '0' && *p <= '9') {
                    v = static_cast<int16_t>(v * 10 + (*p - '0'));
                    digits = true;
                    ++p;
                }
                *static_cast<int16_t*>(row->slot) = v;
                // At least one digit is needed, with a comma or the line end directly after the
                // last one: "x#66," stores 66.
                ok = digits && (*p == ',' || *p == 0);
            }
        } else if (row->kind == CAP_FLAG) {
            if (*p == ',' || *p == 0) {
                *static_cast<int16_t*>(row->slot) = 1;
                ok = true;
            }
        }
        if (!ok) {
            msg_printf("%s: Invalid capability definition for '%s'", label, row->name);
            skip_to_comma(p);
        }
    }
    std::fclose(f);
    return 0;
}

namespace {

// Integer arithmetic of the expander wraps around in 32 bits, as the printers' escapes expect
// of it, rather than overflow.
int wrap(uint32_t v) { return static_cast<int>(v); }

}  // namespace

// Operands are pushed first and operators take them from the stack: with p1 = 4, "%p1%{1}%+%d"
// pushes 4 and 1, adds them and writes "5". The variables start at 0 on each call. size must be at
// least 1, since a terminator is written even when nothing else fits.
char* cap_expand(char* buf, int size, const char* str, int p1, int p2, int p3, int p4, int p5, int p6,
                 int p7, int p8, int p9, int* out_len) {
    int param[9] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
    int vars[26] = {};
    int stack[64];
    int sp = 0;
    int n = 0;
    auto push = [&](int v) {
        // Pushes beyond 64 values are dropped, and pop answers 0 on an empty stack, so a malformed
        // string cannot move sp out of range.
        if (sp < 64) stack[sp++] = v;
    };
    auto pop = [&]() { return sp > 0 ? stack[--sp] : 0; };
    auto put = [&](char c) {
        // Output past size - 1 bytes is cut off, keeping room for the terminator; out_len counts
        // only the bytes stored.
        if (n < size - 1) buf[n++] = c;
    };
    auto putnum = [&](const char* fmt, int v) {
        char t[16];
        std::snprintf(t, sizeof t, fmt, v);
        for (char* q = t; *q; ++q) put(*q);
    };
    // Skips to the matching %e (when stop_at_else) or %; at the current nesting level.
    auto skip = [&](const char*& s, bool stop_at_else) {
        int level = 0;
        while (*s) {
            if (*s == '%' && s[1]) {
                char c = s[1];
                // Both characters are stepped over at once, so the second '%' of "%%" is not taken
                // as the start of another code.
                s += 2;
                if (c == '?') ++level;
                else if (c == ';') {
                    if (level == 0) return;
                    --level;
                } else if (c == 'e' && level == 0 && stop_at_else) return;
                continue;
            }
            ++s;
        }
    };
    const char* s = str ? str : "";
    while (*s) {
        if (*s != '%') {
            put(*s++);
            continue;
        }
        ++s;
        char c = *s;
        if (!c) break;
        ++s;
        switch (c) {
        case '%': put('%'); break;
        case 'p':
            if (*s >= '1' && *s <= '9') push(param[*s++ - '1']);
            break;
        case '{': {
            uint32_t v = 0;
            bool neg = false;
            if (*s == '-') {
                neg = true;
                ++s;
            }
            while (*s >= '0' && *s <= '9') v = v * 10 + uint32_t(*s++ - '0');
            if (*s == '}') ++s;
            // Digits add up in unsigned arithmetic, where overflow wraps; "%{-1}" pushes -1.
            push(wrap(neg ? 0u - v : v));
            break;
        }
        case '\'':
            if (*s) {
                push(static_cast<unsigned char>(*s++));
                if (*s == '\'') ++s;
            }
            break;
        case 'P':
            if (*s >= 'a' && *s <= 'z') vars[*s++ - 'a'] = pop();
            break;
        case 'g':
            if (*s >= 'a' && *s <= 'z') push(vars[*s++ - 'a']);
            break;
        case '+': case '-': case '*': case '/': case 'm': case '&': case '|': case '^':
        case '=': case '<': case '>': {
            // The top of the stack is the right operand, so "%p1%p2%-" is p1 minus p2.
            int b = pop(), a = pop(), r = 0;
            switch (c) {
            case '+': r = wrap(uint32_t(a) + uint32_t(b)); break;
            case '-': r = wrap(uint32_t(a) - uint32_t(b)); break;
            case '*': r = wrap(uint32_t(a) * uint32_t(b)); break;
            // The lowest integer divided by -1 wraps to itself, with no remainder.
            case '/': r = b == 0 ? 0 : b == -1 ? wrap(0u - uint32_t(a)) : a / b; break;
            case 'm': r = b == 0 || b == -1 ? 0 : a % b; break;
            case '&': r = a & b; break;
            case '|': r = a | b; break;
            case '^': r = a ^ b; break;
            case '=': r = a == b; break;
            case '<': r = a < b; break;
            case '>': r = a > b; break;
            }
            push(r);
            break;
        }
        case '!': push(!pop()); break;
        case '~': push(~pop()); break;
        case 'i':
            // Changes the first two parameters for later %p codes; values already pushed stay as
            // they are.
            param[0] = wrap(uint32_t(param[0]) + 1);
            param[1] = wrap(uint32_t(param[1]) + 1);
            break;
        case 'd': putnum("%d", pop()); break;
        case '2':
        case '3':
        case '0': {
            // %2d, %02d, %3d, %03d
            char w = c;
            if (c == '0' && (*s == '2' || *s == '3')) w = *s++;
            if (*s == 'd') {
                ++s;
                int v = pop();
                // Two digits are a minimum: 7 gives "07" and 123 gives "123". The three-digit form
                // keeps the value modulo 1000: 1234 gives "234" and -1 gives "999".
                if (w == '2') putnum(v >= 100 ? "%03d" : "%02d", v);
                else putnum("%03d", ((v % 1000) + 1000) % 1000);
            } else {
                put(c);
            }
            break;
        }
        case 'c':
            // A zero on top is sent as 0x80, the same replacement parse_string makes.
            if (sp > 0 && stack[sp - 1] == 0) put(static_cast<char>(0x80));
            else put(static_cast<char>(pop()));
            break;
        case '?':
        case ';': break;
        case 't':
            // In "%?%p1%tA%eB%;" a zero p1 skips past %e and writes B. Otherwise A is written, and
            // reaching %e then skips past the closing "%;". The %? and %; codes themselves do
            // nothing when reached.
            if (pop() == 0) skip(s, true);
            break;
        case 'e': skip(s, false); break;
        default: put(c); break;
        }
    }
    buf[n < size ? n : size - 1] = 0;
    if (out_len) *out_len = n;
    return buf;
}
