#include "screen/keyq.h"

#include "foundation/clock.h"
#include "screen/app.h"
#include "screen/gui.h"
#include "screen/keys.h"
#include "screen/scrctl.h"
#include "screen/shell.h"
#include "screen/state.h"

#include <cerrno>

int16_t key_ring[KEY_RING_SLOTS];
int key_ring_read = 0, key_ring_write = 0;
uint32_t input_mode = 0;
uint32_t key_state = 0;
uint32_t key_wait_count = 0;
int key_interrupted = 0;
int dblclick_pending = 0;
int32_t mouse_row = 0, mouse_col = 0, mouse_obj_id = 0;
int wheel_dir = 0;

static bool ring_empty() { return key_ring_read == key_ring_write; }

int key_get() {
    uint32_t mine = ++key_wait_count;
    key_interrupted = 0;
    key_state = 0;
    while (ring_empty() && !key_interrupted && key_state == 0)
        if (!app_pump()) return -1;
    if (key_wait_count != mine || (key_state & KS_INTERRUPTED)) return -28;
    int code;
    if (!ring_empty()) {
        code = key_ring[key_ring_read];
        key_ring_read = (key_ring_read + 1) % KEY_RING_SLOTS;
    } else {
        code = -1;
        if (key_interrupted) errno = EINTR;
    }
    if (code == 13 || code == 10 || code == 9) {
        if (input_mode & IM_EDIT) {
            key_state |= KS_RAW;
            return code;
        }
        key_state |= KS_ENDING;
        return code == 9 ? 9 : 0;
    }
    if (code <= 0) key_state |= KS_ENDING;
    return code;
}

int key_append_raw(int code) {
    int next = (key_ring_write + 1) % KEY_RING_SLOTS;
    if (next == key_ring_read) {
        scr_beep();
        return 0;
    }
    key_ring[key_ring_write] = int16_t(code);
    key_ring_write = next;
    return 1;
}

int key_push(int code, int repeat) {
    bool shift = gui_key_held(VK_SHIFT);
    if (input_mode != 0) {
        if (code == 8 || (code > 0 && code != 9 && code != 10 && code != 13 && code != 27)) {
            if (!(input_mode & IM_CHARS) || (code != 8 && code < 32)) {
                scr_beep();
                return 0;
            }
            key_state |= KS_CHAR;
        } else {
            if (code == 9)
                code = shift ? KEY_BACKTAB : 9;
            else if (code == 10 || code == 13)
                code = 0;
            else if (code == 27)
                code = -1;
            key_state |= KS_ENDING;
        }
    } else {
        if (repeat) return 0;
        if (code == 9 && shift) code = KEY_BACKTAB;
        if (code == 27) code = -1;
    }
    if (code == KEY_EXITALL) {
        code = key_command(KEY_EXITALL);
        if (code == 0) return 0;
    }
    if (macro_capturing && code != KEY_NO_MACRO) shell_calls.macro_capture_key(code);
    return key_append_raw(code);
}

int gui_push_key(int code) { return key_push(code, 0); }

void key_interrupt() {
    key_state |= KS_INTERRUPTED;
    ++key_wait_count;
}

void main_frame_timer0() {
    if (alarm_interrupts_waits) key_interrupted = 1;
    timer0_fire();
}
