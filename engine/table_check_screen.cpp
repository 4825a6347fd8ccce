// The table check of the records the screen run time reads: ACCEPT descriptors, check boxes,
// radio buttons, CONFIRM, options, boxes, modes, display and print items and report sections.
#include "engine/table_check_int.h"

// An op of 0 means there is none and passes. Any other is put on pending with its procedure and
// not walked here, so operations that name each other, as a radio button and the first button of
// its group may, do not make this function recurse.
bool table_checker::field_operation(uint32_t op, uint32_t proc, std::initializer_list<int> opcodes) {
    if (!op) return true;
    // The head alone must fit first, because the opcode has to be read before it can give the full
    // length.
    if (!fits(op, OPR_HEAD)) return fail("field operation outside the table");
    bool known = false;
    for (int c : opcodes) known = known || ops[op + OPR_OPCODE] == c;
    if (!known || !fits(op, op_read_length(ops[op + OPR_OPCODE], debug))) return fail("field operation of another kind");
    pending.emplace_back(op, proc);
    return true;
}

// The count starts at 0 on each call, so every value list has the whole of LIST_LIMIT to itself.
bool table_checker::value_nodes(uint32_t first, uint32_t proc) {
    uint32_t n = 0;
    return chain_nodes(first, AVN_NEXT, AVN_SIZE, "value node outside the table", {AVN_VALUE, AVN_UPPER, AVN_TITLE},
                       proc, n);
}

// The field is required, while the object may be 0: the false passed to object_operand allows it.
bool table_checker::entered_field(uint32_t f, uint32_t object, uint32_t proc) {
    if (!f) return fail("field operation without its field");
    return field(f, proc) && object_operand(object, false);
}

bool table_checker::accept_record(uint32_t r, uint16_t length, uint32_t proc) {
    // A length above ACD_MAX_SIZE is cut to it, which also keeps the copy below inside rec.
    uint32_t size = length > ACD_MAX_SIZE ? uint32_t(ACD_MAX_SIZE) : length;
    if (size < ACD_MIN_SIZE) return fail("ACCEPT descriptor too short");
    if (!r || !fits(r, size)) return fail("ACCEPT descriptor outside the table");
    // Read as the run time reads it: the bytes up to the length, then zeros.
    unsigned char rec[ACD_MAX_SIZE + 3] = {};
    std::memcpy(rec, ops + r, size);
    // Slots are read from the copy, not from the table, so one past the length gives 0. One that
    // the length cuts through gets zeros for its missing low bytes: 01 02 with the third byte gone
    // reads as 0x010200. The three spare bytes of rec keep a read starting as late as ACD_MAX_SIZE
    // inside it.
    auto slot = [&](int at) { return get_be24(rec + at); };
    uint32_t picture = slot(ACD_PICTURE);
    // NUM_CHAIN_BIT tells the two forms of a picture apart: with it the remaining bits are the
    // offset of a chain, without it the slot is the offset of a text.
    if ((picture & NUM_CHAIN_BIT) ? !chain(picture & NUM_IMMEDIATE_MAX, proc) : !text(picture)) return false;
    if (!entered_field(slot(ACD_FIELD), slot(ACD_OBJECT), proc)) return false;
    if (!field_operation(slot(ACD_PREV), proc, {OP_ACCEPT, OP_CHECK_BOX, OP_RADIO_BUTTON})) return false;
    for (int at : {ACD_SUBSCRIPT, ACD_HELP, ACD_TITLE, ACD_DEFAULT, ACD_VALIDATIONS, ACD_WHEN, ACD_BEFORE,
                   ACD_HELP_CONTEXT})
        if (!chain(slot(at), proc)) return false;
    for (int at : {ACD_ROW, ACD_COL, ACD_TITLE_ROW, ACD_TITLE_COL, ACD_FG, ACD_BG, ACD_TIME_OUT, ACD_HELP_NUMBER,
                   ACD_SCALE})
        if (!numeric(slot(at), proc)) return false;
    if (!value_nodes(slot(ACD_ALLOW), proc) || !value_nodes(slot(ACD_DISALLOW), proc)) return false;
    uint32_t n = 0;
    if (!chain_nodes(slot(ACD_KEYS), AKN_NEXT, AKN_SIZE, "function-key node outside the table", {AKN_BLOCK}, proc, n))
        return false;
    if (uint32_t look = slot(ACD_LOOKUP); look && !access_record(look, proc)) return false;
    // The parameter proc hides the method of the same name, hence this->. The help screen is
    // checked as a procedure in its own right.
    if (uint32_t help = slot(ACD_HELP_SCREEN); help && !this->proc(help)) return false;
    return true;
}

