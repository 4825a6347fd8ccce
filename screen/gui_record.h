// Recording back end of the GUI operations: keeps what each call asked (windows, objects,
// texts, status pane, boxes, beeps) and serves keys from a script, so that the screen model
// can be driven and checked without any widget.
#pragma once

#include "screen/gui.h"

#include <cstdio>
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
    // One scripted input: a character (key_push, or typed into the control being edited), a
    // virtual key (key_fkey), a raw code, seconds that pass on the run's clock, or a command of a
    // data grid's column menu (a new sort order, or a filter) on the column headed `text`.
    struct input {
        enum kind_t { character, virtual_key, code, wait, mouse, grid_sort, grid_filter } kind;
        int value;  // grid_sort: 1 descending; grid_filter: the comparison code
        bool shift = false, ctrl = false, repeat = false;
        int field_kind = 0;  // -1: that of the control being edited (0 when none)
        int obj_id = 0, row = 0, col = 0;  // mouse registers of a mouse code
        std::string text{}, values{};       // the column's heading; the filter's values text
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
    // A virtual key sent by whatever has the focus: the control being edited, else the window.
    void script_key(int vk, bool shift = false, bool ctrl = false);
    // Text typed key by key.
    void script_text(const char* text);
    // Seconds that pass before the next input (through `on_wait`).
    void script_wait(int seconds);
    // The column menu of the data-grid column headed `title`: a new sort order on it alone, or a
    // filter on it (comparison code and values text as the filter dialog gives them; code 0
    // removes the column's filter). The command leaves its request and key as the menu does; when
    // the program next waits, the grid's rows are written to the call log ("grid row N: ...").
    void script_grid_sort(const std::string& title, bool descending);
    void script_grid_filter(const std::string& title, int code, const std::string& values);
    size_t script_left() const { return script_.size(); }
    // Lets the seconds of a scripted wait pass (a test clock moves on); without it they are lost.
    void (*on_wait)(int seconds) = nullptr;

    // What was asked.
    std::map<const scr_window*, window_rec> windows;
    std::map<const scr_object*, object_rec> objects;  // live controls
    // One line per call, in order; each line is also written to the transcript file when set.
    struct call_log : std::vector<std::string> {
        std::FILE* transcript = nullptr;
        void push_back(const std::string& line) {
            std::vector<std::string>::push_back(line);
            if (transcript) {
                std::fputs(line.c_str(), transcript);
                std::fputc('\n', transcript);
                std::fflush(transcript);
            }
        }
    };
    call_log calls;
    // With log_flags set, each shown object's line also carries its flags ("flags=0x..."), so that
    // attributes such as reverse video (0x20) can be checked; off by default.
    bool log_flags = false;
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
    void list_set_rows(scr_object* grid, int first, int last, int remove) override;
    void list_clear_rows(scr_object* grid, int first, int last) override;
    void grid_refresh(scr_object* grid) override;
    std::map<const scr_object*, int> list_pos;  // last position set on a review area or grid

    int edit_field(scr_object* object, char* buffer, int length, int options) override;
    int end_key(int* fkey) override;
    int edit_cell(scr_object* object, int row, char* buffer, int length, int options) override;
    int check_input(scr_object* object) override;
    int sobj_get_text(scr_object* object, char* buffer, int length) override;
    void sobj_set_sort_mark(scr_object* object, int value) override;
    void caret(scr_window* window, int op, int row, int col) override;
    int win_initial_view(scr_window* window) override;
    const char* win_view_name(scr_window* window) override;
    void set_frame_text(frame_text_kind kind, const char* text) override;
    void set_prog_title(const char* text, int marker) override;
    void open_doc(const char* path, int flag) override;
    void busy(int kind) override;
    void frame_mode(int full) override;
    void show_toolbar(int show) override;
    void show_statusbar(int show) override;
    int choose_colour(int colour) override;
    int metric(int what) override;

    int pictures_held = 0;
    // The main frame as the calls left it.
    std::string menu_title, app_title_text, frame_text_line, pane1_text, pane2_text, prog_title;
    int busy_kind = 0;
    int colour_answer = 0;  // what the colour picker gives (0: cancelled)
    std::map<std::pair<const scr_object*, int>, std::string> cells;  // grid column rows
    std::map<const scr_object*, std::string> column_titles;           // grid columns' headings
    std::string view_name;

private:
    bool feed();
    void note(const std::string& line) { calls.push_back(line); }
    // The entry loop of an edit control over `text`, the text the control shows: typed characters
    // and the editing keys stay with the control; the key that ends the entry is returned (0 for
    // Tab and Enter) with the text as edited.
    int edit_loop(scr_object* object, std::string& text, int length, int options);
    // What an entry that started from `start` and ended by `key` gives, as the terminal window's
    // entry control does (gui_edit_end_rule, gui_edit_result): the count of characters copied
    // into the buffer, or the key; `text` is what the control shows afterwards (a field of one
    // row shows its starting text again after a key that leaves it the other way).
    int edit_result(scr_object* object, bool one_row, const std::string& start, std::string& text, int key, char* buffer,
                    int length, int options);
    gui_entry_end end_;  // how the last entry that gave its text ended
    void type_into_edit(int c);
    bool edit_default_key(int vk);
    struct edit_state {
        scr_object* object = nullptr;
        std::string* text = nullptr;
        size_t caret = 0;
        bool selected = false;
        int length = 0;
    } edit_;
    // A grid column command on the column headed `title`; false when no live column has it.
    bool grid_command(const input& in);
    // Writes the rows of the grid the last column command acted on to the call log.
    void log_grid_rows();
    struct {
        const scr_window* window = nullptr;
        int32_t grid_id = 0;
    } rows_due_;
    event_loop& loop_;
    std::deque<input> script_;
    int marker_ = 0;    // what `term` and `control` point at
    int held_vk_ = -1;  // the virtual key of the input being delivered
};
