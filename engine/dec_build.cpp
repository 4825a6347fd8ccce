// Decoding a loaded table into its decoded form: the builder that turns operation records into
// slots, trees and records, the finders of plain chains and kept counters, and dec_build, which
// ends by having the running code choose the functions every record runs by (dec_choose).
#include "engine/dec_types.h"

using namespace dec;

namespace {

struct builder {
    dec_table* d;
    const unsigned char* ops;
    uint32_t proc = NO_PROC;
    // Built-in functions may be compiled: the chain's value is taken where the walk would take
    // it, in the same frame (the conditions of IF and WHILE, the source and subscript of a SET).
    bool builtins = false;
    bool made_builtin = false;  // the operation decoded last calls one
    int last_seen = 0;          // the chain compiled last: its last field (see compile)

    uint32_t local_size() const { return proc == NO_PROC ? 0 : get_u16(ops + proc + PROC_LOCAL_SIZE); }

    // A numeric field as a slot, bounded by the area that holds it; false when it is not one.
    bool field_slot(uint32_t fld, slot* s) { return make_slot(fld, s, local_size(), true); }

    // A field as a slot, local fields bounded by local_limit bytes; only numeric ones when
    // numeric is set.
    bool make_slot(uint32_t fld, slot* s, uint32_t local_limit, bool numeric) {
        if (fld < OPH_SIZE || fld > d->length || d->length - fld < FD_SIZE) return false;
        const unsigned char* f = ops + fld;
        uint16_t size = get_u16(f + FD_SIZEWORD) & 0x7FFF;
        if (numeric && !fld_is_number(size)) return false;
        s->fld = fld;
        s->size = size;
        s->type = f[FD_TYPE];
        s->element = get_u16(f + FD_ELEMENT);
        s->occurs = get_u16(f + FD_OCCURS);
        s->storage = get_be24(f + FD_STORAGE);
        s->local = get_u16(f + FD_DICT) == DICT_LOCAL;
        s->joins = plan_field_joins(ops, fld);
        if (fld_is_number(size) ? s->element != fld_size_bytes(size) : s->element == 0) return false;
        uint64_t end = uint64_t(s->storage) + uint64_t(s->occurs ? s->occurs : 1) * s->element;
        if (s->local ? end > local_limit : end > d->data_length) return false;
        s->form = F_GENERAL;
        s->scaled_bytes = 0;
        if (fld_is_number(size) && (size & FLD_NUMBER) == FLD_BINARY && fld_decimals(size)) {
            s->scaled_bytes = static_cast<uint8_t>(binary_bytes(size));
            s->scale = ten_pow(fld_decimals(size));
        }
        if (fld_is_number(size) && (size & (FLD_NUMBER | FLD_DECIMALS)) == FLD_BINARY) {
            bool sgn = fld_is_signed(size);
            switch (binary_bytes(size)) {
                case 2: s->form = sgn ? F_B2S : F_B2U; break;
                case 4: s->form = sgn ? F_B4S : F_B4U; break;
                case 6: s->form = sgn ? F_B6S : F_B6U; break;
                default: s->form = F_B8; break;
            }
        }
        return true;
    }

    uint32_t node(const xnode& n) { return d->nodes.push_back(n), static_cast<uint32_t>(d->nodes.size() - 1); }

    struct value {
        uint32_t node;
        uint16_t size, type;
        bool known;  // the size word and type letter do not depend on the values
    };

