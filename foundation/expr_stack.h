// The expression stack on which compiled programs compute: up to 200 values (a double or the
// address of a text, its size word and its type letter), the operators, comparisons, and the
// pop of the result into a field.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int EXPR_STACK_SIZE = 200;

union expr_value {
    double number;      // numbers (size word 0x4000, possibly with the signed bit)
    const char* text;   // texts: not copied, the size word is the length
};

struct expr_stack_area {
    expr_value value[EXPR_STACK_SIZE];
    uint16_t size[EXPR_STACK_SIZE];
    uint16_t type[EXPR_STACK_SIZE];
    int top = -1;  // -1 when empty; callers reset it to -1 before each expression
};
extern expr_stack_area expr_stack;

// Texts longer than a size word can describe. A text's size word is its length, and 2048 or
// more would set the storage-kind bits of a number; the built-ins still make texts of up to
// EXPR_TEXT_MAX bytes. Such a text stands in its slot with the size word EXPR_TEXT_SIZE_MAX, so
// that whatever reads the size word takes its first 2047 bytes and never more than is there;
// its whole length is kept beside the slot for the readers that ask for it.
constexpr size_t EXPR_TEXT_MAX = 8000;
constexpr uint16_t EXPR_TEXT_SIZE_MAX = 2047;
// Leaves a text of up to EXPR_TEXT_MAX bytes (longer is cut) in a slot: value, size word, type.
void expr_set_text(int slot, const char* text, size_t length, uint16_t type);
// The whole length of the text in a slot (its size word unless expr_set_text left it longer).
size_t expr_text_length(int slot);
// Copies a slot's value, size word, type and whole text length into another slot.
void expr_copy_slot(int to, int from);
// Forgets every whole length: the storage of the long texts is about to be used again.
void expr_forget_long_texts();

// Flags added to text comparisons that name neither 0x0008 nor 0x0010 while the scope lives
// (normally none; the record and query engine adds 0x0008 around its sorting and selecting).
class expr_text_flags_scope {
public:
    explicit expr_text_flags_scope(uint16_t flags);
    ~expr_text_flags_scope();
    expr_text_flags_scope(const expr_text_flags_scope&) = delete;
    expr_text_flags_scope& operator=(const expr_text_flags_scope&) = delete;

private:
    uint16_t saved_;
};

// Compare flags of expr_compare.
constexpr uint16_t CMP_EQUAL = 0x1000;    // accept "equal"
constexpr uint16_t CMP_GREATER = 0x2000;  // accept left above right
constexpr uint16_t CMP_LESS = 0x4000;     // accept left below right
constexpr uint16_t CMP_LIKE = 0x0004;     // left text against the right text as a pattern
constexpr uint16_t CMP_COLLATE = 0x0008;  // texts through str_collate_cmp
constexpr uint16_t CMP_BYTES = 0x0010;    // texts bytewise (no default text flags)
constexpr uint16_t CMP_NOCASE = 0x0040;   // case-blind texts and LIKE
constexpr uint16_t CMP_CHAIN = 0x0001;    // chained: the result may decide the chain
constexpr uint16_t CMP_CHAIN_AND = 0x0002;  // with CMP_CHAIN: continue on true, else on false
constexpr uint16_t CMP_KEEP = 0x0020;     // keep the stack below the operands

// Pushes a stored value: a number converted to a double (size word 0x4000), a text by address
// with its length; the type letter is kept. The 201st entry ends the program.
void expr_push(const void* address, uint16_t size, uint16_t type);
void expr_push_value(const void* address, uint16_t size, uint16_t type);
// The same for host-order numbers.
void expr_push_native(const void* address, uint16_t size, uint16_t type);
// A numeric size word pushes the double at the address (type 'N'); a text size word pushes
// the address as a text of that length (type 'A').
void expr_push_double(const void* address, uint16_t size);
// Pops the only value into a field: numbers through double_to_fld; texts copied and padded
// (type 'S' with NULs after trimming blanks, others with blanks after trimming NULs).
// Entries left behind, or a value of the other class, end the program.
void expr_pop(void* destination, uint16_t size, uint16_t type);

void expr_neg();
// Pop the right operand and combine it with the left one below. Division by zero leaves the
// left operand and calls zero_division; expr_mod's result has the sign of the left operand.
void expr_add();
void expr_sub();
void expr_mul();
void expr_div();
void expr_mod();
// The remainder expr_mod leaves: the sign of the left operand, 0 for a remainder within 2e-8 of
// the divisor; the left operand itself when the right one is 0.
double expr_remainder(double left, double right);

// Compares the two top values under the flags (see CMP_*); returns 0 or 1 and, unless a
// chained condition is decided, leaves the result as a number.
int expr_compare(uint16_t flags);
// Numbers (the addresses hold doubles): -1, 0 or 1, equal within 2e-8. Texts: the sign of
// their comparison.
int value_compare(const void* left, const void* right, uint16_t left_size, uint16_t right_size);

// "Internal error in operations table - aborting" / "Internal operations stack overflow -
// aborting" through msg_printf, then tidy_up(-1).
[[noreturn]] void ops_table_error();
[[noreturn]] void ops_stack_overflow();
