// The end of an ACCEPT: the validation clauses the data dictionary holds for the field, the
// checks and defaults after the clauses, and the search of a screen's ACCEPT-like operations.
#include <cstdio>
#include <cstring>
#include <string>

#include "compiler/accept_parts.h"
#include "compiler/fields.h"
#include "compiler/objects.h"
#include "compiler/program.h"
#include "compiler/stmt_helpers.h"
#include "compiler/stmt_state.h"
#include "files/dict.h"
#include "format/op_codes.h"
#include "foundation/hooks.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/lexer.h"

namespace {

// Characters of one documentation line.
constexpr int DOC_TEXT = static_cast<int>(DICT_DOC_LEN) - static_cast<int>(DD_LINE);

// The dictionary-validation mode: the field whose validation text the lexer is reading.
struct validation_reader {
    // Non-zero means that the mode is on: in_dict_validations tests this field, and the reader
    // clears it after the last line.
    uint32_t field = 0;
    int dict = -1;
    uint16_t id = 0;
    // True while `doc` holds a line that was read but not yet handed to the lexer.
    bool first = true;
    unsigned char doc[DICT_DOC_LEN] = {};
    // Handed out by pointer, so it has to outlive the call. The text is DD_LINE bytes shorter than
    // this buffer; the newline and the closing zero take two of them.
    char line[DICT_DOC_LEN] = {};
    line_reader saved = nullptr;
    bool saved_ended = false;
} validating;

// The lines of the field's validation text, then the end of this input level.
const char* read_validation_line() {
    if (!validating.first) {
        unsigned char next[DICT_DOC_LEN] = {};
        // The current record serves as the starting point for reading the next one. Working on a
        // copy keeps `doc` intact when the read fails or finds a record of another type or id,
        // either of which ends the text.
        std::memcpy(next, validating.doc, sizeof next);
        if (dict_documentation_next(validating.dict, next, 1) < 0 || get_be16(next + DD_TYPE) != 3 ||
            get_be16(next + DD_ID) != validating.id) {
            // The outer reader and end state are put back before the level end is reported, so
            // that the next line comes from the outer source again.
            lex_reader = validating.saved;
            lex_ended = validating.saved_ended;
            validating.field = 0;
            return LEX_LEVEL_END;
        }
        std::memcpy(validating.doc, next, sizeof next);
    }
    validating.first = false;
    std::memcpy(validating.line, validating.doc + DD_LINE, DOC_TEXT);
    // The text has a fixed length in the record, so it is closed with a zero before the newline is
    // appended.
    validating.line[DOC_TEXT] = 0;
    std::strcat(validating.line, "\n");
    ++lex_line;
    return validating.line;
}

// Rows and columns are either plain numbers or, with this bit set, chains computed at run time.
// Only plain ones can be compared while compiling.
bool is_chain(uint32_t operand) { return (operand & NUM_CHAIN_BIT) != 0; }

// The picture BLANK-WHEN-ZERO or BLANK-DECIMALS-WHEN-ZERO gives a numeric size word.
std::string blank_picture(uint16_t size, bool decimals_only) {
    // With three integer and two decimal places, a signed field gives `---z.zz`, or `---9t99` for
    // decimals only; an unsigned one gives `zzz.zz` or `zz9t99`. One integer position is written
    // even when the size has none.
    bool sign = fld_is_signed(size);
    int integers = fld_integers(size), decimals = fld_decimals(size);
    std::string p = sign ? "-" : "";
    if (integers > 1) p.append(static_cast<size_t>(integers - 1), sign ? '-' : 'z');
    p += decimals_only ? '9' : 'z';
    if (decimals) {
        p += decimals_only ? 't' : '.';
        p.append(static_cast<size_t>(decimals), decimals_only ? '9' : 'z');
    }
    return p;
}

// A LOOKUP without key values looks for the accepted field on a one-part key.
void complete_lookup_key(accept_desc& a) {
    uint32_t acc = a.get24(ACD_LOOKUP);
    // Key values that a KEY clause gave are left as they are.
    if (!acc || get_be24(op_addr(acc) + ACC_VALUES)) return;
    uint32_t object = get_be24(op_addr(acc) + ACC_OBJECT);
    // A key number of 0 in the access stands for key 1.
    int number = op_addr(acc)[ACC_KEY_NUMBER] ? op_addr(acc)[ACC_KEY_NUMBER] : 1;
    uint32_t key = 0;
    for (uint32_t k = get_be24(op_addr(object) + OBJ_KEYS); k; k = get_be24(op_addr(k) + KEY_NEXT))
        if (op_addr(k)[KEY_NUMBER] == number) key = k;
    if (!key) {
        syntax_error(49);
        return;
    }
    uint32_t field = a.get24(ACD_FIELD);
    // The object is read only when the descriptor's length reaches that far; a shorter one has no
    // prefix.
    uint32_t prefix = a.length >= ACD_WITH_OBJECT ? a.get24(ACD_OBJECT) : 0;
    bool same_object = prefix ? prefix == object : !object_no_joins(object);
    int parts = 0;
    bool found = false;
    uint32_t first = get_be24(op_addr(key) + KEY_PARTS);
    for (uint32_t p = first; p; p = get_be24(op_addr(p) + KPART_NEXT)) {
        ++parts;
        if (get_be24(op_addr(p) + KPART_FIELD) == field && same_object) found = true;
    }
    // No value is made for a key of several parts, nor for a one-part key on the accepted field
    // itself. With two parts and no match there is only a warning. A key without parts falls
    // through to the error below.
    if (parts > 1 || found) {
        if (!found) compile_warning("ACCEPTed field not in index for LOOKUP", nullptr);
        return;
    }
    if (!first) {
        syntax_error(49);
        return;
    }
    uint32_t key_field = get_be24(op_addr(first) + KPART_FIELD);
    // The accepted value can serve as the key only if both fields are numeric or both are not.
    if (size_is_numeric(static_cast<uint16_t>(get_be16(op_addr(key_field) + FD_SIZEWORD))) !=
        size_is_numeric(a.size_word())) {
        syntax_error(49);
        return;
    }
    // A chain that pushes the accepted field, with its prefix and subscript, is built in a level
    // of its own and linked as the access's single key value.
    push_level();
    unsigned char* push = genop(OP_PUSH_FIELD);
    put_be24(push + OPR_B, field);
    put_be24(push + OPR_A, prefix);
    put_be16(push + OPR_W, a.size_word());
    put_be24(push + OPR_C, a.get24(ACD_SUBSCRIPT));
    uint32_t chain = pop_level();
    unsigned char* node = alloc_op(KVAL_SIZE);
    put_be24(node + KVAL_CHAIN, chain);
    put_be24(op_addr(acc) + ACC_VALUES, op_offset(node));
}

// The column title a DATA-GRID takes from the dictionary for an ACCEPT of its review area.
void data_grid_title(accept_desc& a) {
    // in_data_grid also guarantees that cur_entry is set, which the reads of the review area below
    // depend on.
    if (a.get24(ACD_TITLE) || accept_now.no_title || section_marker == 0 || !in_data_grid()) return;
    uint32_t field = a.get24(ACD_FIELD);
    uint16_t dict = static_cast<uint16_t>(get_be16(op_addr(field) + FD_DOC_DICT));
    if (dict == DOC_DICT_NONE) return;
    uint32_t row = a.get24(ACD_ROW);
    if (is_chain(row)) return;
    uint32_t first = static_cast<uint16_t>(get_be16(cur_entry + PROC_REVIEW_ROW));
    uint32_t lines = static_cast<uint16_t>(get_be16(cur_entry + PROC_REVIEW_LINES));
    uint32_t entries = static_cast<uint16_t>(get_be16(cur_entry + PROC_REVIEW_COUNT));
    // With first row 5, 2 lines for each entry and 10 entries, rows 5 to 24 belong to the review
    // area and row 25 does not.
    if (row < first || row >= first + lines * entries) return;
    unsigned char doc[DICT_DOC_LEN];
    if (dict_doc_line_read(dict, 4, static_cast<uint16_t>(get_be16(op_addr(field) + FD_DICT_ID)), 0, doc) < 0) return;
    char text[DOC_TEXT + 1] = {};
    std::memcpy(text, doc + DD_LINE, DOC_TEXT);
    size_t n = std::strlen(text);
    while (n && text[n - 1] == ' ') text[--n] = 0;
    // A line of nothing but blanks gives no title.
    if (!n) return;
    push_level();
    unsigned char* push = genop(OP_PUSH_LITERAL);
    unsigned char* value = put_text(text);
    put_be24(push + OPR_A, op_offset(value));
    put_be16(push + OPR_W, static_cast<uint16_t>(n));
    make_text_op(push, 'D');
    a.put24(ACD_TITLE, pop_level());
}

}  // namespace