    // Compiles the chain at off into a tree: its root node, or 0 when the chain is not one
    // of numeric fields, literals, arithmetic and (when allowed, last) one plain comparison.
    // depth: values held at once, counted on from `base` values below.
    uint32_t compile(uint32_t off, bool allow_compare, int base, int* depth, value* result, uint32_t last = 0) {
        // Comparisons, alone or joined by AND and OR, make a condition of leaves (see lleaf).
        if (allow_compare && !last && base == 0)
            if (uint32_t joined = compile_joined(off, depth, result)) return joined;
        value stack[MAX_DEPTH];
        int n = 0, steps = 0, most = base, last_field = 0;
        bool compared = false;
        for (uint32_t cur = off; cur; cur = cur == last ? 0 : get_be24(ops + cur + OPR_NEXT)) {
            if (compared || ++steps > MAX_STEPS) return 0;
            int opcode = opcode_at(cur);
            if (opcode < 0) return 0;
            const unsigned char* op = ops + cur;
            switch (opcode) {
                case OP_PUSH_FIELD: {
                    if (n == MAX_DEPTH || get_be24(op + OPR_A)) return 0;
                    xnode x;
                    if (!field_slot(get_be24(op + OPR_B), &x.s)) return 0;
                    uint32_t subs = get_be24(op + OPR_C);
                    x.op = subs ? X_LOAD_SUB : X_LOAD;
                    last_field = subs ? 2 : 1;
                    if (subs) {
                        int sub_depth = 0;
                        value v;
                        if (!(x.a = compile(subs, false, base + n, &sub_depth, &v))) return 0;
                        most = std::max(most, sub_depth);
                    }
                    stack[n++] = {node(x), FLD_STACK_NUMBER, x.s.type, true};
                    break;
                }
                case OP_PUSH_LITERAL:
                case OP_PUSH_TYPED_LITERAL: {
                    uint16_t w = get_u16(op + OPR_W);
                    uint32_t lit = get_be24(op + OPR_A);
                    if (n == MAX_DEPTH || !fld_is_number(w) || !lit) return 0;
                    if (uint64_t(lit) + uint64_t(fld_size_bytes(w)) > d->length) return 0;
                    xnode x;
                    x.op = X_CONST;
                    fld_to_double(ops + lit, w, &x.k);
                    uint16_t type = opcode == OP_PUSH_LITERAL ? 'N' : get_u16(op + OPR_B);
                    stack[n++] = {node(x), FLD_STACK_NUMBER, type, true};
                    break;
                }
                case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: {
                    if (n < 2) return 0;
                    value l = stack[n - 2], r = stack[n - 1];
                    xnode x;
                    x.op = opcode == OP_ADD ? X_ADD : opcode == OP_SUB ? X_SUB : opcode == OP_MUL ? X_MUL
                         : opcode == OP_DIV ? X_DIV : X_MOD;
                    x.a = l.node;
                    x.b = r.node;
                    if (d->nodes[r.node].op == X_CONST) {
                        x.right_const = 1;
                        x.k = d->nodes[r.node].k;
                    }
                    // By zero a division or remainder leaves the dividend as it was pushed.
                    bool leaves_left = (opcode == OP_DIV || opcode == OP_MOD) && (x.right_const ? x.k == 0 : true);
                    bool known = !leaves_left || (l.known && l.size == FLD_STACK_NUMBER && l.type == 'N');
                    stack[n - 2] = {node(x), FLD_STACK_NUMBER, 'N', known};
                    --n;
                    break;
                }
                case OP_NEG: {
                    if (n < 1) return 0;
                    value v = stack[n - 1];
                    xnode x;
                    x.op = X_NEG;
                    x.a = v.node;
                    stack[n - 1] = {node(x), uint16_t(v.size | FLD_SIGNED), v.type, v.known};
                    break;
                }
                case OP_EVAL: {
                    // A chain of its own leaving one value (a built-in function's argument).
                    int sub_depth = 0;
                    value v;
                    if (n == MAX_DEPTH || !compile(get_be24(op + OPR_A), false, base + n, &sub_depth, &v)) return 0;
                    most = std::max(most, sub_depth);
                    if (last_seen) last_field = last_seen;
                    stack[n++] = v;
                    break;
                }
                case OP_BUILTIN: {
                    int code = get_u16(op + OPR_A_WORD), argc = op[OPR_A_BYTE];
                    const bi_entry* e = bi_code(code);
                    if (!builtins || !e || e->result != 'N' || !fld_is_number(e->size) || argc > 2 || argc > n) return 0;
                    made_builtin = true;
                    xnode x;
                    if (!(x.routine = bi_routine(code))) return 0;
                    x.op = X_BUILTIN;
                    x.ki = code;
                    x.flags = uint16_t(argc);
                    for (int i = 0; i < argc; ++i) {
                        const value& v = stack[n - argc + i];
                        if (!v.known || v.size != FLD_STACK_NUMBER) return 0;
                        (i ? x.b : x.a) = v.node;
                        (i ? x.s.element : x.s.type) = v.type;
                    }
                    n -= argc;
                    stack[n++] = {node(x), FLD_STACK_NUMBER, 'N', false};
                    break;
                }
                case OP_COMPARE: {
                    uint16_t flags = get_u16(op + OPR_W);
                    if (!allow_compare || n != 2 || (get_be24(op + OPR_A) && !last) || (flags & (CMP_LIKE | CMP_CHAIN | CMP_KEEP)))
                        return 0;
                    xnode x;
                    x.op = X_CMP;
                    x.flags = flags;
                    x.a = stack[0].node;
                    x.b = stack[1].node;
                    if (d->nodes[x.b].op == X_CONST) {
                        x.right_const = 1;
                        x.k = d->nodes[x.b].k;
                        const xnode& f = d->nodes[x.a];
                        if (f.op == X_BUILTIN && !f.flags) x.whole = bi_whole(int(f.ki));
                    }
                    stack[0] = {node(x), FLD_STACK_NUMBER, 'N', true};
                    n = 1;
                    compared = true;
                    break;
                }
                default:
                    return 0;
            }
            if (base + n > most) most = base + n;
        }
        if (n != 1) return 0;
        d->nodes[stack[0].node].last_plain = last_field == 1;
        last_seen = last_field;
        *depth = most;
        *result = stack[0];
        return result->node;
    }

    bool has(uint32_t off, uint32_t n) const { return off >= OPH_SIZE && off <= d->length && d->length - off >= n; }

    // An operation's opcode, -1 when its head or its whole length is outside the table.
    int opcode_at(uint32_t off) const {
        if (!has(off, OPR_HEAD)) return -1;
        int opcode = ops[off + OPR_OPCODE];
        int len = opcode < OP_COUNT ? op_read_length(opcode, false) : 0;
        return len > 0 && has(off, uint32_t(len)) ? opcode : -1;
    }

    // The short-circuit walk of the table (branch_target) from a decided comparison or link: the
    // operation after which execution goes on.
    uint32_t decided(uint32_t off, int result) const {
        uint32_t last = off;
        int steps = 0;
        for (uint32_t cur = off; cur && ++steps <= MAX_STEPS; cur = get_be24(ops + cur + OPR_A)) {
            if (opcode_at(cur) < 0) return 0;
            last = cur;
            bool or_bit = (get_u16(ops + cur + OPR_W) & 0x0002) != 0;
            if (result ? !or_bit : or_bit) return cur;
        }
        return last;
    }

