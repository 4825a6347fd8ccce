// The program level is the engine's; the object layer reads it from there.
#pragma once

#include "engine/prog_ctx.h"
