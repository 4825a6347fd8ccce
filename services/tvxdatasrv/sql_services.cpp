/*
 * Keeps the table of function pointers, sql_calls, through which the SQL work is reached. It
 * starts with entries that fail or give nothing, and sql_services_install replaces the whole table
 * at once, for example with the one that data_server_services builds.
 */
#include "services/tvxdatasrv/sql_services.h"

#include "services/tvxdatasrv/catalogue.h"
#include "services/tvxdatasrv/server.h"
#include "services/tvxdatasrv/dispatcher.h"
#include "services/tvxdatasrv/error_hooks.h"
#include "services/tvxdatasrv/query_exec.h"

namespace {

int no_compile(stmt_rec&) {
    set_pending_error("Internal error");
    return -1;
}
int no_plan(stmt_rec&) { return -1; }
void no_items(const stmt_rec&, std::vector<sql_output_item>&) {}
int no_fetch(stmt_rec&, const unsigned char**, int*) {
    set_pending_error("Internal error");
    return -1;
}
void no_release(stmt_rec&) {}
int no_catalog(int, stmt_rec&, const char*, int) {
    set_pending_error("Internal error");
    return -1;
}
void no_columns(const stmt_rec&, std::vector<odbc_column>&) {}
// Length 0 tells the caller that there is no row.
int no_row(stmt_rec&, unsigned char*) { return 0; }
bool no_ahead(const stmt_rec&) { return false; }

// Filled by position, so the order must follow the fields of odbc_sql_services. no_release stands
// twice, for release and free_query; swapping two entries of the same signature would still
// compile.
const odbc_sql_services missing = {no_compile, no_plan,    no_items, no_fetch, no_release, no_release,
                                   no_catalog, no_columns, no_row,   no_ahead};

}  // namespace

odbc_sql_services sql_calls = missing;

// Copies the table, so the argument may be a temporary.
void sql_services_install(const odbc_sql_services& services) { sql_calls = services; }
const odbc_sql_services& sql_services_missing() { return missing; }

odbc_sql_services data_server_services() {
    odbc_sql_services s = missing;
    s.compile = query_compile;
    s.plan = query_plan;
    s.output_items = query_output_items;
    s.fetch = query_fetch;
    s.release = query_release;
    s.free_query = query_free;
    s.catalog_setup = catalog_setup;
    s.catalog_columns = catalog_describe;
    s.catalog_fetch = catalog_fetch;
    s.reads_ahead = query_reads_ahead;
    return s;
}
