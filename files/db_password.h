// Database passwords of the system's accounts, derived from the account name and the
// installation's secret instead of being stored.
#pragma once

#include <string>

// The installation's secret: 256 random bits, the same for every program of the installation.
struct db_secret {
    unsigned char bytes[32];
};

// The 10-character password derived for an account name: HMAC-SHA256 keyed by the secret over
// the name's first 14 characters, written in the installation's alphabet of 62 letters and
// digits (static buffer, overwritten by the next call). Names that differ only after their
// 14th character give the same password.
const char* db_user_password(const db_secret& secret, const char* name);

// 0 when password is the one this installation derives for name, else -1 (also when the
// installation has no usable secret).
int db_password_check(const char* password, const char* name);

// The installation's secret, kept in the file "dbsecret" of the network lib directory: 64
// hexadecimal digits, readable by the installation's group and writable by its owner (0640).
// A missing file is made once, from random bytes; a file that its group or anybody may write,
// or that anybody may read, is refused. 0, or -1 without a usable secret.
int db_password_secret(db_secret* secret);
void db_password_secret_reset();  // forget the secret read (tests)

// The database password of an account: a leading letter and the password derived with the
// installation's secret. Empty when there is no usable secret.
std::string db_account_password(const char* account);
