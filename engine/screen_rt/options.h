// Options, boxes and pictures of a screen: the push buttons and picture buttons of its OPTION
// statements (a menu's items), the choice of an option by its hot letter or function key, the
// BOX statement and the picture display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct custom_entry;
struct scr_object;
struct scr_window;

// Sets the mark bits of a shown push button: mark 0 plain, positive current, negative pressed.
void mark_button(scr_object* b, int mark);

// Prepares the window of a screen or menu (menu look, option width, function keys of the
// options) and shows every option of its detail chain. proc 0: the running screen.
void paint_screen(uint32_t proc);
// Shows one option (its record's offset): mark 99 disabled, 1 current, -1 pressed, else 0;
// style -1 for options of screens (and menus without option width), 0 for menu items.
void show_option(uint32_t option, int mark, int style, const char* help);
// Shows a mode's push button at the absolute row and column: mark as for show_option, kind 1
// (record modes) or 2 (the other modes) the button style.
void show_mode_button(int row, int col, const char* text, int mark, int kind, uint32_t id, int fg, int bg, int icon,
                      const char* help);
// Where the first '&' from `from` on that marks a hot letter stands ("&&" marks none): a
// marker before a blank or control marks none either, the caller decides. npos for none.
size_t next_hot_marker(const std::string& text, size_t from);
// The picture file a chain names, looked up on TVXPATH; the plain name when not found.
void picture_path(uint32_t chain, char* out, size_t size);

// Box frame flags of the screen library.
enum : uint32_t { BOX_DOUBLE_FRAME = 0x2, BOX_ABSOLUTE = 0x8000 };
// Draws a box with its caption (or the caption chain's text) in the window; rows and columns
// absolute. Row 1 zero: the box round the whole window. forced: drawn even where the
// customisation hides the box.
void draw_box(scr_window* window, const char* caption, uint32_t caption_chain, int row1, int row2, int col1,
              int col2, int flags, int fg, int bg, int forced);
// The BOX operation at op.
void box_statement(uint32_t op);
// Shows a picture file: the first and optional second position records, the file-name chain.
void display_image(uint32_t from, uint32_t to, uint32_t chain, int background, int no_aspect, int absolute);
