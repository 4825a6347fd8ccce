// The message area (a paged list of lines below the heading), passing progress lines, the log
// file with its generations, the heading and the usage screen.
#include "utilities/tvxtransfer/run.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/memory.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"

// Writes the messages of a run to two places, the program window and the log, and keeps the row
// counter that both the page turning and the passing lines depend on. A message takes the next
// row, is printed there and then goes to the log if one is open. In a child copy the window is
// left alone, so its messages reach the user only through its log file, which the parent reads
// back.
copy_settings cset;
copy_state cst;

namespace {

constexpr int FIRST_ROW = 3;
constexpr int FULL_AT = 21;

bool child() { return !cset.child_file.empty(); }

}  // namespace

void open_copy_screen() {
    if (cst.screen_open) return;
    scr_open();
    cst.screen_open = true;
    cst.window = win_create(nullptr, 2048, scr_max_rows() > 1 ? 23 : 23, 80, 0, 0);
    if (cst.window) {
        win_set_title(cst.window, "TVXTRANSFER");
        win_clear(cst.window);
    }
}

void copy_wait_ok() {
    if (cst.window && !batch_mode) win_wait_ok(cst.window);
}

void clear_message_area() {
    if (cst.window && !child()) win_clear_area_i(cst.window, FIRST_ROW, 0, 20, 80, 0);
    cst.line = FIRST_ROW;
}

namespace {
// The next row of the message area, turning the page when it is full.
int next_row() {
    int row = cst.line++;
    if (row >= FULL_AT) {
        if (!child() && (cset.pause_mode == 0 || cst.errors_shown || cst.object_fatal)) copy_wait_ok();
        clear_message_area();
        row = cst.line++;
    }
    return row;
}
}  // namespace

void copy_print(const char* fmt, ...) {
    char text[200];
    TVX_FORMAT_ARGS(text, fmt);
    // An empty text takes neither a row nor a log line, which is why copy_blank passes a single
    // space.
    if (!text[0]) return;
    int row = next_row();
    if (!child() && cst.window) win_print(cst.window, 0, row, 0, text);
    log_line(text);
}

// The row counter stays where it is, so the next printed line takes the same row. Nothing goes to
// the log.
void copy_show(const char* fmt, ...) {
    char text[200];
    TVX_FORMAT_ARGS(text, fmt);
    if (!text[0] || child() || !cst.window) return;
    win_clear_area_i(cst.window, cst.line, 0, 1, 80, 0);
    win_print(cst.window, 0, cst.line, 0, text);
}

void copy_blank() { copy_print(" "); }

void log_line(const char* text) {
    if (!cst.log) return;
    std::fputs(text, cst.log);
    std::fputc('\n', cst.log);
}

void log_time(int msg) {
    if (!cst.log) return;
    std::time_t now = std::time(nullptr);
    char when[64];
    std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", std::localtime(&now));
    std::fprintf(cst.log, "%s %s\n", msg_text(msg), when);
}

void rotate_logs(const std::string& dir) {
    namespace fs = std::filesystem;
    std::string base = (dir.empty() ? std::string(".") : dir) + "/tvxtransfer.log";
    std::error_code ec;
    fs::remove(base + "9", ec);
    // Works from the highest digit down so that each target name has just been vacated: log8
    // becomes log9, log7 becomes log8, and last the plain name becomes log1. The other order would
    // push one file through all the names.
    for (int n = 9; n >= 1; --n) {
        std::string from = n == 1 ? base : base + std::to_string(n - 1);
        if (fs::exists(from, ec)) fs::rename(from, base + std::to_string(n), ec);
    }
}

bool open_log(const std::string& path, bool rotate) {
    if (rotate) {
        std::string dir = std::filesystem::path(path).parent_path().string();
        rotate_logs(dir);
    }
    cst.log = std::fopen(path.c_str(), "w");
    return cst.log != nullptr;
}

void show_heading(int title_msg) {
    if (!cst.window) return;
    win_clear(cst.window);
    win_print(cst.window, SO_BOLD | SO_UNDERLINE | SO_DIM, 0, 1, msg_text(title_msg));
    char text[300];
    std::snprintf(text, sizeof text, "Dict: %s", cset.dict_name.c_str());
    // Keeps the right end of the line in place: "Dict: " has 6 characters, so a name of 10 starts
    // the line at column 62 and ends it at 77. A name longer than 72 starts at column 0.
    int col = 72 - static_cast<int>(cset.dict_name.size());
    win_print(cst.window, SO_RIGHT, 0, col < 0 ? 0 : col, text);
    std::snprintf(text, sizeof text, "%s %s", msg_text(5000), cst.cur_dir.c_str());
    col = 67 - static_cast<int>(cst.cur_dir.size());
    win_print(cst.window, 0, 1, col < 0 ? 0 : col, text);
    cst.line = FIRST_ROW;
}

void show_usage_and_exit() {
    open_copy_screen();
    if (cst.window) {
        win_clear(cst.window);
        win_print(cst.window, 0, 0, 0, msg_text(14015));
        win_print(cst.window, 0, 2, 0, "tvxtransfer [-d dict] [-w dir] [-c <n>] [-rstmnNpb] [-] <source> [-] <dest>");
        win_print(cst.window, 0, 3, 0,
                  "tvxtransfer [-d dict] [-w dir] [-c <n>] [-tspvb] [-u|y|Y|i|x|l] [num-procs] [objects]");
        win_print(cst.window, 0, 4, 0, "tvxtransfer [-d dict] [-w dir] [-c <n>] -z [src-dir] dest-dir");
    }
    cset.pause_mode = 0;
    tidy_up(2);
}

void copy_exit(int code) { tidy_up(code); }