    // A condition of comparisons joined by AND and OR as an X_LOGIC node: each comparison a tree
    // of its own, the walk between them found once from the links as the table's walk follows
    // them; 0 when a piece has no compiled form or the walk goes back or into a comparison.
    uint32_t compile_joined(uint32_t off, int* depth, value* result) {
        std::vector<uint32_t> starts, ends;  // each comparison's first operation and its own
        std::vector<uint32_t> nodes;
        int steps = 0, most = 1;
        uint32_t start = off;
        for (uint32_t cur = off; cur; cur = get_be24(ops + cur + OPR_NEXT)) {
            int opcode = opcode_at(cur);
            if (opcode < 0 || ++steps > MAX_STEPS) return 0;
            if (opcode == OP_LINK_TRUE || opcode == OP_LINK_FALSE) {
                if (start != cur) return 0;
                start = get_be24(ops + cur + OPR_NEXT);
                continue;
            }
            if (opcode != OP_COMPARE) continue;
            int leaf_depth = 0;
            value v;
            // Each comparison's operands are pushed above the value the one before left.
            uint32_t n = compile(start, true, 0, &leaf_depth, &v, cur);
            if (!n || d->nodes[n].op != X_CMP || starts.size() >= LEAF_END) return 0;
            most = std::max(most, leaf_depth + 1);
            starts.push_back(start);
            ends.push_back(cur);
            nodes.push_back(n);
            start = get_be24(ops + cur + OPR_NEXT);
        }
        if (starts.empty() || start) return 0;
        xnode x;
        x.op = X_LOGIC;
        x.a = static_cast<uint32_t>(d->leaves.size());
        x.b = static_cast<uint32_t>(starts.size());
        for (size_t i = 0; i < starts.size(); ++i) {
            lleaf l;
            l.node = nodes[i];
            for (int r = 0; r < 2; ++r) {
                // After the comparison (or a link reached in turn) the walk goes on at `at`.
                uint32_t went = decided(ends[i], r);
                uint32_t at = went ? get_be24(ops + went + OPR_NEXT) : 0;
                for (int hops = 0; went && at && hops < MAX_STEPS; ++hops) {
                    int opcode = opcode_at(at);
                    if (opcode != OP_LINK_TRUE && opcode != OP_LINK_FALSE) break;
                    went = decided(at, opcode == OP_LINK_TRUE);
                    at = went ? get_be24(ops + went + OPR_NEXT) : 0;
                }
                if (!went) return 0;
                uint16_t to = LEAF_END;
                if (at) {
                    auto it = std::find(starts.begin() + long(i) + 1, starts.end(), at);
                    if (it == starts.end()) return 0;
                    to = static_cast<uint16_t>(it - starts.begin());
                }
                (r ? l.on_true : l.on_false) = to;
            }
            d->leaves.push_back(l);
        }
        *depth = most;
        *result = {node(x), FLD_STACK_NUMBER, 'N', true};
        return result->node;
    }

    static uint32_t occurrences(const slot& s) { return s.occurs ? s.occurs : 1; }
    static bool same_form(const slot& a, const slot& b) {
        return a.size == b.size && a.type == b.type && occurrences(a) == occurrences(b) && a.element == b.element;
    }