bool in_dict_validations() { return validating.field != 0; }

void reset_validation_state() {
    pending_accepts.clear();
    // A compilation that stopped in the middle of dictionary text left read_validation_line
    // installed. The saved reader has to go back before the state holding it is cleared.
    if (validating.field && validating.saved) lex_reader = validating.saved;
    validating = validation_reader{};
}

// Feeds the field's dictionary text to the lexer as an input level of its own and runs
// accept_clauses over it. Does nothing when the field has no dictionary or the dictionary has no
// such text.
void compile_dict_validations(accept_desc& a, uint32_t accept_op) {
    uint32_t field = a.get24(ACD_FIELD);
    uint16_t dict = static_cast<uint16_t>(get_be16(op_addr(field) + FD_DOC_DICT));
    if (dict == DOC_DICT_NONE) return;
    // There is one validation state for the whole compiler, so a second text inside the first
    // would overwrite the reader that has to be restored.
    if (validating.field) {
        compile_error("Dictionary validations cannot be nested", nullptr);
        return;
    }
    uint16_t id = static_cast<uint16_t>(get_be16(op_addr(field) + FD_DICT_ID));
    unsigned char doc[DICT_DOC_LEN] = {};
    put_be16(doc + DD_TYPE, 3);
    put_be16(doc + DD_ID, id);
    put_be16(doc + DD_LINE_NO, 1);
    if (dict_documentation_read(dict, doc, 1) < 0) return;
    // Comes before the file name, line number and reader are replaced, so that the outer input
    // level is set aside first.
    push_lex();
    // The text is read even when the source has ended; the end comes back after it.
    validating.saved_ended = lex_ended;
    lex_ended = false;
    validating.field = field;
    validating.dict = dict;
    validating.id = id;
    validating.first = true;
    std::memcpy(validating.doc, doc, sizeof doc);
    validating.saved = lex_reader;
    lex_reader = read_validation_line;
    // Messages about this text show the field's name in brackets in place of a file;
    // read_validation_line counts the lines from 1.
    std::snprintf(lex_file, sizeof lex_file, "[%s]", reinterpret_cast<const char*>(op_addr(get_be24(op_addr(field) + FD_NAME))));
    lex_line = 0;
    accept_clauses(a, accept_op);
    // A clause that ended the loop early leaves lines unread: they are passed over.
    while (validating.field) {
        gettok();
        // Clearing the flags drops a pushed-back token, which gettok would otherwise return again
        // without end. Once the field is 0 the text is over, and the flags are left alone.
        if (validating.field) lex_flags = 0;
    }
}

