// Compile state shared by ACCEPT and the statements whose blocks form command groups.
#pragma once

#include <algorithm>
#include <cstdint>

#include "compiler/stmt_helpers.h"
#include "format/bigendian.h"
#include "format/op_layout.h"

// VALIDATIONS and BEFORE blocks of CHECK-BOX and RADIO-BUTTON being compiled.
extern int choice_group_depth;

// Word tests and texts that the entry statements (ACCEPT, CHECK-BOX, RADIO-BUTTON) share.
namespace entry_words {
// The keyword token of a token, or -1 for a name, literal or the end.
int word_of(int32_t t);
// An alpha text whose lone literal becomes a translatable text item of the kind; 0 after an error.
uint32_t text_value(char kind);
}  // namespace entry_words

// An ACCEPT descriptor being built, and the length its clauses reached: the descriptor is
// copied into the operation area when the statement is complete.
struct accept_desc {
    unsigned char d[ACD_MAX_SIZE] = {};
    int length = ACD_MIN_SIZE;
    void used(int pos, int n) { length = std::max(length, pos + n); }
    void put24(int pos, uint32_t v) { put_be24(d + pos, v); used(pos, 3); }
    uint32_t get24(int pos) const { return get_be24(d + pos); }
    void flag(int pos, uint16_t f) { put_be16(d + pos, static_cast<uint16_t>(get_be16(d + pos) | f)); }
    uint16_t flags() const { return static_cast<uint16_t>(get_be16(d + ACD_FLAGS)); }
    uint16_t size_word() const { return static_cast<uint16_t>(get_be16(d + ACD_SIZEWORD)); }
};

// Per-ACCEPT compile state; saved at the start of an ACCEPT and restored at its end, so that an
// ACCEPT inside another one's block is compiled on its own. finish_accept reads it: an ACCEPT
// built without clauses (a generated one) sets at_given when its descriptor has a position.
struct accept_state {
    bool blank_when_zero = false;
    bool blank_decimals = false;
    bool help_given = false;     // HELP-KEY or HELP-SCREEN was given
    bool no_title = false;
    bool picture_given = false;
    bool on_error = false;       // an ON ERROR block was given
    bool time_out = false;
    bool at_given = false;
    bool validations_given = false;
    bool before_given = false;
};
extern accept_state accept_now;

// Set while an ON LEFT-ARROW or ON UP-ARROW block of an ACCEPT is compiled.
extern bool accept_arrow_block;

// The clauses of an ACCEPT until a statement keyword (also reads dictionary validation text).
void accept_clauses(accept_desc& a, uint32_t accept_op);
// The validation clauses the field's documentation dictionary holds, read as clauses.
void compile_dict_validations(accept_desc& a, uint32_t accept_op);
// The checks and defaults after the clauses.
void finish_accept(accept_desc& a, uint32_t accept_op);
// Whether dictionary validations are being compiled.
bool in_dict_validations();

// The HELP-SCREEN clause (its keyword read) for the ACCEPT being built: generates the help
// screen and stores its entry at ACD_HELP_SCREEN. 0, or -1 when the statement was given up.
int compile_help_screen(accept_desc& a, uint32_t accept_op);

// Where a CHECK-BOX or RADIO-BUTTON operation finds its record (the operand) and where that
// record keeps the parts both statements have.
struct choice_places {
    int record_operand;
    int prev, field, object, subscript, flags, help, default_value, validations, before, when;
};
extern const choice_places check_box_places, radio_button_places;

// The first ACCEPT-like operation of the chain from `start` that matches: any, or the one of
// `field` (with `object`, 0 for none). `skip_suppressed_only`: only SUPPRESS entries are
// passed over; otherwise READ-ONLY ones and those made from a DISPLAY too. 0 when none.
uint32_t find_accept(uint32_t start, uint32_t field, uint32_t object, bool skip_suppressed_only);

struct display_item;
// A DISPLAY item of a DATA-GRID screen's DETAIL or AFTER that shows one field the screen's query
// selects is compiled as a read-only ACCEPT (operations label, marker with `keyword`, ACCEPT):
// 0 then, -1 when the item is to be displayed.
int display_as_accept(const display_item& item, int32_t keyword);

// Clears the pending ACCEPTs and the dictionary-validation mode (start of each program).
void reset_validation_state();
