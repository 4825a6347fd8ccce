// Checking a loaded operations table before anything of it runs: a truncated or damaged table
// must be refused, never read or written outside its areas.
#include <cstdio>
#include <cstring>
#include <vector>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "engine/loader.h"
#include "engine/be.h"

namespace {

struct checker {
    const unsigned char* ops;
    uint32_t len;
    uint32_t data_len;
    bool debug;
    std::vector<uint8_t> seen;  // 1: operation checked
    std::vector<uint32_t> pending;
    const char* why = nullptr;

    bool fits(uint32_t off, uint32_t size) const { return off >= OPH_SIZE && off <= len && size <= len - off; }
    bool fail(const char* text) {
        if (!why) why = text;
        return false;
    }
    void chain(uint32_t off) {
        if (off) pending.push_back(off);
    }
    bool text(uint32_t off) {
        if (!off) return true;
        if (!fits(off, 1)) return fail("text outside the table");
        if (!std::memchr(ops + off, 0, len - off)) return fail("unterminated text");
        return true;
    }
    bool field(uint32_t off) {
        if (!fits(off, FD_SIZE)) return fail("field descriptor outside the table");
        const unsigned char* f = ops + off;
        uint32_t occurs = get_u16(f + FD_OCCURS), element = get_u16(f + FD_ELEMENT);
        if (occurs == 0) occurs = 1;
        if (get_u16(f + FD_DICT) != DICT_LOCAL &&
            uint64_t(get_be24(f + FD_STORAGE)) + uint64_t(occurs) * element > data_len)
            return fail("field outside the data area");
        if (!text(get_be24(f + FD_NAME))) return false;
        for (uint32_t m = get_be24(f + FD_MEMBERS), n = 0; m; m = get_be24(ops + m + RECF_NEXT_FIELD)) {
            if (!fits(m, RECF_SIZE) || ++n > 65536) return fail("member outside the table");
            uint32_t o = get_be24(ops + m + RECF_OBJECT);
            if (o && !object(o, false)) return false;
            if (o && uint64_t(get_be24(ops + o + OBJ_RECORD)) + get_u16(ops + m + RECF_POS) + uint64_t(occurs) * element >
                         data_len)
                return fail("member outside the data area");
        }
        return true;
    }
    bool object(uint32_t off, bool deep) {
        if (!fits(off, OBJ_SIZE)) return fail("object descriptor outside the table");
        const unsigned char* o = ops + off;
        if (uint64_t(get_be24(o + OBJ_RECORD)) + get_u16(o + OBJ_RECLEN) > data_len)
            return fail("record outside the data area");
        if (deep && (!text(get_be24(o + OBJ_NAME)) || !text(get_be24(o + OBJ_FILE)))) return false;
        return true;
    }
    bool operation(uint32_t off) {
        if (!fits(off, OPR_HEAD)) return fail("operation outside the table");
        int opcode = ops[off + OPR_OPCODE];
        if (opcode >= OP_COUNT) return fail("unknown opcode");
        int rl = op_read_length(opcode, debug);
        if (opcode == OP_PUSH_PART) rl = OPR_HEAD;  // never emitted; refused when run
        if (rl <= 0 || !fits(off, rl)) return fail("operation outside the table");
        const op_info& info = op_table_info[opcode];
        for (const op_operand& p : info.operands) {
            if (!p.width) break;
            if (p.pos + p.width > rl) continue;
            uint32_t v = p.width == 3 ? get_be24(ops + off + p.pos) : p.width == 2 ? get_u16(ops + off + p.pos) : 0;
            switch (p.kind) {
                case OPK_CHAIN:
                case OPK_TARGET:
                    if (v && !fits(v, OPR_HEAD)) return fail("chain outside the table");
                    chain(v);
                    break;
                case OPK_NUMERIC:
                    if (v & NUM_CHAIN_BIT) chain(v & NUM_IMMEDIATE_MAX);
                    break;
                case OPK_RECORD:
                case OPK_BOXED:
                    if (v && !fits(v, 1)) return fail("operand outside the table");
                    break;
                default: break;
            }
        }
        uint32_t a = get_be24(ops + off + OPR_A);
        switch (opcode) {
            case OP_PUSH_LITERAL:
            case OP_PUSH_TYPED_LITERAL:
            case OP_PUSH_FIELD_REF:
            case OP_PUSH_MODE:
            case OP_PUSH_OBJECT_REF: {
                uint16_t w = get_u16(ops + off + OPR_W);
                uint32_t n = (w & 0x7800) ? 8 : w;
                if (!fits(a, n)) return fail("literal outside the table");
                break;
            }
            case OP_PUSH_FIELD:
            case OP_ASSIGN:
                if (!field(get_be24(ops + off + OPR_B))) return false;
                break;
            case OP_FILL_ARRAY:
                if (!field(get_be24(ops + off + OPR_B))) return false;
                break;
            case OP_DO:
                if (!proc(a)) return false;
                break;
            case OP_DO_PARAMS: {
                if (!proc(a)) return false;
                uint32_t n = 0;
                for (uint32_t q = get_be24(ops + off + OPR_D); q; q = get_be24(ops + q)) {
                    if (!fits(q, ARGN_SIZE) || ++n > 65536) return fail("argument outside the table");
                    uint32_t c = get_be24(ops + q + ARGN_CHAIN);
                    if (c && !fits(c, OPR_HEAD)) return fail("chain outside the table");
                    chain(c);
                }
                n = 0;
                for (uint32_t q = get_be24(ops + off + OPR_E); q; q = get_be24(ops + q)) {
                    if (!fits(q, RESN_SIZE) || ++n > 65536) return fail("result outside the table");
                    if (!field(get_be24(ops + q + RESN_FIELD))) return false;
                    uint32_t c = get_be24(ops + q + RESN_SUBSCRIPT);
                    if (c && !fits(c, OPR_HEAD)) return fail("chain outside the table");
                    chain(c);
                }
                break;
            }
            default: break;
        }
        return true;
    }
    std::vector<uint8_t> proc_seen;
    bool proc(uint32_t off) {
        if (!fits(off, PROC_SIZE)) return fail("procedure entry outside the table");
        if (proc_seen[off]) return true;
        proc_seen[off] = 1;
        const unsigned char* p = ops + off;
        if (!text(get_be24(p + PROC_NAME))) return false;
        for (int slot : {PROC_BEFORE, PROC_AFTER, PROC_DETAIL, PROC_WHEN, PROC_TITLE}) {
            uint32_t c = get_be24(p + slot);
            if (c && !fits(c, OPR_HEAD)) return fail("chain outside the table");
            chain(c);
        }
        for (int slot : {PROC_WIN_TOP, PROC_WIN_LEFT, PROC_WIN_BOTTOM, PROC_WIN_RIGHT, PROC_REL_ROW, PROC_REL_COL,
                         PROC_FOREGROUND, PROC_BACKGROUND, PROC_WIN_POSITION}) {
            uint32_t v = get_be24(p + slot);
            if (v & NUM_CHAIN_BIT) chain(v & NUM_IMMEDIATE_MAX);
        }
        // An entry only named before its definition (kind 0) keeps call counts in its nodes.
        if ((get_u16(p + PROC_FLAGS_A) & PROC_KIND_MASK) == 0) return true;
        for (int list : {PROC_PARAMS, PROC_RETURNS}) {
            uint32_t n = 0;
            for (uint32_t q = get_be24(p + list); q; q = get_be24(ops + q + PARAM_NEXT)) {
                if (!fits(q, PARAM_SIZE) || ++n > 65536) return fail("parameter outside the table");
                if (!field(get_be24(ops + q + PARAM_FIELD))) return false;
            }
        }
        uint32_t n = 0;
        for (uint32_t q = get_be24(p + PROC_LOCALS); q; q = get_be24(ops + q + FD_NEXT)) {
            if (++n > 65536 || !field(q)) return fail("local field outside the table");
            const unsigned char* f = ops + q;
            uint32_t occurs = get_u16(f + FD_OCCURS) ? get_u16(f + FD_OCCURS) : 1;
            if (uint64_t(get_be24(f + FD_STORAGE)) + uint64_t(occurs) * get_u16(f + FD_ELEMENT) >
                uint64_t(get_u16(p + PROC_LOCAL_SIZE)))
                return fail("local field outside the local storage");
        }
        return true;
    }
    bool run() {
        seen.assign(len, 0);
        proc_seen.assign(len, 0);
        uint32_t n = 0;
        for (uint32_t q = get_be24(ops + OPH_PROCS); q; q = get_be24(ops + q + PROC_NEXT)) {
            if (++n > 65536 || !proc(q)) return fail("procedure entry outside the table");
        }
        uint32_t entry = get_be24(ops + OPH_ENTRY);
        if (entry && !proc(entry)) return false;
        n = 0;
        for (uint32_t q = get_be24(ops + OPH_OBJECTS); q; q = get_be24(ops + q + OBJ_NEXT)) {
            if (++n > 65536 || !object(q, true)) return fail("object outside the table");
            if (get_u16(ops + q + OBJ_NUMBER) >= get_u16(ops + OPH_OBJECT_COUNT)) return fail("object number");
        }
        n = 0;
        for (uint32_t q = get_be24(ops + OPH_FIELDS); q; q = get_be24(ops + q + FD_NEXT)) {
            if (++n > 1000000 || !field(q)) return fail("field outside the table");
        }
        uint32_t items = get_u16(ops + OPH_ITEM_COUNT), table = get_be24(ops + OPH_TEXT_ITEMS);
        if (items && table) {
            if (!fits(table, items * TXI_SIZE)) return fail("text items outside the table");
            for (uint32_t i = 1; i < items; ++i)
                if (!text(get_be24(ops + table + i * TXI_SIZE + TXI_TEXT))) return false;
        }
        while (!pending.empty()) {
            uint32_t off = pending.back();
            pending.pop_back();
            for (uint32_t k = 0; off; ++k) {
                if (off >= len) return fail("chain outside the table");
                if (seen[off]) break;
                seen[off] = 1;
                if (!operation(off)) return false;
                off = get_be24(ops + off + OPR_NEXT);
            }
        }
        return why == nullptr;
    }
};

}  // namespace

int check_op_table(const unsigned char* ops, uint32_t op_length, uint32_t data_length, const char** why) {
    checker c{ops, op_length, data_length, (get_u16(ops + OPH_FLAGS) & OPF_DEBUG) != 0, {}, {}, nullptr, {}};
    bool ok = c.run();
    if (why) *why = c.why;
    return ok ? 0 : -1;
}
