// The expression of an #if directive: read to the end of the line with its names expanded, then
// evaluated over 32-bit signed values by operator precedence with an operand stack of 64 and an
// operator stack of 63. On an error "expression syntax" is reported and the value is 0.
#pragma once

#include <cstdint>

int32_t eval_if_expression();
