// tvxpasswd USER: reads the user's new data-server password from the first line of standard
// input and stores its salted hash in the password store (run as the install's owner).
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "services/tvxdatasrv/hooks.h"
#include "files/db_admin.h"
#include "foundation/install.h"
#include "foundation/memory.h"
#include "services/tvxdatasrv/passwd_store.h"

int main(int argc, char** argv) {
    install_program_hooks();
    if (argc != 2 || !*argv[1]) {
        std::fprintf(stderr, "Usage: %s user (the password is read from standard input)\n", argv[0]);
        return 2;
    }
    char user[64];
    if (std::strlen(argv[1]) >= sizeof user) {
        std::fprintf(stderr, "%s: user names are at most 63 characters\n", argv[0]);
        return 1;
    }
    std::snprintf(user, sizeof user, "%s", argv[1]);
    str_lower(user);
    std::string password;
    if (!std::getline(std::cin, password) && password.empty()) {
        std::fprintf(stderr, "%s: no password given on standard input\n", argv[0]);
        return 1;
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    install_root();
    std::string hash = password_hash(password.c_str()), error;
    if (hash.empty()) error = "the password hash cannot be made (libcrypto is missing)";
    else if (passwd_store(user, hash, error) == 0) return 0;
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
}
