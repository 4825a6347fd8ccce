// tvxdatasrv: the data server that an ODBC driver starts for one connection. It never opens a
// display; its messages go to standard error and its trace file.
#include "services/tvxdatasrv/hooks.h"
#include "files/init.h"
#include "records/init.h"
#include "services/tvxdatasrv/evaluate.h"
#include "services/tvxdatasrv/server.h"
#include "services/tvxdatasrv/sql_services.h"

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    records_init();
    datasrv::install_engine_hooks();
    sql_services_install(data_server_services());
    return odbc_main(argc, argv);
}
