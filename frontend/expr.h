// The expression compiler: an operator-precedence parser over the lexer that turns values and
// conditions into operation chains through the emitter, with NOT compiled away (inverted
// relations, AND and OR exchanged) and the type of every expression tracked in expr_type.
//
// Callers bracket an expression with push_level, parse_cond or parse_expr, end_expr and
// pop_level, and take the closed level's first operation as the expression's chain.
#pragma once

#include <cstdint>

// Type of the expression compiled last (cleared at the start of each expression).
struct expr_type_state {
    uint16_t alpha;     // greatest alpha width; non-zero: the expression is alpha
    uint16_t digits;    // greatest integer digits of a numeric operand
    uint16_t decimals;  // greatest decimals
    uint16_t letter;    // type letter, 'N' by default
};
extern expr_type_state expr_type;

// Parse modes passed down the descent.
enum : int {
    PM_NEGATED = 1,        // the operand follows a unary minus
    PM_VALUE = 2,          // value expression: no comparisons or connectives; IN ends it
    PM_COMPARED = 4,       // a comparison has been made in the current comparison chain
    PM_MODIFIER = 0x10000, // a COLLATE or ASCII modifier waits for its comparison
};

// Flags set by the statement compilers and read here.
extern bool expr_aggregates_allowed;  // an aggregate may appear (queries, reports)
extern int expr_in_aggregate;         // nesting of aggregate arguments
extern bool expr_entire_array_allowed;  // an array field may stand without a subscript
extern bool expr_entire_array_used;   // set here when [*] or an unsubscripted array was accepted
extern bool expr_query_context;       // field names resolve against the current query

// Compiles a condition at the current level; a bare value is compared with zero.
int parse_cond();
// Compiles a value expression (mode PM_VALUE): 0, or 1 after an error.
int parse_expr();
// A value expression whose first operand is the field name the caller has already read.
int parse_field_expr(const char* name);
// Closes an expression: 0, or -1 after an error (the statement is skipped).
int end_expr();
// Pushes an operator, reducing the operators of this level that bind at least as tightly:
// 0, or 1 after an error (the statement is skipped).
int push_operator(int32_t token);
// An operand and the operators after it: 0, or 1 after an error.
int parse_operand(int mode);
int compile_primary(int mode);
int parse_operators(int mode);
// After "[": the subscript's chain, or 0 (none, [*], or an error).
uint32_t parse_subscript();
// Reads an optional subscript of a field reference and checks it against the occurrences:
// the chain, or 0.
uint32_t field_subscript(int occurrences);
// A built-in function call or named value: 0, or 1 after an error.
int compile_builtin(int32_t token);
// A value keyword that names a numeric constant (an icon, a box side, a colour, a truth value)
// becomes the numeric literal token: lex_value and lex_size are set and TOK_NUMBER returned. Any
// other token is returned as it is.
int32_t sys_const(int32_t token);
// Inside a query: the field entry for a possibly prefixed name with bit 23 set, 0 when none.
uint32_t aggr_field_ref(const char* name);

// The texts of the typed literals in braces ({d '...'}, {t '...'}, {ts '...'}), read alike by
// every expression compiler. typed_date_groups: three digit groups separated by non-digits
// (year, month, day): the text after the day, or null. typed_time_seconds: the seconds of a time
// text cut at its first '.', or -1.
const char* typed_date_groups(const char* text, long parts[3]);
int typed_time_seconds(const char* text);

// Merges a size word and type letter into expr_type as an operand does.
void merge_type(uint16_t size, int letter);
// Whether a size word is numeric (any storage kind bit set).
constexpr bool size_is_numeric(uint16_t size) { return (size & 0x7800) != 0; }

// Precedence of an operator token (low 16 bits compared); 0 when it is no operator.
int oper_precedence(int32_t token);
