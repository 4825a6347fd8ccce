// tvxdatasrv: the data server that an ODBC driver starts for one connection. It never opens a
// display; its messages go to standard error and its trace file.
#include "files/init.h"
#include "services/tvxdatasrv/server.h"

int main(int argc, char** argv) {
    files_init();
    return odbc_main(argc, argv);
}
