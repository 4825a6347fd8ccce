// The character-screen model: a tree of windows measured in character cells, each holding a
// list of screen objects. The model keeps geometry, attributes and list order; an object's
// text lives in its GUI control, or goes to the batch output in batch mode.
#pragma once

#include <cstdint>

struct scr_object;

struct scr_window {
    scr_window* parent;       // null only for the root
    scr_window* next;         // next sibling (newest child first)
    scr_window* first_child;  // newest child window
    uint32_t flags;           // SW_ bits
    scr_object* oldest;       // tail of the object list
    scr_object* focus;        // object holding the input focus (written by the controls)
    scr_object* newest;       // head of the object list
    uint8_t width_c, height_c, col_c, row_c;  // whole cells
    double width, height, col, row;           // exact cells; position relative to the screen
    uint8_t cursor_col, cursor_row;           // text cursor of the printing operations
    uint16_t fg, bg;                          // colour words; 0 = the scheme's
    char* settings_key;                       // owned; set once by win_title_from_path
    uint16_t term_words[8];                   // kept by the terminal window for itself
    uint32_t fkey_mask;                       // bit n-1 lets Fn reach the program as 0x8000 + n
    void* term;                               // the terminal window (GUI peer), null until shown
};

struct scr_object {
    scr_object* newer;  // towards the head of the window's list
    scr_object* older;  // towards the tail
    scr_window* window;
    uint32_t id;        // caller's identifier (0 = none); command code of buttons
    int32_t owner_id;   // grid column: id of its data grid
    uint8_t width_c, height_c, col_c, row_c;
    double width, height, col, row;  // relative to the window
    uint32_t flags;                  // SO_ bits and display attributes
    void* extra;                     // owned kind-specific data (button: sobj_button_pics)
    char* help;                      // help text; owned with SO_OWN_HELP
    uint16_t fg, bg;
    int16_t size_pct;                // font size percent (0 = normal); current row for kinds 5, 10, 11
    uint8_t kind;                    // SK_ kinds
    uint8_t ctl_flags;               // kept by the control
    uint8_t icon;                    // push button: its icon code, 0 none
    uint16_t ctl_width, ctl_height, ctl_x, ctl_y, ctl_word1, ctl_word2;
    void* control;                   // the GUI control, null until first shown
};

// A push button's five pictures (normal, pressed, default, disabled, hot), released through the
// picture cache, and where its caption goes: 0 automatic, 1 to 9 one line in a 3 x 3 grid (1 top
// left ... 9 bottom right), 10 to 19 the same for lines separated by "<br>".
struct sobj_button_pics {
    void* pics[5];
    int16_t text_pos;
};

// The extra data of a review area: the scroll bar's pointer and a marker byte, then its
// column-line list from this offset on: window columns (1 to 131) ascending, ended by 0.
constexpr int REVIEW_EXTRA_LINES = int(sizeof(void*)) + 1;

// Object kinds.
enum : uint8_t {
    SK_ENTRY = 1, SK_TEXT = 2, SK_BUTTON = 3, SK_BOX = 4, SK_REVIEW = 5, SK_PICTURE = 7,
    SK_GRID = 10, SK_GRID_COLUMN = 11, SK_CHECK = 12, SK_RADIO = 13,
};

// Window flags.
enum : uint32_t {
    SW_NO_FRAME = 0x2,         // no frame: the screen window is a child of the main frame itself
    SW_SCROLL_ROOM = 0x40,     // room for a vertical scroll bar
    SW_NO_SCROLL_ROOM = 0x80,  // no scroll-bar room wanted
    SW_PANE_POPUP = 0x100,
    SW_SCROLLS_WHOLE = 0x100,  // the wheel over a review or grid area moves it as a whole (KEY_WHEEL)
    SW_FIXED_WIDTH = 0x200,    // the width is measured with the fixed character width
    SW_PANE_SELECT = 0x400,    // set by pane selection on its window: its buttons never show the default look
    SW_POPUP = 0x800,
    SW_MENU = 0x1000,          // a menu window: its buttons are chosen from a menu tree or pop-up
    SW_CANCEL = 0x2000,
    SW_ASKS_BUTTON_KEY = 0x4000,  // a button chosen while keys are read gives key -32
    SW_TREE_MENU = 0x8000,     // a menu window shown as a menu tree (with SW_MENU)
    SW_GRID_SELECT = 0x10000,  // a data grid over a SELECT: its columns offer the sort menu
    SW_KEEP_SIZE = 0x20000,    // the window keeps the size the user gives it
    SW_KEEPS_EDITS = 0x40000,  // an entry left by Left, Right, Up or back-tab keeps the typing
    SW_QL_ADMIN = 0x80000,     // Quick Links can be administered here (the shell's commands read it)
    SW_QL_ROW = 0x100000,      // Quick Links exist for the current row
    SW_FULL = 0x200000,
    SW_LISTS_STALE = 0x4000000,  // the data-grid lists need refreshing
    SW_CLOSE_REQUESTED = 0x8000000,
    SW_HIDDEN = 0x40000000,
};

