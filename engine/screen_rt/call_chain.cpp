// The parameters of a program level as one line, numbered, cut to a width.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/prog_ctx.h"
#include "engine/screen_rt/screen_rt_int.h"

void call_chain_text(const prog_ctx* level, char* out, int width) {
    out[0] = 0;
    if (!level || !level->argv || width <= 0) return;
    std::string text;
    int count = level->argc;
    for (int i = 1; i <= count; ++i) {
        const char* p = level->argv[i] ? level->argv[i] : "";
        // Room for the parameter and its number, and for " ..." after it unless it is the last.
        int need = int(std::strlen(p)) + (i == count ? 5 : 10);
        if (width - int(text.size()) - 1 < need) {
            text += " ...";
            break;
        }
        char number[16];
        std::snprintf(number, sizeof number, " %d) ", i);
        text += number;
        text += p;
        if (i < count) text += ' ';
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
}
