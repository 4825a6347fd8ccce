/*
 * Keeps one global set of program hooks and sends the libraries' fatal errors through it: one hook
 * reports the error, then tidy_up ends the program through another. Before an install, and for
 * function members left null, the entries are defaults that print the missing hook's name and exit
 * with 255. Zero division is the exception: null there means that nothing is done.
 */
#include "foundation/hooks.h"

#include "foundation/catalogue.h"
#include "foundation/memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A hook the program did not install: the internal error on standard error, and the end. It
// does not go through the program's reports: one of those may be what is missing.
[[noreturn]] void missing(const char* what) {
    std::fprintf(stderr, "Internal error - no program hook for %s\n", what);
    // _Exit runs no exit handlers or static destructors and need not flush, so buffered output is
    // written out first.
    std::fflush(nullptr);
    std::_Exit(255);
}

constexpr program_hooks none = {
    [](int) { missing("end_program"); },
    [](const char*, const unsigned char*, int, int) { missing("report_file_error"); },
    [](const char*) { missing("report_run_error"); },
    [](const char*) { missing("report_internal_error"); },
    []() -> int { missing("close_spare_file"); },
    [](int) { missing("load_messages"); },
    [](const char*) { missing("show_failure"); },
    -1,
    nullptr,
};

program_hooks hooks = none;

// Puts the missing hook's end in every member left null.
template <class... F>
void fill_all(program_hooks& h, F program_hooks::*... members) {
    ((h.*members = h.*members ? h.*members : none.*members), ...);
}

}  // namespace

program_hooks program_hooks_common(void (*end)(int), void (*show)(const char*), int failure_code) {
    return {.end_program = end,
            .report_file_error = report_file_error_text,
            .report_run_error = show,
            .report_internal_error = show,
            .close_spare_file = program_closes_no_file,
            .load_messages = msg_load_block_std,
            .show_failure = show,
            .failure_code = failure_code,
            .on_zero_division = nullptr};
}

void program_hooks_install(const program_hooks& installed) {
    hooks = installed;
    // on_zero_division is left out of the list because null is a valid value for it.
    fill_all(hooks, &program_hooks::end_program, &program_hooks::report_file_error, &program_hooks::report_run_error,
             &program_hooks::report_internal_error, &program_hooks::close_spare_file, &program_hooks::load_messages,
             &program_hooks::show_failure);
}

void report_file_error_text(const char* operation, const unsigned char*, int status, int) {
    char text[1024];
    // The cast keeps the low 16 bits as a signed number, so 65535 is shown as -1.
    std::snprintf(text, sizeof text, "I/O error - %s (error=%d)", operation ? operation : "",
                  static_cast<int16_t>(status));
    hooks.show_failure(text);
}

int program_closes_no_file() { return -1; }

void end_program_once(int code, void (*tidy)(int code)) {
    static bool ending = false;
    if (!ending) {
        // Set before tidy runs, so a fault in tidy that comes back here goes straight to the exit.
        ending = true;
        tidy(code);
    }
    std::fflush(nullptr);
    // A code of -1 becomes 255.
    std::_Exit(code & 0xFF);
}

void exit_program(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code & 0xFF);
}

void tidy_up(int code) {
    // The lines after this call run only if the hook returns; a hook that throws leaves tidy_up
    // here.
    hooks.end_program(code);
    std::fprintf(stderr, "Internal error - the program's end returned\n");
    std::fflush(nullptr);
    std::_Exit(code);
}

void io_error(const char* operation, const unsigned char* obj, int status, int show_key) {
    hooks.report_file_error(operation, obj, status, show_key);
    tidy_up(hooks.failure_code);
}

void fatal_error(const char* fmt, ...) {
    // The text lives in this stack frame, so a hook that keeps it must copy it.
    char text[1024];
    TVX_FORMAT_ARGS(text, fmt);
    hooks.report_run_error(text);
    tidy_up(hooks.failure_code);
}

void fatal_msg(const char* fmt, ...) {
    char text[1024];
    TVX_FORMAT_ARGS(text, fmt);
    hooks.report_internal_error(text);
    tidy_up(hooks.failure_code);
}

int free_one_file() { return hooks.close_spare_file(); }

void load_msg_block(int number) { hooks.load_messages(number); }

void zero_division() {
    if (hooks.on_zero_division) hooks.on_zero_division();
}

// Changes only this member of the installed set; a later program_hooks_install overwrites it. The
// returned handler lets a caller restore the old one, as zero_division_scope does.
void (*zero_division_handler(void (*handler)()))() {
    void (*saved)() = hooks.on_zero_division;
    hooks.on_zero_division = handler;
    return saved;
}
