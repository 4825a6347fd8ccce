#include "screen/user_settings.h"

#include "platform/registry/keystore.h"
#include "screen/macros.h"

#include <cctype>
#include <cstdlib>
#include <strings.h>

const char* const settings_key = "Software\\TALVEX\\Settings";

int calc_precision = 6;
bool grid_navigator = true;
bool copy_programs = true;

bool setting_bool(const char* text) {
    if (strcasecmp(text, "true") == 0 || strcasecmp(text, "yes") == 0) return true;
    if (strcasecmp(text, "false") == 0 || strcasecmp(text, "no") == 0) return false;
    if (!std::isdigit((unsigned char)*text)) return false;
    return std::strtol(text, nullptr, 10) != 0;
}

void settings_from_registry() {
    for (std::string name : ks_value_names(ks_root::current_user, settings_key)) {
        std::string value;
        if (!ks_get(ks_root::current_user, settings_key, name, value)) continue;
        if (name.size() > 49) name.resize(49);
        if (value.size() > 299) value.resize(299);
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (name == "font_norm" || name == "font_fixed") continue;
        if (name == "calc_prec") {
            long n = std::strtol(value.c_str(), nullptr, 10);
            calc_precision = n < 0 || n >= 100 ? 0 : int(n);
        } else if (name == "talvex_vscroll") {
            grid_navigator = setting_bool(value.c_str());
        } else if (name == "copy_progs") {
            copy_programs = setting_bool(value.c_str());
        } else {
            macro_load_value(name, value);
        }
    }
}
