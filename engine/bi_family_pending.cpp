// least body until the real ones land: no family of built-in functions has its routines yet,
// so a call of any of them ends the program with "Function unknown".
#include "engine/builtins.h"

bi_fn bi_family(int) { return nullptr; }
