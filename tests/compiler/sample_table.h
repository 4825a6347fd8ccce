// A small operations table built through the front end's stores: header, identification text,
// one object with a member field and a unique key, one procedure whose DETAIL is a chain, a
// text item and a data area.
#pragma once

#include <cstring>
#include <vector>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "frontend/areas.h"
#include "frontend/emit.h"

// Builds one small operations table in the process-wide operation and data areas and returns it as
// two byte vectors, op and data. Records refer to each other by offset, so a reference is filled
// in once the record it names has been allocated, and the header's own references are completed as
// the build goes on. The vectors are copies, so a test can read or change them without touching
// the areas.
struct sample_table {
    std::vector<unsigned char> op;
    std::vector<unsigned char> data;
};

inline uint32_t off(const void* p) { return op_offset(p); }

inline sample_table build_sample_table() {
    setbss(nullptr);
    dsetbss(nullptr);
    set_text_item_count(0);
    emit_reset();
    debug_compile = false;

    // The header must be the first allocation, because a reader takes its fields from the very
    // start of the operation area, as table_reader::header does.
    unsigned char* h = alloc_op(OPH_SIZE);
    put_be32(h + OPH_TIME, 1798200000);
    put_be16(h + OPH_VERSION, 3);
    put_be32(h + OPH_MAGIC, static_cast<int32_t>(OP_MAGIC));
    put_be16(h + OPH_FLAGS, OPF_ERROR_LISTS | OPF_ALWAYS | OPF_ORIGIN);
    put_be24(h + OPH_IDENT, off(put_text("@(#) prog.spl compiled on Mon Dec 21 14:00:00 2026\n")));
    put_be24(h + OPH_SYSTEM_NAME, off(put_text("")));
    alloc_data(2);  // data offset 0 is never a field's position

    unsigned char* obj = alloc_op(OBJ_SIZE);
    put_be24(obj + OBJ_NAME, off(put_name("cust")));
    put_be24(obj + OBJ_FILE, off(put_text("cust.dat")));
    put_be16(obj + OBJ_FLAGS, OBJF_DEFINED);
    put_be16(obj + OBJ_RECLEN, 6);
    put_be16(obj + OBJ_DICT, DICT_PROGRAM);
    obj[OBJ_FILE_TYPE] = 'I';
    // The record is six bytes and the field code covers all of it, so the record length, the size
    // word, the element size and this allocation must stay equal, and both records name the same
    // data offset.
    unsigned char* record = alloc_data(6);
    std::memcpy(record, "      ", 6);
    put_be24(obj + OBJ_RECORD, data_offset(record));

    unsigned char* fld = alloc_op(FD_SIZE);
    put_be24(fld + FD_NAME, off(put_name("code")));
    put_be24(fld + FD_STORAGE, data_offset(record));
    put_be16(fld + FD_OCCURS, 1);
    put_be16(fld + FD_SIZEWORD, 6);
    put_be16(fld + FD_ELEMENT, 6);
    fld[FD_TYPE] = 'A';
    put_be16(fld + FD_DICT_ID, DICT_PROGRAM);
    put_be16(fld + FD_DICT, DICT_PROGRAM);
    put_be16(fld + FD_DOC_DICT, DICT_PROGRAM);

    // One member node joins the two records and is named from both sides, by the object's member
    // list and by the field's.
    unsigned char* member = alloc_op(RECF_SIZE);
    put_be24(member + RECF_OBJECT, off(obj));
    put_be24(member + RECF_FIELD, off(fld));
    put_be24(obj + OBJ_MEMBERS, off(member));
    put_be24(fld + FD_MEMBERS, off(member));

    unsigned char* key = alloc_op(KEY_SIZE);
    key[KEY_NUMBER] = 1;
    put_be16(key + KEY_FLAGS, KEYF_UNIQUE);
    unsigned char* part = alloc_op(KPART_SIZE);
    put_be24(part + KPART_FIELD, off(fld));
    put_be24(key + KEY_PARTS, off(part));
    put_be24(obj + OBJ_KEYS, off(key));

    put_be24(h + OPH_OBJECTS, off(obj));
    put_be16(h + OPH_OBJECT_COUNT, 1);
    put_be24(h + OPH_FIELDS, off(fld));
    put_be16(h + OPH_FIELD_COUNT, 1);

    // DETAIL: if code = 'A' (an empty THEN: B names the if itself); exit 0.
    push_level();
    // This second level gathers the condition apart from DETAIL: field, literal and compare go
    // into it, and the first pop_level hands their chain to A of the IF. The IF and the EXIT then
    // fall into the outer level, whose chain becomes DETAIL.
    push_level();
    unsigned char* push = genop(OP_PUSH_FIELD);
    put_be16(push + OPR_W, 6);
    put_be24(push + OPR_B, off(fld));
    uint32_t text = off(put_data("A", 1));
    unsigned char* lit = genop(OP_PUSH_LITERAL);
    put_be24(lit + OPR_A, text);
    put_be16(lit + OPR_W, 1);
    unsigned char* cmp = genop(OP_COMPARE);
    put_be16(cmp + OPR_W, REL_EQUAL);
    uint32_t cond = pop_level();
    unsigned char* op_if = genop(OP_IF);
    put_be24(op_if + OPR_A, cond);
    put_be24(op_if + OPR_B, off(op_if));
    genop(OP_EXIT);
    uint32_t detail = pop_level();

    unsigned char* proc = alloc_op(PROC_SIZE);
    put_be24(proc + PROC_NAME, off(put_name("main")));
    put_be16(proc + PROC_FLAGS_A, PROC_KIND_PROCEDURE);
    put_be24(proc + PROC_DETAIL, detail);
    put_be16(proc + PROC_REVIEW_LINES, 1);
    put_be24(h + OPH_PROCS, off(proc));
    put_be24(h + OPH_ENTRY, off(proc));
    put_be16(h + OPH_SCREEN_COUNT, 1);

    put_text_item("Hello", 'D');

    // The text item table, entry 0 included, goes last.
    int items = text_item_count();
    // The table is copied here, so an item put after this point would not be in it. A count of 1
    // copies two entries, and the header stores 2.
    unsigned char* table = put_data(text_item_table(), static_cast<size_t>(items + 1) * TXI_SIZE);
    put_be24(h + OPH_TEXT_ITEMS, off(table));
    put_be16(h + OPH_ITEM_COUNT, items + 1);

    sample_table t;
    t.op.assign(op_area(), op_break());
    t.data.assign(data_area(), data_break());
    return t;
}
