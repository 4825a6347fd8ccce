// Run-time error reports in the error window and "error.log".
#include "engine/errors.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/debug.h"
#include "engine/exit.h"
#include "engine/interp.h"
#include "engine/prog_ctx.h"
#include "engine/screen_calls.h"
#include "files/sql_build.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/error_text.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "foundation/picture.h"
#include "foundation/user.h"
#include "records/obj_close.h"
#include "records/obj_info.h"
#include "records/obj_open.h"
#include "records/obj_locks.h"
#include "screen/gui.h"
#include "screen/input.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"

int16_t report_in_progress = 0;
int16_t fault_state = 0;
int16_t io_interrupted = 0;
int16_t rollback_in_progress = 0;
int16_t txn_rolled_back = 0;
int16_t developer_flag = 0;

namespace {

scr_window* err_window = nullptr;
int err_row = 0;
FILE* err_log = nullptr;
char log_path[TVX_PATH_MAX + 16];

void make_window() {
    if (err_window) return;
    int rows, cols;
    screen_extent(&rows, &cols);
    err_window = win_create(scr_root, 0x800, rows - 1, cols, 0, 0);
    err_row = 0;
}

// Without batch mode and without a display nobody sees the error window: its lines go to
// standard error as well, as a batch run's go to the batch log.
bool no_display() { return !batch_mode && !gui_get_backend(); }

void window_line(const char* text) {
    if (!err_window) return;
    if (no_display()) std::fprintf(stderr, "%s\n", text);
    int last = err_window->height_c - 1;
    if (!batch_mode && err_row >= last) return;
    if (*text) win_print(err_window, 0, err_row, 0, text);
    ++err_row;
}

void time_text(char* out, size_t n) {
    time_t now = time(nullptr);
    char buf[32];
    ctime_r(&now, buf);
    buf[24] = 0;
    std::snprintf(out, n, "%s", buf);
}

// The key lines of an I/O error: each part of the current key with its value in the record.
void io_error_key(const unsigned char* obj) {
    err_printf(1, "KEY IS:\n");
    obj_info* info = obj_state(obj);
    for (uint32_t k = get_be24(obj + OBJ_KEYS); k; k = get_be24(op_table_base + k + KEY_NEXT)) {
        const unsigned char* key = op_table_base + k;
        if (key[KEY_NUMBER] != info->cur_key) continue;
        for (uint32_t p = get_be24(key + KEY_PARTS); p; p = get_be24(op_table_base + p + KPART_NEXT)) {
            uint32_t fld = get_be24(op_table_base + p + KPART_FIELD);
            const unsigned char* f = op_table_base + fld;
            uint16_t size = static_cast<uint16_t>(get_be16(f + FD_SIZEWORD)) & 0x7FFF;
            if (!(size & 0x7800) && size > 49) size = 49;
            const unsigned char* value = current_level->data + get_be24(obj + OBJ_RECORD) +
                                         rec_offs(uint32_t(obj - op_table_base), fld);
            char text[300];
            int n = fmt_field(text, value, size, f[FD_TYPE]);
            text[n > 0 && n < 299 ? n : 0] = 0;
            uint32_t name = get_be24(f + FD_NAME);
            err_printf(1, "%s: %s\n", table_text(name), text);
        }
        break;
    }
}

void guard() {
    if (report_in_progress) tidy_up(-1);
    report_in_progress = 1;
}

}  // namespace

void screen_extent(int* rows, int* cols) {
    *rows = scr_default ? scr_default->height_c + 1 : SCR_NOMINAL_ROWS;
    *cols = scr_default ? scr_default->width_c : SCR_NOMINAL_COLS;
}

void err_window_blank() { window_line(""); }

void close_error_log() {
    if (err_log) std::fclose(err_log);
    err_log = nullptr;
}

