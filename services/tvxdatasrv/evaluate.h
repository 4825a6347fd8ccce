// The data server's own bodies of the hooks that the record engine calls while it plans and
// fetches a statement's SELECT: the interpreter of the expression chains of a compiled SQL
// query, the field locator and the dispatch of the built-in functions a query may call (each
// one served by the engine's own function of that code). Every error goes through the
// program's error exits, which return to the recovery point of the request being served.
#pragma once

#include <cstdint>

namespace datasrv {

// Interprets the chain that starts at the operation at `chain` of the current operations
// table; an expression chain leaves its value on the expression stack. Returns 0.
int run_ops(uint32_t chain);
// The address of a field's value: inside base when given; for an object read from the
// dictionary, in that object's record buffer at the field's offset in the record; otherwise the
// field's own storage. A subscript chain selects element n (1 .. occurs); any other n is the
// subscript error.
unsigned char* field_addr(unsigned char* base, uint32_t fld, uint32_t subscript, const unsigned char* obj);
// Runs built-in function `code` on the top argc values of the expression stack; a code that a
// query may not call is "Function unknown - code = %d".
void call_builtin(int code, int argc);
// Whether a query may call the code.
bool builtin_allowed(int code);
// The element that field_addr applied last is the engine's curr_sub (0 based; 0 when none),
// which the joined copies of an assignment read.

// Installs these bodies, with the current statement's level, as the record engine's services.
void install_engine_hooks();

}  // namespace datasrv