// Object flags the library itself sets or tests.
enum : uint32_t {
    SO_BORDER = 0x1,          // a thin border
    SO_SUNKEN = 0x2,          // a sunken edge
    SO_RAISED = 0x4,          // a raised frame
    SO_APART = 0x8,           // entry or text: never joined to a neighbouring field
    SO_NO_LINES = 0x8,        // data grid: no lines between its cells
    SO_FRAMES = 0x7,          // thin border, sunken edge, raised frame
    SO_DIM = 0x10,
    SO_PICTURE_PAINTED = 0x10,  // picture: painted on the window itself, no control of its own
    SO_REVERSE = 0x20,
    SO_FLAT = 0x40,           // push button: drawn flat
    SO_UNDERLINE = 0x40,      // font style: underlined
    SO_BOLD = 0x80,           // font style: bold
    SO_BLINK = 0x100,
    SO_PICTURE_STRETCH = 0x100,  // picture: stretched to the object's rectangle
    SO_ITALIC = 0x200,        // font style: italic
    SO_ATTRS = 0x1e0,         // attribute group of an entry field
    SO_FOCUS_LOOK = 0x400,    // push button: shows the focus
    SO_CHOSEN = 0x800,        // push button: pressed
    SO_CURRENT = 0x1000,      // push button: the default button
    SO_BUTTON_STATE = 0x1c00, // push button: focus, pressed and default together
    SO_DATA = 0x2000,
    SO_CENTRE = 0x4000,
    SO_UPPER = 0x8000,        // entry field: typing kept in capitals
    SO_MIN_WIDTH = 0x8000,    // entry field and text under 5 columns: its control a column wider
    SO_BOX_ON_EDGES = 0x8000,  // box: lines on the cell edges, not the cell middles
    SO_LOWER = 0x10000,       // entry field: typing kept in small letters
    SO_RIGHT = 0x20000,
    SO_LEFT = 0x40000,        // text: left-aligned even when inverse
    SO_SORTABLE = 0x80000,    // grid column: it can be sorted (its column menu is offered)
    SO_HAS_LOOKUP = 0x100000,  // entry field: a look-up (the button beside it in entry)
    SO_BUTTON_ALWAYS = 0x100000,  // push button: always on (no default look, not in the button menu)
    SO_DATE_FIELD = 0x200000,  // entry field: a date (the calendar button beside it in entry)
    SO_BUTTON_ICON = 0x200000,  // push button: its icon is drawn
    SO_DISABLED = 0x400000,
    SO_ALIGN = 0x800000,      // the column is the alignment point; never stored
    SO_DISPLAY_ONLY = 0x1000000,
    SO_FIXED_FONT = 0x2000000,  // font style: fixed width
    SO_PASSWORD_ECHO = 0x4000000,  // entry field: typing echoed hidden, never copied or shown as help
    SO_REVIEW_ROW = 0x8000000,
    SO_OWN_KEYS = 0x10000000,  // entry field: unshifted Left and Right go to the program, not the edit
    SO_OWN_HELP = 0x20000000,
};

// The key-translation kind (key_fkey in keyq.h) of the entry field being edited: 0 none,
// 2 with SO_OWN_KEYS, 3 of several rows, else 1.
inline int sobj_key_kind(const scr_object* o) {
    return !o ? 0 : (o->flags & SO_OWN_KEYS) ? 2 : o->height_c >= 2 ? 3 : 1;
}

// Sets the size and the place of a window or an object: the exact cells and their whole-cell
// copies (a negative width has no whole cells).
template <class T>
void scr_set_cells(T* x, double height, double width, double row, double col) {
    x->height = height;
    x->width = width;
    x->row = row;
    x->col = col;
    x->height_c = uint8_t(height);
    x->width_c = uint8_t(width < 0 ? 0 : width);
    x->row_c = uint8_t(row);
    x->col_c = uint8_t(col);
}

