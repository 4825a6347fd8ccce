// The character cell and the natural size and place of a terminal window, computed from the
// font metrics and system metrics given (so that tests can inject fixed ones).
#pragma once

struct cell_metrics {
    int char_w = 7;       // proportional character width (the cell width)
    int line_h = 16;      // proportional line height (text height + external leading)
    int fixed_w = 8;      // fixed character width
    int frame_w = 4, frame_h = 4;  // sizing frame of a window
    int caption_h = 20;
    int vscroll_w = 16;
    int cell_w() const { return char_w; }
    int cell_h() const { return line_h + 4; }
};

// Cells times unit in pixels: a fraction of 0.49999998 or more rounds up.
int cell_round(double cells, int unit);

struct win_geometry {
    int width = 0, height = 0;  // total size, frames included
    int x = 0, y = 0;
};

struct place_area {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The size of a window of width by height cells (fixed: measured with the fixed character width;
// scroll: room for a vertical scroll bar), frames and caption included.
win_geometry natural_size(const cell_metrics& m, double width, double height, bool fixed, bool scroll);

// Places a window of the given total size by its placement code (0 to 9) in the area; for
// code 0 x0 and y0 are the window's own place in pixels, kept as an offset.
void place_window(int code, const place_area& area, int x0, int y0, win_geometry& g);
