// least body until the real ones land: no family of built-in functions has its routines yet,
// so every code gives the neutral result of its declared type.
#include "engine/builtins.h"

bi_fn bi_family(int) { return nullptr; }
