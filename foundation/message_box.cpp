#include "foundation/message_box.h"

#include <cstdio>

void (*message_box_hook)(const char*, const char*, int) = nullptr;

void message_box(const char* caption, const char* text, int icon) {
    if (message_box_hook) {
        message_box_hook(caption, text, icon);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}
