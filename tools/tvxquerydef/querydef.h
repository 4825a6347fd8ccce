// The query maintenance tool (tvxquerydef): program-wide state and the routines its screens
// share. The screens draw only through the character screen library; the definition file is
// read and written through the .enq library.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/enq/diag.h"
#include "tools/enq/dictionary.h"
#include "tools/enq/model.h"

struct scr_window;
struct form_field;

// Message numbers of the tool's own table.
enum : int {
    QD_FIELDS = 15000,
    QD_CANT_DEFINE_WINDOW = 15100,
    QD_HAVING_CONDITIONS = 15101,
    QD_LABEL_AND_TITLE = 15102,
    QD_TITLE_LINES = 15103,
    QD_QUOTES_HINT = 15104,
    QD_COMMENTS = 15105,
    QD_LINES_EXCEED = 15106,
    QD_ALIAS_MODIFIED = 15107,
    QD_CANT_WRITE_TEMP = 15108,
    QD_EXPR_ERRORS = 15109,
    QD_SELECT_EXPRESSIONS_ONLY = 15130,
    QD_NEW_FIELD = 15131,
    QD_SELECTED_FIELDS_LABEL = 15129,
    QD_SELECTED_FIELDS = 15098,
    QD_CANT_OVERWRITE = 15180,
    QD_CANT_OPEN = 15183,
    QD_NOT_FOUND = 15185,
    QD_TITLE = 15188,
    QD_ERRORS_FOUND = 15189,
    QD_ENQUIRY = 15190,
    QD_TYPE = 15191,
    QD_LOADING = 15192,
    QD_FORMAT = 15193,
    QD_SPREAD_SHEET = 15194,
    QD_EXTERNAL = 15195,
    QD_AT_FIRST = 15196,
    QD_INVALID_FOR_INSERT = 15198,
    QD_INVALID_FOR_DELETE = 15199,
    QD_PUT_CURSOR = 15200,
    QD_STAT_ERROR = 15201,
    QD_EXTERNAL_PADDED = 15203,
    QD_CANT_CONVERT = 15205,
    QD_CONVERTING = 15206,
    QD_QUERIES_IN = 15216,
    QD_CANT_RELOAD = 15217,
    QD_ERROR_OPENING = 15218,
    QD_NO_FILES = 15219,
    QD_ADDITION = 15225,
    QD_ADD_NAME = 15226,
    QD_EXTENSION = 15227,
    QD_NAME_TOO_LONG = 15228,
    QD_CREATE_QUESTION = 15229,
    QD_OVERWRITE_QUESTION = 15230,
    QD_CANT_CREATE = 15231,
    QD_COMMENT_PROMPT = 15232,
    QD_KIND_QUESTION = 15233,
    QD_KIND_ONLY = 15234,
    QD_AT_LAST = 15236,
    QD_HELP_FILE = 15308,
    QD_CONVERT_QUESTION = 15309,
    QD_USAGE = 15310,
    QD_REPORT_MENU = 15315,
    QD_EXTRA_MENU = 15316,
    QD_SAVE_CHANGES = 15322,
    QD_REMOVE_FILE = 15323,
    QD_FIND_NAME = 15348,
    QD_EXCEL = 15350,
    QD_NOT_IN_EXCEL = 15357,
    QD_OUT_OF_MEMORY = 15485,
    QD_ARRAYS_NOT_ALLOWED = 15491,
    QD_MAINTENANCE = 15492,
};

// One definition file of the directory list: its whole name and its one-line comment.
struct qd_file_entry {
    std::string name;
    std::string comment;
};

// The scrolling state of one list.
struct list_pane {
    int top = 0;
    int last_top = -1;  // top when last painted; -1 nothing painted
    int current = 0;
    int previous = 0;
    int row = 0, col = 0, rows = 0;
};

// A non-local return to the directory screen (the recovery point).
struct qd_recovery {
    int code;
};

// Lst->Rpt's report program generator: the report-format query made from the list query.
bool gen_report_program(query_def& q, std::string& out);

