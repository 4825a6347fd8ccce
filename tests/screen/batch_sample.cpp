// Draws a small screen in batch mode: window texts, status lines and messages reach the batch
// output (TVXJOBSLOG, else standard output).
#include "foundation/hooks.h"
#include "screen/init.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main() {
    program_hooks_install(program_hooks_common([](int code) { std::exit(code); }, [](const char*) {}));
    key_commands_install(key_commands_none());
    screen_init();
    batch_mode = 1;
    scr_open();
    scr_window* w = win_create(nullptr, 0, 10, 40, 2, 5);
    win_set_title(w, "Orders");
    win_print(w, 0, 0, 2, "Order no:");
    win_print(w, 0, 0, 14, "10045");
    win_print(w, 0, 1, 2, "Customer:\nDelivery address");
    win_printf(w, 0x20, 3, 10, "Total %d.%02d", 125, 50);
    win_print(w, 0, 3, 2, "Due");  // left of the last text: a line of its own
    status_show("Reading orders...");
    msg_printf("Order %d posted", 10045);
    win_box(w, "Frame", 0, 0, 0, 5, 20, 0, 0);  // nothing in batch mode
    std::string wide(300, 'x');
    msg_printf("%s", wide.c_str());
    win_wait_ok(w);  // nobody can press it: refused at once
    scr_close();
    return 0;
}
