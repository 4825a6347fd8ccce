// Engine main: options, start-up order, the first program level, the entry procedure.
#include "engine/start.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/op_layout.h"
#include "engine/debug.h"
#include "engine/errors.h"
#include "engine/exit.h"
#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/procedure.h"
#include "engine/run_stats.h"
#include "engine/prog_ctx.h"
#include "files/srv.h"
#include "format/bigendian.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/locale.h"
#include "foundation/number.h"
#include "foundation/paths.h"
#include "foundation/release.h"
#include "foundation/signals.h"
#include "foundation/site.h"
#include "foundation/user.h"
#include "screen/collate.h"
#include "screen/key_script.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"
#include "screen/state.h"

// Takes the command line, brings up the terminal and the shared state, and then either gives
// control to an installed server or loads a program and runs its entry procedure. The option loop
// mostly just stores its choices in the variables below, since the level, the user and the screen
// they apply to do not exist yet. The order in engine_main matters: options, key script, screen,
// user, first level, load, run.
extern char** environ;

namespace {

const char* engine_path = "tvxrun";
int32_t opt_timeout = -1;  // minutes; 32 bits, as the countdown in seconds is
char opt_group = 0;
// -1 means not given, so that -s 0 still counts as a request for level 0.
int16_t opt_security = -1;
int16_t opt_input_log = 0;
char opt_data_area[60] = "";
int16_t last_area_state = 0;

int leading_number(const char* s) { return std::atoi(s); }

void early_interrupt(int sig) { tidy_up(sig); }

}  // namespace

void usage() {
    static const char* lines[] = {
        "args = -l          - Log key strokes\n",   "       -c          - Don't check indices on file open\n",
        "       -t mins     - Timeout input\n",     "       -s sec      - Lower security\n",
        "       -g grp      - Set this group code\n", "       -b [tty]    - Run as a batch job\n",
        "       -p file     - Parameters file\n",   "       -i file     - Screen image file\n"};
    std::fprintf(stderr, "Usage: %s [args] [program [parameters]]\n\n", engine_path);
    for (const char* l : lines) std::fputs(l, stderr);
    if (engine_as_server && engine_as_server->usage_line) std::fputs(engine_as_server->usage_line, stderr);
    scr_close();
    // _Exit runs no exit handlers, so the screen is closed by hand first. The text is already out,
    // as stderr is unbuffered.
    std::_Exit(255);
}

int data_area_check() {
    int16_t state = srv_dir_value;
    // A free or read-only data area met again shows nothing; a locked one is refused every time.
    if (state == last_area_state && (state == 0 || state == 2)) return 0;
    last_area_state = state;
    const char* reason = srv_dir_text();
    // A reason takes one more line, and the window starts one row higher to make room: 7 rows from
    // row 16 and 6 rows from row 17 end at the same row.
    scr_window* w = win_create(scr_root, 0x800, reason[0] ? 7 : 6, 79, reason[0] ? 16 : 17, 0);
    if (!w) {
        msg_printf("Error allocating window");
        return -1;
    }
    win_box_i(w, 2, 0, 0, reason[0] ? 7 : 6, 79);
    int result = 0;
    if (state == 2) {
        win_print(w, 0, 2, 2, msg_text(10068));
        win_print(w, 0, 3, 2, msg_text(10069));
    } else if (state == 0) {
        win_print(w, 0, 2, 2, msg_text(10073));
    } else {
        win_print(w, 0, 2, 2, msg_text(10071));
        win_print(w, 0, 3, 2, msg_text(10072));
        result = -1;
    }
    if (state != 0 && reason[0]) {
        char line[128];
        std::snprintf(line, sizeof line, "%s%s", msg_text(10070), reason);
        win_print(w, 0, 4, 2, line);
    }
    win_wait_ok(w);
    win_delete(w);
    return result;
}

int is_beta_release() {
    static int beta = -1;
    // The release text is searched once; later calls return the stored 0 or 1.
    if (beta < 0) beta = std::strstr(tvx_release_text, "BETA") || std::strstr(tvx_release_text, "Beta") ? 1 : 0;
    return beta;
}

void apply_user_options(char group, int security) {
    // The group is judged by the level the user came with, before -s lowers it: a level 9 user
    // with -g A -s 5 gets group A, then level 5 and no developer flag.
    if (group && security_level >= 9) group_letter = group;
    if (security >= 0 && security < security_level) security_level = security;
    developer_flag = security_level >= 9 ? 1 : 0;
    // A developer sees a negative value in an unsigned picture as an error, not without its sign.
    strict_numbers = security_level >= 9;
}

