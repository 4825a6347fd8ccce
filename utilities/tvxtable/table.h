// The table utility: creates (or resets to empty) or deletes the data file or relational table
// of one dictionary object, named on the command line (-o) or asked for on the screen.
#pragma once

#include <string>

struct table_settings {
    bool has_object = false;
    std::string object;  // -o
    std::string dict;    // -d
};

// Reads the command line: 0, or -1 for a usage error.
int table_parse(int argc, const char* const* argv, table_settings& s);

// What the lookup found of an object.
struct table_object {
    std::string name, doc, file, table;  // table: the database table of a relational object
    char type = 0;
    int recsize = 0, security = 0;
    unsigned char* image = nullptr;  // the record descriptor (owned)
    void* keys = nullptr;            // keydesc array of types I and M (owned)
    int key_count = 0;
    bool found_file = false;         // table_file_found
    table_object() = default;
    table_object(const table_object&) = delete;
    table_object& operator=(const table_object&) = delete;
    ~table_object();
};

// The program's main routine; never returns.
[[noreturn]] void table_main(int argc, const char* const* argv);
// Closes the screen when it is open (tidy_up).
void table_close_screen();
