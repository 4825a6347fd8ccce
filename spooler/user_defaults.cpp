// Personal defaults.
#include "spooler/user_defaults.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "spooler/forms.h"
#include "spooler/messages.h"
#include "spooler/printers.h"
#include "spooler/profile.h"

// Holds the user's print settings and personal default forms and moves them between these globals
// and the profile. user_defaults_screen fills both at the start, and the save routines write them
// back under the same section and key names, which must stay alike on both sides. For the forms
// screen, build_default_forms makes the list out of usable_forms and collect_personal_defaults
// turns it back into the pairs that save_personal_defaults writes.
user_settings_rec user_settings;
std::vector<personal_default_pair> personal_defaults;

namespace {

std::string read_key(const char* section, const char* key, const char* def, int size) {
    std::vector<char> buf(size_t(size) + 1);
    ini_profile_path(section, key, def, buf.data(), size + 1);
    return buf.data();
}

}  // namespace

void personal_defaults_load() {
    personal_defaults.clear();
    const char* section = spool_program_name.c_str();
    std::string ids = read_key(section, "Form Id", "", 4095);
    std::string names = read_key(section, "Form Name", "", 4095);
    char id[4096], name[4096];
    for (int n = 0;; n++) {
        // The two lists are matched by position, and the ids decide where they end: "12,40" with
        // "INV,CHQ" gives 12 with INV and 40 with CHQ.
        if (split_field(ids.c_str(), id, sizeof id, ',', n) == 0) break;
        split_field(names.c_str(), name, sizeof name, ',', n);
        personal_defaults.push_back({int32_t(std::strtol(id, nullptr, 10)), name});
    }
}

void user_defaults_screen() {
    const char* env = std::getenv("TVXPRINT_CONFIRM_REPRINT");
    // Only the first letter of the variable is tested. It is merely the default for the key below,
    // so a value in the profile wins.
    std::string confirm = env && (env[0] == 'Y' || env[0] == 'N') ? env : "N";
    const char* section = spool_program_name.c_str();
    user_settings.default_printer = read_key("Global", "Printer", printer_names.empty() ? "" : printer_names[0].c_str(), 15);
    user_settings.list_sort = read_key(section, "List Sort", "U", 9);
    user_settings.list_filter = read_key(section, "List Filter", "Y", 9);
    user_settings.print_option_first = read_key(section, "Print Option First", "Y", 9);
    user_settings.confirm_reprint = read_key(section, "Confirm Reprint", confirm.c_str(), 9);
    user_settings.default_scale = read_key(section, "Default Scale", "80", 9);
    personal_defaults_load();
    // Has to follow the reading of the default printer, which the fresh selection takes over.
    print_selection = {};
    print_selection.form_name = "<none>";
    print_selection.printer_name = user_settings.default_printer;
    ini_profile_path(nullptr, nullptr, nullptr, nullptr, 0);
}

void save_personal_defaults() {
    std::string ids, names;
    for (const auto& p : personal_defaults) {
        ids += std::to_string(p.form_id) + ",";
        names += p.form_name + ",";
    }
    while (!ids.empty() && ids.back() == ',') ids.pop_back();
    while (!names.empty() && names.back() == ',') names.pop_back();
    const char* section = spool_program_name.c_str();
    if (!ids.empty()) {
        user_profile_put(section, "Form Id", ids.c_str());
        user_profile_put(section, "Form Name", names.c_str());
    } else {
        // Without pairs the keys are removed; otherwise the old pairs would come back at the next
        // load.
        user_profile_put(section, "Form Id", nullptr);
        user_profile_put(section, "Form Name", nullptr);
    }
}

int save_user_settings() {
    const char* section = spool_program_name.c_str();
    user_profile_put("Global", "Printer", user_settings.default_printer.c_str());
    user_profile_put(section, "List Sort", user_settings.list_sort.c_str());
    user_profile_put(section, "List Filter", user_settings.list_filter.c_str());
    user_profile_put(section, "Print Option First", user_settings.print_option_first.c_str());
    user_profile_put(section, "Confirm Reprint", user_settings.confirm_reprint.c_str());
    user_profile_put(section, "Default Scale", user_settings.default_scale.c_str());
    // The results of the single puts are not looked at; this closing call decides between 0 and
    // -1.
    if (!user_profile_put(nullptr, nullptr, nullptr)) {
        spool_msg(msg_text(SM_DEFAULTS_WRITE));
        return -1;
    }
    return 0;
}

// The list points at the entries of usable_forms and does not own them. An entry chosen for a name
// without a default is marked in usable_forms itself, so the choice outlasts the list.
std::vector<form_entry*> build_default_forms() {
    std::vector<form_entry*> list;
    for (form_entry* e : usable_forms)
        if (e->user_default) list.push_back(e);
    const form_entry* previous = nullptr;
    for (form_entry* e : usable_forms) {
        // Names are compared without regard to case. With INV 1, INV 2 (the user's default) and
        // CHQ 7, INV 1 is passed over because INV 2 is listed, and CHQ 7 is marked and added.
        bool first_of_name = !previous || strcasecmp(previous->form_name.c_str(), e->form_name.c_str()) != 0;
        previous = e;
        if (!first_of_name) continue;
        bool listed = std::any_of(list.begin(), list.end(), [&](const form_entry* l) {
            return strcasecmp(l->form_name.c_str(), e->form_name.c_str()) == 0;
        });
        if (listed) continue;
        e->user_default = 1;
        list.push_back(e);
    }
    std::stable_sort(list.begin(), list.end(), [](const form_entry* a, const form_entry* b) { return compare_forms(a, b) < 0; });
    return list;
}

// Starts from nothing, so an earlier pair whose form is not in the list is dropped.
void collect_personal_defaults(const std::vector<form_entry*>& list) {
    personal_defaults.clear();
    for (const form_entry* e : list)
        if (e->user_default && !e->system_default) personal_defaults.push_back({e->form_id, e->form_name});
}
