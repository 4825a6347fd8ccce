// Checking a loaded operations table before anything of it runs: a truncated or damaged table
// must be refused, never read or written outside its areas.
//
// Every chain is walked on behalf of the procedure it belongs to, so that a local or parameter
// field is bounded by the local storage of the frame that will hold it; a field that the
// program declares but never uses has no storage and is not bounded at all.
#include "engine/table_check_int.h"

// Walks a loaded table from the lists in its header and refuses it at the first offset, size or
// link that does not fit. run checks modes, objects, procedures and fields; the chains they name
// are queued in pending and then walked operation by operation, with owner recording the procedure
// each one belongs to. Calls and jumps noted on the way become a graph in which no_endless_calls
// looks for chains that run themselves. Failure travels up as false while why keeps the first
// reason, and bits in checked stop shared descriptors from being walked again.
bool table_checker::fail(const char* text) {
    if (!why) why = text;
    return false;
}

// Queues the chain for run instead of walking it here, so deep nesting does not deepen the call
// stack. Offset 0 is an empty chain. An edge is noted only while from is set, that is, while an
// operation is being checked; a chain named by a procedure entry in the header's list has no
// operation as its source.
bool table_checker::follow(uint32_t off, uint32_t proc, std::vector<std::pair<uint32_t, uint32_t>>& edges) {
    if (!off) return true;
    if (!fits(off, OPR_HEAD)) return fail("chain outside the table");
    pending.emplace_back(off, proc);
    if (from) edges.emplace_back(from, off);
    return true;
}

bool table_checker::text(uint32_t off) {
    if (!off) return true;
    if (!fits(off, 1)) return fail("text outside the table");
    // The search stops at the end of the table: with len 100 and off 98, two bytes are looked at.
    // The fits test before it keeps len - off from wrapping below zero.
    if (!std::memchr(ops + off, 0, len - off)) return fail("unterminated text");
    return true;
}

// The top bit of a size word is no part of the size. A number's size is a code that fld_size_bytes
// turns into bytes; for other types the word is the byte count itself, so 0x8014 means 20 bytes if
// 0x0014 is no number code.
uint32_t table_checker::value_bytes(uint16_t size) {
    size &= 0x7FFF;
    return fld_is_number(size) ? static_cast<uint32_t>(fld_size_bytes(size)) : size;
}

bool table_checker::literal(uint32_t off, uint16_t size) {
    if (!fits(off, value_bytes(size))) return fail("literal outside the table");
    return true;
}

// Counted in 64 bits because callers add an offset: 65,535 occurrences of 65,535 bytes make
// 4,294,836,225, and a further 131,071 would wrap a 32-bit sum to 0 and pass the bounds test.
uint64_t table_checker::field_bytes(const unsigned char* f) {
    return uint64_t(fd_occurs(f)) * get_u16(f + FD_ELEMENT);
}

bool table_checker::field_desc(uint32_t off) {
    if (!fits(off, FD_SIZE)) return fail("field descriptor outside the table");
    if (checked[off] & 1) return true;
    const unsigned char* f = ops + off;
    // The bounds are worked out from FD_ELEMENT while values are also moved by the size word, so
    // the two must agree or a value could reach past the bytes that were checked.
    if (value_bytes(get_u16(f + FD_SIZEWORD)) != get_u16(f + FD_ELEMENT)) return fail("field element size");
    if (!text(get_be24(f + FD_NAME)) || !text(get_be24(f + FD_COLUMN)) || !text(get_be24(f + FD_DRILL_BACK)))
        return false;
    uint32_t n = 0;
    for (uint32_t m = get_be24(f + FD_MEMBERS); m; m = be24(m + RECF_NEXT_FIELD)) {
        // The pattern of the list walks here: fits comes before the node is read, so the loop's
        // step takes its link from a node inside the table, and the count ends a list that is
        // linked in a circle.
        if (!fits(m, RECF_SIZE) || ++n > LIST_LIMIT) return fail("member outside the table");
        uint32_t o = be24(m + RECF_OBJECT);
        if (o && !object(o)) return false;
        // The field must fit at its place in this object's record too: a record at 1,000, position
        // 40 and 3 occurrences of 10 bytes end at 1,070, which may equal data_len but not pass it.
        if (o && uint64_t(be24(o + OBJ_RECORD)) + u16(m + RECF_POS) + field_bytes(f) > data_len)
            return fail("member outside the data area");
    }
    // Set last, unlike the object's mark. A field reached again through an object's key is walked
    // a second time, but that walk finds the object marked and ends.
    checked[off] |= 1;
    return true;
}

