// Recording back end of the GUI operations: keeps what each call asked (windows, objects,
// texts, status pane, boxes, beeps) and serves keys from a script, so that the screen model
// can be driven and checked without any widget.
#pragma once

#include "screen/gui.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class event_loop;

class gui_recorder : public gui_backend {
public:
    struct window_rec {
        std::string title;
        int shows = 0;
        bool destroyed = false;
        std::vector<std::string> texts;  // every text shown on the window, in order
        bool ok_button = false;          // a pop-up's OK button was shown on it
    };
    struct object_rec {
        std::string text;
        int shows = 0;
        int modifies = 0;
        bool activated = false;
    };
    // One scripted input: a character (key_push), a virtual key (key_fkey) or a raw code.
    struct input {
        enum kind_t { character, virtual_key, code, mouse } kind;
        int value;
        bool shift = false, ctrl = false, repeat = false;
        int field_kind = 0;
        int obj_id = 0, row = 0, col = 0;  // mouse registers of a mouse code
    };

    // Feeds the script into the loop: one input per idle round; when the script is used up
    // the application quits, so a wait never hangs.
    explicit gui_recorder(event_loop& loop);
    ~gui_recorder() override;

    void script_char(int c, bool shift = false);
    void script_vkey(int vk, bool shift = false, bool ctrl = false, int field_kind = 0, bool repeat = false);
    void script_code(int code);
    // A mouse code with its registers: the object id (a clicked button), row and column.
    void script_mouse(int code, int obj_id, int row = 0, int col = 0);
    size_t script_left() const { return script_.size(); }

    // What was asked.
    std::map<const scr_window*, window_rec> windows;
    std::map<const scr_object*, object_rec> objects;  // live controls
    std::vector<std::string> calls;                    // one line per call, in order
    std::string status;                                // status pane text
    int status_style = 0;
    // Message box texts: the system boxes, and every pop-up with an OK button when it closes
    // (its text lines joined by newlines).
    std::vector<std::string> boxes;
    int beeps = 0;
    int to_front_calls = 0;
    bool shift_down = false, ctrl_down = false;

    int win_show(scr_window* window, const char* title, int mode) override;
    void win_destroy(scr_window* window) override;
    void win_set_flags(scr_window* window, int mode, uint32_t bits) override;
    void win_activate(scr_window* window, int repaint) override;
    int sobj_show(scr_object* object, const char* text, int activate) override;
    int sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int fg, int bg,
                    const char* text) override;
    void sobj_destroy(scr_object* object) override;
    void status_text(const char* text, int message_style, int status_only) override;
    void beep() override { ++beeps; calls.push_back("beep"); }
    void resize_screen() override { calls.push_back("resize_screen"); }
    int get_key(scr_window* window, int default_button) override;
    int message_box(const char* caption, const char* text) override;
    void to_front(int) override { ++to_front_calls; }
    void* picture_load(const char* name) override;
    void picture_release(void* picture) override;
    bool key_held(int vk) override;
    long main_window() override { return 4242; }
    void sobj_set_pos(scr_object* object, int percent) override;
    void sobj_show_row(scr_object* object, int row) override;
    std::map<const scr_object*, int> list_pos;  // last position set on a review area or grid

    int pictures_held = 0;

private:
    bool feed();
    event_loop& loop_;
    std::deque<input> script_;
    int marker_ = 0;    // what `term` and `control` point at
    int held_vk_ = -1;  // the virtual key of the input being delivered
};
