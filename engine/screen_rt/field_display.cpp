// Showing one field from its decoded descriptor: entry fields, display-only texts, check boxes,
// radio buttons and data-grid cells.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "engine/screen_rt/display.h"
#include "foundation/hooks.h"

namespace {

[[noreturn]] void not_yet(const char* what) { fatal_msg("Internal error - no field display for %s", what); }

std::map<uint32_t, std::string>& saved_inputs() {
    static std::map<uint32_t, std::string> inputs;
    return inputs;
}

}  // namespace

void field_input_keep(uint32_t record, const char* text) { saved_inputs()[record] = text ? text : ""; }

char* field_input_take(uint32_t record) {
    auto it = saved_inputs().find(record);
    if (it == saved_inputs().end()) return nullptr;
    char* text = strdup(it->second.c_str());
    saved_inputs().erase(it);
    return text;
}

int field_input_has(uint32_t record) { return saved_inputs().count(record) ? 1 : 0; }
void field_input_forget_all() { saved_inputs().clear(); }

void display_field(acc_desc*, int, uint32_t, int, int) { not_yet("display_field"); }
void display_field_default(acc_desc* d) { display_field(d, 1, 0, SHOW_DEFAULT, 1); }
void display_field_current(acc_desc* d, int refresh_now, uint32_t extra_flags) {
    display_field(d, refresh_now, extra_flags, SHOW_VALUE, 0);
}
int field_value_text(acc_desc*, char*, int) { not_yet("field_value_text"); }
void display_field_value(acc_desc*, int, int, const char*) { not_yet("display_field_value"); }
void display_radio(acc_desc*, int, int, const char*) { not_yet("display_radio"); }
void display_radio_group(acc_desc*) { not_yet("display_radio_group"); }