bool table_checker::check_box(uint32_t r, uint32_t proc) {
    if (!r || !fits(r, CHECK_BOX_SIZE)) return fail("CHECK-BOX descriptor outside the table");
    if (!entered_field(be24(r + CHK_FIELD), be24(r + CHK_OBJECT), proc)) return false;
    // The previous field may be of any of the three entry kinds, not just another check box.
    if (!field_operation(be24(r + CHK_PREV), proc, {OP_ACCEPT, OP_CHECK_BOX, OP_RADIO_BUTTON})) return false;
    for (int at : {CHK_ROW, CHK_COL})
        if (!numeric(be24(r + at), proc)) return false;
    for (int at : {CHK_SUBSCRIPT, CHK_HELP, CHK_TITLE, CHK_DEFAULT, CHK_TICKED, CHK_UNTICKED, CHK_VALIDATIONS,
                   CHK_BEFORE, CHK_WHEN})
        if (!chain(be24(r + at), proc)) return false;
    return true;
}

// Reads slots A and C of op without a fits of its own, so the caller must already know that the
// operation reaches past slot C.
bool table_checker::radio_button(uint32_t op, uint32_t proc) {
    uint32_t v = be24(op + OPR_A), g = be24(op + OPR_C);
    if (!v || !fits(v, RADIO_VALUE_SIZE)) return fail("RADIO-BUTTON value outside the table");
    for (int at : {RADV_ROW, RADV_COL})
        if (!numeric(be24(v + at), proc)) return false;
    for (int at : {RADV_VALUE, RADV_TITLE})
        if (!chain(be24(v + at), proc)) return false;
    if (!g || !fits(g, RADIO_DESC_SIZE)) return fail("RADIO-BUTTON group outside the table");
    // Tested apart because field_operation accepts 0, and a group must have a first button.
    if (!be24(g + RAD_FIRST)) return fail("RADIO-BUTTON group without its first button");
    if (!field_operation(be24(g + RAD_FIRST), proc, {OP_RADIO_BUTTON})) return false;
    if (!field_operation(be24(g + RAD_PREV), proc, {OP_ACCEPT, OP_CHECK_BOX, OP_RADIO_BUTTON})) return false;
    if (!entered_field(be24(g + RAD_FIELD), be24(g + RAD_OBJECT), proc)) return false;
    for (int at : {RAD_SUBSCRIPT, RAD_HELP, RAD_DEFAULT, RAD_VALIDATIONS, RAD_BEFORE, RAD_WHEN})
        if (!chain(be24(g + at), proc)) return false;
    return true;
}

bool table_checker::confirm_record(uint32_t r, uint32_t proc) {
    if (!r || !fits(r, CONF_SIZE)) return fail("CONFIRM record outside the table");
    for (int at : {CONF_ROW, CONF_COL})
        if (!numeric(be24(r + at), proc)) return false;
    for (int at : {CONF_WHEN, CONF_BEFORE, CONF_CONFIRMED, CONF_NOT_CONFIRMED, CONF_AFTER})
        if (!chain(be24(r + at), proc)) return false;
    return field_operation(be24(r + CONF_ACCEPT), proc, {OP_ACCEPT, OP_CHECK_BOX, OP_RADIO_BUTTON});
}

// Each coordinate may be a plain number or a chain, which numeric tells apart by NUM_CHAIN_BIT.
bool table_checker::position(uint32_t r, uint32_t proc) {
    if (!r) return true;
    if (!fits(r, POS_SIZE)) return fail("position outside the table");
    return numeric(be24(r + POS_ROW), proc) && numeric(be24(r + POS_COL), proc);
}

