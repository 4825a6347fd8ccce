// Language files until they are built: without TVXLANGDIR and TVXLANGUAGE there is nothing to
// convert; asking for a conversion ends the run with an internal error instead of compiling the
// texts untranslated.
#include <cstdlib>

#include "foundation/hooks.h"
#include "frontend/lang_files.h"

namespace {

bool is_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

int open_lang_files() {
    if (!is_set("TVXLANGDIR") || !is_set("TVXLANGUAGE")) return 0;
    fatal_msg("Internal error - language conversion is not available");
}

void close_lang_files() {}
void add_lang_program(const char*, const char*) {}
