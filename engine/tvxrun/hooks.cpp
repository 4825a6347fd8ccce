// The engine's program hooks: every fatal path of the shared library ends in the engine's
// error report and its ordered end; the command keys reach the screen run time.
#include "engine/tvxrun/hooks.h"

#include <string>
#include <vector>

#include <unistd.h>

#include "engine/errors.h"
#include "engine/init.h"
#include "engine/screen_rt/init.h"
#include "engine/screen_calls.h"
#include "engine/screen_rt/customiser.h"
#include "engine/screen_rt/grid_export.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/process.h"
#include "reports/init.h"
#include "screen/keys.h"
#include "screen/msg.h"

namespace {

// The report manager (F5, Print Reports): bin/tvxspooler of the install root on the last spool
// file written, while the engine waits with its screen suspended.
int run_report_manager() {
    install_root_once();
    std::string program = std::string(tvx_bin_dir()) + "tvxspooler";
    if (access(program.c_str(), X_OK) != 0) {
        msg_printf("The report manager is not installed (%s)", program.c_str());
        status_flush();
        return 0;
    }
    std::vector<const char*> args{program.c_str()};
    const char* spool = reports_last_spool();
    if (spool[0]) args.push_back(spool);
    args.push_back(nullptr);
    run_command_wait(args.data());
    return 0;
}

}  // namespace

void install_program_hooks() {
    program_hooks_install(engine_program_hooks());
    key_commands keys;
    keys.field_help = [] { return screen_run.help(KEY_HELP_SHIFT); };
    keys.context_help = [] { return screen_run.help(KEY_HELP); };
    keys.help_no_dictionary = [] { return screen_run.help(KEY_HELP_CTRL); };
    keys.customise = [] {
        launch_customiser();
        return 0;
    };
    keys.show_session = [] {
        screen_run.session_info();
        return 0;
    };
    keys.quick_links = quick_links_command;
    keys.report_manager = run_report_manager;
    key_commands_install(keys);
}

void start_engine_program() {
    install_program_hooks();
    engine_init();
    screen_rt_init();
    reports_init();
}