// Checks that the field's bytes lie inside the area that holds them: the procedure's local storage
// for a local field, else the data area. The descriptor is read without a bounds test, so
// field_desc must have accepted off first. A local of 2 times 4 bytes at 96 needs a local size of
// at least 104. With NO_PROC there is no frame, and a local field is refused.
bool table_checker::field_storage(uint32_t off, uint32_t proc) {
    const unsigned char* f = ops + off;
    uint64_t end = uint64_t(get_be24(f + FD_STORAGE)) + field_bytes(f);
    if (get_u16(f + FD_DICT) == DICT_LOCAL) {
        if (proc == NO_PROC || end > u16(proc + PROC_LOCAL_SIZE))
            return fail("local field outside the local storage");
    } else if (end > data_len) {
        return fail("field outside the data area");
    }
    return true;
}

bool table_checker::object(uint32_t off) {
    if (!fits(off, OBJ_SIZE)) return fail("object descriptor outside the table");
    if (checked[off] & 2) return true;
    checked[off] |= 2;  // first, so that a key field naming its own object does not recurse
    const unsigned char* o = ops + off;
    // object_count comes from the header, so run must read it before the first object is checked.
    if (u16(off + OBJ_NUMBER) >= object_count) return fail("object number");
    if (uint64_t(get_be24(o + OBJ_RECORD)) + get_u16(o + OBJ_RECLEN) > data_len)
        return fail("record outside the data area");
    if (!text(get_be24(o + OBJ_NAME)) || !text(get_be24(o + OBJ_FILE))) return false;
    uint32_t n = 0;
    // The object's own members: each names a field that lies in the object's record.
    for (uint32_t m = get_be24(o + OBJ_MEMBERS); m; m = be24(m + RECF_NEXT_OBJ)) {
        if (!fits(m, RECF_SIZE) || ++n > LIST_LIMIT) return fail("member outside the table");
        uint32_t f = be24(m + RECF_FIELD);
        if (f && !field_desc(f)) return false;
    }
    // One count covers the keys and the parts of all of them, so a circle in either list reaches
    // the limit.
    n = 0;
    for (uint32_t k = get_be24(o + OBJ_KEYS); k; k = be24(k + KEY_NEXT)) {
        if (!fits(k, KEY_SIZE) || ++n > LIST_LIMIT) return fail("key outside the table");
        for (uint32_t p = be24(k + KEY_PARTS); p; p = be24(p + KPART_NEXT)) {
            if (!fits(p, KPART_SIZE) || ++n > LIST_LIMIT) return fail("key part outside the table");
            if (!field_desc(be24(p + KPART_FIELD))) return false;
        }
    }
    return true;
}

// Walks a list of nodes and checks the chains in the given slots of each. The count n belongs to
// the caller, who can let one limit cover several lists: query passes the same n for the bounds of
// many ranges, while arguments_and_results starts its results again from 0.
bool table_checker::chain_nodes(uint32_t first, int next, uint32_t size, const char* what,
                                std::initializer_list<int> slots, uint32_t proc, uint32_t& n) {
    for (uint32_t q = first; q; q = be24(q + next)) {
        if (!fits(q, size) || ++n > LIST_LIMIT) return fail(what);
        for (int slot : slots)
            if (!chain(be24(q + slot), proc)) return false;
    }
    return true;
}

// An offset of 0 means that no object was named, which passes unless the operation cannot do
// without one.
bool table_checker::object_operand(uint32_t off, bool required) {
    if (!off) return required ? fail("object missing") : true;
    return object(off);
}

bool table_checker::object_list(uint32_t first) {
    uint32_t n = 0;
    for (uint32_t q = first; q; q = be24(q)) {
        if (!fits(q, OBJN_SIZE) || ++n > LIST_LIMIT) return fail("object list outside the table");
        if (!object_operand(be24(q + OBJN_OBJECT), true)) return false;
    }
    return true;
}

bool table_checker::access_record(uint32_t off, uint32_t proc) {
    if (!fits(off, ACC_SIZE)) return fail("access record outside the table");
    if (!object_operand(be24(off + ACC_OBJECT), true)) return false;
    uint32_t n = 0;
    for (uint32_t q = be24(off + ACC_FIELDS); q; q = be24(q)) {
        if (!fits(q, FLN_SIZE) || ++n > LIST_LIMIT) return fail("field list outside the table");
        if (!field(be24(q + FLN_FIELD), proc)) return false;
    }
    // n runs on from the field list, so fields and key values share one limit.
    return chain_nodes(be24(off + ACC_VALUES), KVAL_NEXT, KVAL_SIZE, "key values outside the table", {KVAL_CHAIN}, proc, n);
}

bool table_checker::arguments_and_results(uint32_t args, uint32_t results, uint32_t proc) {
    uint32_t n = 0;
    if (!chain_nodes(args, NODE_NEXT, ARGN_SIZE, "argument outside the table", {ARGN_CHAIN}, proc, n)) return false;
    n = 0;
    for (uint32_t q = results; q; q = be24(q)) {
        if (!fits(q, RESN_SIZE) || ++n > LIST_LIMIT) return fail("result outside the table");
        if (!field(be24(q + RESN_FIELD), proc) || !chain(be24(q + RESN_SUBSCRIPT), proc)) return false;
    }
    return true;
}