void finish_accept(accept_desc& a, uint32_t accept_op) {
    uint32_t field = a.get24(ACD_FIELD);
    uint16_t field_flags = static_cast<uint16_t>(get_be16(op_addr(field) + FD_FLAGS));
    // 1. The field's case.
    if (!(a.flags() & (ACCF_UPPER | ACCF_LOWER))) {
        // A case given in the ACCEPT wins over the field's own, and upper case is tried first.
        if (field_flags & FDF_UPPER) a.flag(ACD_FLAGS, ACCF_UPPER);
        else if (field_flags & FDF_LOWER) a.flag(ACD_FLAGS, ACCF_LOWER);
    }
    // 2. The field's JUSTIFY.
    if (!a.d[ACD_FILL] && (field_flags & FDF_JUSTIFY)) {
        a.d[ACD_FILL] = ' ';
        // Writing the byte directly does not extend the descriptor as put24 does, so the length
        // has to be raised here or the fill could be cut off when it is copied.
        a.used(ACD_FILL, 1);
        a.flag(ACD_FLAGS, ACCF_FILL_LEFT);
    }
    // 3. The picture of BLANK-WHEN-ZERO and BLANK-DECIMALS-WHEN-ZERO.
    if (accept_now.blank_when_zero || accept_now.blank_decimals) {
        // When both clauses were given, BLANK-WHEN-ZERO decides and the whole picture blanks.
        std::string p = blank_picture(a.size_word(), !accept_now.blank_when_zero);
        a.put24(ACD_PICTURE, op_offset(put_string(p.c_str())));
    }
    // 4. The position.
    if (accept_now.at_given) {
        uint32_t col = a.get24(ACD_COL);
        bool grid_review = in_data_grid() && section_marker != 0;
        // Column 100 with width 34 makes 134 and warns; width 33 does not. A computed column
        // cannot be checked, and the review area of a data grid is exempt.
        if (!is_chain(col) && col + get_be16(a.d + ACD_WIDTH) >= 134 && !grid_review) syntax_warning(38);
    } else if ((a.flags() & ACCF_SUPPRESS) == ACCF_SUPPRESS) {
        put_be24(a.d + ACD_ROW, 1);
        put_be24(a.d + ACD_COL, 1);
    } else {
        syntax_error(65);
    }
    // 5. The key value of a LOOKUP.
    complete_lookup_key(a);
    // 6. A time-out needs somewhere to go.
    if (accept_now.time_out && !get_be24(op_addr(accept_op) + OPR_B))
        compile_error("TIMEOUT requires ON ERROR", nullptr);
    // 7. A data grid's column title out of the dictionary.
    data_grid_title(a);
    // 8. Titles of conditional entries stay on the screen.
    if (a.get24(ACD_TITLE) && a.get24(ACD_WHEN) && !(a.flags() & (ACCF_NO_CLEAR | ACCF_SHOW_VALUE)) && !in_review() &&
        !in_data_grid())
        compile_warning("TITLEs are not conditional", reinterpret_cast<const char*>(op_addr(get_be24(op_addr(field) + FD_NAME))));
    // 9. The dictionary's drill-back text.
    load_drill_back(field);
}

