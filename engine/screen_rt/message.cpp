// MESSAGE and ACKNOWLEDGE: message items formatted one after the other into a line, shown in a
// message box or on the status line; a run of ACKNOWLEDGE statements shown in one centred
// window that waits for "Y".
#include "engine/screen_rt/message.h"

#include "engine/screen_rt/help.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "format/op_codes.h"
#include "foundation/catalogue.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/memory.h"
#include "foundation/picture.h"
#include "foundation/value.h"
#include "screen/input.h"
#include "screen/msg.h"
#include "screen/print.h"
#include "screen/scrctl.h"
#include "screen/screen.h"

namespace {

constexpr int ITEM_MAX = 199;    // pictures and message items
constexpr int LINE_MAX = 131;    // a message line
constexpr int ACK_LINE_MAX = 80; // a line of the acknowledgement window

void trim_right(char* text) {
    size_t n = std::strlen(text);
    while (n && text[n - 1] == ' ') text[--n] = 0;
}

// The value a chain leaves: a number, or a text.
struct item_value {
    bool number = false;
    double value = 0;
    std::string text;
    uint16_t size = 0;  // the value's own size word (the text's length for a text)
};

item_value evaluate(uint32_t chain) {
    item_value v;
    zero_division_scope quiet(zero_divide_quiet);
    int top = expr_stack.top;
    expr_stack.top = -1;
    if (chain) run_ops(chain);
    if (expr_stack.top >= 0) {
        if (expr_stack.size[0] & FLD_NUMBER) {
            v.number = true;
            v.value = expr_stack.value[0].number;
            v.size = expr_stack.size[0];
        } else {
            v.text.assign(expr_stack.value[0].text, expr_stack.size[0]);
            v.size = uint16_t(v.text.size());
        }
    }
    expr_stack.top = top;
    return v;
}

// One item formatted into out (room for 2048 characters); its length.
int format_item(uint32_t item, char* out) {
    const unsigned char* r = table_at(item);
    uint16_t item_size = get_u16(r + MSGI_SIZEWORD);
    int type = get_u16(r + MSGI_TYPE) & 0xFF;
    uint32_t picture = get_be24(r + MSGI_PICTURE);
    // A text item's customisation entry may give its picture and its text.
    const custom_entry* entry =
        !item_size || !fld_is_number(item_size) ? custom_for_message(screen_custom_list(), item) : nullptr;
    bool picture_chain = (picture & NUM_CHAIN_BIT) != 0 || (entry && entry->picture);

    // A picture given at run time (or by the customisation): its size word when it parses.
    char current[sizeof picture_code] = "";
    bool have_current = false;
    uint16_t picture_word = 0;
    if (picture_chain) {
        char text[ITEM_MAX + 1];
        if (entry && entry->picture) {
            std::snprintf(text, sizeof text, "%s", entry->picture);
        } else {
            zero_division_scope quiet(zero_divide_quiet);
            chain_to_text(picture & NUM_IMMEDIATE_MAX, text, sizeof text);
        }
        trim_right(text);
        str_lower(text);
        if (text[0] && picture_compile(text) >= 0) {
            picture_word = picture_size;
            std::memcpy(current, picture_code, sizeof current);
            have_current = true;
        }
    }

    item_value v;
    if (entry && entry->text) {
        v.text = entry->text;
        v.size = uint16_t(v.text.size());
    } else {
        v = evaluate(get_be24(r + MSGI_VALUE));
    }

    // The size: the picture's, else the item's, when it has the value's class.
    uint16_t size = have_current ? picture_word : item_size;
    bool keep_picture = true;
    if (!size || fld_is_number(size) != v.number) {
        keep_picture = false;
        size = item_size && fld_is_number(item_size) == v.number ? item_size : v.size;
    }
    if (!v.number && size > ITEM_MAX) size = ITEM_MAX;

    if (v.number) {
        const char* code = nullptr;
        if (keep_picture) {
            if (picture_chain) code = have_current ? current : nullptr;
            else if (picture && picture_compile(reinterpret_cast<const char*>(table_at(picture))) >= 0) code = picture_code;
        }
        if (!fld_is_number(size)) size = FLD_STACK_NUMBER;
        if (code) return fmt_typed(out, &v.value, size, code, uint16_t(type));
        if (fld_integers(size) || fld_decimals(size) || type == 'D' || type == 'T' || type == 'J' || type == 'L')
            return fmt_by_type(out, &v.value, size, uint16_t(type), 0);
        // A computed number without digits of its own: its plain form.
        expr_stack.top = 0;
        expr_stack.value[0].number = v.value;
        expr_stack.size[0] = FLD_STACK_NUMBER;
        expr_stack.type[0] = uint16_t(type ? type : 'N');
        stack_to_text(out, 2048, -1);
        return int(std::strlen(out));
    }
    int length = int(v.text.size());
    if (length > ITEM_MAX) length = ITEM_MAX;
    return fmt_by_type(out, v.text.data(), size, type == 'S' ? 'S' : 'A', length);
}

// The window of a run of ACKNOWLEDGE statements while it is built.
struct ack_window {
    scr_window* window = nullptr;
    std::string prompt;
    int answer_col = 0;
};

// Takes the ACKNOWLEDGE at op into the window at depth (its line on row depth + 2), then the
// statements that follow it directly; the window is made at the end of the run, wide enough for
// every line and the prompt. The last statement taken, or 0 when op is not one.
uint32_t acknowledge(uint32_t op, ack_window& ack, int depth, int width) {
    if (op && table_at(op)[OPR_OPCODE] == OP_ACK_MESSAGE && depth < SCR_NOMINAL_ROWS - 6) {
        if (uint32_t chain = get_be24(table_at(op) + OPR_A)) {
            char text[ITEM_MAX + 1];
            {
                zero_division_scope quiet(zero_divide_quiet);
                chain_to_text(chain, text, sizeof text);
            }
            trim_right(text);
            const custom_entry* e = find_custom_entry(screen_custom_list(), CK_MESSAGE, nullptr, text, 0, 0, 0);
            ack.prompt = e && e->text ? e->text : text;
            if (width < int(ack.prompt.size()) + 2) width = int(ack.prompt.size()) + 2;
        }
        char line[ACK_LINE_MAX + 1];
        format_message_items(get_be24(table_at(op) + OPR_B), line, sizeof line);
        if (width < int(std::strlen(line))) width = int(std::strlen(line));
        uint32_t last = acknowledge(get_be24(table_at(op) + OPR_NEXT), ack, depth + 1, width);
        scr_window* w = ack.window;
        int room = w->width_c - 4;
        int n = int(std::strlen(line));
        if (n > room) n = room < 0 ? 0 : room;
        line[n] = 0;
        win_put(w, OA_CENTRE, depth + 2, 2, line, room);
        return last ? last : op;
    }
    // The run has ended: the window for depth lines.
    int w_width = width + 4 > SCR_NOMINAL_COLS ? SCR_NOMINAL_COLS : width + 4;
    int height = depth + 6;
    int row = (SCR_NOMINAL_ROWS - height) / 2, col = (SCR_NOMINAL_COLS - w_width) / 2;
    scr_window* parent = cur_window() ? cur_window() : scr_root;
    ack.window = win_create(parent, 0x8, height, w_width, row, col);
    if (!ack.window || win_set_title(ack.window, "Acknowledge Window") != 0) {
        fatal_error("Can't allocate window for ACKNOWLEDGE");
    }
    win_box_i(ack.window, 2, 0, 0, height, w_width);
    std::string prompt = ack.prompt;
    if (int(prompt.size()) > w_width - 6) prompt.resize(size_t(w_width - 6 < 0 ? 0 : w_width - 6));
    int length = int(prompt.size());
    int at = (w_width - length - 2) / 2;
    win_put(ack.window, OA_DIM | OA_RIGHT, height - 3, at, prompt.c_str(), length);
    ack.answer_col = at + length + 1;
    return 0;
}

}  // namespace

