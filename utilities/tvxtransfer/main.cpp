// tvxtransfer: copies the records of objects between data files, relational tables, flat
// files and unload files, converting each field through the dictionary.
#include "utilities/tvxtransfer/hooks.h"
#include "files/init.h"
#include "foundation/catalogue.h"
#include "records/init.h"
#include "utilities/tvxtransfer/messages.h"
#include "utilities/tvxtransfer/run.h"

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    records_init();
    msg_set_program_table(copy_msg_table, copy_msg_count);
    copy_main(argc, argv);
}
