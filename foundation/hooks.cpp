#include "foundation/hooks.h"

void (*div_zero_hook)() = nullptr;