struct qd_state {
    std::string prog_name = "tvxquerydef";
    std::string current_file;
    std::string display_name;
    std::string query_dir;
    std::string data_dir;
    std::string editor;
    std::string editor_params;
    std::string query_runner;
    std::string jobs_program;  // the background job launcher
    std::string global_dict, local_dict;
    std::string help_file;
    scr_window* main_window = nullptr;
    bool recovery_armed = false;
    bool screen_open = false;
    bool first_load_done = false;
    bool add_flag = false;
    bool dir_mode = false;
    std::string union_file;    // work file of the query parser's unions
    std::string scratch_file;  // lines under validation
    std::string locate_name;   // a file just added: current at the next opening of the list

    query_def q;
    enq_diag diag;

    // What the program installs at start-up (tests install their own).
    const enq_dictionary* dict = nullptr;
    int (*open_dicts)() = nullptr;   // 0, or -1
    void (*close_dicts)() = nullptr;
    [[noreturn]] void (*end_process)(int code) = nullptr;
    // The choice of objects and fields of a new query: 1 chosen, 0 none.
    int (*pick_objects)(query_def& q) = nullptr;
    // The names of the open dictionary's objects in key order, from "a" to before "~": 0 or -1.
    int (*object_names)(std::vector<std::string>* names) = nullptr;
    // Opens the named dictionary (empty: the default ones): 0 or -1.
    int (*open_dict_named)(const char* name) = nullptr;
    // The report program generator: appends the report-format query to `out`; false on failure.
    bool (*gen_report)(query_def& q, std::string& out) = gen_report_program;

    // Main query screen.
    int redraw = 0;
    int cur_column = 0, first_column = 0, visible_columns = 0;
    int report_item = 0, extra_item = 0;
    // Line editor.
    bool check_mode = false;
    bool skip_flag = false;
    bool reentry_flag = false;
    bool in_pick_objects = false;
    // Dictionary object list: 0 normal, 1 choosing the objects of a new query, 2 setting each
    // field of an INSERT target; the current target field of mode 2.
    int16_t picking_mode = 0;
    sel_field* target_field = nullptr;
    bool local_open = false;  // the local dictionary is the open one
    std::string open_dict_name;
};
extern qd_state qd;

// Start-up, loading and shutdown.
void qd_reset_state();
// The command line: 0, or -1 when the usage must be shown.
int qd_parse_args(int argc, char** argv);
std::string qd_usage_text();
[[noreturn]] void qd_usage();
// Makes the two work files (mkstemp, mode 0600): 0, or -1.
int qd_make_work_files();
void qd_remove_work_files();
// The reload routine: writes first when asked; the parser's result (0 no query), -1 when the
// file cannot be opened (after the exit path in file mode).
int qd_reload(bool write_first);
// Normalises the named file and loads it: 1 go to the main screen, 0 cancelled.
int qd_open_current();
// Saves the query to the current file: 0 or -1 (reported).
int qd_write();
[[noreturn]] void qd_exit(int code);
int qd_help_key();
// The whole program after the hooks are installed.
int enq_main(int argc, char** argv);

// Directory screen and its windows.
std::string qd_join(const std::string& dir, const std::string& name);
std::vector<qd_file_entry> qd_file_list(const std::string& dir);
int query_dir_screen();
int qd_addition_window();
int add_enquiry();
int qd_yes_no(const char* question, bool yes_current);
// Starts the query runner on a file, on line (-dn) or as a background job.
int qd_run_query(const std::string& path, bool on_line);
int qd_run_editor(const std::string& path);
// The directory picker: 1 a directory chosen (in dir), 0 none.
int qd_dir_picker(std::string& dir, bool change_cwd);
void qd_others_menu();

// Main query screen.
void qd_draw_header();
int qd_main_screen();
int report_menu(scr_window* parent);
void extra_menu();
// The output format (list, Excel, external or spreadsheet) of the Report menu.
void output_format_window();
// Extra menu: whether only distinct records are selected.
void distinct_window();
// Report menu: the report width and the label format; Extra menu: the optional joins.
void report_width_window();
void label_format_window();
void optional_joins_window();
// Lst->Rpt: the comment copy of the list query and the generated report query, written as one
// new file in place of the old one. 0 converted; -1 nothing changed.
int qd_convert_to_rpt();

