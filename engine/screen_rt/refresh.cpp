// REFRESH in a frame with modes: one field, the screen's data, its prompts, its review rows or
// the whole screen shown again from the values the program holds now.
#include "engine/prog_ctx.h"
#include "engine/screen_rt/acc_desc.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "records/obj_info.h"
#include "records/select.h"

namespace {
constexpr uint32_t REREAD_ROWS = 0x1800;  // the review area's rows are read and shown again
}  // namespace

void refresh_statement(uint32_t op) {
    const unsigned char* o = op_table_base + op;
    uint32_t proc = cur_proc();
    const unsigned char* p = op_table_base + proc;
    if (uint32_t field = op_a(o)) {
        acc_desc d;
        get_acc(field, &d, 1);
        if (d.radio_group) display_radio_group(&d);
        else display_field(&d, 1, 0, SHOW_VALUE, 0);
        return;
    }
    switch (get_be16(o + OPR_W)) {
        case REFRESH_DATA: {
            auto* sel = static_cast<select_ctx*>(cur_frame->query);
            if (sel && !(get_be16(p + PROC_FLAGS_B) & PROCB_REVIEW)) reseek_select(sel, 0, 1, 0);
            display_from(proc, get_be24(p + PROC_DETAIL));
            break;
        }
        case REFRESH_PROMPT: display_screen(proc, 0); break;
        case REFRESH_REVIEW: {
            uint32_t primary = get_be24(p + PROC_PRIMARY);
            if (obj_info* info = primary ? obj_state(op_table_base + primary) : nullptr) info->state |= REREAD_ROWS;
            else review_redisplay_all();
            break;
        }
        default: display_screen(proc, 1); break;
    }
}
