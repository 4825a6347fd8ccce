// Static menus: an array of menu_item records shown as push buttons on a window and run as a
// vertical menu, a horizontal button bar, or the buttons of a pane set (whose panes own the
// arrow keys). Items above the user's security level are neither drawn nor selectable.
#pragma once

#include <cstdint>

struct scr_window;

struct menu_item {
    int16_t row;         // row of the button; -1 lays the item out when the menu is drawn (stored back)
    int16_t col;         // column of the button
    uint32_t label_msg;  // message number of the label (used when label is null)
    uint32_t help_msg;   // message number of the help text (used when help is null and it is 1 or more)
    int16_t level;       // security level the user needs
    int16_t id;          // button id and the code its click carries; 0 becomes index + 1 at the first draw
    char hot;            // hot letter, upper case, 0 none; set when the menu is drawn
    const char* label;   // '&' marks the hot letter, "&&" is one '&', "& " an ordinary '&'
    const char* help;    // shown on the status line while the item is current
};

// Called with each result of a button bar or pane selection; returns the loop's next state.
using menu_callback = int (*)(scr_window* window, int result);

// `width` of the operations below: 0 each button as wide as its label; positive, every button
// exactly that wide; negative, every button at least that many columns wide. `init` non-zero
// skips forward from `start` to the first selectable item and draws the whole menu first.
int menu_select(scr_window* window, menu_item* items, int count, int start, int init, int width);
int btn_bar_select(scr_window* window, menu_item* items, int count, int start, int init, int width);
int pane_select(scr_window* window, menu_item* items, int count, int start, int init, int width);
// Run the selection again and again, handing each result to the callback, until it returns -1
// (or 0 or -3 with stop_early); the callback's last result.
int btn_bar_loop(scr_window* window, menu_item* items, int count, int width, menu_callback callback,
                 int stop_early);
int pane_loop(scr_window* window, menu_item* items, int count, int width, menu_callback callback, int stop_early);

int btn_bar_width(menu_item* items, int count, int width);
// Centres the bar on the window (columns only; the rows are the caller's).
void btn_bar_layout(scr_window* window, menu_item* items, int count, int width);

void menu_draw(scr_window* window, menu_item* items, int count, int highlight, int horizontal, int width);
// state: 0 plain, positive highlighted (current), negative chosen.
void menu_draw_item(scr_window* window, menu_item* items, int index, int state, int horizontal, int width);
// Visible width of a label ('&' markers count 0, "&&" counts 1).
int label_width(const char* text);
// The letter a hot-letter search compares for a label, upper case: the character after its
// first single '&' that is above a blank, else its first non-blank character; -1 for none.
int label_hot_letter(const char* label);

// Whether the user's security level reaches the item.
bool menu_item_visible(const menu_item& item);
// Hot-letter search from the item after `current`: a single match is a choice (*chosen set),
// the first of several a move; no match beeps and returns `current`.
int menu_hot_letter(menu_item* items, int count, int current, int key, bool* chosen = nullptr);
int menu_next(menu_item* items, int count, int current);
int menu_prev(menu_item* items, int count, int current);
int menu_down(menu_item* items, int count, int current);
int menu_up(menu_item* items, int count, int current);
// The item whose id is the clicked button's (mouse_obj_id); when none, `current` if stay, else -1.
int menu_find_id(menu_item* items, int count, int current, int stay);
