// Oracle NUMBER and VARNUM forms to and from decimal texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Decimal text ("-12.35", "0", "1e5" not accepted) to VARNUM (length byte first, at most 22
// bytes). False for a text that is not a plain decimal number.
bool varnum_from_decimal(std::string_view text, unsigned char* out);

// VARNUM to a plain decimal text ("-12.35"); "0" for zero.
std::string varnum_to_decimal(const unsigned char* varnum);