    // A DO whose procedure is a PROCEDURE of this table without a window or BEFORE section, whose
    // every argument and result has a decoded form: its call record (its statements are found
    // plain or not once every record is made). False leaves the DO to run_op.
    bool decode_call(const unsigned char* op, int opcode, call_rec* c) {
        c->proc = get_be24(op + OPR_A);
        c->flags = static_cast<uint16_t>(get_u16(op + OPR_W));
        c->modes = get_be24(op + OPR_B);
        c->screen_arg = get_be24(op + OPR_C);
        c->args_in = opcode == OP_DO_PARAMS ? get_be24(op + OPR_D) : 0;
        c->args_out = opcode == OP_DO_PARAMS ? get_be24(op + OPR_E) : 0;
        if (!has(c->proc, PROC_SIZE) || (c->flags & DOF_NEXT)) return false;
        const unsigned char* p = ops + c->proc;
        if ((get_u16(p + PROC_FLAGS_A) & PROC_KIND_MASK) != PROC_KIND_PROCEDURE) return false;
        if (get_u16(p + PROC_FLAGS_C) & PROCC_EXPORT) return false;
        if (get_be24(p + PROC_WIN_TOP) || get_be24(p + PROC_BEFORE)) return false;
        c->number = get_u16(p + PROC_NUMBER);
        c->local_size = get_u16(p + PROC_LOCAL_SIZE);
        c->detail = get_be24(p + PROC_DETAIL);
        // Not SHOW, and its frame gets modes (SAME, or the DO or the procedure names a mode list).
        c->may_run_here = !(c->flags & DOF_SHOW) && ((c->flags & DOF_SAME) || c->modes || get_be24(p + PROC_MODES));
        c->returns = get_be24(p + PROC_RETURNS) != 0;
        if (!c->local_size) return true;
        int steps = 0;
        for (uint32_t n = get_be24(p + PROC_PARAMS), a = c->args_in; n && a; n = get_be24(ops + n + PARAM_NEXT), a = get_be24(ops + a)) {
            if (++steps > 1000 || !has(n, PARAM_FIELD + 3) || !has(a, ARGN_SIZE)) return false;
            call_arg g;
            if (!make_slot(get_be24(ops + n + PARAM_FIELD), &g.dest, c->local_size, false) || !g.dest.local) return false;
            uint32_t chain = get_be24(ops + a + ARGN_CHAIN);
            if (!has(chain, uint32_t(op_read_length(OP_PUSH_FIELD, false)))) return false;
            const unsigned char* s = ops + chain;
            bool plain = s[OPR_OPCODE] == OP_PUSH_FIELD && get_be24(s + OPR_NEXT) == 0 && get_be24(s + OPR_C) == 0;
            if (plain) {
                if (get_be24(s + OPR_A) || !make_slot(get_be24(s + OPR_B), &g.src, local_size(), false)) return false;
                if (same_form(g.src, g.dest)) {
                    g.copy = 1;
                    g.bytes = occurrences(g.dest) * g.dest.element;
                    c->args.push_back(g);
                    continue;
                }
            }
            if (occurrences(g.dest) >= 2 || !fld_is_number(g.dest.size)) return false;
            int depth = 0;
            value v;
            if (!(g.value = compile(chain, true, 0, &depth, &v))) return false;
            c->args.push_back(g);
        }
        if (!c->returns) return true;
        steps = 0;
        for (uint32_t n = get_be24(p + PROC_RETURNS), r = c->args_out; n && r; n = get_be24(ops + n + PARAM_NEXT), r = get_be24(ops + r)) {
            if (++steps > 1000 || !has(n, PARAM_FIELD + 3) || !has(r, RESN_SIZE)) return false;
            call_result g;
            if (!make_slot(get_be24(ops + n + PARAM_FIELD), &g.src, c->local_size, false)) return false;
            if (!make_slot(get_be24(ops + r + RESN_FIELD), &g.dest, local_size(), false)) return false;
            uint32_t dsub = get_be24(ops + r + RESN_SUBSCRIPT);
            g.occurs = static_cast<uint16_t>(occurrences(g.src));
            if (!dsub && same_form(g.src, g.dest)) {
                g.copy = 1;
                g.bytes = occurrences(g.src) * g.src.element;
                c->results.push_back(g);
                continue;
            }
            if (g.occurs >= 2 || (!dsub && occurrences(g.dest) >= 2)) return false;
            if (!fld_is_number(g.src.size) || !fld_is_number(g.dest.size)) return false;
            int depth = 0;
            value v;
            if (dsub && !(g.sub = compile(dsub, false, 0, &depth, &v))) return false;
            c->results.push_back(g);
        }
        return true;
    }

    // A SWITCH whose selector is a compiled number: its CASEs' numeric values in order (a text
    // value never matches a number). It stays general when a CASE or the no-match jump is missing.
    void decode_switch(const unsigned char* op, dop& o) {
        int depth = 0;
        value v;
        uint32_t chain = get_be24(op + OPR_A), no_match = get_be24(op + OPR_C);
        if (!chain || !no_match || !(o.x = compile(chain, false, 0, &depth, &v))) return;
        std::vector<swcase> found;
        int steps = 0;
        for (uint32_t c = get_be24(op + OPR_B); c; c = get_be24(ops + c + OPR_B)) {
            if (opcode_at(c) != OP_CASE) return;
            for (uint32_t n = get_be24(ops + c + OPR_A); n; n = get_be24(ops + n + CASEV_NEXT)) {
                if (++steps > 4096 || !has(n, CASEV_SIZE)) return;
                uint32_t lit = get_be24(ops + n + CASEV_VALUE);
                uint16_t w = get_u16(ops + n + CASEV_SIZEWORD);
                if (!(w & 0x7800)) continue;
                if (!has(lit, fld_size_bytes(w))) return;
                found.push_back({0, c, 0});
                num_unpack(ops + lit, w, &found.back().value);
            }
        }
        o.chain = chain;
        o.jump_off = no_match;
        after(no_match, &o.jump_next);
        o.cases = static_cast<uint32_t>(d->cases.size());
        o.case_count = static_cast<uint32_t>(found.size());
        d->cases.insert(d->cases.end(), found.begin(), found.end());
        o.kind = K_SWITCH;
    }

