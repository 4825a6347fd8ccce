// Queries: the query records of a SELECT, and field references in a query context.
#pragma once

#include <cstdint>
#include <string>

// Compiles a query after the keyword SELECT: the offset of its record, 0 after an error.
uint32_t compile_query(bool screen_query, bool opened_by_paren, uint32_t union_head, const char* name);
// Whether field names resolve to query fields now.
bool query_field_context();
// A field name in a query context: emits the query-field operation; 0, or 1 after an error.
int sel_field_ref(const char* name);
// The field entry of a name in GROUP BY, ORDER BY and break lists; 0 after an error.
uint32_t find_sel_field(const char* name, bool add);

// Primary-key queries of screens: the PRIMARY clause and a screen's SELECT clause (0, or non-zero
// after an error), the query built at the end of the heading, and the WHEN condition offered to
// it (1 when it compiled the condition, 0 when no primary query is current).
int compile_primary_clause();
int compile_screen_select();
void start_primary_query();
void conv_primary();
int conv_primary_when(bool with_when);
// Whether the query of the current screen selects `field` (from `object`; 0: from any object).
bool screen_query_selects(uint32_t field, uint32_t object);
// Keeps the current query state aside (no query is current then) and puts it back.
void push_query_state();
void pop_query_state();

// The select list of the data server's SQL statements: an item may be an expression with no
// field to assign it to, and any item may carry a column name (a name or a quoted text, with or
// without AS); such items become computed columns, an unnamed expression named by
// query_calc_name. Off for programs, whose select items keep their own form.
extern bool query_sql_items;
extern std::string (*query_calc_name)();
