// The development menu's program hooks: its messages go to standard error until the
// browser's screen shows them.
#include <cstdio>

#include "tools/tvxdevmenu/devmenu.h"

namespace {
void show_message(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
}  // namespace

void dm_install_hooks() { dm_msg.show = show_message; }
