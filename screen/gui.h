// The flat GUI operations of the screen library. The model reaches windows, controls, the
// status bar and the main frame only through these; a back end (the terminal window, or the
// recording back end of tests) does the work. Batch mode calls none of them.
// Without a back end every operation acts as for a window without screen window: nothing
// happens and the failure value is returned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
    // Data grids: removes (remove) or inserts one row within rows first..last; blanks rows
    // first..last; repaints the navigator and the column headers.
    virtual void list_set_rows(scr_object*, int /*first*/, int /*last*/, int /*remove*/) {}
    virtual void list_clear_rows(scr_object*, int /*first*/, int /*last*/) {}
    virtual void grid_refresh(scr_object*) {}

    // Input in controls. Each runs the control's own entry loop over the key queue.
    // Field entry in an entry control: the count of characters in the buffer (positive), or a
    // key code 0 or below. The option bits are those the field input passes (0x1, 0x10, 0x20).
    virtual int edit_field(scr_object*, char* /*buffer*/, int /*length*/, int /*options*/) { return -1; }
    // How the last field entry that returned text ended (indicator bits: 1 End or Page Down,
    // 2 OK button, 4 Down, 8 Up, 16 Left, 32 Right, 64 field clicked, 128 button clicked,
    // 256 back-tab, 512 function key, whose code goes to fkey); 0 when by Tab or Enter.
    virtual int end_key(int* /*fkey*/) { return 0; }
    // Entry in one cell (row) of a grid column; results as edit_field.
    virtual int edit_cell(scr_object*, int /*row*/, char* /*buffer*/, int /*length*/, int /*options*/) { return -1; }
    // Entry of a check box or radio button: the ending key code.
    virtual int check_input(scr_object*) { return -1; }
    // The text the control shows now (at most length - 1 characters and a NUL); its length.
    virtual int sobj_get_text(scr_object*, char* /*buffer*/, int /*length*/) { return 0; }
    // A grid column's sort mark (positive ascending place, negative descending).
    virtual void sobj_set_sort_mark(scr_object*, int) {}
    // The caret of a window's terminal window: op 0 off (a null window: wherever it is), 1 on, 2 move.
    virtual void caret(scr_window*, int /*op*/, int /*row*/, int /*col*/) {}
    // Saved views: applies the initial view (1 when saved settings were applied); the view shown.
    virtual int win_initial_view(scr_window*) { return 0; }
    virtual const char* win_view_name(scr_window*) { return ""; }

    // The main frame.
    enum frame_text_kind { ft_menu_title, ft_app_title, ft_frame_text, ft_pane1, ft_pane2 };
    virtual void set_frame_text(frame_text_kind, const char*) {}
    virtual void set_prog_title(const char* /*text*/, int /*marker*/) {}
    virtual void open_doc(const char* /*path*/, int /*flag*/) {}
    // 0 closes the progress window; 1 "Sorting...", 3 "Filtering...", others "Processing...".
    virtual void busy(int /*kind*/) {}
    virtual void frame_mode(int /*full*/) {}
    virtual void show_toolbar(int /*show*/) {}
    virtual void show_statusbar(int /*show*/) {}
    // The colour picker: the chosen 15-bit colour with bit 15 set, or 0 when cancelled.
    virtual int choose_colour(int /*colour*/) { return 0; }
    // After the attribute colours changed: forgets what was derived from them; with repaint,
    // repaints every control and window.
    virtual void colours_reset(int /*repaint*/) {}
    // 1 cell width, 2 cell height, 3 and 4 screen width and height, 5 and 6 the client area.
    virtual int metric(int /*what*/) { return 0; }
    // Prepares the button pop-up menu of the next hidden window's button choice from an object
    // of the input window: its caption (push buttons) and, while its window is shown, its place.
    virtual void popup_anchor(scr_object*) {}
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
void gui_list_set_rows(scr_object* grid, int first, int last, int remove);
void gui_list_clear_rows(scr_object* grid, int first, int last);
void gui_grid_refresh(scr_object* grid);

