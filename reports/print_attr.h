// The attribute word of printed text, as the printer stream and the XML report read it: a font
// number in the low bits, the type styles above it, and an XML print column's placement.
#pragma once

#include <cstdint>

enum : uint16_t {
    PA_FONT = 0x000F,
    PA_SUB = 0x0010,
    PA_SUPER = 0x0020,
    PA_DIM = 0x0040,
    PA_ALTCHAR = 0x0080,
    PA_ITALIC = 0x0100,
    PA_BOLD = 0x0200,
    PA_UNDERLINE = 0x0400,
    PA_RIGHT = 0x0800,   // XML print column: right-aligned
    PA_CENTRE = 0x1000,  // XML print column: centred
    PA_STATIC = 0x2000,  // XML print column: a static text
};