bool table_checker::message_items(uint32_t first, uint32_t proc) {
    uint32_t n = 0;
    for (uint32_t q = first; q; q = be24(q + MSGI_NEXT)) {
        if (!fits(q, MSGI_SIZE) || ++n > LIST_LIMIT) return fail("message item outside the table");
        uint32_t picture = be24(q + MSGI_PICTURE);
        if (!chain(be24(q + MSGI_VALUE), proc)) return false;
        // The picture slot has two forms. With NUM_CHAIN_BIT set, the remaining bits are the
        // offset of a chain that yields the picture; without it, the slot is the offset of a fixed
        // text.
        if ((picture & NUM_CHAIN_BIT) ? !chain(picture & NUM_IMMEDIATE_MAX, proc) : !text(picture)) return false;
    }
    return true;
}

bool table_checker::condition_links(uint32_t op) {
    uint32_t n = 0;
    // Starts at the operation behind op, since op itself has been checked. A link must fit as far
    // as the end of its slot W, and the links are bounded here without being queued.
    for (uint32_t p = be24(op + OPR_A); p; p = be24(p + OPR_A))
        if (!fits(p, OPR_W + 2) || ++n > LIST_LIMIT) return fail("condition link outside the table");
    return true;
}

bool table_checker::switch_cases(uint32_t first, uint32_t proc) {
    uint32_t n = 0;
    for (uint32_t c = first; c; c = be24(c + OPR_B)) {
        // Cases are operations linked through slot B. The opcode is read after fits has placed c
        // inside the table, and must be OP_CASE before slot A is taken for a list of values.
        if (!fits(c, op_read_length(OP_CASE, debug)) || ops[c + OPR_OPCODE] != OP_CASE || ++n > LIST_LIMIT)
            return fail("case outside the table");
        if (!target(c, proc)) return false;
        for (uint32_t v = be24(c + OPR_A); v; v = be24(v + CASEV_NEXT)) {
            if (!fits(v, CASEV_SIZE) || ++n > LIST_LIMIT) return fail("case value outside the table");
            // A value carries its own size word, so values of one case may differ in length.
            if (!literal(be24(v + CASEV_VALUE), static_cast<uint16_t>(u16(v + CASEV_SIZEWORD)))) return false;
        }
    }
    return true;
}

bool table_checker::extract_block(uint32_t off, uint32_t proc) {
    if (!fits(off, EXTRACT_BLOCK_SIZE)) return fail("EXTRACT block outside the table");
    if (!access_record(be24(off + EXB_ACCESS), proc)) return false;
    for (int slot : {EXB_WHERE, EXB_FINISH, EXB_DETAIL})
        if (!chain(be24(off + slot), proc)) return false;
    // Shared by the groups before and after and by their break fields, so the limit holds for the
    // whole block.
    uint32_t n = 0;
    for (int slot : {EXB_BEFORE, EXB_AFTER}) {
        for (uint32_t g = be24(off + slot); g; g = be24(g + GRP_NEXT)) {
            if (!fits(g, GRP_SIZE) || ++n > LIST_LIMIT) return fail("break group outside the table");
            if (!chain(be24(g + GRP_CHAIN), proc)) return false;
            for (uint32_t q = be24(g + GRP_FIELDS); q; q = be24(q)) {
                if (!fits(q, FLDN_SIZE) || ++n > LIST_LIMIT) return fail("break field outside the table");
                if (!field(be24(q + FLDN_FIELD), proc)) return false;
            }
        }
    }
    return true;
}

bool table_checker::query(uint32_t q, uint32_t proc) {
    // Counts the members of the union apart from n, which starts again inside each member; with n
    // alone, a union linked in a circle would not reach the limit.
    uint32_t members = 0;
    for (; q; q = be24(q + SD_UNION)) {
        if (!fits(q, SD_SIZE) || ++members > LIST_LIMIT) return fail("query outside the table");
        if (!chain(be24(q + SD_WHERE), proc) || !chain(be24(q + SD_HAVING), proc)) return false;
        uint32_t n = 0;
        for (uint32_t f = be24(q + SD_FROM); f; f = be24(f + FROM_NEXT)) {
            if (!fits(f, FROM_SIZE) || ++n > LIST_LIMIT) return fail("query object outside the table");
            if (uint32_t o = be24(f + FROM_OBJ); o && !object(o)) return false;
            // The fields a partial read of this object moves: read and copied by the record layer.
            for (uint32_t l = be24(f + FROM_FIELD_LIST); l; l = be24(l + FLN_NEXT)) {
                if (!fits(l, FLN_SIZE) || ++n > LIST_LIMIT) return fail("field list outside the table");
                if (!field_desc(be24(l + FLN_FIELD))) return false;
            }
        }
        n = 0;
        for (uint32_t f = be24(q + SD_FIELDS); f; f = be24(f + SF_NEXT)) {
            if (!fits(f, SF_SIZE) || ++n > LIST_LIMIT) return fail("query field outside the table");
            if (!chain(be24(f + SF_EXPR), proc)) return false;
            for (int slot : {SF_FIELD, SF_HOST})
                if (uint32_t d = be24(f + slot); d && !field_desc(d)) return false;
            for (uint32_t r = be24(f + SF_RANGES); r; r = be24(r + RD_NEXT)) {
                if (!fits(r, RD_SIZE) || ++n > LIST_LIMIT) return fail("key range outside the table");
                // n goes on counting through fields, ranges and bounds: 2 fields with 3 ranges of
                // 2 bounds each use up 2 + 6 + 12 = 20.
                if (!chain_nodes(be24(r + RD_BOUNDS), BD_NEXT, BD_SIZE, "key range outside the table", {BD_OPERAND},
                                 proc, n))
                    return false;
            }
        }
        for (int list : {SD_ORDER, SD_GROUP}) {
            n = 0;
            for (uint32_t node = be24(q + list); node; node = be24(node + QN_NEXT))
                if (!fits(node, QN_SIZE) || ++n > LIST_LIMIT) return fail("query list outside the table");
        }
        if (!aggregates(be24(q + SD_AGGRS), AG_NEXT, proc)) return false;
    }
    return true;
}

