// The flat GUI operations of the screen library. The model reaches windows, controls, the
// status bar and the main frame only through these; a back end (the terminal window, or the
// recording back end of tests) does the work. Batch mode calls none of them.
// Without a back end every operation acts as for a window without screen window: nothing
// happens and the failure value is returned.
#pragma once

#include <cstdint>

struct scr_window;
struct scr_object;

class gui_backend {
public:
    virtual ~gui_backend() = default;
    // Makes the window's terminal window when it has none (storing it in `term`) and shows it.
    virtual int win_show(scr_window* window, const char* title, int mode) = 0;
    virtual void win_destroy(scr_window* window) = 0;
    virtual void win_set_flags(scr_window* window, int mode, uint32_t bits) = 0;
    // Activates the window's terminal window (it is already the input window).
    virtual void win_activate(scr_window* window, int repaint) = 0;
    // Makes the object's control when it has none (storing it in `control`) and shows it.
    virtual int sobj_show(scr_object* object, const char* text, int activate) = 0;
    // Carries a change to the control; the control stores a new row and column in the object.
    virtual int sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int fg, int bg,
                            const char* text) = 0;
    virtual void sobj_destroy(scr_object* object) = 0;
    virtual void status_text(const char* text, int message_style, int status_only) = 0;
    virtual void beep() = 0;
    virtual void resize_screen() = 0;
    // The button choice on a window: waits for a key or a button; returns the key code.
    virtual int get_key(scr_window* window, int default_button) = 0;
    // A system message box with an OK button (caption, text); returns when acknowledged.
    virtual int message_box(const char* caption, const char* text) = 0;
    // Brings the program (attached 0) or the waited child's window (1) to the front.
    virtual void to_front(int attached) = 0;
    virtual void* picture_load(const char* name) = 0;
    virtual void picture_release(void* picture) = 0;
    // Whether a key (virtual key code) is held down now.
    virtual bool key_held(int vk) = 0;
    // The main window's handle, passed to helper programs as a number.
    virtual long main_window() = 0;
    // Vertical position of a review area or data grid (1 top, 100 bottom).
    virtual void sobj_set_pos(scr_object*, int) {}
    // Makes the row a data grid's current row, or repaints a review area's band of that row.
    virtual void sobj_show_row(scr_object*, int) {}
};

void gui_set_backend(gui_backend* backend);
gui_backend* gui_get_backend();

int gui_win_show(scr_window* window, const char* title, int mode);
void gui_win_destroy(scr_window* window);
void gui_win_set_flags(scr_window* window, int mode, uint32_t bits);
void gui_set_input_window(scr_window* window, int repaint);
int gui_sobj_show(scr_object* object, const char* text, int unused, int activate);
int gui_sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int fg, int bg,
                    const char* text);
void gui_sobj_destroy(scr_object* object);
void gui_status_text(const char* text, int message_style, int status_only);
void gui_beep();
void gui_resize_screen();
int gui_get_key(scr_window* window, int default_button);
void gui_to_front(int attached);
int gui_message_box(const char* caption, const char* text);
void* gui_load_picture(const char* name);
void gui_release_picture(void* picture);
bool gui_key_held(int vk);
long gui_main_window();
void gui_sobj_set_pos(scr_object* object, int percent);
void gui_sobj_show_row(scr_object* object, int row);

// Shows a system box; in batch mode nobody can answer one, so the text goes to the batch
// output (when open) and to standard error instead; without any GUI back end to standard error.
void scr_system_box(const char* caption, const char* text);
