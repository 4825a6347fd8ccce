/*
 * Chooses the text and background colours of controls and windowless objects from the shared
 * current colours. Each chooser is a chain of cases in which the first match wins, so the order of
 * the branches is the precedence of the rules. The chosen pair then goes through one last step
 * that swaps it for flashing and keeps the text distinct from its background.
 */
#include "screen/gui/ctl_colours.h"

#include "screen/screen.h"

attr_colours current_colours;
bool display_fields_on_data = false;

namespace {
constexpr uint32_t F_FRAMES = SO_FRAMES, F_DIM = SO_DIM, F_REVERSE = SO_REVERSE, F_BLINK = SO_BLINK, F_ALT_ROW = SO_DATA,
                   F_STATIC = SO_DISPLAY_ONLY, F_MARKED = SO_REVIEW_ROW;

// Bit 15 tells a set colour from an unset one: 0x8000 is black, 0 means no colour.
bool has(uint16_t colour) { return colour & 0x8000; }

// The colours last adjusted: flashing swaps; equal colours show the text inverted.
colour_pair finish(colour_pair c, bool flashed) {
    if (flashed) c = {c.back, c.text};
    // This comes after the swap and changes the text only: white on 0xFFFFFF becomes 0x000000.
    if (c.text == c.back) c.text = ~c.back & 0xFFFFFF;
    return c;
}

// Reverse, blink and the marked review row, when the flags ask for one.
bool attribute_pair(uint32_t f, colour_pair& c) {
    // The order decides when several flags are set. Without a match c stays unassigned, so the
    // caller's chain must go on to a branch that fills it.
    if (f & F_REVERSE) c = current_colours.reverse;
    else if (f & F_BLINK) c = current_colours.blink;
    else if (f & F_MARKED) c = current_colours.datareview;
    else return false;
    return true;
}
}  // namespace

uint32_t rgb_from_555(uint16_t c) {
    // Plain scaling would end at 31 * 8 = 248, so 31 is raised to 255 for full brightness. Red
    // goes to the low byte: 0xFC00 gives 0x0000FF.
    auto comp = [](uint32_t v) { return v == 31 ? 255u : v * 8; };
    return comp((c >> 10) & 31) | comp((c >> 5) & 31) << 8 | comp(c & 31) << 16;
}

uint32_t default_background() { return current_colours.normal.back; }

uint32_t window_background(const scr_window* w) {
    return w && has(w->bg) ? rgb_from_555(w->bg) : default_background();
}

colour_pair edit_colours(const scr_object* o, bool flashed) {
    const attr_colours& a = current_colours;
    uint32_t f = o->flags;
    colour_pair c;
    // The one-row field being entered shows the entry colours even over colours of its own.
    if (o->window && o->window->focus == o && o->height_c <= 1 && !(f & F_STATIC)) {
        c = a.datacurr;
    } else if (has(o->fg) && !(f & F_MARKED)) {
        c = {rgb_from_555(o->fg), has(o->bg) ? rgb_from_555(o->bg) : a.datanorm.back};
    } else if (attribute_pair(f, c)) {
    } else if (has(o->bg)) {
        c = {a.datanorm.text, rgb_from_555(o->bg)};
    } else if ((f & F_ALT_ROW) && (o->row_c & 1)) {
        c = a.dataaltrow;
    } else if (f & F_STATIC) {
        c = a.datastatic;
    } else {
        c = a.datanorm;
    }
    return finish(c, flashed);
}

colour_pair static_colours(const scr_object* o, bool flashed) {
    const attr_colours& a = current_colours;
    bool box = o->kind == SK_BOX;
    // A box counts as dim whatever its own flags say, so reverse, blink and frame flags have no
    // effect on it.
    uint32_t f = box ? F_DIM : o->flags;
    uint32_t win_back = window_background(o->window);
    colour_pair c;
    if (has(o->fg) && !(f & F_MARKED)) {
        c = {rgb_from_555(o->fg), !box && has(o->bg) ? rgb_from_555(o->bg) : win_back};
    } else if (attribute_pair(f, c)) {
    } else if (f & F_ALT_ROW) {
        // The object's own background beats the row striping, and then the text also stays that of
        // the static colours on odd rows.
        uint32_t back = has(o->bg) ? rgb_from_555(o->bg) : (o->row_c & 1) ? a.dataaltrow.back : a.datanorm.back;
        c = {(o->row_c & 1) && !has(o->bg) ? a.dataaltrow.text : a.datastatic.text, back};
    } else if (f & F_FRAMES) {
        bool data_back = display_fields_on_data && !(f & (SO_SUNKEN | SO_RAISED));
        c = {a.datastatic.text, data_back ? a.datanorm.back : a.datastatic.back};
    } else if (f & F_DIM) {
        uint32_t text = o->window && has(o->window->fg) ? rgb_from_555(o->window->fg) : a.dim;
        c = {text, box ? default_background() : win_back};
    } else {
        c = {a.normal.text, win_back};
    }
    return finish(c, flashed);
}
