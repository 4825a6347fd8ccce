// The screen painter's driver: it checks its arguments and the dictionary environment, makes
// the work copy of the source, reads the file's objects, lists them, and at the end asks
// whether to keep the changes; every end goes through the program's tidy_up.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "files/dict.h"
#include "files/init.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/paths.h"
#include "foundation/signals.h"
#include "foundation/user.h"
#include "frontend/diag.h"
#include "screen/input.h"
#include "screen/key_script.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/browser.h"
#include "tools/tvxscrdesign/driver.h"
#include "tools/tvxscrdesign/loader.h"
#include "tools/tvxscrdesign/messages.h"
#include "tools/tvxscrdesign/model.h"
#include "tools/tvxscrdesign/reader.h"
#include "tools/tvxscrdesign/session.h"
#include "tools/tvxscrdesign/workfiles.h"

namespace painter {

painter_session session;

namespace {

void show_status(const char* text) { status_show(text); }
void show_error(const char* text) { status_show(text); }
void diag_to_status(const char* text) {
    if (text && *text && std::strcmp(text, "\n") != 0 && std::strcmp(text, "\n\n") != 0) status_show(text);
}

[[noreturn]] void usage(const char* program) {
    msg_printf("%s: %s [-I] file.spl, %s", msg_text(19126), program, msg_text(19238));
    msg_printf("%s: %s [-S] file.spl, %s", msg_text(19126), program, msg_text(19239));
    tidy_up(-1);
}

bool ask_paint() { return ask_box(msg_text(19032), 0, msg_text(19147)) == 0; }

}  // namespace

int paint_main(int argc, char** argv) {
    scr_open();
    session.main_window = scr_default_window(msg_text(19157));
    painter_out = {show_status, show_error};
    diag_out = diag_to_status;
    ask_paint_anyway = ask_paint;
    std::string file;
    if (argc == 2) {
        rd.skip_includes = ask_box(msg_text(19032), 0, msg_text(19240)) == 0;
        file = argv[1];
    } else if (argc == 3 && std::strlen(argv[1]) >= 2 && (argv[1][1] == 'S' || argv[1][1] == 'I')) {
        rd.skip_includes = argv[1][1] == 'S';
        file = argv[2];
    } else {
        usage(argv[0]);
    }
    user_identify();
    set_cur_dir_to_cwd();
    if (!dict_named_in_env()) {
        msg_printf("%s", msg_text(19121));
        tidy_up(-1);
    }
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".spl") != 0) file += ".spl";
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        msg_printf("%s: %s", file.c_str(), msg_text(19242));
        tidy_up(-1);
    }
    if (access(file.c_str(), R_OK | W_OK) != 0) {
        msg_printf("%s: %s", msg_text(19122), file.c_str());
        tidy_up(-1);
    }
    // Display settings: the expert's canvas has one row more.
    pm.max_row = expert_mode ? 22 : 21;
    pm.right_col = 79;
    session.source = file;
    std::string work = work_copy_name(file);
    if (!make_work_copy(file, work)) tidy_up(-1);
    session.work = work;
    // An interrupt ends the painter through tidy_up (at the next safe point), work copy and all.
    sig_catch(SIGINT, [](int) { tidy_up(-1); });
    painter_source_name = file;
    // The dictionaries describe the fields the program does not define itself; without them
    // such fields are unknown, and the painter goes on.
    dict_quiet = 1;
    if (open_dictionaries(nullptr, 1) != 0) status_show(msg_text(19182));
    status_show(msg_text(19144));
    // The parsing note goes once the file is read; errors found leave their own lines.
    if (scan_file(session.work)) status_show("");
    ed.window = session.main_window;
    if (pm.objects.size() == 1) {
        // A single object is painted at once, and what was saved goes back without a question.
        paint_object(0);
        if (session.changed && !save_work_copy(session.work, session.source)) tidy_up(-1);
        session.changed = false;
        tidy_up(0);
    }
    if (pm.objects.empty()) status_show(msg_text(19181));
    for (int abandoned = 0;;) {
        list_objects();
        if (!session.changed) break;
        int answer = ask_box(msg_text(19032), 0, msg_text(19125));
        if (answer == 0) {
            if (!save_work_copy(session.work, session.source)) tidy_up(-1);
            session.changed = false;
            break;
        }
        if (answer == 1) {
            session.changed = false;
            break;
        }
        if (++abandoned > 1) break;
    }
    tidy_up(0);
}

}  // namespace painter
