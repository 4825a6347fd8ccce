// Decoding the three field operations into one description in the ACCEPT layout.
#include "engine/screen_rt/acc_desc.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/custom.h"
#include "engine/screen_rt/display.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "foundation/picture.h"
#include "foundation/value.h"

namespace {

// Turns an ACCEPT, CHECK-BOX or RADIO-BUTTON operation into an acc_desc that later code can read
// without caring which of the three it came from. get_acc dispatches on the opcode; each decoder
// clears the descriptor, fills rec from its record, looks up the customisation, and then works out
// position, help and colours. The customisation must be found before placing and dressing, since
// both read d->custom. Decoded help and picture texts live in static buffers, so a descriptor's
// pointers hold good only until later full decodes reuse them.
void copy3(unsigned char* to, int to_at, const unsigned char* from, int from_at) {
    std::memcpy(to + to_at, from + from_at, 3);
}

// Copies the 3-byte operands of a choice record into the descriptor: each pair is (descriptor
// offset, record offset).
struct operand_move {
    int to, from;
};
void copy_operands(acc_desc* d, const unsigned char* from, std::initializer_list<operand_move> moves) {
    for (const operand_move& m : moves) copy3(d->rec, m.to, from, m.from);
}

// The screen's origins.
double row_origin() { return cur_frame ? cur_frame->row_origin : 0; }
double col_origin() { return cur_frame ? cur_frame->col_origin : 0; }

void dress(acc_desc* d, int full);

// Steps 5 to 10 that the three decoders share: position, help text, colours.
void place_and_dress(acc_desc* d, int full) {
    uint32_t row = get_be24(d->rec + ACD_ROW), col = get_be24(d->rec + ACD_COL);
    // A field in a section of a review procedure takes its row from review_row_map. A result of 0
    // or more is used as it stands, without the row origin and ahead of a customised row; a
    // negative one means no mapping.
    int mapped = -1;
    if ((d->flags & ACCF_IN_SECTION) && cur_frame && (get_be16(table_at(cur_frame->procedure) + PROC_FLAGS_B) & PROCB_REVIEW))
        mapped = review_row_map(0, row);
    const custom_entry* e = d->custom;
    d->row = mapped >= 0 ? mapped : coord_operand(row) + row_origin();
    if (e && e->row && mapped < 0) d->row = e->row + row_origin();
    // A column of 0 in the entry means not customised. With a column origin of 2, a customised
    // column 10 gives 12.
    d->col = (e && e->col ? e->col : coord_operand(col)) + col_origin();
    dress(d, full);
}

// Steps 7 and 8: the help text and the colours, the customisation's winning.
void dress(acc_desc* d, int full) {
    const custom_entry* e = d->custom;
    if (full && e && e->help) {
        d->help = e->help;
    } else if (full && get_be24(d->rec + ACD_HELP)) {
        // Two buffers used in turn keep the help of the previous descriptor readable while the
        // next is decoded; a third decode with help overwrites the first. Text beyond 511
        // characters is cut.
        static char help[2][512];
        static int which;
        which ^= 1;
        std::snprintf(help[which], sizeof help[which], "%s", str_operand(get_be24(d->rec + ACD_HELP), 0));
        d->help = help[which];
    }
    if (get_be24(d->rec + ACD_FG)) d->fg = uint16_t(int_operand(get_be24(d->rec + ACD_FG), -1));
    if (get_be24(d->rec + ACD_BG)) d->bg = uint16_t(int_operand(get_be24(d->rec + ACD_BG), -1));
    if (e && e->fg) d->fg = e->fg;
    if (e && e->bg) d->bg = e->bg;
}

void apply_custom(acc_desc* d) {
    d->custom = custom_for_field(d);
    if (const custom_entry* e = d->custom) {
        // The entry replaces the field's own two flags instead of adding to them, so an entry with
        // neither opens a read-only field for input.
        d->flags &= ~uint32_t(ACCF_SUPPRESS | ACCF_READ_ONLY);
        if (e->flags & CF_SUPPRESS) d->flags |= ACCF_SUPPRESS;
        if (e->flags & CF_READ_ONLY) d->flags |= ACCF_READ_ONLY;
        if (e->default_text) d->flags |= ACCF_OPTIONAL;
        if (e->attrs) d->attrs = e->attrs | (d->attrs & 0x4000);
    }
    // Such a field is normally passed without typing, so it has to accept an empty entry and fall
    // to its default.
    if (d->flags & (ACCF_SUPPRESS | ACCF_READ_ONLY)) d->flags |= ACCF_OPTIONAL;
}

uint16_t field_size_word(const acc_desc* d) {
    uint32_t fld = get_be24(d->rec + ACD_FIELD);
    return fld ? uint16_t(get_be16(table_at(fld) + FD_SIZEWORD) & 0x7FFF) : 0;
}

// A check box or radio group: the value is shown, its choice flags say read-only and in-section,
// and the customisation applies.
void finish_choice(acc_desc* d, uint16_t choice) {
    d->flags = ACCF_SHOW_VALUE | (choice & CHOICE_READ_ONLY ? ACCF_READ_ONLY : 0) |
               (choice & CHOICE_IN_SECTION ? ACCF_IN_SECTION : 0);
    d->size = field_size_word(d);
    apply_custom(d);
}

}  // namespace

