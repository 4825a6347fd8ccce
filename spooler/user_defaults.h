// Each user's print defaults in his profile: default printer, list order and filter, option
// order, reprint confirmation, viewer scale, and the personal default forms (the forms-file
// entries he prints a form name on, where that entry is not the system default).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct form_entry;

struct user_settings_rec {
    std::string default_printer;     // up to 15 characters; may be empty
    std::string list_sort;           // "U" by owner, "D" by date
    std::string list_filter;         // "Y" only unprinted reports
    std::string print_option_first;  // "Y" Print before Show
    std::string confirm_reprint;     // "Y" ask before printing a printed report again
    std::string default_scale;       // 50 to 100
};
extern user_settings_rec user_settings;

struct personal_default_pair {
    int32_t form_id;
    std::string form_name;
};
extern std::vector<personal_default_pair> personal_defaults;

// Start-up reading of the settings and the pairs from the profile (after the printer list,
// before the forms file); presets print_selection; frees the profile copy.
void user_defaults_screen();
// The pairs from "Form Id" and "Form Name" of the profile copy.
void personal_defaults_load();
// Writes the pairs into the profile copy ("Form Id" and "Form Name", or removes both).
void save_personal_defaults();
// Writes the settings to the profile; 0, or -1 after message 11180.
int save_user_settings();

// The list of the Personal Default Forms screen: one entry per form name of usable_forms, the
// user's default where there is one, else the name's first entry (which becomes his default).
std::vector<form_entry*> build_default_forms();
// The pairs from that list: each entry that is the user's default and not the system default.
void collect_personal_defaults(const std::vector<form_entry*>& list);