// The same nodes hang in two lists, and link says which to follow: AG_NEXT through a whole query,
// AG_SECTION through one section of a SELECT. AG_NO_SECTION ends a list just as 0 does, and must
// be tested before it is used as an offset.
bool table_checker::aggregates(uint32_t first, int link, uint32_t proc) {
    uint32_t n = 0;
    for (uint32_t a = first; a && a != AG_NO_SECTION; a = be24(a + link)) {
        if (!fits(a, AG_SIZE) || ++n > LIST_LIMIT) return fail("aggregate outside the table");
        if (!chain(be24(a + AG_ARG), proc)) return false;
    }
    return true;
}

bool table_checker::select_block(uint32_t query_off, uint32_t detail, uint32_t before, uint32_t after, uint32_t proc) {
    if (!query(query_off, proc) || !chain(detail, proc)) return false;
    // One count for both lists of sections and the breaks in them; aggregates keeps its own.
    uint32_t n = 0;
    for (uint32_t list : {before, after}) {
        for (uint32_t s = list; s; s = be24(s + SC_NEXT)) {
            if (!fits(s, SC_SIZE) || ++n > LIST_LIMIT) return fail("SELECT section outside the table");
            if (!chain(be24(s + SC_CHAIN), proc)) return false;
            for (uint32_t node = be24(s + SC_BREAKS); node; node = be24(node + QN_NEXT))
                if (!fits(node, QN_SIZE) || ++n > LIST_LIMIT) return fail("SELECT section outside the table");
            if (!aggregates(be24(s + SC_AGGRS), AG_SECTION, proc)) return false;
        }
    }
    return true;
}

// Names the operation as the source of the edges that follow notes during its check. The work is
// in operation_at so that from is cleared whichever way that method returns; a stale value would
// tie later chains to the wrong operation.
bool table_checker::operation(uint32_t off, uint32_t proc) {
    from = off;
    bool ok = operation_at(off, proc);
    from = 0;
    return ok;
}

