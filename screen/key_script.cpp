/*
 * Turns a text script into inputs queued on the recording back end, and puts that back end in
 * place when an environment variable names a script. The text is first parsed into a list of
 * items, which goes to the recorder only when all of it is valid, so a faulty script queues
 * nothing. Seconds of a scripted wait do not pass in real time: the recorder's on_wait hook adds
 * them to an offset, and the installed clock reports the steady clock plus that offset.
 */
#include "screen/key_script.h"

#include "foundation/clock.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/keyq.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <vector>

namespace {

struct named_key {
    const char* name;
    int vk;    // virtual key, or 0 for a character
    int chr;   // the character of a character key
};

constexpr named_key key_names[] = {
    {"Enter", 0, 13},      {"Esc", 0, 27},         {"Escape", 0, 27},     {"Tab", 0, 9},
    {"Backspace", 0, 8},   {"Up", VK_UP, 0},       {"Down", VK_DOWN, 0},  {"Left", VK_LEFT, 0},
    {"Right", VK_RIGHT, 0}, {"Home", VK_HOME, 0},  {"End", VK_END, 0},    {"PgUp", VK_PRIOR, 0},
    {"PgDn", VK_NEXT, 0},  {"Insert", VK_INSERT, 0}, {"Delete", VK_DELETE, 0},
};

// Takes a whole decimal number with an optional sign: "-21" passes, while "12x", an empty word and
// a value outside 32 bits fail and leave v unchanged.
bool parse_int(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    if (*end || n < INT32_MIN || n > INT32_MAX) return false;
    v = int(n);
    return true;
}

// One input waiting to be appended.
struct item {
    enum { chr, vk, code, wait, sort, filter, mouse } kind;
    int value;
    bool shift, ctrl;
    std::string title{}, values{};  // a column command's column heading and filter values
    int row = 0, col = 0;           // the mouse registers of a mouse code
};

// The comparisons of a filter, as the filter dialog codes them; a leading '!' negates one.
struct named_comparison {
    const char* name;
    int code;
};
constexpr named_comparison comparisons[] = {
    {"=", 1}, {"<", 2}, {">", 3}, {"in", 4}, {"between", 5}, {"like", 6}, {"contains", 7}, {"<=", 0x13}, {">=", 0x12},
};

// The code of a comparison word; 0 for "none" (the filter is removed), -1 when not known.
int comparison_code(const std::string& word) {
    if (strcasecmp(word.c_str(), "none") == 0) return 0;
    // Negating flips bit 0x10 of the code, so both spellings of a comparison agree: "!<" gives 2 ^
    // 0x10 = 0x12, the code of ">=", and "!<=" gives 0x13 ^ 0x10 = 3, the code of ">".
    bool negated = !word.empty() && word[0] == '!';
    std::string name = negated ? word.substr(1) : word;
    for (const named_comparison& c : comparisons)
        if (strcasecmp(name.c_str(), c.name) == 0) return negated ? c.code ^ 0x10 : c.code;
    return -1;
}

// Strips the Shift+ and Ctrl+ prefixes in whatever order they come, then looks up the rest without
// regard to case. It appends one item, or returns false and appends none; a bare "Shift+" leaves
// an empty word and fails.
bool key_item(std::string word, std::vector<item>& out) {
    bool shift = false, ctrl = false;
    for (;;) {
        if (strncasecmp(word.c_str(), "Shift+", 6) == 0) {
            shift = true;
            word.erase(0, 6);
        } else if (strncasecmp(word.c_str(), "Ctrl+", 5) == 0) {
            ctrl = true;
            word.erase(0, 5);
        } else {
            break;
        }
    }
    // Back-tab has no code of its own: it is the Tab character, 9, with shift forced on.
    if (strcasecmp(word.c_str(), "BackTab") == 0) {
        out.push_back({item::chr, 9, true, ctrl});
        return true;
    }
    for (const named_key& k : key_names) {
        if (strcasecmp(word.c_str(), k.name) != 0) continue;
        if (k.vk)
            out.push_back({item::vk, k.vk, shift, ctrl});
        else
            out.push_back({item::chr, k.chr, shift, ctrl});
        return true;
    }
    int n;
    // A lone "F" fails because parse_int refuses the empty rest; F0 and F25 fail on the range.
    if ((word[0] == 'F' || word[0] == 'f') && parse_int(word.substr(1), n) && n >= 1 && n <= 24) {
        out.push_back({item::vk, vk_f(n), shift, ctrl});
        return true;
    }
    return false;
}

uint64_t clock_offset_ms = 0;

uint64_t script_clock() {
    using namespace std::chrono;
    uint64_t real = uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    return real + clock_offset_ms;
}

}  // namespace

