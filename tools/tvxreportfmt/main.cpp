// tvxreportfmt: turns the records of an extraction file into a report by the report
// definition that follows "format is rpt" in a query definition: on the screen, in a spool
// file or as an HTML page.
#include "tools/tvxreportfmt/hooks.h"
#include "tools/tvxreportfmt/messages.h"
#include "tools/tvxreportfmt/start.h"

int main(int argc, char** argv) {
    install_program_hooks();
    return fmt_program_main(argc, argv, rfmt_msg_table, rfmt_msg_count, rfmt_main);
}
