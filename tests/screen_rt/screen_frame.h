// A frame of its own for a screen procedure run in process: made current in a window of its own,
// and put back again, by the fixtures that call the screen run time's routines directly.
#pragma once

#include <cstdint>

#include "engine/prog_ctx.h"
#include "screen/screen.h"

// The flags of a screen's own window in these tests: entries keep their typing when left by an
// arrow key, Cancel is offered, and there is room for a scroll bar.
constexpr uint32_t own_window_flags = SW_KEEPS_EDITS | SW_CANCEL | SW_SCROLL_ROOM;

// Makes `frame` the current frame of the screen procedure, drawing in a window of its own (23
// rows of 80 on the root window), with `work` as its screen state, and also the program's stack
// when `program_stack`: gives the frame that was current before.
inline proc_frame* enter_own_frame(proc_frame& frame, uint32_t procedure, void* work, bool program_stack) {
    frame.procedure = procedure;
    frame.previous = cur_frame;
    frame.window = win_create(scr_root, own_window_flags, 23, 80, 0, 0);
    frame.work = work;
    proc_frame* saved = cur_frame;
    cur_frame = &frame;
    if (program_stack) cur_prog->stack = &frame;
    return saved;
}

// Puts back the frame that was current before enter_own_frame (as the program's stack too when
// `program_stack`) and deletes the frame's window.
inline void leave_own_frame(proc_frame& frame, proc_frame* saved, bool program_stack) {
    cur_frame = saved;
    if (program_stack && cur_prog) cur_prog->stack = saved;
    if (frame.window) win_delete(frame.window);
}
