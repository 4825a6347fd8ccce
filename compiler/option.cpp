// OPTION: one choice of a MENU, or a button of a FORM-ENTRY screen with its own DETAIL block; one
// 67-byte option record holds the text, the position and the look of the choice.
#include <cstring>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "compiler/display.h"
#include "compiler/program.h"
#include "compiler/statements.h"
#include "compiler/stmt_state.h"
#include "format/bigendian.h"
#include "foundation/keywords.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/expr.h"
#include "frontend/expr_hooks.h"
#include "frontend/lexer.h"

namespace {

bool is_keyword(int32_t t, int token) {
    return t != TOK_NAME && t != TOK_ALPHA && t != TOK_NUMBER && t != TOK_EOF && keyword_token(t) == token;
}
void skip_word(int token) {
    if (!is_keyword(gettok(), token)) lex_flags |= LEX_PUSHBACK;
}

// A value whose lone literal becomes a translatable text item of the kind.
uint32_t text_value(char kind) {
    uint32_t chain = value_chain(true);
    if (chain) {
        unsigned char* op = op_addr(chain);
        if (op[OPR_OPCODE] == OP_PUSH_LITERAL && !get_be24(op + OPR_NEXT)) make_text_op(op, kind);
    }
    return chain;
}

}  // namespace