// Moves an object to the row and the column that are not negative (the byte copies follow);
// what a back end's sobj_modify does with a move.
inline void sobj_place(scr_object* o, double row, double col) {
    if (row >= 0) o->row = row, o->row_c = uint8_t(row);
    if (col >= 0) o->col = col, o->col_c = uint8_t(col);
}

// Identity masks: the flag bits that must agree when an object is considered for reuse.
constexpr uint32_t SO_ENTRY_IDENTITY = 0x0703E200;
constexpr uint32_t SO_OTHER_IDENTITY = 0xD77FEFFF;
inline uint32_t sobj_identity_mask(int kind) { return kind == SK_ENTRY ? SO_ENTRY_IDENTITY : SO_OTHER_IDENTITY; }

// The screen.
constexpr int SCR_NOMINAL_ROWS = 24;
constexpr int SCR_NOMINAL_COLS = 80;
int scr_max_rows();                     // largest root size (24 x 80 until opened, then 255)
int scr_max_cols();
bool scr_closed();                      // true at start and after scr_close
bool scr_windowed();                    // raised by scr_open (read by the CONFIRM statement)
extern scr_window* scr_root;            // hidden 1 x 1 window at 0,0
extern scr_window* scr_default;         // the default window (23 x 80 at 0,0, flag 0x800)
extern scr_window* scr_input_window;    // window whose terminal window has the input focus
extern scr_window* scr_active_window;   // most recently activated window

void scr_open();
void scr_close();
// Returns the screen library's program-wide state to what it is when a program starts: the
// screen closed at its nominal size, no run mode, no interrupt, pending status or queued key,
// and the settings read on first use forgotten. Each test case starts from here.
void scr_reset_state();
void scr_set_size(double rows, double cols);
void scr_set_size_i(int rows, int cols);
scr_window* scr_default_window(const char* title);

// Windows.
scr_window* win_create(scr_window* parent, uint32_t flags, int height, int width, int row, int col);
scr_window* win_create_at(scr_window* parent, uint32_t flags, double height, double width, double row, double col);
int win_set_title(scr_window* window, const char* title);
void win_delete(scr_window* window);
int win_set_flags(scr_window* window, int mode, uint32_t bits);
void win_title_from_path(scr_window* window, const char* path, const char* suffix);

// Objects.
scr_object* sobj_create(int kind, scr_window* window, uint32_t id, uint32_t flags, double height, double width,
                        double row, double col, int size_pct, int fg, int bg);
scr_object* sobj_create_i(int kind, scr_window* window, uint32_t id, uint32_t flags, int height, int width, int row,
                          int col);
scr_object* sobj_create_c(int kind, scr_window* window, uint32_t id, uint32_t flags, int height, int width, int row,
                          int col, int size_pct, int fg, int bg);
scr_object* sobj_set_text(scr_object* object, const char* text, int activate);
// The mode of sobj_modify: bits that combine.
enum : int {
    SOM_SET = 0x0,    // the bits are set
    SOM_MOVE = 0x1,   // the object is made anew at the row and column
    SOM_CLEAR = 0x2,  // the bits are cleared
};
// A colour argument of sobj_modify and sobj_create that asks for the default colour (0 keeps it).
constexpr int SO_DEFAULT_COLOUR = 0x4000;
scr_object* sobj_modify(scr_object* object, int mode, uint32_t bits, double row, double col, int fg, int bg,
                        const char* text);
scr_object* sobj_modify_i(scr_object* object, int mode, uint32_t bits, int row, int col, const char* text);
scr_object* sobj_modify_c(scr_object* object, int mode, uint32_t bits, int row, int col, int fg, int bg,
                          const char* text);
void sobj_delete(scr_object* object);
scr_object* sobj_set_help(scr_object* object, const char* text, int copy);
scr_object* sobj_find_at(scr_window* window, int kind, uint32_t id, double row, double col, double height,
                         double width, uint32_t flags);
scr_object* sobj_find(scr_window* window, int kind, uint32_t id, int row, int col);
scr_object* sobj_find_ext(scr_window* window, int kind, uint32_t id, int row, int col, int height, int width,
                          uint32_t flags);
scr_object* sobj_find_cell(scr_window* window, int32_t grid_id, int col);
void sobj_to_front(scr_object* object);
void sobj_sync_attrs(scr_object* object, uint32_t flags);

// -1 when a - b < -0.000001, 1 when a - b > 0.000001, else 0.
int real_cmp(double a, double b);