void err_printf(int indent, const char* fmt, ...) {
    char text[2048];
    int n = 0;
    for (int i = 0; i < indent && i < 8; ++i) text[n++] = '\t';
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text + n, sizeof text - n, fmt, ap);
    va_end(ap);
    if (err_log) {
        std::fputs(text, err_log);
        std::fflush(err_log);
    }
    // The window shows the text line by line; the tabs become blanks.
    char line[2048];
    size_t k = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            line[k] = 0;
            window_line(line);
            k = 0;
        } else if (k + 1 < sizeof line) {
            line[k++] = *p == '\t' ? ' ' : *p;
        }
    }
    if (k) {
        line[k] = 0;
        window_line(line);
    }
}

void log_error(int mode) {
    if (cur_prog && cur_prog->running && cur_prog->running != current_level) set_level(cur_prog->running);
    if (interrupt_state < 0) scr_clear_alarm();
    txn_rolled_back = 0;
    if (!rollback_in_progress && fault_state != -1 && in_transaction()) {
        txn_rolled_back = 1;
        status_clear();
        make_window();
        win_clear(err_window);
        err_row = 0;
        win_print(err_window, 0x80, 0, 0, "*** Rolling back current transaction ***");
        if (no_display()) std::fprintf(stderr, "*** Rolling back current transaction ***\n");
        rollback_in_progress = 1;
        rollback_trans();
        rollback_in_progress = 0;
    }
    if (!io_interrupted && !fault_state) {
        if (first_level && first_level->ops) close_all_objects(1);
        close_error_log();
    }
    if (mode == -1) return;
    status_flush();
    if (err_window) {
        win_clear(err_window);
        err_row = 0;
    }
    char when[32];
    time_text(when, sizeof when);
    const char* tty = isatty(2) ? ttyname(2) : nullptr;
    std::snprintf(log_path, sizeof log_path, "%serror.log", tvx_net_lib_dir());
    err_log = std::fopen(log_path, "a");
    if (!err_log) {
        msg_printf("Can't open error log file '%s' (errno=%d)", log_path, errno);
        std::snprintf(log_path, sizeof log_path, "%serror.log", tvx_lib_dir());
        err_log = std::fopen(log_path, "a");
    }
    if (err_log) {
        std::fprintf(err_log, "================================================\n");
        std::fprintf(err_log, "USER: %s, TTY: %s, TIME: %s\n", login_name, tty ? tty : "", when);
        std::fflush(err_log);
    }
    make_window();
}

void error_box() {
    if (err_window) {
        char line[100];
        std::snprintf(line, sizeof line, "USER: %s", login_name);
        window_line("");
        window_line(line);
    }
    if (current_level && cur_prog && cur_prog->cwd[0]) err_printf(0, "CURRENT WORKING DIRECTORY: %s\n", cur_prog->cwd);
    window_line("");
    if (cur_prog && cur_prog->table_path[0]) {
        if (fault_state == -1) {
            err_printf(0, "PROGRAM %s:\n", cur_prog->table_path);
        } else {
            err_printf(0, "PROGRAM TRACE BACK OF %s:\n", cur_prog->table_path);
            prog_ctx* named = cur_prog;
            for (proc_frame* f = cur_prog->stack; f; f = f->previous) {
                prog_ctx* t = f->table ? f->table : cur_prog;
                if (t != named) {
                    err_printf(1, "%s:\n", t->table_path);
                    named = t;
                }
                if (t->ops && f->procedure) {
                    uint32_t name = get_be24(t->ops + f->procedure + PROC_NAME);
                    err_printf(2, "%s\n", name ? reinterpret_cast<const char*>(t->ops + name) : "");
                }
            }
            if (cur_prog->argc > 0) {
                char list[128];
                screen_run.parameters_text(cur_prog, list, 60);
                window_line("");
                err_printf(0, "PARAMETERS: %s\n", list);
            }
            if (cur_prog->caller) err_printf(0, "CALLING PROGRAM: %s\n", cur_prog->caller->table_path);
        }
    } else {
        err_printf(0, "NO ACTIVE PROCEDURE\n");
    }
    if (txn_rolled_back) {
        window_line("");
        err_printf(0, "Current transaction rolled back\n");
    }
    close_error_log();
    // An error inside the debugger itself does not open it again.
    if (fault_state == 0 && !tidy_entered && !debugger_active && current_level && current_level->ops &&
        (get_be16(current_level->ops + OPH_FLAGS) & OPF_DEBUG)) {
        // A program compiled for debugging opens the debugger at the last statement reached.
        report_in_progress = 0;
        debug_command(display_cursor, nullptr);
    } else if (!batch_mode && interrupt_state == 0 && err_window) {
        win_print(err_window, 0x20, err_window->height_c - 1, 53, "Enter Y to acknowledge:");
        for (int i = 0; i < 11; ++i) {
            char answer[2] = " ";
            if (screen_run.ask_char(err_window, err_window->height_c - 1, 77, answer,
                               "You must enter 'Y' to acknowledge the error") == 1 &&
                (answer[0] == 'Y' || answer[0] == 'y'))
                break;
        }
    }
    if (err_window) {
        win_clear(err_window);
        win_delete(err_window);
        err_window = nullptr;
    }
    tidy_up(-1);
}

