// The families of built-in routines. Each family answers, for a code, the routine that serves it
// or null; a code that no family serves ends the program with "Function unknown" in bi_dispatch.
#include "engine/bi_families.h"

namespace {

// One entry per family, asked in turn; the list ends with a null entry.
bi_fn (*const families[])(int code) = {
    bi_strings,
    bi_numbers,
    bi_dates,
    bi_info,
    bi_env,
    nullptr,
};

}  // namespace

bi_fn bi_family(int code) {
    for (auto* family : families) {
        if (!family) break;
        if (bi_fn f = family(code)) return f;
    }
    return nullptr;
}
