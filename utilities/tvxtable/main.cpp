// tvxtable: creates (or resets) or deletes the data file or relational table of a dictionary
// object. With a display it runs inside the application shell; a run that plays a key script
// draws through the recording back end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "utilities/tvxtable/hooks.h"
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "records/init.h"
#include "shell/app.h"
#include "utilities/tvxtable/messages.h"
#include "utilities/tvxtable/table.h"

namespace {

int run_table(int argc, char** argv) { table_main(argc, argv); }

void abort_table(int) { tidy_up(-1); }

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    records_init();
    msg_set_program_table(table_msg_table, table_msg_count);
    return shell_start(argc, argv, run_table, abort_table);
}
