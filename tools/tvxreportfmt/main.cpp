// tvxreportfmt: turns the records of an extraction file into a report by the report
// definition that follows "format is rpt" in a query definition: on the screen, in a spool
// file or as an HTML page.
#include <cstdio>
#include <string>

#include "tools/tvxreportfmt/hooks.h"
#include "files/init.h"
#include "foundation/catalogue.h"
#include "screen/key_script.h"
#include "tools/tvxreportfmt/messages.h"
#include "tools/tvxreportfmt/start.h"

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    msg_set_program_table(rfmt_msg_table, rfmt_msg_count);
    // The setting kept for tests: a key script played on the recording back end.
    std::string why;
    if (key_script_from_env(&why) < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        return 1;
    }
    rfmt_main(argc, argv);
}
