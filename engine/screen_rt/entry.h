// Private declarations of the screen loops, field entry, confirmation and field controls.
#pragma once

#include <cstdint>

struct acc_desc;
struct custom_entry;
struct proc_frame;

// --- Run state of the current screen -----------------------------------------------------------

// State flags of the running screen (SCRF_*), and the field operation entered last (0 none).
uint32_t& scr_flags();
uint32_t& scr_last_field();
enum : uint32_t {
    SCRF_FINISH = 0x001,        // the remaining fields take their defaults without input
    SCRF_CHAIN = 0x002,         // a statement chain of the screen is running
    SCRF_BUTTONS = 0x080,       // the confirmation buttons are shown
    SCRF_OK = 0x100,            // the OK confirmation button was chosen
    SCRF_JUMP = 0x200,          // the field about to be entered was reached by a jump
    SCRF_OPTION = 0x800,        // an option body runs
};

// Process-wide field-entry state.
extern int escape_flag;
extern int last_escape;
extern int abort_flag;
extern int reentry_state;   // 0, 1 must re-enter, -1 optional / help redisplay, -2 automatic
extern int pending_move_code;   // MOVE_* (bit 15: deferred to the field's ON handler)
extern int pending_fkey;        // the function key kept beside MOVE_FKEY
enum : int {
    MOVE_FINISH = 1, MOVE_OK = 2, MOVE_DOWN = 4, MOVE_UP = 8, MOVE_LEFT = 16, MOVE_RIGHT = 32,
    MOVE_POINTER = 64, MOVE_BUTTON = 128, MOVE_PREVIOUS = 256, MOVE_FKEY = 512, MOVE_DEFERRED = 0x8000,
};
// Entry styles.
enum : int { STYLE_FREE = 0, STYLE_SEQUENTIAL = 2, STYLE_SEQ_CORRECT = 4 };

// The mode flags of the running mode (0 outside any mode).
int current_mode_flags();
// The mode descriptor of the running mode, 0 outside a mode of the screen's list.
uint32_t current_mode_desc();
// The names and flags of the running screen's current mode list (at most max): their count.
int screen_mode_names(const char** names, uint16_t* flags, int max);

// --- Screen loops ------------------------------------------------------------------------------

int run_screen_mode(uint32_t proc, int mode_flags, uint32_t start_field);
int run_screen(uint32_t proc);
int run_accepts(uint32_t proc, uint32_t chain, int flags);
// A block of statements run as a chain of the screen (run_accepts); 0 for no block.
inline int run_block(uint32_t proc, uint32_t chain) { return chain ? run_accepts(proc, chain, 0) : 0; }
void set_screen_modes(uint32_t proc, int flags, uint32_t modes);
// The current frame starts with a fresh run state (a new screen).
void reset_screen_state();

// --- Field entry -------------------------------------------------------------------------------

int entry_loop(uint32_t proc, uint32_t start, int style, int16_t* changed, int backwards, int jump);
uint32_t pending_move(int* backwards);
int has_on_key(const acc_desc* d, int key);
uint32_t run_option_key(int key, int use_entry_mode, int* performed);
void clear_button_marks();
// The operation after a field: past its ON ERROR block when it has one.
uint32_t after_field(uint32_t op);
// The previous field operation of a field, 0 at the first.
uint32_t previous_field(const acc_desc* d);
// 1 when the operation is ACCEPT, CHECK-BOX or RADIO-BUTTON.
int is_field_op(uint32_t op);

// --- One field ---------------------------------------------------------------------------------

int accept_field(acc_desc* d, int style, uint32_t on_error, int again, int jump);
int default_text(acc_desc* d, char* buffer, int size);
int fill_justify(const acc_desc* d, char* buffer, int length);
int check_store_value(acc_desc* d, char* text, int length, int silent, int style);
int check_value(acc_desc* d, const void* value, uint16_t size, int show);
int list_message(const acc_desc* d, char* buffer, int size, int allowed);
uint32_t input_style(const acc_desc* d);
// A 'J' value parsed as local wall-clock seconds, moved to universal time with the offset in
// force at that moment.
int64_t local_to_universal(int64_t local);
// Set while a look-up failure asked for help.
extern int lookup_help_asked;

// --- Confirmation and the record ---------------------------------------------------------------

int confirm_buttons(int action);
int confirm_wait(int start_on_ok, int* backwards);
int confirm_block(uint32_t confirm_op, uint32_t proc, int mode_flags, uint32_t option, uint32_t body, int* backwards);
int save_screen_record(uint32_t proc, int mode_flags);
void release_record(uint32_t proc, int mode_flags, int redisplay);
uint32_t mode_abandon(uint32_t proc, uint32_t continue_at, int mode_flags, int run_not_confirmed, int changed);
// The primary object's record put back as it was last read (only when the screen's SELECT still
// takes it).
void refresh_grid_row(uint32_t proc, unsigned char* obj);
void clear_entry_record(uint32_t obj);
int do_confirm(uint32_t confirm_op, int mode_flags);
int confirm_cancel();

// --- Field controls and navigation -------------------------------------------------------------

int checkbox_entry(acc_desc* d, int toggle_first);
int radio_entry(acc_desc* d, int select_first);
void checkbox_set(const acc_desc* d, struct scr_object* control, int checked);
void radio_select(const acc_desc* d, struct scr_object* control);
int checkbox_value_ok(const acc_desc* d, const void* value, uint16_t size);
int radio_value_ok(const acc_desc* d, const void* value, uint16_t size);
int radio_hot_key(const acc_desc* d, int key);
int key_action(int key);
// The action code key_action left (MOVE_*), 0 for none.
extern int key_action_code;
const char* field_help_line(acc_desc* d);
uint32_t first_option(uint32_t chain);
uint32_t nav_right(uint32_t current, int kind, uint32_t chain);
uint32_t nav_left(uint32_t current, int kind, uint32_t chain);
uint32_t nav_down(uint32_t current, int kind, uint32_t chain);
uint32_t nav_up(uint32_t current, int kind, uint32_t chain);
uint32_t item_at_pointer(uint32_t chain, uint32_t default_item, int kind);
// The pointer's row and column (from 0) and the control clicked last (0 none).
extern int pointer_row, pointer_col;
extern uint32_t clicked_id;

// --- Later parts: menus and form entry --------------------------------------------------------

// The OPTION of the current screen whose hot key or function key is key (0 none).
uint32_t find_option_key(int key);
// FORM-ENTRY screens: enable or grey fields and options; the form check (a field still wrong,
// or 0); every field filled with its default.
void form_enable(uint32_t proc);
uint32_t form_check(uint32_t proc);
void form_defaults(uint32_t proc);
// The review refresh of a REVIEW screen after a mode (its mode flags) or at CONTINUE.
void review_refresh(uint32_t proc, int mode_flags);
// Marks every review row for redisplay at the next refresh.
void review_redisplay_all();

// --- Customisation ----------------------------------------------------------------------------

// The customisation entry of a decoded field on the running screen, or null.
custom_entry* custom_for_field(const acc_desc* d);

// A one-character input in the window at row, column with a help line: the count of
// characters entered (0 when input ended otherwise).
int win_input_char(struct scr_window* w, int row, int col, char* answer, const char* help);
// RE-ENTER: the field is entered again (0 plainly, 1 OPTIONAL, 2 AUTOMATIC).
void re_enter(int mode);
