// Database passwords of the system's accounts, derived from the account name and the
// installation's seed instead of being stored.
#pragma once

#include <string>

// The alphabet character of code c moved by the offset taken from shift, and the way back
// (-1 for a character outside the alphabet).
char alphabet_shift(int code, int shift);
int alphabet_unshift(char ch, int shift);

// The 10-character password derived for an account name (static buffer, overwritten by the
// next call). Names that differ only after their 14th character give the same password.
const char* db_user_password(int seed, const char* name);

// 0 when password is the one derived for name with the seed it carries, else -1.
int db_password_check(const char* password, const char* name);

// A 15-bit number from the time and a counter advanced at every call.
int time_mix_stamp();

// The installation's seed, kept in the file "dbseed" of the network lib directory, which must
// be readable and writable by its owner only (0600). A missing file is created with a fresh
// random seed. -1 when the file is unsafe or unreadable.
int db_password_seed();
void db_password_seed_reset();  // forget the seed read (tests)

// The database password of an account: a leading letter and the derived password of the
// installation's seed. Empty when there is no usable seed.
std::string db_account_password(const char* account);
