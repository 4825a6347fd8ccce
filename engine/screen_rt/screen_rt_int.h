// The screen run time's own declarations, shared by its files.
#pragma once

#include <cstddef>
#include <cstdint>

// The level's parameters as " %d) %s" items, cut with " ..." to the width.
void call_chain_text(char* out, int width);
