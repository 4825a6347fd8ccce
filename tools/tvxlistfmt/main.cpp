// tvxlistfmt: lists the records of an extraction file by the list statements that follow
// "format is lst" in a query definition: on the screen, in a spool file or as an HTML page.
#include "tools/tvxlistfmt/hooks.h"
#include "tools/tvxlistfmt/messages.h"
#include "tools/tvxlistfmt/start.h"

int main(int argc, char** argv) {
    install_program_hooks();
    return fmt_program_main(argc, argv, lfmt_msg_table, lfmt_msg_count, lfmt_main);
}
