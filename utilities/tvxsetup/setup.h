// The environment set-up: prepares the "lib" folder of a new installation with its user file,
// the standard configuration files from "skeleton" and the empty files the programs expect.
#pragma once

#include <string>

// The maker's built-in support user (level 9 when the built-in accounts are written).
constexpr const char* SETUP_SUPPORT_USER = "tvs";

// The user file's lines for the installing user (login name as the system gives it; empty:
// "unknown"). Without builtin only the installing user's line, at level 9; with builtin the
// product, support and administrator lines at level 9 (each unless it is the installing user's
// own name) and the installing user's line at level 8.
std::string setup_user_lines(const std::string& login, bool builtin);

// Runs the set-up on the installation root. Files are created with mode 0644 less the umask.
// False when the user file had to be made and could not be; everything else fails silently.
bool setup_environment(const std::string& root, const std::string& login, bool builtin);
