// Former name of engine/screen_calls.h, kept while the interpreter's files still include it.
#pragma once

#include "engine/screen_calls.h"