// Checks in two passes: first the operands that op_table_info describes, by their kind, then what
// the opcode alone tells about its slots. The order of the tests counts: the head must fit before
// the opcode is read, the opcode must be below OP_COUNT before it indexes the table, and the
// length must fit before the operands are read.
bool table_checker::operation_at(uint32_t off, uint32_t proc) {
    if (!fits(off, OPR_HEAD)) return fail("operation outside the table");
    int opcode = ops[off + OPR_OPCODE];
    if (opcode >= OP_COUNT) return fail("unknown opcode");
    int rl = op_read_length(opcode, debug);
    if (opcode == OP_PUSH_PART) rl = OPR_HEAD;  // never emitted; refused when run
    if (rl <= 0 || !fits(off, rl)) return fail("operation outside the table");
    const op_info& info = op_table_info[opcode];
    for (const op_operand& p : info.operands) {
        // A width of 0 ends the list of operands.
        if (!p.width) break;
        // An operand that reaches past the length read for this opcode is not part of the
        // operation, so its bytes are not taken for an offset.
        if (p.pos + p.width > rl) continue;
        uint32_t v = p.width == 3 ? be24(off + p.pos) : p.width == 2 ? u16(off + p.pos) : 0;
        switch (p.kind) {
            case OPK_CHAIN:
                if (!chain(v, proc)) return false;
                break;
            case OPK_TARGET:
                if (!target(v, proc)) return false;
                break;
            case OPK_NUMERIC:
                if (!numeric(v, proc)) return false;
                break;
            case OPK_RECORD:
            case OPK_BOXED:
                // This asks only that the record starts inside the table. Its size depends on the
                // opcode and is tested in the second pass, where the record is opened.
                if (v && !fits(v, 1)) return fail("operand outside the table");
                break;
            default: break;
        }
    }
    uint32_t a = be24(off + OPR_A), b = be24(off + OPR_B), d = be24(off + OPR_D);
    uint16_t w = static_cast<uint16_t>(u16(off + OPR_W));
    switch (opcode) {
        case OP_COMPARE:
        case OP_LINK_TRUE:
        case OP_LINK_FALSE: return condition_links(off);
        case OP_PUSH_LITERAL:
        case OP_PUSH_TYPED_LITERAL:
        case OP_PUSH_FIELD_REF:
        case OP_PUSH_MODE:
        case OP_PUSH_OBJECT_REF: return literal(a, w);
        // The object may be 0, for a field used without one.
        case OP_PUSH_FIELD: return field(b, proc) && object_operand(a, false);
        case OP_ASSIGN:
        case OP_FILL_ARRAY: return field(b, proc) && object_operand(d, false);
        case OP_STRING: {
            if (!field(b, proc) || !object_operand(w, false)) return false;
            uint32_t n = 0;
            return chain_nodes(a, STRC_NEXT, STRC_SIZE, "STRING clause outside the table", {STRC_TEXT, STRC_AT, STRC_TO},
                               proc, n);
        }
        case OP_SWITCH: return switch_cases(b, proc);
        case OP_MESSAGE:
        case OP_ABORT: return message_items(a, proc);
        case OP_REPORT: return report_record(a, proc);
        case OP_OPTION: return option_record(a, proc);
        case OP_BOX: return box_record(a, proc);
        case OP_DISPLAY: return display_item(a, false, proc);
        case OP_PRINT_LAYOUT: return display_item(a, true, proc) && report(b);
        case OP_REPORT_SECTION: return report_section(a, proc) && report(b);
        case OP_PAGE:
        case OP_FINISH_REPORT: return report(a);
        case OP_SKIP:
        case OP_NEED:
        case OP_SET_REPORT: return report(b);
        case OP_ACK_MESSAGE: return message_items(b, proc);
        // The statement interpreter stops at a field operation or CONFIRM; the screen run
        // time runs the chains of its record afterwards, at its own level: they are no
        // calls out of this chain.
        case OP_ACCEPT: return from_screen_loop([&] { return accept_record(a, w, proc); });
        // Slot B of a field operation: the last operation of its ON ERROR block, where the
        // screen passes go on after the field.
        case OP_CHECK_BOX: return target(b, proc) && from_screen_loop([&] { return check_box(a, proc); });
        case OP_RADIO_BUTTON: return target(b, proc) && from_screen_loop([&] { return radio_button(off, proc); });
        case OP_CONFIRM: return from_screen_loop([&] { return confirm_record(a, proc); });
        case OP_CLEAR:
        case OP_IMAGE: return position(a, proc) && position(b, proc);
        // Slot B the modes allowed, slot C the initial mode: mode references.
        case OP_DO: return this->proc(a) && mode_refs(b) && mode_refs(be24(off + OPR_C));
        case OP_DO_PARAMS: {
            if (!this->proc(a) || !mode_refs(b) || !mode_refs(be24(off + OPR_C))) return false;
            return arguments_and_results(d, be24(off + OPR_E), proc);
        }
        case OP_OPEN:
            // The record must fit before its slots are read, because the first pass tested no more
            // than its first byte at most.
            if (!fits(a, OPEN_SIZE)) return fail("open record outside the table");
            return object_operand(be24(a + OPEN_OBJECT), true) && chain(be24(a + OPEN_FILE), proc);
        case OP_CLOSE:
        case OP_UNLOCK:
        case OP_INSERT:
        case OP_UPDATE:
        case OP_DELETE: return object_operand(a, false);
        case OP_INITIALISE:
        case OP_SAVE:
        case OP_RESTORE: return object_operand(a, true);
        // One side may be 0, the program's own fields (SET * = object.*, SET object.* = *).
        case OP_COPY_FIELDS: return object_operand(a, false) && object_operand(b, false) && (a || b);
        case OP_GET:
        case OP_POSITION: return access_record(a, proc);
        case OP_SERIAL:
            if (!fits(a, SER_SIZE)) return fail("serial record outside the table");
            return field(be24(a + SER_FIELD), proc) && chain(be24(a + SER_SUBSCRIPT), proc) &&
                   access_record(be24(a + SER_ACCESS), proc);
        case OP_BEGIN_WORK:
        case OP_AUDIT: return object_list(a);
        case OP_EXTRACT: return extract_block(a, proc);
        case OP_SELECT: return select_block(a, b, be24(off + OPR_C), d, proc);
        case OP_COMMAND:
        case OP_CALL:
        // The three opcodes share one layout of run record: chains for the name and the home, a
        // number for the parameter limit, then the lists of arguments and results.
        case OP_QUERY: {
            if (!fits(a, CALL_BLOCK_SIZE)) return fail("run record outside the table");
            if (!chain(be24(a + RUN_NAME), proc) || !chain(be24(a + RUN_HOME), proc) ||
                !numeric(be24(a + RUN_MAX_PARAMS), proc))
                return false;
            return arguments_and_results(be24(a + RUN_PARAMS), be24(a + RUN_RETURNS), proc);
        }
        // For the other opcodes the pass over the described operands is the whole check.
        default: return true;
    }
}

