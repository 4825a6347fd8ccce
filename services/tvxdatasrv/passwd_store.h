// The password store of the data server's users: "lib/tvxpasswd" of the network lib
// directory, mode 0600, one line per user "name:hash" (the salted hash of files/db_admin.h).
// The user file names the users; this file holds what their connection passwords must give.
#pragma once

#include <string>

// The store's path.
std::string passwd_store_path();

// The stored hash of the user: 0 with it, -1 when the user has no entry or the store cannot be
// used (missing, unreadable, or writable by its group or others: the error text says which).
int passwd_lookup(const char* user, std::string& hash, std::string& error);

// Adds or replaces the user's line (through a temporary file renamed into place, under a lock):
// 0, or -1 with the error text. Names are 1 to 63 characters without ':' or line breaks.
int passwd_store(const char* user, const std::string& hash, std::string& error);

// 0 when the password verifies against the user's stored hash, else -1.
int passwd_check(const char* user, const char* password, std::string& error);