    // An expression chain from off to its end as the walk runs it, each EVAL's chain in its place
    // (a compiled one as the push of its value): false when an operation is not an expression's
    // (or a comparison with a link), has no record, or the chain is too long.
    bool flatten(uint32_t off, std::vector<step>& out, int depth) {
        for (uint32_t cur = off; cur; cur = get_be24(ops + cur + OPR_NEXT)) {
            int opcode = opcode_at(cur);
            if (opcode < 0 || !d->index[cur] || out.size() >= MAX_STEPS || depth > MAX_DEPTH) return false;
            const unsigned char* op = ops + cur;
            uint32_t arg = get_be24(op + OPR_A), r = arg < d->length ? d->index[arg] : 0;
            uint16_t w = get_u16(op + OPR_W);
            slot f;
            if (opcode == OP_EVAL && r && d->ops[r].kind == K_VALUE && !d->ops[r].steps) out.push_back({S_VALUE, 0, 0, 0, cur, r});
            else if (opcode == OP_EVAL && !flatten(arg, out, depth + 1)) return false;
            else if (opcode == OP_PUSH_FIELD && !arg && !get_be24(op + OPR_C) && make_slot(get_be24(op + OPR_B), &f, local_size(), false))
                out.push_back({S_FIELD, f.local, f.size, f.type, cur, f.storage});
            else if ((opcode == OP_PUSH_LITERAL || opcode == OP_PUSH_TYPED_LITERAL) && arg)
                out.push_back({S_LITERAL, 0, w, uint16_t(opcode == OP_PUSH_TYPED_LITERAL ? get_u16(op + OPR_B) : (w & 0x7800) ? 'N' : 'A'), cur, arg});
            else if (opcode == OP_BUILTIN) out.push_back({S_BUILTIN, 0, op[OPR_A_BYTE], 0, cur, get_u16(op + OPR_A_WORD)});
            else if ((opcode >= OP_MUL && opcode <= OP_PUSH_LITERAL) || opcode == OP_PUSH_TEXT_ITEM || (opcode == OP_COMPARE && !arg))
                out.push_back({S_OP, 0, 0, 0, cur, 0});
            else if (opcode != OP_EVAL) return false;
        }
        return true;
    }

    // The record that follows the operation after which execution goes on at off.
    void after(uint32_t off, uint32_t* next_off) {
        *next_off = off && off + OPR_HEAD <= d->length ? get_be24(ops + off + OPR_NEXT) : 0;
    }

    void decode(uint32_t off, dop& o) {
        o.offset = off;
        const unsigned char* op = ops + off;
        int opcode = op[OPR_OPCODE];
        o.next_off = get_be24(op + OPR_NEXT);
        builtins = opcode == OP_IF || opcode == OP_WHILE || opcode == OP_ASSIGN;
        made_builtin = false;
        switch (opcode) {
            case OP_NOP: case OP_LABEL: case OP_RESERVED_89: case OP_RESERVED_90: case OP_RESERVED_91:
            case OP_RESERVED_92:
                o.kind = K_NOP;
                return;
            case OP_STATEMENT: o.kind = K_STATEMENT; return;
            case OP_GOTO:
                o.kind = K_GOTO;
                o.jump_off = get_be24(op + OPR_A);
                after(o.jump_off, &o.jump_next);
                return;
            case OP_IF: case OP_WHILE: {
                int depth;
                value v;
                // A condition without a compiled form runs on the expression stack (x 0).
                o.chain = get_be24(op + OPR_A);
                o.x = o.chain ? compile(o.chain, true, 0, &depth, &v) : 0;
                o.kind = opcode == OP_IF ? K_IF : K_WHILE;
                if (opcode == OP_WHILE) {
                    o.body = get_be24(op + OPR_B);
                    o.pass = get_be24(op + OPR_C);
                    return;
                }
                o.jump_off = get_be24(op + OPR_B);
                after(o.jump_off, &o.jump_next);
                return;
            }
            case OP_ASSIGN: {
                uint32_t fld = get_be24(op + OPR_B);
                bool number = field_slot(fld, &o.target);
                if (get_be24(op + OPR_D) || (!number && (get_be24(op + OPR_C) || !make_slot(fld, &o.target, local_size(), false))))
                    return;
                o.chain = get_be24(op + OPR_A);
                if (!o.chain || o.chain + OPR_HEAD > d->length) return;
                uint32_t subs = get_be24(op + OPR_C);
                int depth = 0;
                value v;
                if (subs && !(o.sub = compile(subs, false, 0, &depth, &v))) return;
                const unsigned char* s = ops + o.chain;
                if (s[OPR_OPCODE] == OP_PUSH_FIELD && get_be24(s + OPR_NEXT) == 0 && o.chain + 15 <= d->length) {
                    // A lone field of the same form is copied as it is stored.
                    uint32_t sf = get_be24(s + OPR_B);
                    if (sf + FD_SIZE > d->length) return;
                    const unsigned char* f = ops + sf;
                    if ((get_u16(f + FD_SIZEWORD) & 0x7FFF) == o.target.size && f[FD_TYPE] == o.target.type) {
                        if (!subs && !get_be24(s + OPR_A) && !get_be24(s + OPR_C) && field_slot(sf, &o.source)) {
                            o.kind = K_COPY;
                            return;
                        }
                        // An element of binary whole numbers below 2^48 is the same value as a
                        // number: it is stored as the copy would leave it.
                        if (get_be24(s + OPR_A) || o.target.form == F_GENERAL || o.target.form == F_B8) return;
                    }
                }
                if ((!number || !(o.x = compile(o.chain, true, 0, &depth, &v))) && o.sub) return;
                o.kind = K_ASSIGN;
                return;
            }
            case OP_DO: case OP_DO_PARAMS: {
                call_rec c;
                if (!decode_call(op, opcode, &c)) return;
                o.kind = K_CALL;
                o.call = static_cast<uint32_t>(d->calls.size());
                d->calls.push_back(std::move(c));
                return;
            }
            case OP_SWITCH: decode_switch(op, o); return;
            case OP_PUSH_FIELD: case OP_PUSH_LITERAL: case OP_PUSH_TYPED_LITERAL: {
                // A value chain that starts here, run as a chain of its own.
                int depth = 0;
                value v;
                o.x = compile(off, true, 0, &depth, &v);
                if (!o.x) return;
                o.chain_value = 1;
                // Pushed as a value only when its size word and type letter are known.
                if (!v.known) return;
                o.kind = K_VALUE;
                o.depth = static_cast<uint8_t>(depth);
                o.value_size = v.size;
                o.value_type = v.type;
                o.has_compare = d->nodes[o.x].op == X_CMP || d->nodes[o.x].op == X_LOGIC;
                return;
            }
            default:
                return;
        }
    }
};

// An operation run by opcode that never stops its chain nor runs code of another table, and goes
// on at its next operation or after the one its slot B names (a GET or a write that succeeded,
// past its ON ERROR block): *after is the record there (0: the chain ends or none).
bool in_place(const dec_table* d, const dop& o, uint32_t* after) {
    const unsigned char* op = d->base + o.offset;
    *after = 0;
    switch (op[OPR_OPCODE]) {
        case OP_ASSIGN: case OP_POSITION: case OP_INITIALISE: case OP_SAVE: case OP_RESTORE:
        case OP_UNLOCK: case OP_COPY_FIELDS:
            return true;
        case OP_GET: case OP_INSERT: case OP_UPDATE: case OP_DELETE: case OP_SERIAL: break;
        default: return false;
    }
    uint32_t b = get_be24(op + OPR_B);
    if (!b) return true;
    if (b >= d->length || d->length - b < OPR_HEAD) return false;
    uint32_t next = get_be24(d->base + b + OPR_NEXT);
    *after = next < d->length ? d->index[next] : 0;
    return !next || *after;
}

// Walks the records a chain reaches from first, each once: visit(o, todo) puts where o goes on,
// besides its next record, on todo and answers 1 (its next record follows), 0 (nothing follows it)
// or -1 (the walk stops: false); a chain that leaves the decoded records gives false too.
template <class Visit>
bool each_record(const dec_table* d, uint32_t first, Visit visit) {
    std::vector<uint32_t> todo{first};
    std::unordered_map<uint32_t, bool> seen;
    while (!todo.empty()) {
        uint32_t i = todo.back();
        todo.pop_back();
        if (std::exchange(seen[i], true)) continue;
        const dop& o = d->ops[i];
        int r = visit(o, todo);
        if (r < 0 || (r && !o.next && o.next_off)) return false;
        if (r && o.next) todo.push_back(o.next);
    }
    return true;
}

// A chain is plain when every record it can reach neither stops (no ACCEPT, BREAK, RETURN and
// the like), nor leaves the decoded form, nor holds temporary storage beyond the statement:
// run_accepts would run it exactly as run_ops does. A FOR or WHILE with a plain body runs it
// without run_accepts.
struct plain_finder {
    dec_table* d;
    // A decoded call counts as plain (it ends where it began), and so does a record run by
    // opcode whose operation goes on in place (see in_place). Without: the statements of a
    // procedure run in its caller's dec_run, where a built-in function would not see the frame
    // run_procedure makes.
    bool calls;
    std::unordered_map<uint32_t, bool> known;  // by first record
    // When set: the targets of the stores the chains reach. lets_in: other code may run between
    // their statements.
    std::vector<slot>* stores = nullptr;
    bool lets_in = false;