// Checks a procedure entry and queues its chains with the entry's own offset as owner, so that
// their local fields are measured against this procedure's storage and not a caller's. The entry
// is marked before its parts are looked at; a later OP_DO that names it finds the mark and returns
// at once.
bool table_checker::proc(uint32_t off) {
    if (!fits(off, PROC_SIZE)) return fail("procedure entry outside the table");
    if (checked[off] & 4) return true;
    checked[off] |= 4;
    const unsigned char* p = ops + off;
    if (!text(get_be24(p + PROC_NAME))) return false;
    if (!mode_refs(get_be24(p + PROC_MODES))) return false;
    for (int slot : {PROC_BEFORE, PROC_AFTER, PROC_DETAIL, PROC_WHEN, PROC_TITLE})
        if (!chain(get_be24(p + slot), off)) return false;
    for (int slot : {PROC_WIN_TOP, PROC_WIN_LEFT, PROC_WIN_BOTTOM, PROC_WIN_RIGHT, PROC_REL_ROW, PROC_REL_COL,
                     PROC_FOREGROUND, PROC_BACKGROUND, PROC_WIN_POSITION, PROC_PROMPT_ROW, PROC_PROMPT_COL,
                     PROC_BUTTON_SIZE, PROC_REVIEW_FG, PROC_REVIEW_BG})
        if (!numeric(get_be24(p + slot), off)) return false;
    // The screen's CONFIRM operation, and the key fields a data grid starts at.
    if (!field_operation(get_be24(p + PROC_CONFIRM), off, {OP_CONFIRM})) return false;
    uint32_t keys = 0;
    for (uint32_t q = get_be24(p + PROC_START_KEYS); q; q = be24(q + FLN_NEXT)) {
        if (!fits(q, FLN_SIZE) || ++keys > LIST_LIMIT) return fail("start key outside the table");
        if (!field_desc(be24(q + FLN_FIELD))) return false;
    }
    // The component library the entry is bound to.
    if (uint32_t link = get_be24(p + PROC_LINK)) {
        if (!fits(link, LINKN_SIZE)) return fail("library link outside the table");
        if (!text(be24(link + LINKN_TARGET))) return false;
    }
    // An entry only named before its definition (kind 0) keeps kinds and call counts in its
    // nodes.
    if ((get_u16(p + PROC_FLAGS_A) & PROC_KIND_MASK) == 0) {
        for (int list : {PROC_PARAMS, PROC_RETURNS}) {
            uint32_t n = 0;
            for (uint32_t q = get_be24(p + list); q; q = be24(q + PARAM_NEXT))
                if (!fits(q, PARAM_SIZE) || ++n > LIST_LIMIT) return fail("parameter outside the table");
        }
        // Returns before the nodes are read as parameters, so the lists of such an entry are
        // bounded without taking PARAM_FIELD for a descriptor.
        return true;
    }
    if (!query(get_be24(p + PROC_QUERY), off)) return false;
    // A screen's PRIMARY object (its file type chooses the modes offered).
    if (!object_operand(get_be24(p + PROC_PRIMARY), false)) return false;
    // Parameters and results live in the frame's local storage.
    for (int list : {PROC_PARAMS, PROC_RETURNS}) {
        uint32_t n = 0;
        for (uint32_t q = get_be24(p + list); q; q = be24(q + PARAM_NEXT)) {
            if (!fits(q, PARAM_SIZE) || ++n > LIST_LIMIT) return fail("parameter outside the table");
            uint32_t f = be24(q + PARAM_FIELD);
            if (!field_desc(f)) return false;
            if (u16(f + FD_DICT) != DICT_LOCAL) return fail("parameter that is no local field");
            if (!field_storage(f, off)) return false;
        }
    }
    uint32_t n = 0;
    for (uint32_t q = get_be24(p + PROC_LOCALS); q; q = be24(q + FD_NEXT)) {
        if (++n > LIST_LIMIT || !field_desc(q)) return fail("local field outside the table");
        // A local with storage offset 0 has been given no storage and is not bounded. Parameters
        // and results above get no such exception: field_storage measures them whatever their
        // offset.
        if (get_be24(ops + q + FD_STORAGE) &&
            uint64_t(get_be24(ops + q + FD_STORAGE)) + field_bytes(ops + q) > u16(off + PROC_LOCAL_SIZE))
            return fail("local field outside the local storage");
    }
    return true;
}