// Stops at the first mistake and returns false, with its line number in `error` unless that is
// null. A null text counts as an empty script and succeeds.
bool key_script_parse(const char* text, gui_recorder& recorder, std::string* error) {
    std::vector<item> items;
    int line = 1;
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    const char* p = text ? text : "";
    auto blanks = [&] {
        while (*p == ' ' || *p == '\t') ++p;
    };
    auto next_word = [&] {
        blanks();
        std::string word;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '#') word += *p++;
        return word;
    };
    // A quoted text at p (after blanks on the same line); false when there is none or it is not closed.
    auto quoted = [&](std::string& typed) {
        blanks();
        if (*p != '"') return false;
        ++p;
        typed.clear();
        // A text may not run over the end of its line. A backslash is dropped just before a quote
        // or another backslash; elsewhere it is typed as it stands, so \n gives two characters.
        while (*p && *p != '"' && *p != '\n') {
            if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
            typed += *p++;
        }
        if (*p != '"') return false;
        ++p;
        return true;
    };
    while (*p) {
        if (*p == '\n') {
            ++line;
            ++p;
            continue;
        }
        if (*p == ' ' || *p == '\t' || *p == '\r') {
            ++p;
            continue;
        }
        if (*p == '#') {
            while (*p && *p != '\n') ++p;
            continue;
        }
        if (*p == '"') {
            std::string typed;
            if (!quoted(typed)) return fail("text not closed");
            // Read as unsigned, a byte above 127 keeps its positive value: 0xE9 is sent as 233,
            // not -23.
            for (unsigned char c : typed) items.push_back({item::chr, c, false, false});
            continue;
        }
        std::string word;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '#') word += *p++;
        if (strcasecmp(word.c_str(), "wait") == 0 || strcasecmp(word.c_str(), "code") == 0) {
            bool wait = strcasecmp(word.c_str(), "wait") == 0;
            while (*p == ' ' || *p == '\t') ++p;
            std::string number;
            while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '#') number += *p++;
            int n;
            // A wait may not be negative, but a raw code may, since the key codes of the waits are
            // negative, such as -4.
            if (!parse_int(number, n) || (wait && n < 0)) return fail(word + " needs a number: '" + number + "'");
            items.push_back({wait ? item::wait : item::code, n, false, false});
            continue;
        }
        // A mouse code with the character row and column it happened at.
        if (strcasecmp(word.c_str(), "mouse") == 0) {
            int n[3];
            for (int& v : n) {
                std::string number = next_word();
                // A number left out gives an empty word, so "mouse -20 5" fails on the column.
                if (!parse_int(number, v)) return fail("mouse needs a code, a row and a column: '" + number + "'");
            }
            item m{item::mouse, n[0], false, false};
            m.row = n[1];
            m.col = n[2];
            items.push_back(m);
            continue;
        }
        // A data grid's column menu: sort "Heading" [ascending|descending], or
        // filter "Heading" COMPARISON "values" (COMPARISON none removes the column's filter).
        if (strcasecmp(word.c_str(), "sort") == 0 || strcasecmp(word.c_str(), "filter") == 0) {
            bool sort = strcasecmp(word.c_str(), "sort") == 0;
            item i{sort ? item::sort : item::filter, 0, false, false};
            if (!quoted(i.title)) return fail(word + " needs a column heading in quotes");
            // The sort order is optional. When the next word is neither order, reading goes back
            // to here and the word is taken as the next input: sort "Name" Enter sorts ascending,
            // then presses Enter.
            const char* at = p;
            std::string how = next_word();
            if (sort) {
                if (strcasecmp(how.c_str(), "descending") == 0) i.value = 1;
                else if (strcasecmp(how.c_str(), "ascending") != 0) p = at;
            } else {
                i.value = comparison_code(how);
                if (i.value < 0) return fail("unknown comparison '" + how + "'");
                // Code 0, from "none", takes no values, so a quoted text after it would be typed
                // as input.
                if (i.value > 0 && !quoted(i.values)) return fail("filter needs its values in quotes");
            }
            items.push_back(i);
            continue;
        }
        if (!key_item(word, items)) return fail("unknown key '" + word + "'");
    }
    for (const item& i : items) {
        switch (i.kind) {
        case item::chr: recorder.script_char(i.value, i.shift); break;
        // Goes through script_key rather than script_vkey, so that an arrow or function key
        // reaches the control being edited when there is one.
        case item::vk: recorder.script_key(i.value, i.shift, i.ctrl); break;
        case item::code: recorder.script_code(i.value); break;
        case item::wait: recorder.script_wait(i.value); break;
        case item::sort: recorder.script_grid_sort(i.title, i.value != 0); break;
        case item::filter: recorder.script_grid_filter(i.title, i.value, i.values); break;
        case item::mouse: recorder.script_mouse(i.value, 0, i.row, i.col); break;
        }
    }
    return true;
}