bool table_checker::mode_refs(uint32_t first) {
    uint32_t modes = 0;
    // The order of the tests matters: fits comes before the node's mode is read, and the step to
    // the next node runs only after a node has passed. A list that links back to itself ends at
    // the count: node 65536 still passes, the next one fails.
    for (uint32_t q = first; q; q = be24(q + NODE_NEXT))
        if (!fits(q, MREF_SIZE) || ++modes > LIST_LIMIT || !mode_desc(be24(q + MREF_MODE)))
            return fail("mode reference outside the table");
    return true;
}

bool table_checker::report_record(uint32_t r, uint32_t proc) {
    // A definition needs a record, whereas report() takes 0 as the unnamed report and would let it
    // through.
    if (!r) return fail("report missing");
    if (!report(r)) return false;
    // report() has shown that the whole record is in the table, so its slots can be read. These
    // chains are walked on every call, because they belong to the procedure passed in, while
    // report() does its part once for each record.
    for (int slot : {REP_TITLE, REP_FORM, REP_FILE})
        if (!chain(get_be24(ops + r + slot), proc)) return false;
    for (int slot : {REP_LENGTH, REP_DEPTH, REP_WIDTH, REP_MARGIN, REP_FONT, REP_PITCH, REP_POINT, REP_FG, REP_BG})
        if (!numeric(get_be24(ops + r + slot), proc)) return false;
    return true;
}

bool table_checker::option_record(uint32_t r, uint32_t proc) {
    if (!fits(r, OPTION_RECORD_SIZE)) return fail("option outside the table");
    // Decides how the two slots shared by colours and bitmaps are checked below: as numeric
    // operands or as chains.
    const bool text_colour = ops[r + OPT_FLAGS] & OPTF_TEXT_COLOUR;
    for (int slot : {OPT_TEXT, OPT_HELP, OPT_WHEN, OPT_BITMAP_FOCUS, OPT_BITMAP_GRAYED, OPT_DETAIL, OPT_BITMAP_HOVER})
        if (!chain(be24(r + slot), proc)) return false;
    // A text option keeps its colours where a bitmap option keeps its first two bitmaps.
    for (int slot : {OPT_BITMAP, OPT_BITMAP_PUSHED})
        if (text_colour ? !numeric(be24(r + slot), proc) : !chain(be24(r + slot), proc)) return false;
    for (int slot : {OPT_ROW, OPT_COL, OPT_ICON, OPT_TO_ROW, OPT_TO_COL, OPT_DEFAULT_BUTTON, OPT_TEXT_POSITION,
                     OPT_BITMAP_COLOUR, OPT_SCALE, OPT_HOT_KEY})
        if (!numeric(be24(r + slot), proc)) return false;
    // LOG names a text of its own, or repeats the option's text chain.
    uint32_t log = be24(r + OPT_LOG);
    // When the two offsets are equal, the chain was already walked with the slots above and must
    // not be checked as a text.
    return log == be24(r + OPT_TEXT) || text(log);
}

bool table_checker::box_record(uint32_t b, uint32_t proc) {
    if (!b) return true;
    if (!fits(b, BOXR_SIZE)) return fail("box outside the table");
    for (int slot : {BOXR_FROM_ROW, BOXR_FROM_COL, BOXR_TO_ROW, BOXR_TO_COL, BOXR_FG, BOXR_BG})
        if (!numeric(be24(b + slot), proc)) return false;
    return chain(be24(b + BOXR_TITLE), proc);
}

bool table_checker::report(uint32_t r) {
    // Bit 16 marks a report already checked. The r < len test guards the index into checked, since
    // r has not been through fits yet.
    if (!r || (r < len && (checked[r] & 16))) return true;
    uint32_t n = 0;
    // Follows the table's chain until it meets r. With reports at 400 and 900, r = 900 is found
    // after one step, while r = 700 runs on to the 0 that ends the chain and fails.
    for (uint32_t q = be24(OPH_REPORTS); q != r; q = be24(q + REP_NEXT))
        if (!q || !fits(q, REP_SIZE) || ++n > LIST_LIMIT) return fail("report operand on no report");
    // The loop stops on r before testing it, so the record itself still has to be shown to fit.
    if (!fits(r, REP_SIZE)) return fail("report outside the table");
    // Marked before its procedures are checked, so that a way back from them to this report ends
    // at the first test.
    checked[r] |= 16;
    if (!text(be24(r + REP_NAME))) return false;
    for (int slot : {REP_HEADER, REP_FOOTER})
        if (uint32_t p = be24(r + slot); p && !proc(p)) return false;
    return true;
}