int compile_option(int32_t keyword) {
    if (prog.cond_depth > 0) syntax_error(20);
    bool screen = block_kind == PROC_KIND_SCREEN && section_marker == 1;
    bool menu = block_kind == PROC_KIND_MENU && section_marker == 1;
    if (screen) {
        if (get_be16(cur_entry + PROC_FLAGS_B) & 0x0001) syntax_error(142);
        else if (!(get_be16(cur_entry + PROC_FLAGS_C) & PROCC_FORM_ENTRY)) syntax_warning(143);
        put_be16(cur_entry + PROC_FLAGS_C, static_cast<uint16_t>(get_be16(cur_entry + PROC_FLAGS_C) | PROCC_HAS_OPTIONS));
        max_opt_ver(5);
    } else if (menu) {
        ++menu_option_count;
    } else {
        syntax_error(53);
    }
    if (cur_entry && get_be24(cur_entry + PROC_CONFIRM)) syntax_error(36);
    uint32_t saved_accept = last_accept;
    uint32_t r = op_offset(alloc_op(OPTION_RECORD_SIZE));
    auto R = [r]() { return op_addr(r); };
    put_debug_op(keyword);
    unsigned char* op = genop(OP_OPTION);
    put_be24(op + OPR_A, r);
    put_be16(op + OPR_W, OPTION_RECORD_SIZE);
    put_be24(R() + OPT_TEXT, text_value('O'));

    bool at_given = false, colour_given = false, default_button = false, hidden = false, hot_key = false;
    bool absolute = false, icon = false, no_aspect = false, bold = false, italic = false, underline = false;
    bool when_given = false;
    unsigned char colours[6] = {0, 0, 0, 0, 0, 0};
    uint16_t style = 0;
    int flags = 0;
    for (;;) {
        int32_t t = gettok();
        if ((t & KWC_STATEMENT) || t == TOK_EOF) break;
        int word = (t == TOK_NAME || t == TOK_ALPHA || t == TOK_NUMBER) ? -1 : keyword_token(t);
        bool repeated = false;
        switch (word) {
            case KW_AT_SIGN:
                repeated = at_given;
                at_given = true;
                {
                    // A second position is read and dropped.
                    unsigned char dropped[6] = {};
                    if (repeated) read_row(dropped, dropped + 3, false);
                    else read_row(R() + OPT_ROW, R() + OPT_COL, false);
                }
                break;
            case KW_TO:
                skip_word(KW_AT_SIGN);
                repeated = flags & OPTF_TO;
                flags |= OPTF_TO;
                {
                    unsigned char dropped[6] = {};
                    if (repeated) read_row(dropped, dropped + 3, false);
                    else read_row(R() + OPT_TO_ROW, R() + OPT_TO_COL, false);
                }
                break;
            case KW_BITMAP:
            case KW_BITMAP_PUSHED:
            case KW_BITMAP_FOCUS:
            case KW_BITMAP_GRAYED:
            case KW_BITMAP_HOVER: {
                int pos = word == KW_BITMAP ? OPT_BITMAP : word == KW_BITMAP_PUSHED ? OPT_BITMAP_PUSHED
                        : word == KW_BITMAP_FOCUS ? OPT_BITMAP_FOCUS : word == KW_BITMAP_GRAYED ? OPT_BITMAP_GRAYED
                        : OPT_BITMAP_HOVER;
                repeated = get_be24(R() + pos) != 0;
                skip_word(KW_ARE);
                uint32_t chain = value_chain(true);
                if (repeated) break;
                put_be24(R() + pos, chain);
                if (word == KW_BITMAP) flags |= OPTF_BITMAP;
                if (word == KW_BITMAP_HOVER) style |= OPTS_HOVER;
                menu_has_bitmap = true;
                break;
            }
            case KW_COLOR:
                repeated = colour_given;
                colour_given = true;
                skip_word(KW_ARE);
                if (num_operand(colours, -1) != 0) break;
                if (is_keyword(gettok(), KW_ON)) num_operand(colours + 3, -1);
                else lex_flags |= LEX_PUSHBACK;
                break;
            case KW_DEFAULT_BUTTON:
                repeated = default_button;
                default_button = true;
                skip_word(KW_ARE);
                if (!repeated && num_operand(R() + OPT_DEFAULT_BUTTON, -1) == 0) flags |= OPTF_DEFAULT_BUTTON;
                break;
            case KW_HELP:
                repeated = get_be24(R() + OPT_HELP) != 0;
                skip_word(KW_ARE);
                if (uint32_t chain = text_value('H'); !repeated) put_be24(R() + OPT_HELP, chain);
                break;
            case KW_HIDDEN:
                repeated = hidden;
                hidden = true;
                style |= OPTS_HIDDEN;
                max_opt_ver(7);
                break;
            case KW_HOT_KEY: {
                repeated = hot_key;
                hot_key = true;
                max_opt_ver(7);
                skip_word(KW_ARE);
                bool literal = false;
                double value = 0;
                if (num_operand_val(R() + OPT_HOT_KEY, -1, &literal, &value) != 0) break;
                if (literal && (value < 1 || value > 24)) compile_warning("Unsupported hot key value", nullptr);
                style |= OPTS_HOT_KEY;
                break;
            }
            case KW_ABSOLUTE_COORDINATE:
                repeated = absolute;
                absolute = true;
                style |= OPTS_ABSOLUTE;
                max_opt_ver(7);
                break;
            case KW_ICON:
                repeated = icon;
                icon = true;
                skip_word(KW_ARE);
                if (!repeated && num_operand(R() + OPT_ICON, 99) == 0) flags |= OPTF_ICON;
                break;
            case KW_LOG: {
                int32_t next = gettok();
                if (next == TOK_ALPHA) {
                    put_be24(R() + OPT_LOG, op_offset(put_string(lex_text)));
                } else {
                    lex_flags |= LEX_PUSHBACK;
                    std::memcpy(R() + OPT_LOG, R() + OPT_TEXT, 3);
                }
                break;
            }
            case KW_NO_ASPECT_RATIO:
                repeated = no_aspect;
                no_aspect = true;
                style |= OPTS_NO_ASPECT;
                break;
            case KW_SCALE: {
                skip_word(KW_ARE);
                bool literal = false;
                double value = 0;
                if (num_operand_val(R() + OPT_SCALE, -1, &literal, &value) != 0) break;
                flags |= OPTF_SCALE;
                if (literal) {
                    flags |= OPTF_SCALE_LITERAL;
                    put_be16(R() + OPT_SCALE_VALUE, static_cast<uint16_t>(value));
                }
                break;
            }
            case KW_SECURITY:
            case KW_SECURITY_LEVEL: {
                skip_word(KW_LEVEL);
                skip_word(KW_ARE);
                if (gettok() != TOK_NUMBER || (lex_size & 0x041F)) {
                    syntax_error(10);
                    skip_clause();
                    break;
                }
                put_be16(R() + OPT_SECURITY, static_cast<uint16_t>(lex_value));
                break;
            }
            case KW_TEXT_POSITION: {
                int32_t next = gettok();
                if (!is_keyword(next, KW_AT) && !is_keyword(next, KW_ARE)) lex_flags |= LEX_PUSHBACK;
                if (num_operand(R() + OPT_TEXT_POSITION, 19) == 0) flags |= OPTF_SCALE;
                break;
            }
            case KW_BOLD:
                repeated = bold;
                bold = true;
                style |= OPTS_BOLD;
                break;
            case KW_ITALIC:
                repeated = italic;
                italic = true;
                style |= OPTS_ITALIC;
                break;
            case KW_UNDERLINE:
                repeated = underline;
                underline = true;
                style |= OPTS_UNDERLINE;
                break;
            case KW_WHEN: {
                repeated = when_given;
                when_given = true;
                uint32_t chain = cond_chain();
                if (!repeated) put_be24(R() + OPT_WHEN, chain);
                break;
            }
            default:
                syntax_error(5);
                skip_statement();
                continue;
        }
        if (repeated) syntax_error(41);
    }
    if (colour_given) {
        if (flags & OPTF_BITMAP) {
            std::memcpy(R() + OPT_BITMAP_COLOUR, colours, 3);
        } else {
            std::memcpy(R() + OPT_BITMAP, colours, 6);
            flags |= OPTF_TEXT_COLOUR;
        }
    }
    if (style) flags |= OPTF_STYLE;
    R()[OPT_FLAGS] = static_cast<unsigned char>(flags);
    put_be16(R() + OPT_STYLE, style);
    if (!at_given) {
        if (hidden) {
            put_be24(R() + OPT_ROW, 1);
            put_be24(R() + OPT_COL, 1);
        } else {
            syntax_error(65);
        }
    }
    if (screen) {
        ++prog.cond_depth;
        if (is_keyword(gettok(), KW_DETAIL)) consume_keyword();
        else lex_flags |= LEX_PUSHBACK;
        push_level();
        static const int stops[] = {KW_END_OPTION, 0};
        int32_t t = compile_body(stops);
        put_be24(R() + OPT_DETAIL, pop_level());
        if (is_keyword(t, KW_END_OPTION) || is_keyword(t, KW_END)) consume_keyword();
        else compile_error("END-OPTION missing", nullptr);
        put_debug_op(lex_keyword("end-option"));
        prog.no_path = false;
        --prog.cond_depth;
    }
    last_accept = saved_accept;
    return 0;
}
