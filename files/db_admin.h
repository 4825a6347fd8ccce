// Database administration: the accounts of schema owners and users, their passwords and
// schema roles, raw statements, and the grants and read-only view of every new table.
#pragma once

#include <string>

// Accounts. prefix 1 names a user ("talvex_" and the text), prefix 0 a schema owner (the text
// after its last '/', '\' or ':'). Names must be letters, digits, '_', '$' and '#' (else 102,
// nothing sent). 0, or the database error.
int db_create_user(const char* text, int length, int prefix);
int db_set_password(const char* text, int length, int prefix);
int db_drop_user(const char* text, int length, int prefix);  // a missing user account is 0
// Grants (grant 1) or revokes (grant 0) the schema's role to or from the user's account; a
// revoke of a role not granted is 0.
int db_grant_role(const char* schema, int schema_length, const char* user, int user_length,
                  int grant);
// Runs one statement (length 0 or less: the text's own), trailing blanks dropped: 0, -1 for a
// text too long for the statement buffer or when no error was recorded, or the database error.
int sql_exec_text(const char* text, int length);

// After a table is created: its schema's role gets access to it and the schema a read-only
// view named after the object, through a session of the schema owner.
void ora_grant_schema(const char* table, const char* object);

// A 15-bit number from the time and a counter advanced at every call (the stamp of a data-server
// connection).
int time_mix_stamp();

// Salted password hashes for password stores: "pbkdf2-sha256$<iterations>$<salt>$<hash>" with
// PBKDF2-HMAC-SHA256 over 16 random salt bytes, salt and 32-byte hash in lower-case hexadecimal.
// Empty when libcrypto cannot be loaded.
std::string password_hash(const char* password);
// 0 when the password gives the stored hash, else -1 (also for a hash text that does not read).
int password_verify(const char* password, const char* stored);