    bool jump_ok(const dop& o) const { return !o.jump_off || o.jump || !o.jump_next; }

    bool chain(uint32_t first, int depth) {
        if (!first || depth > 32) return false;
        auto it = known.find(first);
        if (it != known.end()) return it->second;
        known[first] = false;  // a chain that reaches itself through a nested loop is not plain
        bool plain = each_record(d, first, [&](const dop& o, std::vector<uint32_t>& todo) {
            if (!calls && o.builtin) return -1;
            // A statement marker lets the debugger in, a GOTO or a loop's pass signals' work.
            if (o.kind == K_STATEMENT || o.kind == K_GOTO || o.kind == K_WHILE) lets_in = true;
            switch (o.kind) {
                case K_NOP: case K_STATEMENT: return 1;
                case K_ASSIGN: case K_COPY:
                    if (stores) stores->push_back(o.target);
                    return 1;
                case K_CALL: return calls ? 1 : -1;
                case K_GOTO: case K_IF: case K_SWITCH:
                    if (!jump_ok(o)) return -1;
                    if (o.jump) todo.push_back(o.jump);
                    for (uint32_t c = 0; c < o.case_count; ++c) {
                        const swcase& k = d->cases[o.cases + c];
                        if (k.rec) todo.push_back(k.rec);
                        else if (get_be24(d->base + k.after + OPR_NEXT)) return -1;
                    }
                    // Nothing follows a GOTO; a SWITCH goes on after a CASE or at the no-match jump.
                    return o.kind == K_IF ? 1 : 0;
                case K_WHILE: {
                    uint32_t body = o.body < d->length ? d->index[o.body] : 0;
                    uint32_t pass = o.pass < d->length ? d->index[o.pass] : 0;
                    return chain(body, depth + 1) && (!o.pass || o.pass_op || chain(pass, depth + 1)) ? 1 : -1;
                }
                case K_GENERAL: {
                    uint32_t after;
                    if (!calls || !in_place(d, o, &after)) return -1;
                    if (after) todo.push_back(after);
                    return 1;
                }
                default: return -1;
            }
        });
        known[first] = plain;
        return plain;
    }
};

// Whether a FOR's counter keeps the value its step stored while its body runs: the body reaches
// only conditions, SWITCHes, GOTOs, stores, calls of whole arguments and such statements, and GETs
// that run no code (no loop, statement marker or other general operation: nothing lets the
// debugger in), no store reaches the counter or makes join copies. Reads of the counter in line
// take the kept value, found by its address: a read of its bytes in another form forbids it.

struct carry_finder {
    dec_table* d;
    const slot& counter;
    std::vector<slot> bound{};  // the fields the bound reads (none: a constant)
    bool bound_kept = true;     // no store reaches them, nor the step's

