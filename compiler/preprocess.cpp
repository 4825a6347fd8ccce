// Running the preprocessor on one source: names, listing, argument vector, work file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/process.h"
#include "compiler/writer.h"
#include "foundation/install.h"
#include "foundation/release.h"
#include "foundation/tempfile.h"
#include "frontend/diag.h"
#include "frontend/lexer.h"
#include "screen/msg.h"

namespace {

bool pp_made = false;

bool file_exists(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The work file, made once per run with mkstemp (mode 0600) so that its name cannot be
// foreseen; later files reuse it (the preprocessor truncates it).
bool make_pp_file() {
    if (pp_made) return true;
    char buf[COMPILE_NAME_SIZE];
    int n = std::snprintf(buf, sizeof buf, "%s/ppXXXXXX", temp_dir());
    if (n <= 0 || n >= static_cast<int>(sizeof buf)) return false;
    int fd = ::mkstemp(buf);
    if (fd < 0) return false;
    ::close(fd);
    std::memcpy(cnames.pp, buf, sizeof buf);
    pp_made = true;
    return true;
}

void preprocessing_failed() {
    if (copts.line_mode) {
        diag_line("Errors during preprocessing");
        diag_end_line();
    } else {
        msg_printf("Errors during preprocessing");
    }
}

}  // namespace

void remove_pp_file() {
    if (pp_made) ::unlink(cnames.pp);
    pp_made = false;
}

int run_preprocessor(const char* arg) {
    derive_names(arg, copts.out_dir.c_str(), cnames);
    // The previous source's listing is closed first, so that nothing about this file lands in it.
    diag_set_listing(nullptr);
    if (!file_exists(cnames.source)) {
        lex_file[0] = 0;
        lex_line = 0;
        compile_error("Can't open source file", cnames.source);
        if (!copts.line_mode && diag_window) diag_window->wait_ok();
        return -1;
    }
    if (!make_pp_file()) {
        compile_error("Can't create the preprocessor's work file", temp_dir());
        return -1;
    }
    diag_close_listing();
    ::unlink(cnames.listing);
    diag_set_listing(cnames.listing);

    char symbols[5][64];
    if (!release_symbols(tvx_release_text, symbols)) {
        if (copts.line_mode) diag_line("Can't determine TALVEX-4GL release number");
        else msg_printf("Can't determine TALVEX-4GL release number");
    }
    std::vector<std::string> args;
    args.push_back(std::string(tvx_bin_dir()) + "tvxmacro");
    for (auto& s : symbols) args.push_back(s);
    for (const std::string& dir : copts.includes) {
        args.push_back("-I" + dir);
        compile_info("Custom include path:", dir.c_str());
    }
    if (copts.includes_dropped) compile_info("Too many include directories specified, some have been ignored", nullptr);
    if (copts.line_mode) args.push_back("-l");
    args.push_back(std::string("-o") + cnames.listing);
    args.push_back(cnames.source);
    args.push_back(cnames.pp);

    std::vector<const char*> argv;
    for (const std::string& s : args) argv.push_back(s.c_str());
    argv.push_back(nullptr);
    // Its messages start on a line of their own.
    if (copts.line_mode) diag_end_line();
    std::fflush(stdout);
    if (run_program_wait_checked(argv.data()) == 0) return 0;
    preprocessing_failed();
    return -1;
}