void format_message_items(uint32_t item, char* buffer, size_t size) {
    if (!size) return;
    size_t used = 0;
    buffer[0] = 0;
    static char text[2100];
    for (int guard = 0; item && guard < 10000; item = get_be24(table_at(item) + MSGI_NEXT), ++guard) {
        int n = format_item(item, text);
        if (n < 0) n = 0;
        for (int i = 0; i < n && used + 1 < size; ++i) buffer[used++] = text[i];
        buffer[used] = 0;
    }
}

void do_message(uint32_t item, int box) {
    if (export_mode()) return;
    help_message_shown();
    status_flush();
    char text[LINE_MAX + 1];
    format_message_items(item, text, sizeof text);
    if (box) msg_show(text);
    else status_show(text);
}

uint32_t do_acknowledge(uint32_t op) {
    if (batch_mode || export_mode()) return op;
    help_message_shown();
    scr_clear_alarm();
    ack_window ack;
    ack.prompt = msg_text(10102);
    if (const custom_entry* e = find_custom_entry(screen_custom_list(), CK_MESSAGE, nullptr, ack.prompt.c_str(), 0, 0, 0))
        if (e->text) ack.prompt = e->text;
    uint32_t last = acknowledge(op, ack, 0, 40);
    scr_window* w = ack.window;
    win_refresh(w);
    scr_beep();
    int prompt_row = w->height_c - 3;
    for (int tries = 0; tries < ACK_MAX_ANSWERS; ++tries) {
        char answer[2] = " ";
        int n = win_input(w, 0, prompt_row, ack.answer_col, answer, 1);
        if (n == 1 && (answer[0] == 'Y' || answer[0] == 'y')) break;
        scr_clear_alarm();
        scr_beep();
    }
    win_refresh(w);
    win_delete(w);
    scr_update();
    return last ? last : op;
}