// Line editor and text windows.
// The line editor; `extra` entry fields of the caller are entered after the lines, and
// *accepted tells whether the form was accepted (the list is returned unchanged otherwise).
text_line* edit_text_lines(scr_window* w, text_line* list, int first_row, int last_row, int first_col, int last_col,
                           int alias_mode, int bottom, form_field* extra = nullptr, int extra_count = 0,
                           bool* accepted = nullptr);
void conditions_window(bool wizard);
void title_lines_window();
void comments_window();
// One value at a time in the tool's dialogs; the accepted text is left in qd_answer.
extern std::string qd_answer;
int read_text_field(scr_window* w, int row, int col, int width, const char* current);
// `length`: the most characters taken (0: the width); a longer text scrolls in the field.
int read_text_field_nav(scr_window* w, int row, int col, int width, const char* current, int mouse, int length = 0);
int read_yes_no_field(scr_window* w, int row, int col, int current);
// Checks a condition text through the definition reader: true when it parses.
// `slot`: the list the lines stand in for (null: the one the open window edits, else HAVING).
bool qd_check_condition(const std::vector<std::string>& lines, text_line** slot = nullptr);

// Ordered field lists.
void display_order_screen(int mode);
// For the subtotal break fields (mode 0x20): the list and the field's name.
extern field_ref* qd_break_list;
extern std::string qd_break_name;
int list_line_up(list_pane& p);
int list_line_down(list_pane& p, int count);
int list_page_up(list_pane& p);
int list_page_down(list_pane& p, int count);
// Up, Down, Page Up or Page Down in the pane: 1 moved, 0 not (at an end: the message shown), -1
// for any other key.
int list_key_move(list_pane& p, int key, int count);
int list_hit_test(list_pane& p, int count, int width);
using list_painter = void (*)(scr_window* w, int row, int col, int index, int current, int width);
void list_paint(scr_window* w, list_pane& p, int count, bool full, list_painter painter, int width);
// The same for a list of plain texts, the current one highlighted.
void list_paint_texts(scr_window* w, list_pane& p, const std::vector<std::string>& texts, bool full, int width);

// Dictionary object list and field selection.
// The object choice of a new query (installed as pick_objects): 1 a field selected, 0 none.
int qd_pick_new_objects(query_def& q);
// The object list from the cursor given (zeroes: the top); 1 when a field is then selected.
int pick_objects_loop(int row, int col_end, int page_first, bool alias_mode);
void clear_object_names();
// FIELDS IN OBJECT on the named object: -3 INSERT targets all set, -2 New-Object, else the key.
int object_fields_screen(const std::string& object);

// The FIELD MODIFY screen on a selected field (returns 0), the kind of attributes it offers
// (0 refused to 6), and the FIELD CALCULATION window over a calculation's expression.
int field_modify_screen(sel_field* f);
int field_modify_kind(const sel_field* f);
void field_calculation_window(sel_field* f);

// The picker's table: the query's FROM objects with their dictionary fields (selected ones
// marked), then the pseudo-object "calculation" with the calculation and input fields.
struct picker_field {
    std::string name;
    int subscript = 1, count = 1;  // the element number; the element count
    bool selected = false;
    char type = 0;
};
struct picker_object {
    std::string name, alias;
    std::vector<picker_field> fields;
    list_pane pane;
    bool calculation = false;
};
const std::vector<picker_object>& picker_objects();

// The OBJECTS and FIELDS screen (both null: the Fields command): non-zero when the select list
// or the FROM list changed; its table of picker objects.
int pick_object_fields(const char* object, const char* alias);
void build_object_fields();
// "Ask for Calculation" for a field of an object with an alias: 0 cancelled, 1 a calculation
// made, 2 the field added with the alias, 3 without it.
int calc_field_dialog(const std::string& field, const std::string& alias);
// CALCULATION OR INPUT FIELD on an entry (or null for a new field), with a name given or a
// default name: 1 a field made or changed, 0 the dialog left.
int calc_input_dialog(sel_field* entry, const char* given_name, const char* default_name);
// The next "temp-field-" name that no entry has.
std::string new_temp_field_name();
// Remove / Modify / Cancel: 22, 21 or 3.
int remove_modify_cancel(const char* question, bool remove_first);

