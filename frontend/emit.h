// The operation emitter: chains of operations built level by level, the operators of
// expressions with the parent links that make conditions short-circuit, statement markers for
// the debugger, and small numeric operands stored as immediates.
#pragma once

#include <cstdint>

constexpr int NEST_LEVELS = 200;    // levels 0 to 199
constexpr int OPER_STACK_SIZE = 200;

// Internal operator codes of the expression compiler (besides the keyword codes).
enum : int32_t {
    OPER_UNARY_MINUS = 4510,  // unary minus
    OPER_BETWEEN_END = 360,   // the AND that closes a BETWEEN
    OPER_SET_SEPARATOR = 2210,  // between the elements of an IN set
    OPER_END = 0x7FFFFFFF,    // end of expression
};

// Flag word of a level (used by the expression compiler).
enum : uint32_t {
    LVL_BETWEEN = 0x08,    // BETWEEN waiting for its AND
    LVL_SET = 0x10,        // a set of values is expected next
    LVL_INVERT = 0x20,     // an odd number of NOTs applies
    LVL_BARE = 0x40,       // a condition whose operand has not been compared yet
    LVL_COMPARED = 0x80,   // a comparison has been made
    LVL_ASCII = 0x4000,    // compare in ASCII order
    LVL_COLLATE = 0x8000,  // compare in collating order
};

struct nest_level {
    uint32_t first;   // offset of the first operation, 0 while none
    uint32_t last;    // offset of the last operation, 0 while none
    int oper_base;    // operator-stack height when the level was opened
    uint32_t flags;   // LVL_*
    uint32_t cond;    // most recent condition operation not yet taken by an AND or OR
};

const nest_level* nest_levels();           // the levels: nest_levels()[nest_top] is the current one
extern int nest_top;                       // current level, -1 when none
extern unsigned char* cur_op;              // the operation emitted last
extern long op_counts[255];                // operations emitted per opcode
extern uint32_t last_marker;               // the last statement marker, 0 when none
extern bool debug_compile;                 // -d: statement markers, 12-byte builtin calls
extern bool cond_in_value;                 // compiling the condition of an IF_THEN_ELSE value

// Compile start: no level, empty operator stack, no marker.
void emit_reset();

// Appends an operation to the current level's chain, zero-filled, and returns it. A label
// (opcode 19) is emitted only into a level that has no operation yet; otherwise null.
unsigned char* genop(int opcode);

void push_level();
// Closes the current level and returns its first operation (0 when it has none).
uint32_t pop_level();
// Toggles bits of the current level's flag word: all cleared when any is set, else all set.
void flip_flag(uint32_t bits);

// Emits the operation for the operator on top of the operator stack; `next` is the operator that
// caused the reduction.
void putop(int32_t next);
// The relation word of a comparison after inversion, order and value-condition bits.
int rel_code(int relation);
// Clears the parent link of the root condition when an expression ends.
void end_conditions();

// Emits a statement marker for the keyword (with -d only).
void put_debug_op(int32_t token);
// Ends a definition's marker chain and empties the outermost level's chain.
void end_definition_chain();

// Compiles a numeric expression into a three-byte operand: an immediate (a literal integer in
// 0 to 8388607, not above a positive limit) or a chain reference with bit 23 set. A limit of -2
// lets a literal with decimals become a chain; a negative limit lets a large literal become one.
// Returns 0, or -1 after an error.
int num_operand(unsigned char* operand, int limit);
int num_operand_val(unsigned char* operand, int limit, bool* literal, double* value);
