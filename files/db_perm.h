// Database list and table permissions: which tables (dictionary objects) a user may use in a
// database. A database is a data directory named in the site's list "lib/databases"; the rules
// are the records of the system table "sysinfo/DBPERM0" under the install root. Without that
// table everything is allowed. Shared by the data server and the query runner.
#pragma once

#include <string>

// The permission table's records (69 bytes), blank-padded text fields.
enum : int {
    DBP_USER = 0,        // user name, or "*" for every user
    DBP_USER_SIZE = 14,
    DBP_DATABASE = 14,   // database name, or "*" for every database
    DBP_DATABASE_SIZE = 14,
    DBP_REC_TYPE = 28,   // 'G'/'g' grant, 'D'/'d' deny; another letter neither
    DBP_OBJECT = 29,     // a table name, or a prefix followed by "*"
    DBP_OBJECT_SIZE = 30,
    DBP_ACCESS_CODES = 59,
    DBP_ACCESS_CODES_SIZE = 10,
    DBP_RECORD_SIZE = 69,
};

// The name of the database whose directory is the working directory, or an empty name (at most
// 14 characters). Read once per process.
const char* read_database_list();

// Opens the permission table once and loads the rules for every user and every database.
// 0, or -1 when the table cannot be opened (then, when it exists, every later check denies).
int read_db_permissions();

// Whether the user may use the object in the database: 0 allowed, -1 denied. An empty or null
// user stands for the connection's user (db_perm_user), a null database for the database of the
// working directory.
int check_db_perm(const char* user, const char* database, const char* object);

// The connection's user that an empty user name stands for; the login name until a program
// sets another.
void set_db_perm_user(const char* user);
const char* db_perm_user();

// One rule of a list, as loaded from the table.
struct perm_rule {
    std::string object;  // a name, or a prefix followed by '*'
    char letter;         // the record type letter as stored
};
// The decision of a rule list for an object: 0 granted, -1 denied, 1 no rule matched.
// An exact name decides at once; otherwise the matching wildcard with the longest prefix.
int match_perm_rules(const perm_rule* rules, int count, const char* object);

// The table's descriptor image and key descriptions, built from the built-in layout on first use
// (null when that fails), for the programs that write the table.
unsigned char* db_perm_table_image();
struct keydesc;
keydesc* db_perm_table_keys();
constexpr int DBP_KEY_COUNT = 2;

// The path of the permission table under the install root.
std::string db_perm_table_path();

// Forgets the database list's answer, the open table, the cached rules and the user (a new
// process's state; used by tests).
void db_perm_reset();