void get_acc(uint32_t op, acc_desc* d, int full) {
    int opcode = table_at(op)[OPR_OPCODE];
    if (opcode == OP_CHECK_BOX) return get_cb_acc(op, d, full);
    if (opcode == OP_RADIO_BUTTON) return get_rb_acc(op, d, full);
    if (opcode != OP_ACCEPT) fatal_error("Internal error in get_acc");
    *d = acc_desc{};
    d->op = op;
    d->record = get_be24(table_at(op) + OPR_A);
    int length = get_be16(table_at(op) + OPR_W);
    // A record shorter than rec leaves the rest zero, which reads as operand not given.
    if (length > ACD_MAX_SIZE) length = ACD_MAX_SIZE;
    std::memcpy(d->rec, table_at(d->record), length);
    d->flags = get_be16(d->rec + ACD_FLAGS);
    d->attrs = get_be16(d->rec + ACD_LOOK);
    d->size = get_be16(d->rec + ACD_SIZEWORD);
    d->width = get_be16(d->rec + ACD_WIDTH);
    apply_custom(d);
    place_and_dress(d, full);
    if (get_be24(d->rec + ACD_SCALE)) d->scale = int16_t(int_operand(get_be24(d->rec + ACD_SCALE), -1));
    if (d->custom && d->custom->scale) d->scale = d->custom->scale;
    // Without full, size and width stay those of the record even where a picture would change
    // them.
    if (!full) return;
    static char picture[100];
    uint32_t pic = get_be24(d->rec + ACD_PICTURE);
    if (d->custom && d->custom->picture) {
        std::snprintf(picture, sizeof picture, "%s", d->custom->picture);
    } else if (!pic) {
        return;
    } else if (pic & 0x800000) {
        // The top bit of the 24-bit offset marks an expression chain to evaluate; otherwise it is
        // the offset of the text itself.
        chain_to_text(pic, picture, sizeof picture);
    } else {
        std::snprintf(picture, sizeof picture, "%s", reinterpret_cast<const char*>(table_at(pic)));
    }
    size_t n = std::strlen(picture);
    while (n && picture[n - 1] == ' ') picture[--n] = 0;
    if (!n) return;
    if (picture_compile(picture) < 0) return;
    bool pic_numeric = (picture_size & FLD_NUMBER) != 0, field_numeric = (d->size & FLD_NUMBER) != 0;
    // A numeric picture on a text field, or the reverse, is ignored and the record's size and
    // width stay.
    if (pic_numeric != field_numeric) return;
    d->size = picture_size;
    d->width = uint16_t(picture_width);
    if (debit_picture) d->flags |= ACCF_DR_SIGN;
    // The buffer now takes the compiled code in place of the source text; it is the code that
    // d->picture points to.
    std::snprintf(picture, sizeof picture, "%s", picture_code);
    d->picture = picture;
}

