// tvxquery: compiles and runs a query definition (".enq") and hands its rows to a formatter, a
// file or the standard output.
#include "tools/tvxquery/hooks.h"
#include "files/init.h"
#include "foundation/catalogue.h"
#include "tools/tvxquery/messages.h"
#include "tools/tvxquery/run.h"

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    msg_set_program_table(query_msg_table, query_msg_count);
    return sql_main(argc, argv);
}
