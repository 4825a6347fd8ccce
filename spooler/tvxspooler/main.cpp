// tvxspooler: the print spooler and report manager. The batch modes never open a display.
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/install.h"
#include "spooler/messages.h"
#include "spooler/tvxspooler/spooler_main.h"

int main(int argc, char** argv) {
    files_init();
    msg_set_program_table(spool_msg_table, spool_msg_count);
    return spool_main(argc, argv);
}
