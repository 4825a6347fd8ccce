// The painter's statement parsers: the clauses of SCREEN, MENU and PROCEDURE, field
// definitions, ACCEPT, DISPLAY, BOX, OPTION and CONFIRM, and the skipping of blocks. Items are
// made on the canvas while the object is read for painting; otherwise statements are counted.
#pragma once

#include <cstdint>
#include <string>

#include "tools/tvxscrdesign/model.h"

namespace painter {

// The clause texts of the last statement read.
struct clause_buffers {
    int stmt_line = 0, stmt_col = 0;
    std::string prompt;
    int prompt_row = 0, prompt_col = 0;
    std::string help;
    bool has_help = false;
    std::string default_text, when, lookup, allowed, disallowed, timeout;
    int options = 0, attrs = 0;
    std::string picture;
    uint16_t pic_size = 0;
    std::string opt_text, security, log;
};
extern clause_buffers cl;

// Accept options.
enum : int { ACO_OPTIONAL = 1, ACO_LOWER = 2, ACO_UPPER = 4, ACO_AUTO_RETURN = 8, ACO_BWZ = 0x10, ACO_BDWZ = 0x20 };

// Loader state the parsers read.
struct loader_state {
    int reporting = 0;  // 0 quiet, 1 shown, 2 shown without the question to paint
    int error_count = 0;
    bool stopped = false;  // the error limit was reached: further errors are counted only
    bool build_items = false;
    bool in_block = false;
    int depth = 0;
    int cur_section = SECT_DETAIL;
    int counters[5] = {};  // accept, expr, text, option, box
    int search_kind = 0, search_stmt = 0, search_sections = 0;
    bool found = false;     // the searched statement was read
    uint16_t found_item = 0;  // the item the last successful search found
};
extern loader_state ld;
enum : int { CNT_ACCEPT = 0, CNT_EXPR = 1, CNT_TEXT = 2, CNT_OPTION = 3, CNT_BOX = 4 };

// Errors the painter reports in a pass before it stops reporting (it goes on counting).
constexpr int PAINTER_ERROR_LIMIT = 40;

// The flags of the item being read (the scanner adds ITF_UNKNOWN).
extern int current_item_flags;

void report_syntax(int n);
// A painter message (by number) with a name.
void report_error(int message, const char* name);
// A text of the shared reporter (query clause messages) with the current token.
void report_text(int message);

void parse_header_clauses(obj_node& obj, bool object_pass);
void parse_define_fields();
void parse_local_fields(obj_node& obj);
void parse_record_fields(objdef_node& def);
void parse_select_clause(obj_node* obj, bool nodes);
void parse_field_clauses();
// DISPLAY (or BOX); 1 when a searched item was read.
int parse_display_stmt();
int parse_box_stmt();
// One item of a DISPLAY from the reader: its expression and clauses; the reader is left on the
// token after them.
void skip_display_item();
void parse_option_clauses();
void parse_confirm();
void parse_block_stmt();
void skip_stmt();
void skip_to_clause();

}  // namespace painter
