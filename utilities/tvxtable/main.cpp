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
#include "screen/key_script.h"
#include "shell/app.h"
#include "utilities/tvxtable/messages.h"
#include "utilities/tvxtable/table.h"

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

int run_table(int argc, char** argv) { table_main(argc, argv); }

void abort_table(int) { tidy_up(-1); }

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    records_init();
    msg_set_program_table(table_msg_table, table_msg_count);
    std::string why;
    int script = key_script_from_env(&why);
    if (script < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        return 1;
    }
    if (script == 0 && (env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("QT_QPA_PLATFORM")))
        shell_run(argc, argv, run_table, abort_table);
    table_main(argc, argv);
}
