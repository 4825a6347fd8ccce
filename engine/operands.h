// Operand evaluation and field addressing: numeric operands (an immediate, or with bit 23 a
// value chain), condition and text chains, field element addresses and joined copies.
#pragma once

#include <cstddef>
#include <cstdint>

// The element chosen by the last field address computation (1-based; 0 none).
extern int32_t curr_sub;
// Address of a field's value: inside base when given; for a procedure-local field in the
// level's local storage; for a field of an object that keeps its own record, inside that record;
// otherwise the field's own value in the data area. The element index stays in curr_sub.
unsigned char* field_addr(unsigned char* base, uint32_t fld, uint32_t subscript, const unsigned char* obj);
// Copies the field's own value into every record that holds it (its join chain).
void join_field(uint32_t fld, const unsigned char* obj);
// While set, an out-of-range subscript silently selects the first element.
extern int16_t subscript_quiet;

int32_t int_operand(uint32_t operand, int32_t bound);
int32_t count_operand(uint32_t operand);
double coord_operand(uint32_t operand);
int cond_operand(uint32_t chain);
int cond_operand_safe(uint32_t chain);
// The text of an operand chain, padded with blanks to a visible width; valid until the next call.
const char* str_operand(uint32_t operand, int width);
// The text of the value a chain leaves: a number from a lone field or literal is rounded to
// that field's or literal's decimals first (other numbers to 8), then written without trailing
// zeros; a date or time in its default picture; a text up to its first control character,
// without trailing blanks.
void chain_to_text(uint32_t chain, char* buffer, size_t size);
// The same for the value on the stack (slot 0), with the decimals it was stored with (-1: not
// known); the stack is emptied.
void stack_to_text(char* buffer, size_t size, int decimals);
// A new copy (free()) of the chain's text, or null when memory is exhausted.
char* chain_text(uint32_t chain);
// Address of a field element; sets curr_sub (index: 1-based explicit element, 0 none).
unsigned char* field_addr_sub(unsigned char* base, uint32_t fld, const unsigned char* obj, uint32_t subs,
                              int32_t index);
// The displayed length of a text in which '&' marks the hot key.
int hotkey_text_len(const char* text);

// Runs a chain that leaves one value and takes it off the stack (slot 0).
double chain_number(uint32_t chain);
