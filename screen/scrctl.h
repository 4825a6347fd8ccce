// Screen control operations used by the model: terminal hooks (empty in the windowed build),
// the beep and the function-key mask.
#pragma once

#include <cstdint>

struct scr_window;

void scr_suspend();
void scr_resume(int redraw);
void scr_update();
void win_refresh(scr_window* window);
void scr_hook_shell(int unused);
// The default beep, except in batch mode or while the quiet flag is set.
void scr_beep();
// Bit n-1 lets function key Fn reach the program as 0x8000 + n.
void win_set_fkeys(scr_window* window, uint32_t mask);
