// One SQL SELECT statement through the front end and the SELECT compiler, for a program that
// compiles statements at run time: tables and columns come from the open dictionaries by name,
// the select list takes SQL's unnamed expressions and column names.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/lexer.h"

struct sql_select_hooks {
    line_reader reader;                // the statement's text as its one line
    void (*diagnostic)(const char*);   // every diagnostic line (it may return to the caller's recovery)
    std::string (*calc_name)();        // the name of the next unnamed computed column
    void (*dict_name)(char* name);     // a table or field name in the dictionary's form, in place (or null)
};

// Compiles the statement into the operation and data areas (emptied first): the offset of its
// query record, or 0 (not_select set when the text is no SELECT; else a diagnostic was given).
uint32_t compile_sql_select(const sql_select_hooks& hooks, bool* not_select);
