// The user of the run: the login name looked up in the user file "lib/tvxuser" under the
// network root, whose line gives security level, group, permissions, default task and full name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// One line of the user file: eleven ':'-separated fields (missing trailing ones empty).
struct user_rec {
    std::array<std::string, 11> field;
};

// Permission bits.
enum : uint16_t {
    PERM_NO_SORT_FILTER = 0x10,  // data-grid column sort and filter denied
    PERM_NO_EXPORT = 0x20,       // data-grid column export denied
    PERM_RESTRICTED = 0x08,      // restricted user
};

extern char login_name[65];    // lower-case login name
extern int security_level;     // 0 to 9
extern bool expert_mode;       // mode letter 'E', not in batch mode
extern char default_task[41];  // empty keeps the engine's own default
extern char group_letter;      // 'A'-'Z' or blank
extern uint16_t permission_bits;

// Identifies the user; returns the full name. An unknown user ends the program (tidy_up -1).
const char* user_identify();

// Looks the login name up in the user file: 0 with the record, or -1.
int user_file_lookup(const char* login, user_rec& rec);

// Sets the user values from the record; returns the full name.
const char* user_apply_record(const user_rec& rec);

// The user name for a remote file server, lower case (static buffer).
const char* srv_user_name();

// 1 when the user has waiting mail in a Unix mailbox, else 0.
int mail_waiting();

// The operating system's login name of the process's user (at most 64 characters), or null.
const char* os_login_name();
