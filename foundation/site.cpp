/*
 * Merges the site file into the process environment, then turns the environment into the locale
 * globals. Control runs from locale_init through locale_from_env to environs_read, which hands
 * each line to environs_parse_line. The two halves meet only in the environment, so the file has
 * to be merged before the first variable is looked up. Malformed lines are skipped without a
 * message.
 */
#include "foundation/site.h"

#include "foundation/install.h"
#include "foundation/line_reader.h"
#include "foundation/locale.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

// The cast keeps bytes from 0x80 up from counting as negative, and so as blank, where char is
// signed.
static bool at_or_below_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool environs_parse_line(const char* line, char* name, int name_size, char* value, int value_size) {
    std::string s(line);
    size_t b = 0, e = s.size();
    while (b < e && at_or_below_blank(s[b])) ++b;
    while (e > b && at_or_below_blank(s[e - 1])) --e;
    s = s.substr(b, e - b);
    if (s.empty() || s[0] == '#') return false;

    size_t i = 0;
    // Takes the characters up to a blank or '=' and then skips blanks, so afterwards i stands on
    // the '=' if one follows.
    auto word = [&]() {
        size_t start = i;
        while (i < s.size() && !at_or_below_blank(s[i]) && s[i] != '=') ++i;
        std::string w = s.substr(start, i - start);
        while (i < s.size() && at_or_below_blank(s[i])) ++i;
        return w;
    };
    std::string n = word();
    // Accepts an optional leading "set": in "set TVXDECPT = ," the first word stops at 'T', not
    // '=', so the second word becomes the name. "set=5" still defines a variable called set.
    if (i >= s.size() || s[i] != '=') {
        if (strcasecmp(n.c_str(), "set") != 0 || i >= s.size()) return false;
        n = word();
        if (i >= s.size() || s[i] != '=') return false;
    }
    ++i;  // the '='
    while (i < s.size() && at_or_below_blank(s[i])) ++i;
    std::string v = s.substr(i);
    if (n.empty() || v.empty()) return false;
    if (n.size() >= static_cast<size_t>(name_size) || v.size() >= static_cast<size_t>(value_size)) return false;
    std::memcpy(name, n.c_str(), n.size() + 1);
    std::memcpy(value, v.c_str(), v.size() + 1);
    return true;
}

void environs_read() {
    install_root_once();
    std::string path = std::string(tvx_net_lib_dir()) + "environs";
    line_reader in(path.c_str(), 511);
    std::string line;
    while (in.next(line)) {
        char name[512], value[512];
        if (!environs_parse_line(line.c_str(), name, sizeof name, value, sizeof value)) continue;
        // getenv tells unset from empty, so an empty variable also blocks the file's value. Of two
        // lines with the same name the first one wins.
        if (std::getenv(name)) continue;
        setenv(name, value, 0);
    }
}

// Splits a comma-separated list into `count` names (missing ones empty) kept for the run.
static void split_names(const char* text, const char** names, int count, std::vector<std::string>& store) {
    std::vector<std::string> parts(static_cast<size_t>(count));
    const char* p = text;
    for (int k = 0; k < count && p; ++k) {
        while (*p >= 1 && *p <= 32) ++p;
        const char* comma = std::strchr(p, ',');
        std::string part = comma ? std::string(p, comma) : std::string(p);
        while (!part.empty() && static_cast<unsigned char>(part.back()) <= ' ') part.pop_back();
        parts[static_cast<size_t>(k)] = part;
        p = comma ? comma + 1 : nullptr;
    }
    store = std::move(parts);
    // The pointers lead into the strings of store, so they are taken after the move, and store has
    // to outlive names.
    for (int k = 0; k < count; ++k) names[k] = store[static_cast<size_t>(k)].c_str();
}

// An empty variable counts as unset here, which leaves the built-in setting in place.
static const char* env_value(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

void locale_from_env() {
    environs_read();
    if (const char* v = env_value("TVXDECPT")) {
        if (v[0] == '.') {
            locale_chars[1] = '.';
            locale_chars[2] = ',';
        } else if (v[0] == ',') {
            locale_chars[1] = ',';
            locale_chars[2] = '.';
        }
    }
    if (const char* v = env_value("TVXCURRENCY")) locale_chars[0] = v[0];
    if (const char* v = env_value("TVXDATEFMT"))
        if (v[0] == '1' || v[0] == '2' || v[0] == '3') locale_chars[3] = v[0];
    if (const char* v = env_value("TVXYEAROFFSET")) year_offset = static_cast<int16_t>(std::strtol(v, nullptr, 10));
    static std::vector<std::string> months, weekdays;
    if (const char* v = env_value("TVXMONTHS")) split_names(v, month_names, 12, months);
    if (const char* v = env_value("TVXWEEKDAYS")) split_names(v, weekday_names, 7, weekdays);
    if (const char* v = env_value("TVXTIMEOUT")) {
        long t = std::strtol(v, nullptr, 10);
        // The limit is applied while t is still a long, so the narrowing to int cannot overflow.
        if (t > 0) input_timeout_minutes = t > 1000000 ? 1000000 : static_cast<int>(t);
    }
}

void locale_init() {
    install_root();
    locale_from_env();
}
