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

// The reader's own editing of the lists, for the query tool's pickers: finds or adds the FROM
// entry of an object (with an alias, or none), and finds or adds the select-list records of a
// field (one per element, the flags ORed in; qualified by the object when one is given;
// dict_index -1 searches every open dictionary).
from_obj* enq_add_from_obj(query_def& q, const std::string& object, const std::string& alias);
sel_field* enq_add_sel_field(query_def& q, const enq_dictionary* dict, const std::string& name,
                             const std::string& object, uint16_t flags, int dict_index);
// The same for a field taken under an alias of its object (the FROM reference name).
sel_field* enq_add_sel_field_alias(query_def& q, const enq_dictionary* dict, const std::string& name,
                                   const std::string& alias, uint16_t flags, int dict_index);
