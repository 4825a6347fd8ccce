// Named values: value keywords that are not functions become literals before the operand is
// compiled (icons, box sides, colours, truth values, blanks, yes and no).
#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "foundation/value.h"
#include "frontend/areas.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_internal.h"
#include "frontend/lexer.h"

namespace {

// Maps fixed words to values and offers them in two ways. compile_named_constant emits a literal
// operation for any of them, while sys_const rewrites the lexer's current token into a number for
// callers that read numbers themselves. Both match on keyword numbers cached in tokens[], which
// look_up fills on first use. The size field decides the path: zero marks a one-character text,
// which sys_const leaves alone.
struct named_constant {
    const char* word;
    int value;     // number; for the alpha ones the text's first character
    uint16_t size; // size word of a number; 0 for an alpha literal of one character
};

// Values may repeat, as with box_top and folder_icon, because the search goes by word. A new row
// needs no other change here, since the count and the token cache follow the table.
const named_constant constants[] = {
    {"box_top", 1, FLD_SHORT_NUMBER}, {"folder_icon", 1, FLD_SHORT_NUMBER},
    {"box_left", 2, FLD_SHORT_NUMBER}, {"report_folder_icon", 2, FLD_SHORT_NUMBER},
    {"admin_folder_icon", 3, FLD_SHORT_NUMBER}, {"box_right", 4, FLD_SHORT_NUMBER},
    {"screen_icon", 4, FLD_SHORT_NUMBER}, {"report_icon", 5, FLD_SHORT_NUMBER},
    {"transaction_icon", 6, FLD_SHORT_NUMBER}, {"admin_icon", 7, FLD_SHORT_NUMBER},
    {"box_bottom", 8, FLD_SHORT_NUMBER}, {"period_end_icon", 8, FLD_SHORT_NUMBER},
    {"question_icon", 9, FLD_SHORT_NUMBER}, {"blank_icon", 10, FLD_SHORT_NUMBER},
    {"favourites_folder_icon", 11, FLD_SHORT_NUMBER}, {"locked-folder-icon", 12, FLD_SHORT_NUMBER},
    {"red_folder_icon", 15, FLD_SHORT_NUMBER}, {"double_box_top", 16, FLD_SHORT_NUMBER},
    {"green_folder_icon", 16, FLD_SHORT_NUMBER}, {"blue_folder_icon", 17, FLD_SHORT_NUMBER},
    {"enquiry_folder_icon", 18, FLD_SHORT_NUMBER}, {"double_box_left", 32, FLD_SHORT_NUMBER},
    {"double_box_right", 64, FLD_SHORT_NUMBER}, {"double_box_bottom", 128, FLD_SHORT_NUMBER},
    {"black", 32768, FLD_SHORT_NUMBER}, {"navy", 32784, FLD_SHORT_NUMBER},
    {"purple", 49168, FLD_SHORT_NUMBER}, {"teal", 33296, FLD_SHORT_NUMBER},
    {"maroon", 49152, FLD_SHORT_NUMBER}, {"green", 33280, FLD_SHORT_NUMBER},
    {"olive", 49664, FLD_SHORT_NUMBER}, {"gray", 49680, FLD_SHORT_NUMBER},
    {"grey", 49680, FLD_SHORT_NUMBER}, {"silver", 58136, FLD_SHORT_NUMBER},
    {"blue", 32799, FLD_SHORT_NUMBER}, {"lime", 33760, FLD_SHORT_NUMBER}, {"aqua", 33791, FLD_SHORT_NUMBER},
    {"red", 64512, FLD_SHORT_NUMBER}, {"fushia", 64543, FLD_SHORT_NUMBER},
    {"yellow", 65504, FLD_SHORT_NUMBER}, {"white", 65535, FLD_SHORT_NUMBER},
    {"true", 1, FLD_ONE_DIGIT}, {"false", 0, FLD_ONE_DIGIT}, {"zero", 0, FLD_ONE_DIGIT}, {"zeros", 0, FLD_ONE_DIGIT},
    {"space", 0, 0}, {"spaces", 0, 0}, {"yes", 'Y', 0}, {"no", 'N', 0},
};
constexpr int CONSTANT_COUNT = sizeof constants / sizeof constants[0];

// Token numbers of the words, looked up once.
int tokens[CONSTANT_COUNT];
// Both public functions must test this before searching, because tokens[] holds zeros until
// look_up has run.
bool looked_up = false;

void look_up() {
    // tokens[i] belongs to constants[i]; the searches rely on the two arrays sharing an index.
    for (int i = 0; i < CONSTANT_COUNT; ++i) tokens[i] = keyword_token(lex_keyword(constants[i].word));
    looked_up = true;
}

}  // namespace

// Returns false with nothing emitted when the token is not in the table, so the caller can still
// treat it as something else.
bool compile_named_constant(int32_t token) {
    if (!looked_up) look_up();
    int t = keyword_token(token);
    for (int i = 0; i < CONSTANT_COUNT; ++i) {
        // Keyword number 0 never matches, so an entry without a number cannot be picked by
        // accident.
        if (tokens[i] != t || t == 0) continue;
        const named_constant& c = constants[i];
        unsigned char* op;
        if (c.size == 0) {
            // One byte is stored with width 1, so yes becomes the text "Y".
            char text = static_cast<char>(c.value);
            uint32_t off = op_offset(put_data(&text, 1));
            op = genop(OP_PUSH_LITERAL);
            put_be24(op + OPR_A, off);
            put_be16(op + OPR_W, 1);
            if (expr_type.alpha < 1) expr_type.alpha = 1;
            expr_type.letter = 'A';
            return true;
        }
        // Replaces the storage kind but keeps digits and decimals: 0x4020 would become 0x2020. The
        // allocation, the packing and the operation must all use this new size, or the stored
        // bytes would be misread.
        uint16_t size = static_cast<uint16_t>((c.size & ~0x7800) | 0x2000);
        double value = c.value;
        unsigned char* stored = alloc_op(static_cast<size_t>(fld_size_bytes(size)));
        num_pack(&value, size, stored);
        op = genop(OP_PUSH_LITERAL);
        put_be24(op + OPR_A, op_offset(stored));
        put_be16(op + OPR_W, size);
        merge_type(size, 'N');
        return true;
    }
    return false;
}

int32_t sys_const(int32_t token) {
    // Only value keywords are candidates; everything else, end of file included, goes back
    // untouched.
    if (!(token & KWC_VALUE) || token == TOK_EOF) return token;
    if (!looked_up) look_up();
    int t = keyword_token(token);
    for (int i = 0; i < CONSTANT_COUNT; ++i) {
        const named_constant& c = constants[i];
        // Text constants are passed over, so yes or spaces comes back as the keyword it was.
        if (tokens[i] != t || t == 0 || c.size == 0) continue;
        // The lexer's state changes along with the return value, so later readers see one
        // consistent number token: navy leaves lex_value at 32784. The size is the table's own,
        // without the storage change made for emitted literals.
        lex_value = c.value;
        lex_size = c.size;
        lex_token = TOK_NUMBER;
        lex_flags = static_cast<uint32_t>(TOK_NUMBER);
        return TOK_NUMBER;
    }
    return token;
}
