// The key queue: every key, mouse action and command that stands for a key reaches the
// program as one signed 16-bit code through the key_ring. The window procedures put codes in
// (key_fkey for virtual keys, key_push for characters); key_get takes them out, running the
// event loop while the queue is empty.
#pragma once

#include <cstdint>

constexpr int KEY_RING_SLOTS = 100;  // one slot stays empty: 99 codes fit
extern int16_t key_ring[KEY_RING_SLOTS];
extern int key_ring_read, key_ring_write;

// Set by the routine that waits (IM_ bits); 0 when no wait runs.
extern uint32_t input_mode;
enum : uint32_t { IM_BUTTONS = 1, IM_EDIT = 2, IM_CHARS = 4, IM_MOUSE_POS = 8, IM_CONTROL = 16 };
// Cleared at the start of every wait (KS_ bits).
extern uint32_t key_state;
enum : uint32_t { KS_RAW = 2, KS_CHAR = 4, KS_ENDING = 8, KS_CLICK_MOVED = 16, KS_INTERRUPTED = 0x8000 };
extern uint32_t key_wait_count;
extern int key_interrupted;   // set by timer 0 while alarms interrupt waits
extern int dblclick_pending;  // a text object was double-clicked outside mouse positioning

// Mouse registers written with the mouse codes.
extern int32_t mouse_row, mouse_col, mouse_obj_id;
extern int wheel_dir;  // 1 up, 2 down

// The next key code (16-bit).
int key_get();
// Queues a code after filtering; 1 when queued, 0 when dropped or consumed.
int key_push(int code, int repeat);
int gui_push_key(int code);
// Appends a code without filtering (the keyboard-macro player); 1 when queued, 0 when full.
int key_append_raw(int code);
// Translates a virtual key; 1 when taken, 0 when the window is to give it default processing.
// kind: 0 screen window and controls without text entry, 1 single-line entry field,
// 2 entry field whose object has SO_OWN_KEYS, 3 multi-line entry field (sobj_key_kind).
int key_fkey(int vk, int kind, int repeat);
void key_interrupt();

// The main frame's handler of timer 0.
void main_frame_timer0();

// Virtual key codes of the terminal window's key messages.
enum : int {
    VK_CANCEL = 0x03, VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
    VK_CONTROL = 0x11, VK_FINAL = 0x18, VK_ESCAPE = 0x1B, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
    VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_PRINT = 0x2A,
    VK_EXECUTE = 0x2B, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_F1 = 0x70, VK_F24 = 0x87,
};
constexpr int vk_f(int n) { return VK_F1 + n - 1; }