int engine_main(int argc, char** argv) {
    engine_path = argv[0];
    engine_messages_register();
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const char* a = argv[i];
        if (!a[1]) continue;
        for (const char* p = a + 1; *p; ++p) {
            int c = std::tolower(static_cast<unsigned char>(*p));
            // Moves i on while p keeps walking the same cluster, so letters share the arguments
            // behind it in turn: with "-gt A 5", g takes A and t takes 5. With no argument left it
            // ends in usage.
            auto value = [&]() -> const char* {
                if (i + 1 >= argc) usage();
                return argv[++i];
            };
            if (engine_as_server && engine_as_server->option && engine_as_server->option(c, argc, argv, &i)) continue;
            switch (c) {
                case 'b':
                    opt_batch = 1;
                    // The terminal number is optional, so the next argument is skipped when it
                    // consists of digits.
                    if (i + 1 < argc && std::strspn(argv[i + 1], "0123456789") == std::strlen(argv[i + 1])) ++i;
                    break;
                case 'c': opt_no_index_check = 1; break;
                case 'd': std::snprintf(opt_data_area, sizeof opt_data_area, "%s", value()); break;
                case 'g': opt_group = value()[0]; break;
                case 'i': value(); break;
                case 'l': opt_input_log = 1; break;
                case 'p': std::snprintf(opt_params_file, sizeof opt_params_file, "%s", value()); break;
                case 'r': std::snprintf(opt_exit_file, sizeof opt_exit_file, "%s", value()); break;
                case 's': opt_security = static_cast<int16_t>(leading_number(value())); break;
                case 't': opt_timeout = leading_number(value()); break;
                case 'v': break;
                case 'x': value(); break;
                default: usage();
            }
        }
    }
    batch_mode = opt_batch;
    if (!batch_mode) {
        std::string why;
        // Read before scr_open, so that the reason for a bad script is printed on the plain
        // terminal.
        if (key_script_from_env(&why) < 0) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
    }
    scr_open();
    sig_catch(SIGINT, early_interrupt);
    install_root_once();
    if (opt_timeout > 0) input_timeout_minutes = opt_timeout;  // a positive TVXTIMEOUT replaces it
    locale_init();
    stats_init();
    user_identify();
    collate_off();
    // Follows user_identify, because the options are weighed against the security level in force.
    apply_user_options(opt_group, opt_security);
    prog_ctx* level = first_level;
    // The first level has no level above it, so its three links point to itself.
    level->level = level;
    level->tables = level;
    level->running = level;
    level->env_start = environ;
    first_level = level;
    set_level(level);
    if (opt_data_area[0]) {
        std::snprintf(level->data_area, sizeof level->data_area, "%s", opt_data_area);
        scr_set_prog_title(level->data_area, is_beta_release());
    }
    const char* program;
    if (i < argc) {
        program = argv[i];
        // The count leaves out the program name although argv starts with it: "prog a b" gives
        // argc 2 with argv[0] "prog".
        level->argc = static_cast<int16_t>(argc - i - 1);
        level->argv = argv + i;
        if (!batch_mode) {
            // The menu tree's root is captioned with the program's name.
            const char* base = path_last_part(program);
            char caption[100];
            // The caption ends at the first dot: "main.v2.x" becomes "main".
            std::snprintf(caption, sizeof caption, "%.*s", int(std::strcspn(base, ".")), base);
            scr_set_menu_title(caption);
        }
    } else {
        if (!default_task[0]) fatal_error("No default task known for user");
        program = default_task;
        // Static because the level keeps the pointer; the second element stays null and ends the
        // list.
        static char* task_argv[2];
        task_argv[0] = default_task;
        level->argv = task_argv;
    }
    // The file server only when one is configured: without one nothing has failed.
    if (const char* server = std::getenv("TVXSERVER"); server && *server) srv_connect("");
    if (!getcwd(level->cwd, sizeof level->cwd)) level->cwd[0] = 0;
    // serve does not return, so the rest is the ordinary run of one program.
    if (engine_as_server) engine_as_server->serve();
    if (load_program(program, 0, 1) < 0) tidy_up(-1);
    if (opt_input_log) {
        msg_printf("Input logging not implemented");
        tidy_up(-1);
    }
    set_signals();
    status_clear();
    bool debugging = (get_be16(level->ops + OPH_FLAGS) & OPF_DEBUG) != 0;
    if (debugging) debug_program_start();
    uint32_t entry = get_be24(level->ops + OPH_ENTRY);
    // An entry offset of 0 means there is no entry procedure, and the run goes straight to its
    // end.
    if (entry) run_procedure(entry, 0, 0, 0, 0, 0, nullptr);
    if (debugging) debug_program_end();
    // A negative status counts as none set and ends the process with 0.
    int status = prog_exit_status < 0 ? 0 : prog_exit_status;
    tidy_up(status);
}
