// The attribute colours that all painting reads (the current colour scheme), and the rules by
// which a control or a windowless object gets its text and background colours from its own
// colours, its window's and its attributes. Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>

struct scr_object;
struct scr_window;

struct colour_pair {
    uint32_t text, back;
    bool operator==(const colour_pair&) const = default;
};

struct attr_colours {
    colour_pair reverse{0xFFFFFF, 0x800000}, blink{0xFFFFFF, 0x008000};
    uint32_t dim = 0x000000;
    colour_pair normal{0x800000, 0xC0C0C0}, datacurr{0x000000, 0xFFFFFF}, datanorm{0x000000, 0xFFFFFF},
        datastatic{0x800000, 0xC0C0C0}, datareview{0xFFFFFF, 0x800000}, dataaltrow{0x000000, 0xFFFFFF},
        button{0x000000, 0xC0C0C0}, defbutton{0xFFFFFF, 0x800000};
    bool button_theme = true;
};

// The current colours (the program-start values until a scheme is applied).
extern attr_colours current_colours;
// Whether display fields of the plain style show on the data background (off: the static one).
extern bool display_fields_on_data;

// A 16-bit colour word (bit 15 set, 5-5-5 red in the high bits) as a colour.
uint32_t rgb_from_555(uint16_t colour);
// The background of windows without a colour of their own.
uint32_t default_background();
// The background of a window: its own colour or the default.
uint32_t window_background(const scr_window* window);

// An entry field's colours; flashed: the field being copied by a click.
colour_pair edit_colours(const scr_object* object, bool flashed = false);
// The colours of a text, box, picture or check box, and of windowless texts and box titles.
colour_pair static_colours(const scr_object* object, bool flashed = false);
