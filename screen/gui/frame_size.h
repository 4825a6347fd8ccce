// Sizes of the main frame and of terminal windows kept in the key store, and the natural size of
// the main frame around the character screen.
#pragma once

#include <string>

// "width/height": digits accumulate, '/' starts the second number, other characters are skipped.
// False when the text has no '/' (the first number then stays 0).
void parse_size_pair(const std::string& text, int& first, int& second);
// The leading decimal digits of a text (0 when there are none).
int leading_number(const std::string& text);

// Where a saved main-frame size leads: a size (both at least 100), maximised ("0/0"), or nothing.
struct saved_frame_size {
    enum kind { none, size, maximised } what = none;
    int width = 0, height = 0;
};
saved_frame_size read_frame_size(const std::string& text);

struct frame_metrics {
    int toolbar_bottom = 0;   // below the frame's top
    int toolbar_width = 0;
    int status_h = 0;
    int caption_h = 20;
    int frame_w = 4, frame_h = 4;  // sizing frame
    int screen_w = 1024, screen_h = 768;
};
struct frame_rect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The natural size of the main frame for a character screen of ws by hs pixels (tree: the menu
// tree is in use and shown).
frame_rect natural_frame(const frame_metrics& m, int ws, int hs, bool tree);
// Centres a new size in the current rectangle (hidden frame) where the current extent is larger,
// then keeps it on the screen.
frame_rect place_frame(const frame_metrics& m, const frame_rect& current, int width, int height, bool hidden);

// The title of the main frame from the program title, the running item and the beta flag.
std::string frame_title(const std::string& prog, const std::string& item, bool beta);