// Follows the links from each entry to the one before it. A `field` of 0 accepts the first entry
// that is not passed over, and `object` is then ignored.
uint32_t find_accept(uint32_t start, uint32_t field, uint32_t object, bool skip_suppressed_only) {
    // ACCF_OPTIONAL is taken out of the mask, so an entry with that bit alone is still found.
    const uint16_t skip = skip_suppressed_only ? (ACCF_SUPPRESS & ~ACCF_OPTIONAL)
                                               : ((ACCF_SUPPRESS | ACCF_READ_ONLY | ACCF_FROM_DISPLAY) & ~ACCF_OPTIONAL);
    for (uint32_t op = start; op;) {
        const unsigned char* o = op_addr(op);
        switch (o[OPR_OPCODE]) {
            case OP_ACCEPT: {
                const unsigned char* d = nullptr;
                int length = 0;
                // An ACCEPT still being compiled has no descriptor in the operation area yet, so
                // its operand is 0 and the one under construction is looked up in pending_accepts
                // by its operation.
                uint32_t desc = get_be24(o + OPR_A);
                if (desc) {
                    d = op_addr(desc);
                    length = static_cast<uint16_t>(get_be16(o + OPR_W));
                } else {
                    for (const pending_accept& p : pending_accepts)
                        if (p.op == op) {
                            d = p.desc->d;
                            length = p.desc->length;
                        }
                    if (!d) fatal_msg("Internal error in find_accept");
                }
                uint16_t flags = static_cast<uint16_t>(get_be16(d + ACD_FLAGS));
                // A copied descriptor may end before the object, so the length is checked before
                // that part is read.
                uint32_t own_object = length >= ACD_WITH_OBJECT ? get_be24(d + ACD_OBJECT) : 0;
                if (!(flags & skip) && (!field || (get_be24(d + ACD_FIELD) == field && own_object == object)))
                    return op;
                op = get_be24(d + ACD_PREV);
                break;
            }
            case OP_CHECK_BOX:
            case OP_RADIO_BUTTON: {
                const bool box = o[OPR_OPCODE] == OP_CHECK_BOX;
                const choice_places& at = box ? check_box_places : radio_button_places;
                uint32_t desc = get_be24(o + at.record_operand);
                if (!desc)
                    fatal_msg(box ? "Internal error in find_accept - check box"
                                  : "Internal error in find_accept - radio button");
                const unsigned char* d = op_addr(desc);
                // The skip mask is not applied to these two statements: their flags are not looked
                // at.
                if (!field || (get_be24(d + at.field) == field && get_be24(d + at.object) == object)) return op;
                op = get_be24(d + at.prev);
                break;
            }
            default:
                compile_warning("Internal error in find_accept - unknown op", nullptr);
                // Without knowing the operation there is no telling where its link to the previous
                // entry is, so the search ends as not found.
                return 0;
        }
    }
    return 0;
}
