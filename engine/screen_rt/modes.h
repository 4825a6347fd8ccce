// The modes of a running screen: the run-time mode list built from the screen's compiled list,
// the mode bar that shows it, and the moves between modes.
#pragma once

#include <cstdint>

// One offered mode of a screen, in list order.
struct mode_node {
    mode_node* next = nullptr;
    uint32_t desc = 0;                 // the mode descriptor (custom modes: the "~-custom" one)
    double bar_row = 0, bar_col = 0;   // the button's place on the mode bar; row 0: not on the bar
    const char* name = nullptr;        // the mode's name
    const char* text = nullptr;        // the customised prompt, or null for the descriptor's
    const char* help = nullptr;        // the customised help text, or null for the descriptor's
    uint32_t button_id = 0;            // screen-object id of the mode's button
    uint16_t custom = 0;               // 1 for a custom mode
    uint16_t flags = 0;                // the mode flags (0x0001 added when customised to need a record)
};

// The current screen's mode list head and current mode (null when it has none).
mode_node* mode_list_head();
mode_node* current_mode();
void set_current_mode(mode_node* node);

// The first mode in list order whose flags hold all the bits becomes current: 0, or -1 when
// there is none (with a beep unless quiet).
int mode_by_flags(int bits, int quiet);
