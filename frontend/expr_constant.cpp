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

struct named_constant {
    const char* word;
    int value;     // number; for the alpha ones the text's first character
    uint16_t size; // size word of a number; 0 for an alpha literal of one character
};

const named_constant constants[] = {
    {"box_top", 1, 0x4080}, {"folder_icon", 1, 0x4080}, {"box_left", 2, 0x4080},
    {"report_folder_icon", 2, 0x4080}, {"admin_folder_icon", 3, 0x4080}, {"box_right", 4, 0x4080},
    {"screen_icon", 4, 0x4080}, {"report_icon", 5, 0x4080}, {"transaction_icon", 6, 0x4080},
    {"admin_icon", 7, 0x4080}, {"box_bottom", 8, 0x4080}, {"period_end_icon", 8, 0x4080},
    {"question_icon", 9, 0x4080}, {"blank_icon", 10, 0x4080}, {"favourites_folder_icon", 11, 0x4080},
    {"locked-folder-icon", 12, 0x4080}, {"red_folder_icon", 15, 0x4080},
    {"double_box_top", 16, 0x4080}, {"green_folder_icon", 16, 0x4080}, {"blue_folder_icon", 17, 0x4080},
    {"enquiry_folder_icon", 18, 0x4080}, {"double_box_left", 32, 0x4080},
    {"double_box_right", 64, 0x4080}, {"double_box_bottom", 128, 0x4080},
    {"black", 32768, 0x4080}, {"navy", 32784, 0x4080}, {"purple", 49168, 0x4080},
    {"teal", 33296, 0x4080}, {"maroon", 49152, 0x4080}, {"green", 33280, 0x4080},
    {"olive", 49664, 0x4080}, {"gray", 49680, 0x4080}, {"grey", 49680, 0x4080},
    {"silver", 58136, 0x4080}, {"blue", 32799, 0x4080}, {"lime", 33760, 0x4080},
    {"aqua", 33791, 0x4080}, {"red", 64512, 0x4080}, {"fushia", 64543, 0x4080},
    {"yellow", 65504, 0x4080}, {"white", 65535, 0x4080},
    {"true", 1, 0x4020}, {"false", 0, 0x4020}, {"zero", 0, 0x4020}, {"zeros", 0, 0x4020},
    {"space", 0, 0}, {"spaces", 0, 0}, {"yes", 'Y', 0}, {"no", 'N', 0},
};
constexpr int CONSTANT_COUNT = sizeof constants / sizeof constants[0];

// Token numbers of the words, looked up once.
int tokens[CONSTANT_COUNT];
bool looked_up = false;

void look_up() {
    for (int i = 0; i < CONSTANT_COUNT; ++i) tokens[i] = keyword_token(lex_keyword(constants[i].word));
    looked_up = true;
}

}  // namespace

bool compile_named_constant(int32_t token) {
    if (!looked_up) look_up();
    int t = keyword_token(token);
    for (int i = 0; i < CONSTANT_COUNT; ++i) {
        if (tokens[i] != t || t == 0) continue;
        const named_constant& c = constants[i];
        unsigned char* op;
        if (c.size == 0) {
            char text = static_cast<char>(c.value);
            uint32_t off = op_offset(put_data(&text, 1));
            op = genop(OP_PUSH_LITERAL);
            put_be24(op + OPR_A, off);
            put_be16(op + OPR_W, 1);
            if (expr_type.alpha < 1) expr_type.alpha = 1;
            expr_type.letter = 'A';
            return true;
        }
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
    if (!(token & KWC_VALUE) || token == TOK_EOF) return token;
    if (!looked_up) look_up();
    int t = keyword_token(token);
    for (int i = 0; i < CONSTANT_COUNT; ++i) {
        const named_constant& c = constants[i];
        if (tokens[i] != t || t == 0 || c.size == 0) continue;
        lex_value = c.value;
        lex_size = c.size;
        lex_token = TOK_NUMBER;
        lex_flags = static_cast<uint32_t>(TOK_NUMBER);
        return TOK_NUMBER;
    }
    return token;
}
