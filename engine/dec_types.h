// The decoded form's private types: the slots, nodes, programs and records a table decodes to,
// the calls' plans, and the small helpers both the decoding (dec_build.cpp) and the running
// (dec_form.cpp) read them with. Included only by those two files.
#pragma once

#include "engine/dec_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "engine/builtins.h"
#include "engine/const_divisor.h"
#include "engine/db_ops.h"
#include "engine/debug.h"
#include "engine/errors.h"
#include "engine/exit.h"
#include "engine/interp.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_calls.h"
#include "foundation/expr_stack.h"
#include "foundation/number.h"
#include "foundation/num_rules.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "foundation/value_binary_int.h"
#include "records/join.h"

namespace dec {

constexpr uint32_t NO_PROC = 0xFFFFFFFF;
constexpr int MAX_DEPTH = 16;    // values a compiled chain may hold at once
constexpr int MAX_STEPS = 256;   // operations of one compiled chain

// How a number is kept: binary integers without decimals by their width and sign, every other
// form through the general conversions.
enum form : uint8_t { F_GENERAL, F_B2S, F_B2U, F_B4S, F_B4U, F_B6S, F_B6U, F_B8 };

// A field resolved once: where it lives and how its value is converted.
struct slot {
    uint8_t form = F_GENERAL;
    uint8_t local = 0;      // in the frame's local storage (else the data area)
    // A binary field with decimals (form F_GENERAL): its bytes (2, 4, 6 or 8; 0 for every other
    // form) and ten to the power of its decimals (scale), read and stored as the general
    // conversions read and store it.
    uint8_t scaled_bytes = 0;
    uint16_t size = 0;      // size word (bit 15 off)
    uint16_t type = 0;      // type letter
    uint16_t element = 0;   // bytes of one element
    uint16_t occurs = 0;
    uint32_t storage = 0;   // offset in its area
    uint32_t fld = 0;       // the fld_desc
    uint32_t joins = 0;     // the copies other records hold of it (see plan_field_joins)
    double scale = 1;
};

// X_LOGIC: a condition of comparisons joined by AND, OR and NOT (see lleaf). X_BUILTIN: a
// built-in function with a numeric result, its code ki, flags its arguments (at most two: the
// nodes a and b, pushed with the type letters s.type and s.element).
enum xop : uint8_t { X_LOAD, X_LOAD_SUB, X_CONST, X_ADD, X_SUB, X_MUL, X_DIV, X_MOD, X_NEG, X_CMP, X_LOGIC, X_BUILTIN };

struct xnode;
// The two areas fields live in, taken once per statement.
struct bases {
    unsigned char* area[2];  // the data area, the frame's local storage (the data area when none)
    unsigned char* at(const slot& s) const { return area[s.local]; }
};
// A node's evaluation, chosen once for its operation and the kinds of its operands.
using eval_fn = double (*)(const xnode* X, const xnode& n, const bases& b);
// The same value as a whole number, for a tree of whole operands without side effects: false
// when a value on the way reaches 2^53 in magnitude (the tree is then evaluated on doubles).
using ieval_fn = bool (*)(const xnode* X, const xnode& n, const bases& b, int64_t* out);

// One node of a compiled value chain; children by index into the table's node list.
struct xnode {
    eval_fn fn = nullptr;
    ieval_fn ifn = nullptr;   // set when the tree has an evaluation on whole numbers
    uint8_t op = X_CONST;
    uint8_t right_const = 0;  // the right operand is k (its node is not evaluated)
    uint8_t last_plain = 0;   // on a root: the last field the chain reads is a plain one
    // A plain binary field of up to six bytes, alone or plus or minus a whole constant below
    // 2^15 (plus_k): the field's form (0: a node of another shape); the field's area and offset
    // are s.local and s.storage (a subscript of this shape is read in line).
    uint8_t plus_form = 0;
    uint16_t flags = 0;       // a comparison's flags
    uint32_t a = 0, b = 0;    // operands; for X_LOAD_SUB a is the subscript
    double k = 0;
    int64_t ki = 0;           // k as a whole number, when k_int
    uint8_t k_int = 0;        // k is whole and below 2^52 in magnitude
    uint8_t int_children = 0; // a binary node: both operands have whole-number evaluations
    int16_t plus_k = 0;
    uint32_t prog = 0;        // a deeper whole tree: its flat program (index into the table's, 0 none)
    const struct iop* code = nullptr;  // the same, once every program is made
    union {
        const struct lleaf* leaves = nullptr;  // X_LOGIC: its comparisons (a: the first's index), once made
        bi_fn routine;                         // X_BUILTIN: the routine of code ki
        bi_whole_fn whole;                     // X_CMP: a whole built-in's value (see bi_whole), on a
    };                                         //        built-in of no arguments and a constant
    slot s;
    const_divisor kd;         // a remainder by the whole constant k other than zero: k as a divisor
};

// One comparison of a condition of an IF or a WHILE (alone, or joined by AND and OR): its tree and
// where the table's short-circuit walk goes on when it holds and when it does not (a later
// comparison, or LEAF_END: the condition's value is this comparison's).
constexpr uint16_t LEAF_END = 0xFFFF;
struct lleaf {
    uint32_t node = 0;
    uint16_t on_true = LEAF_END, on_false = LEAF_END;
    // The comparison on whole numbers (as dop::cond), when it has one.
    int (*cond)(const xnode* X, const xnode& n, const bases& b) = nullptr;
    // `field cmp k` or `field % d cmp k` (d, k whole), decided in line: the binary field's form
    // (0: another shape), area and offset, the comparison's flags.
    uint8_t form = 0, local = 0;
    uint16_t flags = 0;
    uint32_t storage = 0;
    int64_t d = 0, k = 0;
};

// One step of a flat whole-number program: a deeper tree of whole operands evaluated in one
// loop on a small stack of 64-bit integers, falling back (nothing stored) when a value leaves the
// range where doubles are exact or a subscript leaves its field.
enum icode : uint8_t {
    I_END, I_CONST, I_ADD, I_SUB, I_MUL, I_MOD, I_NEG, I_ADDK, I_SUBK, I_MULK, I_MODK,
    I_LOAD,                   // + form (F_B2S .. F_B8)
    I_ELEM = I_LOAD + 8,      // + form: the element the value on top chooses
    I_ADDF = I_ELEM + 8,      // + form: a plain field added to the value on top
    I_SUBF = I_ADDF + 8,      // subtracted from it
    I_MULF = I_SUBF + 8,      // multiplied by it
    I_ELEMZ = I_MULF + 8,     // the element of a whole zoned field (k: signed) the value on top chooses
    I_ROWCOL,                 // + form: f * g + h + k of three plain fields of one form pushed
    I_ELEMZ1 = I_ROWCOL + 8,  // I_ELEMZ of an unsigned field of one digit
    I_ROWCOL_Z1,              // + form: I_ROWCOL then I_ELEMZ1 (the element's field local4, storage4)
    I_BOUND = I_ROWCOL_Z1 + 8,  // fails when the value on top is not below k in magnitude
    I_LOADB,                  // + form: I_LOAD then I_BOUND in one step
    // + form: the end of a SET's program storing into its plain target (local, storage; k:
    // signed, for eight bytes) as store_whole does, then its joins (local2: any, storage3: see slot).
    I_STORE = I_LOADB + 8,
    // Money programs' steps (see emit_scaled), on values below SCALED_BOUND: + form, a plain
    // field (its bound k) added to or subtracted from the value on top; I_MULKB: I_MULK, then
    // the product's bound, then a constant term (div_magic as a signed number) added.
    I_ADDFB = I_STORE + 8,
    I_SUBFB = I_ADDFB + 8,
    I_MULKB = I_SUBFB + 8,
    I_DIV, I_DIVK,            // a whole quotient (fails by zero or with a fraction)
    I_MODKU,                  // I_MODK of a dividend that is never negative
    I_COUNT
};
// Money programs: bounds of their operands and products, the number of their terms (see emit_scaled).
constexpr int SCALED_MAX_DEC = 4, SCALED_TERMS = 16;
constexpr int64_t SCALED_BOUND = int64_t(1) << 40;
struct iop {
    uint8_t code = I_END;
    uint8_t local = 0;
    uint16_t element = 0;
    uint16_t occurs = 0;
    uint8_t local2 = 0, local3 = 0;  // I_ROWCOL: g's and h's areas
    uint32_t storage = 0;
    uint32_t storage2 = 0;           // I_ROWCOL: g's and h's offsets
    int64_t k = 0;
    uint64_t div_magic = 0;
    uint32_t storage3 = 0;
    uint8_t div_shift = 0;           // I_MODK: k as a divisor (see const_divisor)
    uint8_t local4 = 0;
    uint32_t storage4 = 0;
};

// What a record does.
enum kind : uint8_t {
    K_GENERAL,   // the operation carried out by its opcode (run_op)
    K_NOP,       // nothing
    K_STATEMENT, // a statement marker
    K_GOTO,
    K_IF,        // a compiled condition
    K_WHILE,     // a compiled condition; the body and the pass chain by offset
    K_ASSIGN,    // a numeric target from a compiled chain, or any plain target from the stack (x 0)
    K_COPY,      // a plain field copied as stored into a plain field of the same form
    K_VALUE,     // the head of a value chain run as a chain: pushes its value (compiled, or its steps)
    K_CALL,      // DO of a procedure of this table whose arguments, results and statements are decoded
    K_SWITCH,    // a SWITCH on a compiled number: its numeric CASE values in order (see swcase)
    K_COUNT
};

struct call_rec;

// One operation of an expression chain (its offset; a chain's steps end with off 0, see
// builder::flatten): by opcode, or in place the push of a plain field (arg its storage, in the
// local storage when local) or of a literal (arg its offset) with its size word and type letter,
// a built-in function's call (code arg, size its arguments), the push of a compiled value chain's
// value that an EVAL runs (arg its record).
enum : uint8_t { S_OP, S_FIELD, S_LITERAL, S_BUILTIN, S_VALUE };
struct step {
    uint8_t kind = S_OP, local = 0;
    uint16_t size = 0, type = 0;
    uint32_t off = 0, arg = 0;
};

// One numeric value of a CASE of a decoded SWITCH: a selector within 2e-8 of it goes on after
// the CASE at `after` (record `rec`, 0: none or the chain ends there).
struct swcase {
    double value = 0;
    uint32_t after = 0, rec = 0;
};

struct dop {
    uint8_t kind = K_GENERAL;
    uint8_t has_compare = 0;  // K_VALUE: the chain compares (the stack must be empty)
    uint8_t depth = 0;        // values the compiled chain needs at most
    uint8_t chain_value = 0;  // x is the compiled value chain that starts at this operation
    uint16_t value_size = 0;  // K_VALUE: the size word and type letter left on the stack
    uint16_t value_type = 0;
    uint32_t offset = 0;      // the operation's offset in the table
    uint32_t next = 0;        // record of the next operation, 0 when the chain ends here
    uint32_t next_off = 0;    // the next operation's offset (0 ends)
    uint32_t x = 0;           // compiled chain: the value, condition or source (0 none)
    uint32_t jump_off = 0;    // K_IF when false, K_GOTO: the operation after which to go on
    uint32_t jump_next = 0;   // the offset that follows it (0 ends the chain)
    uint32_t jump = 0;        // its record (0: none, see jump_next)
    uint8_t jump_ends = 0;    // K_IF when false, K_GOTO: the chain ends there
    uint8_t cond_plain = 0;   // K_IF, K_WHILE: the condition's last field is a plain one
    uint8_t builtin = 0;      // a chain calls a built-in function (or may: it runs on the stack)
    uint8_t steady = 0;       // K_GENERAL: its operation leaves the table and the frame as they are
    uint32_t get = 0;         // K_GENERAL: a GET, carried out by run_get directly (its get_call, 0 none)
    uint32_t sub = 0;         // K_ASSIGN: compiled subscript of the target (0 none)
    uint32_t body = 0, pass = 0;  // K_WHILE: body chain and the chain run after each pass
    uint32_t pass_op = 0;     // K_WHILE: the record of a pass chain that is one K_ASSIGN
    uint32_t body_rec = 0;    // K_WHILE: the body's first record when plain (see plain_finder); K_CALL: the procedure's
    // K_WHILE of a FOR whose pass is f = f + k and whose condition compares f with a bound that
    // has a whole-number evaluation: both done at once on whole numbers (see FOR_STEP; the bound
    // is node for_bound, the condition's flags in_flags, the step for_step).
    int64_t for_step = 0;
    uint32_t for_bound = 0;
    uint32_t chain = 0;       // K_IF, K_WHILE: the condition chain; K_ASSIGN: the source
    slot target;              // K_ASSIGN, K_COPY
    // K_ASSIGN of the form f = f + v or f = f - v on a plain binary field: the whole statement,
    // chosen for the field's form, the operator and v's kind (v is node `operand`).
    void (*accum)(const dop* o, const xnode* X, const bases& b) = nullptr;
    uint32_t operand = 0;
    uint32_t cond_node = 0;   // K_IF, K_WHILE: the node cond is called on
    slot source;              // K_COPY; K_ASSIGN with assign_pair: the left operand
    // K_ASSIGN of t = x + y or t = x - y (in_op) on plain binary fields, y a field of x's form or
    // a whole constant (k), or on binary fields with the same decimals, y (its units' form in
    // right.form) or k (in_k2) in their units: the whole statement, chosen for the forms; false
    // (nothing stored) when a value is not whole below 2^53 (money: see assign_units_pair). A plain
    // binary field with decimals set from its money program: that program and its store (assign_units).
    bool (*assign_pair)(const dop* o, const bases& b) = nullptr;
    slot right;
    int64_t k = 0;
    uint32_t call = 0;        // K_CALL: its call record
    uint32_t cases = 0, case_count = 0;  // K_SWITCH: its values (index into the table's swcase list)
    call_rec* call_p = nullptr;  // the same, once every record is made
    // K_IF, K_WHILE: the condition on whole numbers, chosen for its operands' kinds: 1 or 0, or
    // -1 when a value is not whole (the compiled chain then runs).
    int (*cond)(const xnode* X, const xnode& n, const bases& b) = nullptr;
    // K_ASSIGN to a binary field: the store of a whole value, chosen for the field's form.
    void (*put_whole)(const slot& s, unsigned char* p, int64_t whole) = nullptr;
    // K_ASSIGN to a binary field with decimals: the tree as a program on its units (see
    // emit_scaled), or to a plain binary field: its whole tree's (see choose_program); index
    // into the table's programs, 0 none, and its address once made. An element's store.
    uint32_t scaled_prog = 0;
    const iop* scaled_code = nullptr;
    void (*put_units)(const slot& s, unsigned char* p, int64_t units) = nullptr;
    // Carried out in the interpreter's own walk, on whole numbers (else as above):
    // - K_WHILE of a FOR (for_shape: the bound a whole constant IN_FK, a plain binary field IN_FF,
    //   another tree IN_NODE): for_lo..for_hi what the counter's form holds and reads back as is;
    // - K_IF, K_WHILE with cond: in_shape IN_FK (a plain binary field in_a against the constant
    //   in_k2), IN_FF (against the field in_b), IN_FOK + op (in_a op in_k1 against in_k2, op:
    //   add, subtract, multiply, remainder);
    // - K_ASSIGN with accum: in_shape IN_FK (f = f + in_k2), IN_FF (f = f + the field in_b),
    //   IN_NODE (f = f + the node `operand`), in_op add or subtract.
    uint8_t in_shape = 0, in_op = 0;
    uint8_t for_shape = 0;    // K_WHILE: the bound's shape (see above)
    // K_WHILE with for_shape: nothing its body does can change the counter (see carry_finder), so
    // a step's value is kept for the body's reads and the next step (CARRY_COUNTER); nor the
    // bound's fields, so its value is kept too (CARRY_BOUND: evaluated again, it could not differ).
    uint8_t carry = 0;
    uint16_t in_flags = 0;
    // K_SWITCH whose CASE values are whole: in_k1 the lowest, in_k2 the entries of its map (see
    // choose_switch), 0 none.
    int64_t in_k1 = 0, in_k2 = 0;
    const_divisor in_div;     // IN_FOK_MOD: in_k1 as a divisor
    int64_t for_lo = 0, for_hi = 0;
    struct place {
        uint8_t form = 0, local = 0;
        uint32_t storage = 0;
    } in_a, in_b;
    // The same links as next, jump and body_rec, as addresses once every record is made, and
    // the interpreter's code for the record's kind (set by its first run).
    const dop* next_p = nullptr;
    const dop* jump_p = nullptr;
    const dop* body_p = nullptr;
    void* go = nullptr;
    void* step_go = nullptr;  // K_WHILE with for_shape: the FOR step's code for the counter's form
    // K_VALUE of a chain without a compiled form: its steps (index into the table's, its address).
    uint32_t steps = 0;
    const step* steps_p = nullptr;
};
enum : uint8_t { IN_NONE, IN_FK, IN_FF, IN_NODE, IN_FOK, IN_FOK_SUB, IN_FOK_MUL, IN_FOK_MOD };
enum : uint8_t { CARRY_COUNTER = 1, CARRY_BOUND = 2 };

// One argument of a decoded DO: the parameter's storage in the new frame's local storage, filled
// with a copy of a field of the same form or with the value of a compiled numeric chain.
struct call_arg {
    uint8_t copy = 0;
    void (*put_whole)(const slot& s, unsigned char* p, int64_t whole) = nullptr;  // a binary parameter's
    slot dest;           // the parameter (local to the called procedure)
    slot src;            // copy: the caller's field
    uint32_t bytes = 0;  // copy: bytes of every occurrence
    uint32_t value = 0;  // else: the compiled chain
};

// One result: the called procedure's field copied into a caller's field of the same form, or its
// number stored into a numeric field (an element when `sub` is the compiled subscript).
struct call_result {
    uint8_t copy = 0;
    // Both binary: the number read and stored as a whole number (chosen for the two forms).
    int64_t (*get_whole)(const unsigned char* p) = nullptr;
    void (*put_whole)(const slot& s, unsigned char* p, int64_t whole) = nullptr;
    slot src;            // the called procedure's field
    slot dest;           // the caller's
    uint32_t sub = 0, bytes = 0;
    uint16_t occurs = 1;
};

// The plain copy of a DO's one argument or one result: `bytes` bytes from `from` in the area
// from_local (the caller's; for a result the frame's local storage, else the data area) to `to`
// in the area to_local (for an argument the frame's local storage).
struct one_move {
    uint8_t on = 0, from_local = 0, to_local = 0;
    uint32_t to = 0, from = 0, bytes = 0;
};

struct call_rec {
    uint32_t proc = 0, modes = 0, screen_arg = 0, args_in = 0, args_out = 0;
    uint16_t flags = 0;       // the DO's flags
    uint16_t number = 0;      // the procedure's screen number
    uint32_t local_size = 0;  // its local storage (0: no parameters are passed, no results)
    uint32_t detail = 0;      // its statements
    uint32_t body_rec = 0;    // their first record
    uint8_t returns = 0;      // the procedure has results
    uint8_t may_run_here = 0;  // the DO may run here at all
    // Every argument passed is a copy; every result is a copy into a field without joins.
    uint8_t args_copied = 0, results_copied = 0;
    // Some argument is computed (a constant among them): the expression stack is emptied first.
    uint8_t clears_stack = 0;
    // Exactly one argument is passed, a copy; exactly one result, a copy into a field without joins.
    one_move one_arg, one_res;
    const unsigned char* image = nullptr;  // the initial local storage
    // The initial local storage with the arguments that are constants already stored (the same
    // bytes their stores would leave); image points at it when there are such arguments.
    std::vector<unsigned char> site_image;
    // The frame of the calls made here, kept from one call to the next (see first_frame): such a
    // procedure calls nothing, so while one runs (previous set) another call of the DO goes through
    // run_procedure. A later call gives back their initial values to restore_bytes bytes from
    // restore_at (see plan_call).
    proc_frame frame;
    uint32_t* stats = nullptr;  // the procedure's counters (see frame_count_entry)
    uint32_t restore_at = 0, restore_bytes = 0;
    std::vector<call_arg> args;
    std::vector<call_result> results;
};

// The end of a field's bytes in its area.
inline uint32_t slot_end(const slot& s) { return s.storage + (s.occurs ? s.occurs : 1) * s.element; }

// Whether a store into t can reach the field s (both in the frame's local storage or both in
// the data area).
inline bool reaches(const slot& t, const slot& s) {
    return t.local == s.local && t.storage < uint64_t(s.storage) + s.element && s.storage < slot_end(t);
}

// A tree of whole operands without subscripts, built-ins or comparisons (exact on the doubles).
inline bool whole_pure(const std::vector<xnode>& X, uint32_t i) {
    const xnode& c = X[i];
    if (c.op == X_LOAD || c.op == X_CONST) return true;
    bool binary = c.op == X_ADD || c.op == X_SUB || c.op == X_MUL || c.op == X_DIV || c.op == X_MOD;
    return (binary || c.op == X_NEG) && whole_pure(X, c.a) && (c.op == X_NEG || whole_pure(X, c.b));
}

// Kept with the running code, whose function tables they fill: a decoded call's plan (see
// dec_form.cpp), and the functions every record and node is run by, chosen once it is decoded.
void plan_call(const dec_table* d, call_rec& c, bool all, const std::vector<slot>& stores);
void dec_choose(dec_table* d);

}  // namespace dec

struct dec_table {
    const unsigned char* base = nullptr;  // the image decoded
    uint32_t length = 0;                  // its operation area
    uint32_t data_length = 0;
    std::vector<uint32_t> index;          // by offset: record number, 0 none
    std::vector<dec::dop> ops;            // record 0 unused
    std::vector<dec::xnode> nodes;        // node 0 unused
    std::vector<dec::iop> code;           // the flat whole-number programs (entry 0 unused)
    std::vector<dec::lleaf> leaves;       // the comparisons of X_LOGIC nodes
    std::vector<dec::swcase> cases;       // the CASE values of K_SWITCH records
    std::vector<dec::step> steps;         // the expression chains' steps
    std::vector<get_call> gets{1};        // the GETs' operands (entry 0 unused)
    bool threaded = false;                // every record's `go` is set
    std::vector<dec::call_rec> calls;
    std::unordered_map<uint32_t, std::vector<unsigned char>> locals;  // by proc_entry: initial local storage
};
