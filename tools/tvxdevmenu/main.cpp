// tvxdevmenu: the development menu. Start-up: the screen, the install root, the user, the
// settings from the environment, the options, the mode and the work file; then the browser
// until Escape, and the work file written back. With a display it runs in the application
// shell's window; with TVXKEYSCRIPT set it plays a key script on the recording back end.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/signals.h"
#include "foundation/site.h"
#include "foundation/user.h"
#include "screen/init.h"
#include "screen/msg.h"
#include "screen/screen.h"
#include "shell/app.h"
#include "tools/tvxdevmenu/hooks.h"
#include "tools/tvxdevmenu/messages.h"
#include "tools/tvxdevmenu/screens.h"

namespace {
// The site's administrator: the login name that TVXADMINUSER names gets the full command set.
void apply_administrator() {
    const char* admin = std::getenv("TVXADMINUSER");
    if (admin && *admin && strcasecmp(admin, login_name) == 0) dm.perms |= PERM_SHELL | PERM_QUERY | PERM_4GL;
}

int menu_main(int argc, char** argv) {
    std::string program = argc > 0 ? argv[0] : "tvxdevmenu";
    sig_catch(SIGINT, [](int) { tidy_up(0); });
    scr_open();
    dm_screen_open = true;
    locale_init();
    user_identify();
    // The environment table children receive: this process's, site settings included.
    dm_reset();
    dm.program_name = program;
    dm.install_dir = tvx_root();
    dm.perms = permission_bits;
    dm.security = security_level;
    apply_administrator();
    dm_read_environment();
    set_cur_dir(dm.data_dir.c_str());
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    int code = dm_parse_options(args);
    if (code != 0) {
        status_flush();
        tidy_up(-1);
    }
    if (!dm.work_file_name.empty()) dm_load_work_file(dm.work_file_name);
    dm_file_browser();
    if (!dm.work_file_name.empty()) dm_save_work_file(dm.work_file_name);
    tidy_up(0);
}
}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    dm_messages_register();
    screen_init();
    // A key script that cannot be read: its reason alone, and status 255.
    return shell_start(argc, argv, menu_main, [](int) { tidy_up(0); },
                       {.name_program = false, .script_status = 255});
}
