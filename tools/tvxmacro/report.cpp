/*
 * Prints each message with the current source position, copies it to an error file and counts
 * errors apart from warnings. The error file is made at the first message, so a run without
 * messages creates none. fatal() reports in the same way and then throws macro_fatal for the
 * caller to catch.
 */
#include "tools/tvxmacro/report.h"

#include "tools/tvxmacro/input.h"
#include "tools/tvxmacro/options.h"
#include "tools/tvxmacro/output.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int messages_per_pause = 20;

std::string err_path;
std::FILE* err_file = nullptr;
bool err_tried = false;
int errors = 0;
int since_pause = 0;

void pause_for_enter() {
    since_pause = 0;
    if (opt.no_pause) return;
    std::fputs("\nPress <ENTER>", stdout);
    std::fflush(stdout);
    // End of input also ends the wait, so a closed standard input cannot hang the run.
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
    }
}

}  // namespace

void report_set_error_file(const std::string& path) { err_path = path; }

std::string format_text(const char* fmt, ...) {
    char buf[1200];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

void report(const std::string& text) {
    out_flush_console();
    const source_file& f = in_cur();
    std::string line = f.name + ", # line " + std::to_string(f.line) + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (!err_path.empty() && !err_tried) {
        // Set before opening, so a file that cannot be made is complained of once and not at each
        // message.
        err_tried = true;
        err_file = std::fopen(err_path.c_str(), "wb");
        if (!err_file) std::printf("can't creat %s\n", err_path.c_str());
    }
    if (err_file) {
        std::fwrite(line.data(), 1, line.size(), err_file);
        std::fflush(err_file);
    }
    if (text.rfind("(warning)", 0) != 0) ++errors;
    if (++since_pause == messages_per_pause) pause_for_enter();
}

void fatal(const std::string& text, int code) {
    report(text);
    throw macro_fatal{code};
}

int error_count() { return errors; }

void report_finish() {
    if (err_file) {
        std::fclose(err_file);
        err_file = nullptr;
    }
    // After exactly 20 messages the count is already back at 0, and no second pause follows.
    if (since_pause > 0) pause_for_enter();
}
