// A statement's compiled query as the record engine runs it: its own copy of the operations
// table and data of the compile, one object state per table and a program area, the planned
// SELECT, its output items and its rows.
#pragma once

#include <vector>

#include "services/tvxdatasrv/sql_services.h"

struct stmt_rec;

// Compiles the statement's text and keeps the result with the statement: 0, or -1 with the
// error text pending.
int query_compile(stmt_rec& s);
// Plans the compiled SELECT through the record engine: its row length, or -1.
int query_plan(stmt_rec& s);
void query_output_items(const stmt_rec& s, std::vector<sql_output_item>& out);
// The next row forward: 0 with the row, else the global error number (110 after the last row).
int query_fetch(stmt_rec& s, const unsigned char** row, int* length);
// True unless the SELECT locks the rows it reads (FOR UPDATE).
bool query_reads_ahead(const stmt_rec& s);
// Frees the SELECT and closes the query's tables.
void query_release(stmt_rec& s);
// Frees the statement's copy of the compiled query.
void query_free(stmt_rec& s);
