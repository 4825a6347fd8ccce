// Reading a query definition file into a query_def: the query, then the list-format statements
// or the report body.
#pragma once

#include <stdexcept>
#include <string>

#include "tools/enq/diag.h"
#include "tools/enq/dictionary.h"
#include "tools/enq/model.h"

// A dictionary that cannot be read: the program cannot go on (the tool ends with code -6).
struct enq_fatal : std::runtime_error {
    enq_fatal(int number, const std::string& name)
        : std::runtime_error(std::to_string(number) + " " + name), number(number), name(name) {}
    int number;
    std::string name;
};

// Resets the definition and reads the file into it: -1 when the file cannot be opened (15183),
// 0 when it holds no query (empty or comments only), 1 a query (errors set q.error_flag and are
// in diag). A dictionary record that cannot be read throws enq_fatal.
int enq_load(query_def& q, const std::string& path, const enq_dictionary* dict, enq_diag& diag);
// The same from a text; `name` is used in messages (q.file_name is left as it is).
int enq_load_text(query_def& q, const std::string& text, const std::string& name, const enq_dictionary* dict,
                  enq_diag& diag);
