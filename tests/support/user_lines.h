// The user file of the tests' install roots.
#pragma once

#include <cstdlib>
#include <string>

// The lines of a user file for the user running the tests and for root: security level
// `level`, mode letter `mode` and the rights bits `rights`.
inline std::string test_user_lines(int level, char mode = 'N', int rights = 0) {
    const char* user = std::getenv("USER");
    std::string lines;
    for (const char* n : {user ? user : "root", "root"})
        lines += std::string(n) + ":" + std::to_string(level) + ":" + mode + "::Test User::A:::" + std::to_string(rights) + ":\n";
    return lines;
}
