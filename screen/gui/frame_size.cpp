/*
 * Turns saved size texts into numbers and works out the size, position and title of the main
 * frame. The functions keep no state: natural_frame adds up the parts around the character screen,
 * and place_frame fits a wanted size to the screen given in the metrics.
 */
#include "screen/gui/frame_size.h"

#include <algorithm>
#include <cctype>

// A text without '/' ends up in second: "800" gives 0 and 800.
void parse_size_pair(const std::string& text, int& first, int& second) {
    first = 0;
    int current = 0;
    for (char c : text) {
        if (std::isdigit((unsigned char)c)) current = current * 10 + (c - '0');
        else if (c == '/') first = current, current = 0;
    }
    second = current;
}

int leading_number(const std::string& text) {
    int n = 0;
    for (char c : text) {
        if (!std::isdigit((unsigned char)c)) break;
        n = n * 10 + (c - '0');
    }
    return n;
}

saved_frame_size read_frame_size(const std::string& text) {
    saved_frame_size s;
    int w, h;
    parse_size_pair(text, w, h);
    if (w >= 100 && h >= 100) s = {saved_frame_size::size, w, h};
    else if (w == 0 && h == 0) s.what = saved_frame_size::maximised;
    return s;
}

frame_rect natural_frame(const frame_metrics& m, int ws, int hs, bool tree) {
    frame_rect r;
    r.height = m.toolbar_bottom + m.caption_h + hs + 4 * m.frame_h + 1 + m.status_h + 1 + m.frame_h;
    r.width = std::max(5 * m.frame_w + ws, m.toolbar_width) + 2 * m.frame_w;
    if (tree) r.width += ws / 4;
    return r;
}

frame_rect place_frame(const frame_metrics& m, const frame_rect& cur, int width, int height, bool hidden) {
    frame_rect r{cur.x, cur.y, width, height};
    if (hidden) {
        // Shrinking from 800 to 600 at x 100 moves x to 200.
        if (cur.width > width) r.x += (cur.width - width) / 2;
        if (cur.height > height) r.y += (cur.height - height) / 2;
    }
    if (r.x + r.width > m.screen_w) {
        r.x = m.screen_w - r.width;
        // A frame wider than the screen starts at 0 and is cut to the screen width.
        if (r.x < 0) r.x = 0, r.width = m.screen_w;
    }
    if (r.y + r.height > m.screen_h) {
        r.y = m.screen_h - r.height;
        if (r.y < 0) r.y = 0, r.height = m.screen_h;
    }
    return r;
}

std::string frame_title(const std::string& prog, const std::string& item, bool beta) {
    std::string s = beta ? " (Beta Release)" : "";
    // Equal names are shown once, and the beta mark goes with the program title only.
    if (!prog.empty() && !item.empty() && prog != item) return prog + s + " - " + item;
    if (!prog.empty()) return prog + s;
    return item;
}
