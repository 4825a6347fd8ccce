// The XML export of a data grid, and the Quick Links of a screen's rows.
#pragma once

#include <cstddef>
#include <cstdint>

struct select_ctx;

// Exports the grid for the key code (-38, -47, -48); args: the customisation item's program and
// arguments (only with -48, null-ended), else null. 0 done, -1 refused or failed.
int export_grid_xml(int key, const char* const* args);

// One cell of the grid while it is exported, from the display code: with a type letter the
// heading of the column (window-relative column), with type 0 its value in the current row.
// A null text is empty content; the field name (heading only) may be null.
void export_cell(int column, const char* text, int type, int right_justified, const char* field_name);

// The text escaped for XML content or an attribute value into destination, never more than
// size - 1 characters and never cutting a reference or a character; its length.
size_t xml_escape(const char* source, char* destination, size_t size);

// Creates the export file ("XPRT" in the temporary directory, exclusively, owner read and
// write only): its descriptor, or -1 after a message.
int make_export_file();

// Closes the export file and, when completed, hands it on: to "datagrid-rpt" (or the item's
// program) in another engine for the report and custom-process keys, else to the export module.
// Removes the file afterwards.
void run_export_module(int fd, int completed, int key, const char* const* args);

// The export base name of the running program and screen: the last two components of the
// operations-table path without extension, "_" and the screen name, '-', '/' and '\' as '_'.
void export_base_name(const char* table_path, const char* screen_name, char* out, size_t size);

// The record of the Quick Links table: field offsets and sizes.
enum : int {
    QL_AREA = 0, QL_AREA_LEN = 30,
    QL_TABLE = 30, QL_TABLE_LEN = 30,
    QL_KEY = 60, QL_KEY_LEN = 50,
    QL_SEARCH_LEN = 110,  // data area, table and key: what a check compares
    QL_SEQUENCE = 110,    // the link's number within its key, 16 bits
    QL_PATH = 112, QL_PATH_LEN = 256,
    QL_DATES = 456, QL_DATES_LEN = 8,
    QL_NUMBERS = 468, QL_NUMBERS_LEN = 12,
    QL_RECORD = 480,
};
// A new object descriptor of the Quick Links table (path: its file, or null), to be freed.
unsigned char* quick_links_desc(const char* path);

// Quick Links of the SELECT: scope 1 the whole table, 0 the current row (sets the window's
// flags), -1 the implied record. key_only: build the search record of the current row and
// return. 1 when there are links.
int load_quick_links(select_ctx* select, int scope, int key_only);
// The Quick Links menu commands (administration 1): runs "quicklinks" for the current row
// (what the program's run_quick_links hook does).
int quick_links_command(int administration);
// Closes the Quick Links table (all objects are being closed).
void close_quick_links();
// Starts the Quick Links of a run afresh: the table closed and Quick Links on again.
void quick_links_reset();
// The key text of the last search record built for the SELECT's first object ("" when none).
const char* quick_links_key_text(select_ctx* select);