    bool overlaps(const slot& t) {
        for (const slot& s : bound)
            if (reaches(t, s)) bound_kept = false;
        return reaches(t, counter);
    }
    bool read_ok(const dop::place& p) const { return p.storage != counter.storage || p.form == counter.form; }

    // A tree whose only built-ins read a whole number of the run's state (those of no arguments
    // that bi_whole gives, as file_status()): it runs nothing. X_LOGIC: its leaves a .. a + b - 1.
    bool reads_state(uint32_t i) const {
        const xnode& n = d->nodes[i];
        if (n.op == X_BUILTIN) return !n.flags && bi_whole(int(n.ki));
        if (n.op == X_LOGIC)
            return std::all_of(&d->leaves[n.a], &d->leaves[n.a] + n.b, [&](const lleaf& l) { return reads_state(l.node); });
        return n.op == X_LOAD || n.op == X_CONST || (reads_state(n.a) && (n.op == X_LOAD_SUB || n.op == X_NEG || reads_state(n.b)));
    }

    // CARRY_COUNTER, with CARRY_BOUND when the bound is kept too; 0: not carried.
    uint8_t loop(const dop& w) {
        if (w.for_shape != IN_FK) bound_fields(w.for_bound);
        bound_kept = whole_pure(d->nodes, w.for_bound);  // no subscripts, no built-ins
        if (!body(w.body_rec)) return 0;
        overlaps(counter);
        return uint8_t(CARRY_COUNTER | (!bound.empty() && bound_kept ? CARRY_BOUND : 0));
    }

    void bound_fields(uint32_t i) {
        const xnode& n = d->nodes[i];
        if (n.op == X_LOAD) bound.push_back(n.s);
        else if (i) bound_fields(n.a), bound_fields(n.b);
    }

    // own_locals: a called procedure's statements, whose local fields are storage of its own.
    bool body(uint32_t first, bool own_locals = false) {
        if (counter.joins) return false;
        auto stores = [&](const slot& t) { return t.joins || (!(own_locals && t.local) && overlaps(t)); };
        return each_record(d, first, [&](const dop& o, std::vector<uint32_t>& todo) {
            // A built-in function may let signals' work in.
            if (o.builtin && !(o.kind == K_IF && o.x && reads_state(o.x))) return -1;
            switch (o.kind) {
                case K_NOP: return 1;
                case K_GOTO:  // its safe point lets signals' work in: the walk's GOTO then forgets the kept value
                case K_IF:
                    if ((o.in_shape && !read_ok(o.in_a)) || (o.in_shape == IN_FF && !read_ok(o.in_b))) return -1;
                    if (o.jump) todo.push_back(o.jump);
                    else if (!o.jump_ends) return -1;
                    return o.kind == K_IF ? 1 : 0;  // nothing follows a GOTO
                case K_SWITCH:  // a plain body's: each CASE and the no-match jump a record or the end
                    if (o.jump) todo.push_back(o.jump);
                    for (uint32_t c = o.cases; c < o.cases + o.case_count; ++c)
                        if (d->cases[c].rec) todo.push_back(d->cases[c].rec);
                    return 0;
                case K_ASSIGN: return stores(o.target) || (o.in_shape == IN_FF && !read_ok(o.in_b)) ? -1 : 1;
                case K_COPY: return stores(o.target) ? -1 : 1;
                case K_CALL: {
                    const call_rec& c = *o.call_p;
                    if (own_locals || (c.body_rec && !body(c.body_rec, c.local_size != 0))) return -1;
                    for (const call_arg& g : c.args)
                        if (!g.copy && !whole_pure(d->nodes, g.value)) return -1;
                    for (const call_result& g : c.results)
                        if (stores(g.dest)) return -1;
                    return 1;
                }
                case K_GENERAL: {
                    // A GET by key fields or in order, its ON ERROR numbers in place, runs no chain; what
                    // else it lets run (the engine's signal handlers at its driver's signal release, a
                    // lock wait's question) ends the program or stores no field; its record and the
                    // copies its fields join are in the data area.
                    uint32_t after;
                    const get_call& g = d->gets[o.get];
                    if (!o.get || !in_place(d, o, &after) || g.g.has_values || (g.g.mode & NAV_LOOKUP) ||
                        g.errors.count < 0 || !counter.local)
                        return -1;
                    for (const slot& s : bound) bound_kept = bound_kept && s.local;
                    if (after) todo.push_back(after);  // the GET that succeeded goes on there
                    return 1;
                }
                default: return -1;
            }
        });
    }
};

}  // namespace

void dec_free(prog_ctx* t) {
    if (t->dec)
        for (call_rec& c : t->dec->calls) std::free(c.frame.locals);
    delete t->dec;
    t->dec = nullptr;
}