void err_report(const char* head, const char* text) {
    guard();
    log_error(1);
    err_printf(0, "%s", head);
    window_line("");
    if (text) err_printf(0, "%s\n", text);
    error_box();
}

void err_io_report(const char* operation, const unsigned char* obj, int status, int key_flag) {
    guard();
    if (status == -1) status = current_error_status();
    log_error(1);
    err_printf(0, "***  I/O ERROR  ***\n");
    window_line("");
    err_printf(0, "I/O OPERATION: %s\n", operation ? operation : "");
    err_printf(0, "ERROR STATUS: %s\n", file_error_report(status));
    if (obj && current_level && current_level->objects) {
        obj_info* info = obj_state(obj);
        char name[261] = "";
        uint32_t file = get_be24(obj + OBJ_FILE);
        const char* given = !info->open_name.empty() ? info->open_name.c_str()
                             : table_text(file);
        expand_path_vars(given, name, sizeof name);
        err_printf(0, "OBJECT NAME: %s\n", obj_name(obj));
        err_printf(0, "FILE NAME: %s", name);
        int letter = obj_kind(obj, info);
        if (letter == 'I' || letter == 'D') err_printf(0, " (%s)", sql_table_name(name));
        if (!(info->state & OST_NO_VERSION)) {
            int v = obj[OBJ_VERSION];
            err_printf(0, "\nVERSION CHAR: %c\n", v < 32 ? '?' : v);
        } else {
            err_printf(0, "\n");
        }
        int type = obj[OBJ_FILE_TYPE];
        if (type == 'I' || type == 'M') err_printf(0, "INDEX NO.: %d\n", info->cur_key);
        if ((key_flag && type == 'I') || type == 'M') io_error_key(obj);
    }
    error_box();
}

void subscript_error(uint32_t fld, long value) {
    guard();
    log_error(1);
    err_printf(0, "***  SUBSCRIPTING ERROR  ***\n");
    window_line("");
    uint32_t name = get_be24(op_table_base + fld + FD_NAME);
    err_printf(0, "FIELD: %s\n", table_text(name));
    err_printf(0, "SUBSCRIPTED VALUE: %ld\n", value);
    error_box();
}

void app_abort(const char* text) {
    guard();
    log_error(1);
    if (err_window) {
        win_delete(err_window);
        err_window = nullptr;
    }
    err_printf(0, "***  APPLICATION ABORT  ***\n");
    err_printf(0, "MESSAGE: %s\n", text);
    close_error_log();
    tidy_up(-1);
}

void zero_divide() {
    if (!developer_flag) return;
    err_report("***  ZERO DIVIDE  ***\n", nullptr);
}

program_hooks engine_program_hooks() {
    auto run_error = [](const char* text) { err_report("***  MISCELLANEOUS ERROR  ***\n", text); };
    program_hooks h = program_hooks_common(engine_tidy_up, run_error);
    h.report_file_error = err_io_report;
    h.report_internal_error = [](const char* text) { err_report("***  PROGRAM EXECUTION ERROR  ***\n", text); };
    h.close_spare_file = [] {
        free_file_slot(1, 0);
        return 0;
    };
    return h;
}
