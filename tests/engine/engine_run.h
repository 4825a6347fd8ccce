// Runs the real compiler and engine of the install tree on programs in a private install root
// (its own user file and "error.log"), and reads what they left.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/support.h"

// A number of units with `places` decimals as the -p file shows it: no trailing zeros after the
// point, no point for a whole one.
inline std::string shown_units(long long units, int places) {
    long long scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    long long whole = std::llabs(units) / scale, frac = std::llabs(units) % scale;
    std::string text = (units < 0 ? "-" : "") + std::to_string(whole);
    if (frac) {
        std::string f = std::to_string(frac + scale).substr(1);
        while (f.back() == '0') f.pop_back();
        text += "." + f;
    }
    return text;
}

struct run_result {
    int status = 0;       // exit status of tvxrun (0 to 255)
    std::string output;   // standard output and error
    std::string params;   // the -p file
};

class engine_root {
public:
    // level: the security level of the user who runs the programs.
    explicit engine_root(int level = 9);
    // Compiles source (a file under dir()) with tvxcompile: its exit status.
    int compile(const std::string& source);
    // Writes text into dir()/name.spl and compiles it: tvxcompile's exit status.
    int compile_text(const std::string& name, const std::string& text);
    // Copies a program of the test folder (its path under the folder) into dir() and compiles it:
    // tvxcompile's exit status.
    int compile_test_program(const std::string& source);
    // compile_test_program, with a failure that names the program and shows the compiler's
    // error and listing files when it does not compile: whether it compiled.
    bool compiled_test_program(const std::string& source);
    // tvxrun -b [-r exit_file] -p params program args...
    run_result run(const std::string& program, const std::vector<std::string>& args,
                   const std::string& exit_file = "");
    // tvxrun with a command line of its own (already quoted where needed). With seconds above
    // 0 the run is killed when it has not ended by then (status 137), and the files it writes
    // are held to 32 MB.
    run_result run_raw(const std::string& arguments, int seconds = 0);
    // run_raw with the key script `keys` played (TVXKEYSCRIPT) and the screen's calls recorded
    // afresh (TVXKEYLOG): the run, and the calls in *transcript, one a line.
    run_result run_on_keys(const std::string& keys, const std::string& arguments, std::string* transcript,
                           int seconds = 0);
    // tvxrun -b program args... with standard output and error caught, killed when it has not
    // ended within `seconds`; without -b when not `batch` (a key script then drives it).
    struct bounded_result {
        bool finished = false;  // false: it was still running at the deadline and was killed
        int status = 0;         // exit status when it ended by itself
        int signal = 0;         // the signal that ended it, when one did
        std::string output;
    };
    bounded_result run_bounded(const std::string& program, const std::vector<std::string>& args, int seconds,
                               bool batch = true);
    std::string error_log() const;
    const std::string& dir() const { return work_; }
    const std::string& root() const { return root_; }  // the install root
    std::string copy_program(const std::string& from);
    // copy_program of a program of the test folder (its path under the folder).
    std::string copy_test_program(const std::string& source);

private:
    temp_dir tmp_;
    std::string root_, work_;
};

// What shows that a bounded run went wrong inside: a sanitizer's report, the engine's own
// report of a fault (in its output or the error log's text `log`), or an end by a signal; ""
// when nothing does.
std::string crash_sign(const engine_root::bounded_result& r, const std::string& log);

// Copies each program (a path) into the work folder of root and compiles it: the operations
// tables of those that compiled, in the order given.
std::vector<std::string> compiled_tables(engine_root& root, const std::vector<std::string>& sources);

// The lines of a text, each without its trailing blanks and carriage return.
std::vector<std::string> trimmed_lines(const std::string& text);

// Runs a command line (already quoted) and gives its output and exit status.
int run_command(const std::string& command, std::string* output);
