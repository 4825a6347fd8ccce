// Screen customisation: the lists a program's customisation file (".qsf", or an enciphered
// ".zrd") builds per table, the lookups every screen routine asks, and the triggers that run
// other programs at given points of a screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/screen_calls.h"
#include "engine/screen_rt/customiser.h"

// Entry kinds: the word that opens an entry block.
enum : int16_t {
    CK_NONE = 0, CK_ACCEPT = 1, CK_DISPLAY = 2, CK_OPTION = 3, CK_MODE = 4, CK_CONFIRM = 5,
    CK_TRIGGER = 6, CK_WINDOW = 7, CK_BOX = 8, CK_MESSAGE = 9,
};

// Entry flags.
enum : uint32_t {
    CF_EXPORT_GRID = 0x0004,      // trigger type: the data-grid export
    CF_CURRENCY = 0x0008,         // a mode that needs a current record
    CF_STATUS_IGNORED = 0x0010,   // trigger type bit: the exit status does not count
    CF_TALVEX = 0x0020,           // trigger type: a 4GL program run by the engine
    CF_WINDOWS = 0x0040,          // trigger type: a Windows program (a document or program)
    CF_COMMAND = 0x0080,          // trigger type: a command
    CF_ON_HELP = 0x0100,          // trigger points ...
    CF_DISPLAY = 0x0200,          // (on a display entry: its value comes from a trigger)
    CF_VALIDATE_MODE = 0x0400,
    CF_OPTION = 0x0800,
    CF_BEFORE_OPTION = 0x1000,
    CF_NOT_CONFIRMED = 0x2000,
    CF_CONFIRMED = 0x4000,
    CF_BEFORE_CONFIRM = 0x8000,
    CF_AFTER_ACCEPT = 0x10000,
    CF_BEFORE_ACCEPT = 0x20000,
    CF_SCREEN_EXIT = CUSTOM_SCREEN_EXIT,
    CF_SCREEN_LOAD = CUSTOM_SCREEN_LOAD,
    CF_POINTS = 0xFFF00,          // every trigger-point bit
    CF_SUPPRESS = 0x100000,
    CF_READ_ONLY = 0x200000,
    CF_ADDED = 0x400000,          // the entry adds an item
    CF_DEFAULT_REF = 0x800000,    // the default names a field
    CF_ALLOWED = 0x1000000,       // the run slot holds an allowed list
    CF_DISALLOWED = 0x2000000,    // the run slot holds a disallowed list
};

struct custom_entry {
    custom_entry* next = nullptr;
    int16_t kind = CK_NONE;
    uint16_t tag = 0;              // the item's number
    char* program_text = nullptr;  // "orig_text"
    char* name = nullptr;          // "name"
    int16_t program_row = 0, program_col = 0;  // "orig_coordinate"; window: "window_size"
    uint32_t flags = 0;            // CF_*
    char* text = nullptr;
    char* title = nullptr;
    int16_t row = 0, col = 0, title_row = 0, title_col = 0;  // 0: not given
    char* picture = nullptr;
    char* help = nullptr;
    char* default_text = nullptr;
    char* returned = nullptr;      // what a 4GL trigger program returned for the field
    char* run = nullptr;           // a trigger's command; a field's allowed or disallowed list
    char* filter = nullptr;
    uint16_t attrs = 0;            // display-flag bits
    int16_t column_number = 0;
    int16_t scale = 0;
    uint16_t fg = 0, bg = 0;       // 16-bit colours, 0: none
};

struct custom_list {
    custom_list* next = nullptr;
    char* name = nullptr;          // the screen's, menu's or procedure's name (may be empty)
    custom_entry* first = nullptr;
};

// --- Loading (the file forms and the grammar) --------------------------------------------------

