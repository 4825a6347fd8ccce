#include "services/tvxdatasrv/sql_services.h"

#include "services/tvxdatasrv/catalogue.h"
#include "services/tvxdatasrv/server.h"
#include "services/tvxdatasrv/dispatcher.h"
#include "services/tvxdatasrv/error_hooks.h"
#include "compiler/sql_select.h"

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
int no_row(stmt_rec&, unsigned char*) { return 0; }

const odbc_sql_services missing = {no_compile, no_plan,    no_items,   no_fetch, no_release,
                                   no_release, no_catalog, no_columns, no_row};

}  // namespace

odbc_sql_services sql_calls = missing;

void sql_services_install(const odbc_sql_services& services) { sql_calls = services; }
const odbc_sql_services& sql_services_missing() { return missing; }

namespace {
// The statement's text through the SQL compile (a diagnostic returns to the request's recovery
// point with its text as the reply's); planning is not part of this server yet, so a statement
// that compiles still ends its Execute with the plan entry's failure.
int compile_statement_text(stmt_rec& s) {
    set_query_source(s.text.data(), s.text.size());
    bool not_select = false;
    return compile_sql_select({next_query_line, collect_diagnostic_line, next_calc_name}, &not_select) ? 0 : -1;
}
}  // namespace

odbc_sql_services data_server_services() {
    odbc_sql_services s = missing;
    s.compile = compile_statement_text;
    s.catalog_setup = catalog_setup;
    s.catalog_columns = catalog_describe;
    s.catalog_fetch = catalog_fetch;
    return s;
}