void key_script_clock_install() {
    // The offset starts again at 0, so seconds skipped earlier do not carry over into the newly
    // installed clock.
    clock_offset_ms = 0;
    set_clock(script_clock);
}

void key_script_wait_seconds(int seconds) {
    // Widened to 64 bits before the multiplication, which could overflow an int from 2147484
    // seconds on. Zero and negative values are ignored, so the clock is not set back.
    if (seconds > 0) clock_offset_ms += uint64_t(seconds) * 1000u;
}

namespace {
bool playing = false;  // a script's back end is installed
}  // namespace

bool key_script_playing() { return playing; }

// Returns 0 when no script is named, 1 when one is installed, and -1 when it cannot be read or
// parsed. After a failure the back end and the clock are not installed and the variables stay set.
int key_script_from_env(std::string* error) {
    const char* path = std::getenv("TVXKEYSCRIPT");
    if (!path || !*path) return 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = std::string("cannot read the key script ") + path;
        return -1;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The back end lives for the rest of the run.
    static gui_recorder* recorder = nullptr;
    // Created once and kept, so a further call, say after a parse error, uses the same recorder.
    if (!recorder) recorder = new gui_recorder(app_loop());
    std::string why;
    if (!key_script_parse(text.str().c_str(), *recorder, &why)) {
        if (error) *error = std::string(path) + ": " + why;
        return -1;
    }
    // A transcript already open is kept. If the file cannot be opened the pointer stays null, and
    // the calls are then kept in memory alone.
    if (const char* log = std::getenv("TVXKEYLOG"); log && *log && !recorder->calls.transcript)
        recorder->calls.transcript = std::fopen(log, "w");
    if (const char* flags = std::getenv("TVXKEYLOGFLAGS"); flags && *flags) recorder->log_flags = true;
    // The hook and the clock are in place before the back end is installed, so that a wait served
    // from the script can already move the time on.
    recorder->on_wait = key_script_wait_seconds;
    key_script_clock_install();
    gui_set_backend(recorder);
    playing = true;
    // The script and its transcript are this run's: a program it starts (a trigger program,
    // say) neither plays the script again nor truncates the transcript.
    unsetenv("TVXKEYSCRIPT");
    unsetenv("TVXKEYLOG");
    unsetenv("TVXKEYLOGFLAGS");
    return 1;
}
