// What the parts of the query compiler share beyond qc_internal.h: the names, objects and
// fields the statements build, and the statements the compiler runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/tvxquery/qc_internal.h"

namespace query_compile {

// compile.cpp: names.
std::string cut(const std::string& s, size_t n);
bool same_name(const char* a, const std::string& b);
// A name a calculated column may take: letters, digits and '_', '-', '$', '%', at least one
// letter, not a reserved word or a date.
bool check_name_valid(const char* name);

// compile.cpp: objects and fields.
// Declares an object of the FROM list (or of UPDATE, DELETE, INSERT).
query_object* declare_object(const std::string& query_name, const std::string& dict_name);
query_field* make_field(const std::string& name, query_object* object, bool defining);
bool field_selected(const query_field* f);
// Appends an output column to the select list.
void select_column(query_field* f);
// Every record entry of an object in record order (SELECT *, object.*, load all fields).
void load_all_fields(query_object* o, bool as_columns);
void load_keys(query_object* o);

// compile.cpp: clauses.
// Recovery: the rest of the clause is passed over up to the next clause word (left to read).
void qc_skip_clause();
void qc_skip_to_end();
// A statement of the list format, which may follow a SELECT directly.
bool is_list_statement(int32_t t);
void clause_words_until(field_list** list, bool group);

// compile_statements.cpp: the statements.
void select_statement(bool subquery);
void format_clause();
void update_statement();
void delete_statement();
void insert_statement();

}  // namespace query_compile