// The WHERE condition editor and the field choices it and the wizards offer.
struct field_choice {
    std::string text;   // the name as offered, qualified and with its array suffix
    char type = 0;      // the dictionary type letter; "A" or "N" for a calculation; 0 unknown
    bool in_select = false;
};
extern std::vector<field_choice> field_choices;
void build_field_choices();
char calc_field_type(const std::string& name);
bool field_choice_known(const std::string& name, size_t n);
void where_edit();
// The lines checked as a where clause (non-empty ones moved up): 1 valid, -1 not (unchanged);
// stored into the query: 0, or -1 when they do not parse.
int where_lines_check(std::array<std::string, 9>& lines);
int where_lines_store(std::array<std::string, 9>& lines);

// The WHERE-conditions wizard: a grid of the field choices by nine criteria columns; a cell
// holds conditions joined by "[AND]", a column's cells are joined by AND, the columns by OR.
struct criteria_grid {
    std::vector<std::string> rows;
    std::vector<char> types;
    std::vector<bool> marks;
    std::array<std::vector<std::string>, 9> cells;  // cells[column - 1][row]
    int current = 1, or_group = 1;
};
extern criteria_grid qd_grid;
class enq_scanner;
// Empties the grid over the field choices.
void grid_start();
int relation_text(std::string& word);
int connector_code(std::string& word);
int where_token_kind(std::string& word);
int where_read_part(enq_scanner& sc, std::string& out, bool reset);
// Stores one condition: 0, or -1 when the grid cannot hold it (the clause is refused).
int grid_put_condition(const std::string& field, const std::string& relation, const std::string& value,
                       const std::string& connector, bool reset);
// One condition per line without removable brackets: 1, or 0 when too complex.
int where_normalise(std::array<std::string, 9>& lines);
// The clause into the grid: 1, or 0 when too complex (reported).
int where_to_grid(std::array<std::string, 9>& lines);
// The grid as clause text: 0, or -1 when it needs more than nine lines (reported; `out` kept).
int where_from_grid(std::array<std::string, 9>& out);
// Writes the text from the line on, broken into pieces: the last line written, -1 past nine.
int lines_append_broken(std::array<std::string, 9>& lines, const std::string& text, int line);
bool column_is_compound(int column);
// Corrects one condition as text: 1 when it may be stored back.
int criterion_text_edit(std::string& text);
// A cell of several conditions: one corrected or deleted; 0 when the cell changed.
int and_list_edit(std::string& cell);
// The wizard on the editor's nine lines: 1 rewritten, 0 unchanged.
int where_wizard(std::array<std::string, 9>& lines);

// The documentation (1) or validations (0) of an object or field, and an object's keys.
void documentation_window(int documentation, bool object, const std::string& name);
void keys_window(const std::string& name);
// The panel under the object (kind 0) and field (1) lists: the dictionary names, or with
// `information` what the dictionary says of the named object or field.
void info_panel(scr_window* w, int kind, bool information, const std::string& name);
// The names of the key fields of an indexed object (at most 32), for highlighting.
std::vector<std::string> load_key_fields(const std::string& object);

// Installs the dictionary routines over the dictionaries opened with open_dictionaries.
void qd_install_dictionaries();

// Small helpers.
// A command this build does not have: says so with the internal-error message.
void qd_not_built(const char* what);
const char* qd_msg(int number);
// Whether a text is digits only (not empty): the name of a calculated field.
bool qd_digits_only(const std::string& s);
// Whether a name starts with a digit.
bool qd_digit_name(const std::string& name);
// The text in lower case.
std::string qd_lower(std::string s);
void qd_cant_define();
// A window of the tool's screens below the root, with its title (none by default): null when it
// cannot be made, which the status line says.
scr_window* qd_window(int height, int width, int row, int col, const char* title = "");
