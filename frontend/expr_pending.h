// The expression compiler's entry points and type state that the emitter calls.
#pragma once

#include "frontend/expr.h"