// Frees the current table's lists, then reads its customisation file when there is one.
void load_screen_custom();
// Builds lists from the text of a customisation file (the lines of either form) and puts them
// on the current table; path is kept for messages and the customiser.
void load_custom_text(const char* text, const char* path);
// The deciphered and checked text of a ".zrd" file; every failure is fatal.
std::string zrd_read(const char* path, const char* index_value);
// The index value of the file name in the directory's "zrd.index"; false when it has none.
bool zrd_index_lookup(const char* directory, const char* file_name, std::string& value);
// Forgets the index read for the process (tests).
void zrd_index_forget();
// Applies one key line to an entry.
void parse_custom_entry(custom_entry* entry, const char* line);
// The colour word of a "color" part and the attribute word of an "attr" value.
uint16_t custom_colour(const char* word);
// A 16-bit screen colour from a platform colour (0x00BBGGRR): the top five bits of each part.
uint16_t screen_colour(uint32_t c);
uint16_t custom_attrs(const char* value);

// --- Lists and lookups -------------------------------------------------------------------------

// The current table's lists and the path of the file they came from (null: none).
custom_list* custom_lists();
const char* custom_file_path();
void custom_lists_path_set(const char* path);
void free_screen_custom();
// The same for a table other than the current one.
struct prog_ctx;
void free_custom_of(prog_ctx* table);

custom_list* find_custom_list(const char* name);
custom_entry* find_custom_entry(custom_list* list, int kind, const char* name, const char* program_text, int tag,
                                int row, int col);
custom_entry* custom_for_accept(custom_list* list, uint32_t op);
custom_entry* custom_for_display(custom_list* list, uint32_t item);
custom_entry* custom_for_option(custom_list* list, uint32_t option);
custom_entry* custom_for_message(custom_list* list, uint32_t item);
custom_entry* custom_for_confirm(custom_list* list, const char* name);
custom_entry* custom_for_box(custom_list* list, int row, int col);
custom_entry* find_custom_window(custom_list* list);
custom_entry* find_trigger(custom_list* list, uint32_t point, const char* name, const char* program_text, int tag);
custom_entry* trigger_for_field(custom_list* list, uint32_t point, uint32_t op);
// "%s[%g]" for a literal subscript, the plain name without one, null for an expression.
const char* custom_field_name(uint32_t field, uint32_t subscript);
// The running screen's list (null when it has none).
custom_list* screen_custom_list();

// A field's customised list: 1 valid, 0 invalid (the list's description shown when show is
// set). The description: into the buffer, or, without one, shown as a message.
struct acc_desc;
int check_custom_list(acc_desc* d, const void* value, uint16_t size, int show);
int custom_list_message(const acc_desc* d, char* buffer, int size);
// A customised default's text (login-id, today, a field's value, or the literal text) and its
// length; -1 with a message when it names an unknown field.
int custom_default_text(const custom_entry* e, char* buffer, int size, const acc_desc* d);
// The field's default trigger (before accept) on the default text of length n in a buffer of
// size: runs it with the text, then the default a trigger program handed back replaces the
// text. The text's new length.
int default_trigger(acc_desc* d, char* text, int n, int size);

// --- Triggers ----------------------------------------------------------------------------------

int run_custom_item(custom_list* list, uint32_t point, const char* name, const char* program_text, int tag,
                    char* buffer, int length);
int run_field_trigger(custom_list* list, uint32_t point, uint32_t op, char* buffer, int length);
int run_option_trigger(custom_list* list, uint32_t point, uint32_t option);
// The running screen's trigger of its current mode at the point (before confirmation,
// confirmed, not confirmed): 0 without a list, a mode or a trigger, or when it passed; -1 when
// it failed.
int run_mode_trigger(uint32_t point);
// An argument list of at most max entries whose texts live in area.
int build_run_command(const char** args, int max, custom_entry* trigger, char* area, int area_size,
                      const char* value, int value_length);
int open_with_registered(const char* extension, const char** args, int max, char* area, int area_size);
// The registered open command of a document extension (".xls"), or null.
const char* find_open_command(const char* extension);
// Forgets the open-command cache and the parameter file (tests).
void custom_triggers_reset();
// The field named by text ("[object.]field[subscript]"): its descriptor offset, 0 for none.
uint32_t custom_field_ref(const char* text, uint32_t* object, int* subscript);
// The name of the parameter file for 4GL triggers, made on first need ("" until then).
const char* custom_param_file();
