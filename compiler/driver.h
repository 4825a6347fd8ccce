// The compiler's driver: options, the per-file loop with its recovery point, registration in
// the dictionary, the compilation summary and the start-up self-check.
#pragma once

#include <string>
#include <vector>

#include "frontend/diag.h"  // compile_exit_status

constexpr int MAX_INCLUDE_DIRS = 10;
constexpr int COMPILE_NAME_SIZE = 260;  // file names: 259 characters and a NUL

// Options of the run.
struct compile_options {
    bool relax_layout = false;  // -c
    bool debug = false;         // -d
    bool no_info = false;       // -i
    bool line_mode = false;     // -l
    bool no_dict = false;       // -n
    bool summary = false;       // -s
    bool test_only = false;     // -t
    bool no_warnings = false;   // -w
    std::string sys_dict;       // -g
    std::string user_dict;      // -u
    std::string out_dir;        // -o
    std::string system_name;    // -p
    bool has_system_name = false;
    int trace = 0;              // -x
    std::vector<std::string> includes;  // -I, then TVXCOMPILEINC
    bool includes_dropped = false;      // more than MAX_INCLUDE_DIRS were given
    std::vector<std::string> files;     // source files in command-line order
};
extern compile_options copts;
extern const char* compiler_prog_name;  // argv[0], for messages

// Parses the arguments after argv[0]: 0, or -1 when the usage text is due.
int parse_compile_options(int argc, char** argv, compile_options& out);

// The program main: returns only through tidy_up; the exit code follows the first-error value of
// the last file compiled (compile_exit_status).
[[noreturn]] void compiler_main(int argc, char** argv);
// Prints the usage text and ends with -1.
[[noreturn]] void compiler_usage();

// 0 when the record layouts are byte-exact and the big-endian packers work, -1 otherwise.
int check_struct_sizes();
// The -p registration, run after a clean compilation before the table is written.
void register_program();
// The summary of the file just compiled into the compiler window.
void compile_summary(long seconds);
// With -x 99 after an error-free file: the opcode counts into "tvxcompile.out".
void write_op_counts();

// Recovery point of the per-file loop: 0 none, 1 compiling, 2 closing and writing.
extern int recovery_phase;
// Thrown by tidy_up(-1) while the recovery point is armed; caught by the per-file loop.
struct compile_recovery {
    int phase;
};
// Bytes written into the table of the last file (both areas).
extern long table_bytes_written;