// The order of the steps is part of the check. The two mark arrays are sized first, as the other
// methods index them by offset; descriptors come next, and the queued chains last, since an
// operation may name any of them. owner holds 0 for bytes where no operation has been reached.
bool table_checker::run() {
    owner.assign(len, 0);
    checked.assign(len, 0);
    object_count = u16(OPH_OBJECT_COUNT);
    uint32_t n = 0;
    for (uint32_t q = be24(OPH_MODES); q; q = be24(q + MODE_NEXT)) {
        if (++n > LIST_LIMIT || !fits(q, MODE_SIZE)) return fail("mode outside the table");
        // Marks the modes before procedures and operations with mode references are checked; the
        // descriptors themselves get their check in a second walk, after the procedures.
        checked[q] |= 32;
    }
    n = 0;
    for (uint32_t q = be24(OPH_OBJECTS); q; q = be24(q + OBJ_NEXT))
        if (++n > LIST_LIMIT || !object(q)) return fail("object outside the table");
    n = 0;
    // Must come before the queue is worked off. Here from is 0, so the chains of these entries get
    // no source, and an OP_DO met later finds its procedure marked. Procedures in this list may
    // therefore call each other in a circle without counting as a chain that runs itself.
    for (uint32_t q = be24(OPH_PROCS); q; q = be24(q + PROC_NEXT))
        if (++n > LIST_LIMIT || !proc(q)) return fail("procedure entry outside the table");
    n = 0;
    for (uint32_t q = be24(OPH_MODES); q; q = be24(q + MODE_NEXT))
        if (++n > LIST_LIMIT || !mode_desc(q)) return fail("mode outside the table");
    uint32_t entry = be24(OPH_ENTRY);
    if (entry && !proc(entry)) return false;
    // The EXPORT list names procedure entries; the LINK list names libraries.
    n = 0;
    for (uint32_t q = be24(OPH_MAPS); q; q = be24(q + NODE_NEXT)) {
        if (!fits(q, LINKN_SIZE) || ++n > LIST_LIMIT) return fail("export outside the table");
        if (be24(q + LINKN_TARGET) && !proc(be24(q + LINKN_TARGET))) return false;
    }
    n = 0;
    for (uint32_t q = be24(OPH_LINKS); q; q = be24(q + NODE_NEXT)) {
        if (!fits(q, LINKN_SIZE) || ++n > LIST_LIMIT) return fail("library link outside the table");
        if (!text(be24(q + LINKN_TARGET))) return false;
    }
    // Declared fields: those given storage lie inside the data area.
    n = 0;
    for (uint32_t q = be24(OPH_FIELDS); q; q = be24(q + FD_NEXT)) {
        if (++n > 1000000 || !field_desc(q)) return fail("field outside the table");
        // Local fields are passed over, because their storage is that of a frame and this list
        // names no procedure; proc measures them through its own lists.
        if (get_be24(ops + q + FD_STORAGE) && get_u16(ops + q + FD_DICT) != DICT_LOCAL &&
            !field_storage(q, NO_PROC))
            return false;
    }
    uint32_t items = u16(OPH_ITEM_COUNT), table = be24(OPH_TEXT_ITEMS);
    // Items from 1 on are read through the table (a screen's texts, its options' captions).
    if (items > 1 && !table) return fail("text items without their table");
    if (items && table) {
        // Entry 0 takes up room but is not read: with 3 items the table must hold 3 entries, and
        // the texts of 1 and 2 are checked.
        if (!fits(table, items * TXI_SIZE)) return fail("text items outside the table");
        for (uint32_t i = 1; i < items; ++i)
            if (!text(be24(table + i * TXI_SIZE + TXI_TEXT))) return false;
    }
    while (!pending.empty()) {
        // The pair is copied out before pop_back, and checking an operation may add to pending, so
        // a reference into the vector would not do.
        auto [off, proc] = pending.back();
        pending.pop_back();
        while (off) {
            // Tested here because owner is indexed next, before operation makes its own bounds
            // test.
            if (off >= len) return fail("chain outside the table");
            // From here on the chain has been walked for this procedure. After 100, 140, 180, a
            // jump to 140 stops at once, and a chain linked back to its start ends here too.
            if (owner[off] == proc) break;
            // A statement reached from two procedures could use the locals of either.
            if (owner[off]) return fail("operation of two procedures");
            // Marked before the check, so the walk ends even when the operation leads back to
            // itself.
            owner[off] = proc;
            if (!operation(off, proc)) return false;
            off = be24(off + OPR_NEXT);
        }
    }
    // The graph is built from the marks in owner, so it needs the queue worked off completely.
    return why == nullptr && no_endless_calls();
}