void dec_build(prog_ctx* t, const std::vector<std::pair<uint32_t, uint32_t>>& operations) {
    dec_free(t);
    if (!t->ops || !t->ops_length) return;
    auto* d = new dec_table;
    d->base = t->ops;
    d->length = t->ops_length;
    d->data_length = t->data_length;
    d->index.assign(t->ops_length, 0);
    d->ops.reserve(operations.size() + 1);
    d->ops.emplace_back();
    d->nodes.emplace_back();
    for (const auto& [off, proc] : operations) {
        if (off >= d->length || d->index[off]) continue;
        d->index[off] = static_cast<uint32_t>(d->ops.size());
        d->ops.emplace_back();
    }
    builder b{d, t->ops};
    for (const auto& [off, proc] : operations) {
        if (off >= d->length) continue;
        b.proc = proc;
        dop& o = d->ops[d->index[off]];
        b.decode(off, o);
        o.builtin = b.made_builtin || ((o.kind == K_IF || o.kind == K_WHILE || o.kind == K_ASSIGN) && !o.x);
    }
    auto index_of = [d](uint32_t off) { return off < d->length ? d->index[off] : 0; };
    for (size_t i = 1; i < d->ops.size(); ++i) {
        dop& o = d->ops[i];
        o.next = index_of(o.next_off);
        if (o.kind == K_CALL) o.call_p = &d->calls[o.call];
        o.jump = index_of(o.jump_next);
        uint32_t p = o.kind == K_WHILE ? index_of(o.pass) : 0;
        if (p && d->ops[p].kind == K_ASSIGN && d->ops[p].x && !d->ops[p].next_off) o.pass_op = p;
        for (uint32_t c = 0; c < o.case_count; ++c) {
            swcase& k = d->cases[o.cases + c];
            uint32_t next_off = 0;
            b.after(k.after, &next_off);
            k.rec = index_of(next_off);
        }
    }
    // The heads of expression chains that are not compiled run their steps.
    std::vector<bool> follows(d->ops.size());
    for (const dop& o : d->ops) follows[o.next] = true;
    d->steps.emplace_back();
    for (const auto& [off, proc] : operations) {
        uint32_t i = off < d->length ? d->index[off] : 0;
        dop& o = d->ops[i];
        std::vector<step> run;
        b.proc = proc;
        if (!i || o.kind != K_GENERAL || follows[i] || !b.flatten(o.offset, run, 0)) continue;
        o.kind = K_VALUE;
        o.steps = static_cast<uint32_t>(d->steps.size());
        d->steps.insert(d->steps.end(), run.begin(), run.end());
        d->steps.emplace_back();
    }
    d->code.emplace_back();
    dec_choose(d);
    for (const auto& [off, proc] : operations) {
        if (proc == NO_PROC || proc >= d->length || d->length - proc < PROC_SIZE || d->locals.count(proc)) continue;
        // An entry only named (kind 0) is never run, and its local fields were not checked.
        if ((get_u16(t->ops + proc + PROC_FLAGS_A) & PROC_KIND_MASK) == 0) continue;
        std::vector<unsigned char> image(size_t(get_u16(t->ops + proc + PROC_LOCAL_SIZE)) + 8);
        init_locals(t->ops, proc, image.data(), uint32_t(image.size()));
        d->locals.emplace(proc, std::move(image));
    }
    // A call runs here when its procedure's statements are plain and call nothing: the frame it
    // makes has no modes of its own, which only a call made from it would see.
    for (size_t i = 1; i < d->ops.size(); ++i) {
        dop& o = d->ops[i];
        if (o.kind != K_CALL) continue;
        call_rec& c = d->calls[o.call];
        auto image = d->locals.find(c.proc);
        c.image = image == d->locals.end() ? nullptr : image->second.data();
        c.body_rec = index_of(c.detail);
        std::vector<slot> stores;
        plain_finder leaf{d, false, {}, &stores};
        if (!c.image || (c.detail && !leaf.chain(c.body_rec, 0))) {
            o.kind = K_GENERAL;
            continue;
        }
        plan_call(d, c, leaf.lets_in, stores);
        o.body_rec = c.body_rec;
    }
    // Loops whose bodies are plain, a decoded call counting as plain: it ends where it began
    // (through run_procedure when it cannot run here).
    plain_finder plain{d, true, {}};
    for (size_t i = 1; i < d->ops.size(); ++i) {
        dop& o = d->ops[i];
        if (o.kind != K_WHILE || !plain.chain(index_of(o.body), 0)) continue;
        o.body_rec = index_of(o.body);
        if (o.for_shape && o.target.form != F_GENERAL) o.carry = carry_finder{d, o.target}.loop(o);
    }
    for (dop& o : d->ops) {
        if (o.scaled_prog) o.scaled_code = &d->code[o.scaled_prog];
        if (o.steps) o.steps_p = &d->steps[o.steps];
        // A chain's end leads to record 0, whose code ends the chain.
        o.next_p = o.next ? &d->ops[o.next] : o.next_off ? nullptr : &d->ops[0];
        o.jump_p = o.jump ? &d->ops[o.jump] : nullptr;
        o.body_p = o.body_rec ? &d->ops[o.body_rec] : nullptr;
    }
    t->dec = d;
}