void get_cb_acc(uint32_t op, acc_desc* d, int full) {
    *d = acc_desc{};
    d->op = op;
    d->record = get_be24(table_at(op) + OPR_A);
    const unsigned char* r = table_at(d->record);
    d->check_box = r;
    d->width = 1;
    // These four operands sit at the same offsets in both layouts; the others need the pairs
    // below.
    for (int pos : {CHK_ROW, CHK_COL, CHK_PREV, CHK_FIELD}) copy3(d->rec, pos, r, pos);
    copy_operands(d, r,
                  {{ACD_OBJECT, CHK_OBJECT}, {ACD_SUBSCRIPT, CHK_SUBSCRIPT}, {ACD_HELP, CHK_HELP},
                   {ACD_TITLE, CHK_TITLE}, {ACD_DEFAULT, CHK_DEFAULT}, {ACD_VALIDATIONS, CHK_VALIDATIONS},
                   {ACD_BEFORE, CHK_BEFORE}, {ACD_WHEN, CHK_WHEN}});
    finish_choice(d, get_u16(r + CHK_FLAGS));
    place_and_dress(d, full);
}

void get_rb_acc(uint32_t op, acc_desc* d, int full) {
    *d = acc_desc{};
    d->op = op;
    d->record = get_be24(table_at(op) + OPR_A);
    const unsigned char* b = table_at(d->record);
    uint32_t group_off = get_be24(table_at(op) + OPR_C);
    const unsigned char* g = table_at(group_off);
    d->radio_button = b;
    d->radio_group = g;
    d->width = 1;
    // The group supplies what its buttons share; row, column and title come from the button's own
    // record.
    copy_operands(d, g,
                  {{ACD_PREV, RAD_PREV}, {ACD_FIELD, RAD_FIELD}, {ACD_OBJECT, RAD_OBJECT},
                   {ACD_SUBSCRIPT, RAD_SUBSCRIPT}, {ACD_HELP, RAD_HELP}, {ACD_DEFAULT, RAD_DEFAULT},
                   {ACD_VALIDATIONS, RAD_VALIDATIONS}, {ACD_BEFORE, RAD_BEFORE}, {ACD_WHEN, RAD_WHEN}});
    copy_operands(d, b, {{ACD_ROW, RADV_ROW}, {ACD_COL, RADV_COL}, {ACD_TITLE, RADV_TITLE}});
    finish_choice(d, get_u16(g + RAD_FLAGS));
    const custom_entry* e = d->custom;
    if (!get_be24(b + RADV_ROW)) {
        // A customised row places the button; otherwise it is laid out under the last
        // positioned button before this one, one per row, in that button's column.
        if (e && e->row) {
            d->row = e->row + row_origin();
            d->col = coord_operand(get_be24(b + RADV_COL)) + col_origin();
        } else {
            uint32_t placed = 0;
            int count = 0;
            for (uint32_t o = get_be24(g + RAD_FIRST); o && o != op; o = get_be24(table_at(o) + OPR_NEXT)) {
                int code = table_at(o)[OPR_OPCODE];
                if (code == OP_STATEMENT) continue;
                if (code != OP_RADIO_BUTTON || get_be24(table_at(o) + OPR_C) != group_off) break;
                ++count;
                // Counting restarts at each positioned button, so count ends as the number of
                // unpositioned ones after it. With a button at row 4 and two more before this one,
                // count is 2 and the row is 4 + 2 + 1 = 7, before the origin.
                if (get_be24(table_at(get_be24(table_at(o) + OPR_A)) + RADV_ROW)) placed = get_be24(table_at(o) + OPR_A), count = 0;
            }
            // Without a customised row, some earlier button of the group must have a row of its
            // own.
            if (!placed) fatal_error("Internal error in get_rb_acc");
            const unsigned char* p = table_at(placed);
            d->row = coord_operand(get_be24(p + RADV_ROW)) + count + 1 + row_origin();
            d->col = coord_operand(get_be24(p + RADV_COL)) + col_origin();
        }
        if (get_be24(b + RADV_COL)) d->col = coord_operand(get_be24(b + RADV_COL)) + col_origin();
        if (e && e->col) d->col = e->col + col_origin();
        // Not place_and_dress, which would work the row out again from the operand that is absent
        // here.
        dress(d, full);
        return;
    }
    place_and_dress(d, full);
}
