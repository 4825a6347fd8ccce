// The text extractor's run on a new table when language conversion is configured.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/process.h"
#include "compiler/writer.h"
#include "foundation/install.h"
#include "screen/msg.h"

// Runs tvxtextextract on the table named by cnames.table and waits for it; with TVXLANGUAGE or
// TVXLANGDIR unset or empty it does nothing and answers 0.
int run_nls_pass() {
    const char* language = std::getenv("TVXLANGUAGE");
    const char* dir = std::getenv("TVXLANGDIR");
    if (!language || !*language || !dir || !*dir) return 0;
    std::string program = std::string(tvx_bin_dir()) + "tvxtextextract";
    std::string table = cnames.table;
    const char* argv[] = {program.c_str(), table.c_str(), nullptr};
    // Flushed first so that output still buffered here comes before whatever the extractor prints.
    std::fflush(stdout);
    if (run_program_wait_checked(argv) == 0) return 0;
    if (copts.line_mode) {
        std::printf("Errors during NLS processing\n");
        std::fflush(stdout);
    } else {
        msg_printf("Errors during NLS processing");
    }
    return -1;
}
