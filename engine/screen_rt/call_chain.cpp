// The calling chain of the current level as the error window shows it.
#include <cstdio>
#include <cstring>

#include "engine/prog_ctx.h"
#include "engine/screen_rt/screen_rt_int.h"

void call_chain_text(char* out, int width) {
    out[0] = 0;
    if (!cur_prog || !cur_prog->argv) return;
    size_t n = 0;
    for (int i = 1; i <= cur_prog->argc; ++i) {
        char item[300];
        int len = std::snprintf(item, sizeof item, "%s %d) %s", i > 1 ? "" : "", i, cur_prog->argv[i]);
        if (n + len > size_t(width)) {
            std::snprintf(out + n, width + 5 - n, " ...");
            return;
        }
        std::memcpy(out + n, item, len + 1);
        n += len;
    }
}

