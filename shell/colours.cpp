#include "shell/colours.h"

#include "platform/registry/keystore.h"
#include "screen/gui.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace {
const struct {
    const char* name;
    uint32_t value;
} named[] = {
    {"Aqua", 0xFFFF00}, {"Black", 0x000000}, {"Blue", 0xFF0000},   {"Fushia", 0xFF00FF},
    {"Green", 0x008000}, {"Grey", 0x808080}, {"Lime", 0x00FF00},   {"Maroon", 0x000080},
    {"Navy", 0x800000}, {"Olive", 0x008080}, {"Purple", 0x800080}, {"Red", 0x0000FF},
    {"Silver", 0xC0C0C0}, {"Teal", 0x808000}, {"White", 0xFFFFFF}, {"Yellow", 0x00FFFF},
};
const char* const base_key = "Software\\TALVEX\\Color";

std::string key_of(const std::string& name) {
    return name.empty() ? std::string(base_key) : std::string(base_key) + "\\" + scheme_key(name);
}

// Reads "text/back" into the pair; the background only when present and different from the text.
void read_pair(const std::string& v, uint32_t& text, uint32_t* back) {
    size_t sep = v.find_first_of("/\\");
    text = colour_from_text(v.substr(0, sep));
    if (!back || sep == std::string::npos) return;
    size_t at = sep + 1;
    while (at < v.size() && (unsigned char)v[at] <= ' ') ++at;
    std::string part = v.substr(at);
    if (part.empty()) return;
    uint32_t b = colour_from_text(part);
    if (b != text) *back = b;
}
}  // namespace

std::string colour_text(uint32_t c) {
    for (auto& n : named)
        if (n.value == c) return n.name;
    return std::to_string(c);
}

uint32_t colour_from_text(const std::string& t) {
    for (auto& n : named)
        if (strcasecmp(n.name, t.c_str()) == 0) return n.value;
    if (t.empty() || !std::isdigit((unsigned char)t[0])) return 0;
    return uint32_t(std::strtoul(t.c_str(), nullptr, 10));
}

std::string scheme_key(const std::string& name) {
    std::string k = name;
    for (char& c : k)
        if (c == '/' || c == '\\' || c == '&') c = '_';
    return k;
}

int colour_scheme::load(const std::string& name) {
    std::string key = key_of(name);
    if (!ks_key_exists(ks_root::current_user, key)) return 0;
    colours.button_theme = true;
    bool altrow = false;
    for (const std::string& n : ks_value_names(ks_root::current_user, key)) {
        if (n.size() > 29) break;
        std::string v;
        if (!ks_get(ks_root::current_user, key, n, v)) continue;
        if (v.size() > 199) break;
        auto starts = [&](const char* p) { return n.compare(0, std::char_traits<char>::length(p), p) == 0; };
        colour_pair* pair = nullptr;
        if (starts("rev")) pair = &colours.reverse;
        else if (starts("blink")) pair = &colours.blink;
        else if (starts("dim")) { read_pair(v, colours.dim, nullptr); continue; }
        else if (starts("norm")) pair = &colours.normal;
        else if (n == "button") pair = &colours.button;
        else if (n == "defbutton") pair = &colours.defbutton;
        else if (n == "datacurr") pair = &colours.datacurr;
        else if (n == "datanorm") pair = &colours.datanorm;
        else if (n == "datastatic") pair = &colours.datastatic;
        else if (n == "datareview") pair = &colours.datareview;
        else if (n == "dataaltrow") { pair = &colours.dataaltrow; altrow = true; }
        else if (n == "button_theme") { colours.button_theme = !v.empty() && v[0] == 'y'; continue; }
        if (pair) read_pair(v, pair->text, &pair->back);
    }
    if (!altrow) colours.dataaltrow = colours.datanorm;
    apply();
    return 1;
}

void colour_scheme::save(const std::string& name) const {
    std::string key = key_of(name);
    if (!ks_create_key(ks_root::current_user, key)) {
        scr_system_box("TALVEX", name.empty() ? "Can't create TALVEX registry sub key"
                                              : "Can't create TALVEX Color registry sub key");
        return;
    }
    auto pair = [](const colour_pair& p) { return colour_text(p.text) + "/" + colour_text(p.back); };
    const attr_colours& c = colours;
    const std::pair<const char*, std::string> values[] = {
        {"normal", pair(c.normal)},         {"dim", colour_text(c.dim)},
        {"reverse", pair(c.reverse)},       {"blink", pair(c.blink)},
        {"button", pair(c.button)},         {"defbutton", pair(c.defbutton)},
        {"datacurr", pair(c.datacurr)},     {"datanorm", pair(c.datanorm)},
        {"datastatic", pair(c.datastatic)}, {"datareview", pair(c.datareview)},
        {"dataaltrow", pair(c.dataaltrow)}, {"button_theme", c.button_theme ? "yes" : "no"},
    };
    for (auto& [n, v] : values) ks_set(ks_root::current_user, key, n, v);
}

void delete_scheme(const std::string& name) {
    if (name.empty()) return;
    ks_delete_key(ks_root::current_user, key_of(name));
}