// Builds a graph of the reached operations, with edges for the next operation, calls and jumps,
// and splits it into groups whose members can all reach one another. A call that stays inside a
// group means the called chain leads back to the call: if 200 calls the chain at 300 and that
// chain calls the one at 200, both share a group and the table is refused. A circle of jumps alone
// is an ordinary loop and passes.
bool table_checker::no_endless_calls() {
    std::vector<uint32_t> nodes;
    std::vector<uint32_t> index_of(len, 0);
    for (uint32_t off = 0; off < len; ++off)
        if (owner[off]) {
            nodes.push_back(off);
            // Stored from 1, so that 0 can mean an offset where no operation was reached; the
            // edges below take the 1 off again.
            index_of[off] = static_cast<uint32_t>(nodes.size());
        }
    size_t count = nodes.size();
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t next = be24(nodes[k] + OPR_NEXT);
        if (next < len && index_of[next]) edges.emplace_back(k, index_of[next] - 1);
    }
    for (const auto* list : {&calls, &jumps})
        for (auto [a, b] : *list)
            if (index_of[a] && index_of[b]) edges.emplace_back(index_of[a] - 1, index_of[b] - 1);
    // Packs the edges by source: those of node k stand in to from first[k] up to but not including
    // first[k + 1]. For three nodes with the edges 0 to 1, 0 to 2 and 2 to 0, first becomes 0, 2,
    // 2, 3 and to becomes 1, 2, 0.
    std::vector<uint32_t> first(count + 1, 0), to(edges.size());
    for (auto& e : edges) ++first[e.first + 1];
    for (size_t k = 0; k < count; ++k) first[k + 1] += first[k];
    // A copy that moves on as the slots are filled, since first must keep the start of each node's
    // edges for the search.
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (auto& e : edges) to[fill[e.first]++] = e.second;
    // Iterative Tarjan.
    const uint32_t unset = 0xFFFFFFFF;
    // path and edge_at do the work of a call stack, so a chain of many thousand operations does
    // not exhaust the real one. order is the sequence of first visits, and low the earliest visit
    // known to be reachable from a node within its group.
    std::vector<uint32_t> order(count, unset), low(count, 0), group(count, unset), stack, path, edge_at;
    std::vector<uint8_t> on_stack(count, 0);
    uint32_t counter = 0, groups = 0;
    for (uint32_t root = 0; root < count; ++root) {
        if (order[root] != unset) continue;
        path.push_back(root);
        edge_at.push_back(first[root]);
        order[root] = low[root] = counter++;
        stack.push_back(root);
        on_stack[root] = 1;
        while (!path.empty()) {
            uint32_t v = path.back();
            uint32_t& e = edge_at.back();
            if (e < first[v + 1]) {
                // e refers into edge_at, so it is moved on before the push below, which may
                // relocate the vector and leave the reference dangling.
                uint32_t w = to[e++];
                if (order[w] == unset) {
                    order[w] = low[w] = counter++;
                    stack.push_back(w);
                    on_stack[w] = 1;
                    path.push_back(w);
                    edge_at.push_back(first[w]);
                } else if (on_stack[w] && order[w] < low[v]) {
                    // Applies only to a node still on the stack. One that has left it belongs to a
                    // finished group, from which no path leads back to v.
                    low[v] = order[w];
                }
                continue;
            }
            // Nothing reachable from v was visited earlier, so v is the first of its group, and
            // what lies above it on the stack makes up the rest.
            if (low[v] == order[v]) {
                uint32_t w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    on_stack[w] = 0;
                    group[w] = groups;
                } while (w != v);
                ++groups;
            }
            path.pop_back();
            edge_at.pop_back();
            // Hands the result to the node that led here, as the return from a recursive visit
            // would.
            if (!path.empty() && low[v] < low[path.back()]) low[path.back()] = low[v];
        }
    }
    // Calls alone are tested, though jumps helped to form the groups. An operation that calls
    // itself is caught as well, since both ends are the same node.
    for (auto [a, b] : calls)
        if (index_of[a] && index_of[b] && group[index_of[a] - 1] == group[index_of[b] - 1])
            return fail("chain that runs itself");
    return true;
}

// Returns 0 for an accepted table and -1 for a refused one, with the reason in why if the caller
// wants it; the reasons are string literals, so the pointer outlives the checker. ops must hold at
// least the header's flags, which are read before a length is compared.
int check_op_table(const unsigned char* ops, uint32_t op_length, uint32_t data_length, const char** why,
                   std::vector<std::pair<uint32_t, uint32_t>>* operations) {
    table_checker c;
    c.ops = ops;
    c.len = op_length;
    c.data_len = data_length;
    c.debug = (get_u16(ops + OPH_FLAGS) & OPF_DEBUG) != 0;
    bool ok = c.run();
    if (why) *why = c.why;
    // The list is filled on success alone and is otherwise left as it was. It comes out in rising
    // order of offset, each operation paired with its procedure.
    if (ok && operations) {
        operations->clear();
        for (uint32_t off = 0; off < op_length; ++off)
            if (c.owner[off]) operations->emplace_back(off, c.owner[off]);
    }
    return ok ? 0 : -1;
}