bool table_checker::mode_desc(uint32_t m) {
    if (!fits(m, MODE_SIZE)) return fail("mode outside the table");
    // Bit 32 must have been set before this call. An offset that merely fits in the table is not
    // accepted as a mode.
    if (!(checked[m] & 32)) return fail("mode reference on no mode of the table");
    if (checked[m] & 8) return true;
    // Set before the PERFORM target is followed, so a procedure that leads back to this mode stops
    // here. The bit stays set after a failure, so a false result has to be passed up: a second
    // call would return true.
    checked[m] |= 8;
    if (!text(be24(m + MODE_NAME))) return false;
    for (int slot : {MODE_PROMPT, MODE_HELP, MODE_WHEN})
        if (!chain(be24(m + slot), NO_PROC)) return false;
    for (int slot : {MODE_FG, MODE_BG})
        if (!numeric(be24(m + slot), NO_PROC)) return false;
    if (uint32_t target = be24(m + MODE_PERFORM))
        if (!proc(target)) return false;
    return true;
}

bool table_checker::display_item(uint32_t q, bool print, uint32_t proc) {
    // The base part must fit before DPI_ATTR can be read, and that word decides whether a display
    // item has the longer form. A print item has it whatever the word says.
    if (!fits(q, DPI_BASE_SIZE)) return fail("display item outside the table");
    bool extended = print || (u16(q + DPI_ATTR) & DPA_EXTENDED);
    if (extended && !fits(q, print ? DPI_PRINT_SIZE : DPI_DISPLAY_SIZE))
        return fail("display item outside the table");
    uint32_t picture = be24(q + DPI_PICTURE);
    if ((picture & NUM_CHAIN_BIT) ? !chain(picture & NUM_IMMEDIATE_MAX, proc) : !text(picture)) return false;
    if (!chain(be24(q + DPI_VALUE), proc)) return false;
    for (int slot : {DPI_ROW, DPI_COL})
        if (!numeric(be24(q + slot), proc)) return false;
    // A short item ends here: the slots below lie in the extended part, which has not been shown
    // to fit.
    if (!extended) return true;
    for (int slot : {DPI_SCALE, DPI_FG, DPI_BG})
        if (!numeric(be24(q + slot), proc)) return false;
    // Print and display items differ in their last slots: a section and a print tag for one, a
    // title with its row and column for the other.
    if (print) return chain(be24(q + DPI_SECTION), proc) && chain(be24(q + DPI_PRINT_TAG), proc);
    return chain(be24(q + DPI_TITLE), proc) && numeric(be24(q + DPI_TITLE_ROW), proc) &&
           numeric(be24(q + DPI_TITLE_COL), proc);
}

bool table_checker::report_section(uint32_t section, uint32_t proc) {
    if (!section) return true;
    uint32_t n = 0;
    // The reports are searched first, because an offset found among them is a report and must not
    // be read with the slots of a section record. The chain is bounded by LIST_LIMIT, so a loop in
    // it fails.
    for (uint32_t r = be24(OPH_REPORTS); r; r = be24(r + REP_NEXT)) {
        if (!fits(r, REP_SIZE) || ++n > LIST_LIMIT) return fail("report outside the table");
        if (r == section) return true;
    }
    // No report has this offset, so it has to be a section record.
    if (!fits(section, RSEC_SIZE)) return fail("report section outside the table");
    for (int slot : {RSEC_NAME, RSEC_STYLE})
        if (!chain(be24(section + slot), proc)) return false;
    for (int slot : {RSEC_FG, RSEC_BG, RSEC_SCALE})
        if (!numeric(be24(section + slot), proc)) return false;
    return true;
}