// Waits in the window for one key (input mode 12); -1 when the window has no terminal window.
int gui_activate(scr_window* window);
int gui_edit_field(scr_object* object, char* buffer, int length, int options);
int gui_edit_cell(scr_object* object, int row, char* buffer, int length, int options);
int gui_end_key(int* fkey);
// How a field entry that a key ended gives back its text, the same in every back end. A key
// that moves on keeps the typing: Page Down, End, Down, a function key and, where the window
// keeps edits (SW_KEEPS_EDITS), also Left, Right, Up and back-tab; the entry gives the text
// and keeps the key as its end-key indicator (`gui_edit_end_move`). Any other key is the result
// alone; Home, Page Up, Left, Right, Up and back-tab also put the starting text back.
enum { EDIT_END_KEY = 0, EDIT_END_TEXT = 1, EDIT_END_RESTORE = 2 };
// The end-key indicator bits.
enum : int {
    MOVE_BY_END = 1, MOVE_BY_OK = 2, MOVE_BY_DOWN = 4, MOVE_BY_UP = 8, MOVE_BY_LEFT = 16, MOVE_BY_RIGHT = 32,
    MOVE_BY_POINTER = 64, MOVE_BY_BUTTON = 128, MOVE_BY_BACKTAB = 256, MOVE_BY_FKEY = 512,
};
int gui_edit_end_rule(int key, uint32_t window_flags);
// The end-key indicator bit of a key that kept the typing (see gui_backend::end_key).
int gui_edit_end_move(int key);
// How the last field entry that gave its text ended, as a back end keeps it for end_key: the
// end-key indicator and, when a function key ended it, that key.
struct gui_entry_end {
    int move = 0, fkey = 0;
    void clear() { move = fkey = 0; }
    void by_key(int key) {
        move = gui_edit_end_move(key);
        if (move == MOVE_BY_FKEY) fkey = key;
    }
    int get(int* key) const {
        if (key) *key = fkey;
        return move;
    }
};
// The text an entry gives, copied into the buffer (at most length characters and a NUL): its
// count, or 0 when it is the starting text unchanged and neither option 0x1 asks for it nor
// (option 0x20) Down ended it; a field that showed a text and was cleared gives one blank.
// What an entry field shows of a text: a field of one row neither leading blanks when it is
// right-aligned nor, otherwise, trailing blanks and control characters (at most 1023 characters).
std::string gui_entry_text(const scr_object* object, const std::string& text);
int gui_edit_result(const char* start, size_t start_length, const char* text, size_t text_length, int length,
                    int options, int key, char* buffer);
int gui_check_input(scr_object* object);
// Dispatches the events already waiting, without idle processing and without waiting.
void gui_drain_messages();
int gui_sobj_get_text(scr_object* object, char* buffer, int length);
void gui_sobj_set_sort_mark(scr_object* object, int value);
void gui_caret_on(scr_window* window);
void gui_caret_off(scr_window* window);
void gui_caret_move(scr_window* window, int row, int col);
int gui_win_initial_view(scr_window* window);
const char* gui_win_view_name(scr_window* window);
void gui_set_menu_title(const char* text);
void gui_set_prog_title(const char* text, int marker);
void gui_set_app_title(const char* text);
void gui_open_doc(const char* path, int flag);
void gui_set_frame_text(const char* text);
void gui_set_pane1(const char* text);
void gui_set_pane2(const char* text);
void gui_busy(int kind);
void gui_frame_mode(int full);
void gui_show_toolbar(int show);
void gui_show_statusbar(int show);
int gui_choose_colour(int colour);
int gui_metric(int what);
void gui_colours_reset(int repaint);
void gui_popup_anchor(scr_object* object);
void gui_hook_int(int value);
void gui_stub_void();

// Shows a system box; in batch mode nobody can answer one, so the text goes to the batch
// output (when open) and to standard error instead; without any GUI back end to standard error.
void scr_system_box(const char* caption, const char* text);
