// Screen control operations: the terminal hooks, which the windowed build leaves empty (they are
// where a character-terminal build would leave and restore the terminal's screen mode), the
// function-key mask and the beep.
#include "screen/gui.h"
#include "screen/screen.h"
#include "screen/scrctl.h"
#include "screen/state.h"

void scr_suspend() {}
void scr_resume(int) {}
void scr_update() {}
void win_refresh(scr_window*) {}
void scr_hook_shell(int) {}

void scr_beep() {
    if (!batch_mode && !scr_quiet) gui_beep();
}

void win_set_fkeys(scr_window* window, uint32_t mask) {
    if (!window) window = scr_default_window("");
    if (window) window->fkey_mask = mask;
}
