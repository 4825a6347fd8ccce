// The program's main routine: start-up, options and their conflicts, the choice of run, the
// object layer's program level, and the ends that are not a run's own (signals, unexpected
// calls from the shared library).
#include "utilities/tvxtransfer/run.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "files/desc_base.h"
#include "files/srv.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/signals.h"
#include "foundation/user.h"
#include "records/engine_services.h"
#include "records/obj_open.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"

namespace {

// The object layer's view of the program: one level, the copy's, and no interpreter.
rec_level* level_first() { return &cst.level; }
rec_level* level_current() { return &cst.level; }
void level_set(rec_level* level) {
    op_table_base = level->ops;
    data_base = level->data;
}
int no_run_ops(uint32_t) { abort_copy(5); }
unsigned char* no_field_addr(unsigned char*, uint32_t, uint32_t, const unsigned char*) { abort_copy(2); }
void no_join_field(uint32_t, const unsigned char*) {}
int no_on_error(uint32_t) { abort_copy(3); }
int32_t no_curr_sub() { abort_copy(4); }
void no_set_curr_sub(int32_t) { abort_copy(6); }
const char* no_stmt_name() { return nullptr; }
int no_index_check() { return 0; }

void install_level() {
    engine_services s{};
    s.first_level = level_first;
    s.current_level = level_current;
    s.set_level = level_set;
    s.run_ops = no_run_ops;
    s.field_addr = no_field_addr;
    s.join_field = no_join_field;
    s.on_error_match = no_on_error;
    s.curr_sub = no_curr_sub;
    s.set_curr_sub = no_set_curr_sub;
    s.stmt_name = no_stmt_name;
    s.no_index_check = no_index_check;
    engine_services_install(s);
}

}  // namespace

void abort_copy(int n) {
    copy_print("%s (%d)", msg_text(14104), n);
    tidy_up(2);
}

void copy_signal(int sig) {
    if (cset.process_count >= 2) wait_child_copies(true);
    copy_blank();
    copy_print("%s %d", msg_text(14102), sig);
    tidy_up(2);
}

void copy_main(int argc, const char* const* argv) {
    cst.screen_open = false;
    sig_catch(SIGINT, copy_signal);
    sig_catch(SIGTERM, copy_signal);
    install_root_once();
    user_identify();
    char b[4096];
    cst.cur_dir = getcwd(b, 260) ? b : ".";
    set_cur_dir(cst.cur_dir.c_str());
    srv_getcwd();
    if (std::getenv("TVXSERVER") && *std::getenv("TVXSERVER")) srv_connect(nullptr);
    if (remote_mode > 0) {
        open_copy_screen();
        copy_print("%s", msg_text(14002));
        tidy_up(2);
    }
    install_level();
    cset.pause_mode = 0;
    int bad = parse_copy_options(argc, argv, cset);
    if (cset.batch) batch_mode = 1;
    open_copy_screen();
    if (bad) show_usage_and_exit();
    if (cset.unload && (cset.update_run || cset.area_copy)) show_usage_and_exit();
    if (cset.load_kind && cset.area_copy) show_usage_and_exit();
    if (cset.dict_name.empty()) {
        const char* d = std::getenv("TVXDICT");
        cset.dict_name = d ? d : "";
    }
    if (cset.update_run || cset.unload) dictionary_run();
    if (cset.area_copy) {
        if (cset.words.empty() || cset.words.size() > 2) show_usage_and_exit();
        if (cset.words.size() == 2) copy_data_area(cset.words[0], cset.words[1]);
        copy_data_area(cst.cur_dir, cset.words[0]);
    }
    single_copy();
}
