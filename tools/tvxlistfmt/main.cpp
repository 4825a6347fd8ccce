// tvxlistfmt: lists the records of an extraction file by the list statements that follow
// "format is lst" in a query definition: on the screen, in a spool file or as an HTML page.
#include <cstdio>
#include <string>

#include "tools/tvxlistfmt/hooks.h"
#include "files/init.h"
#include "foundation/catalogue.h"
#include "screen/key_script.h"
#include "tools/tvxlistfmt/messages.h"
#include "tools/tvxlistfmt/start.h"

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    msg_set_program_table(lfmt_msg_table, lfmt_msg_count);
    // The setting kept for tests: a key script played on the recording back end.
    std::string why;
    if (key_script_from_env(&why) < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        return 1;
    }
    lfmt_main(argc, argv);
}
