// Name and display-width rules of the language.
#include "frontend/names.h"

#include <cctype>

#include "foundation/date.h"
#include "frontend/lexer.h"

int check_name(char* name) {
    if (!name || !*name) return 1;
    bool letter = false;
    for (char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalpha(c)) {
            letter = true;
            *p = static_cast<char>(std::tolower(c));
        } else if (!std::isdigit(c) && c != '_' && c != '-' && c != '$' && c != '%') {
            return 2;
        }
    }
    if (!letter) return 3;
    // This test runs after the folding, so the spelling in capitals makes no difference to it.
    // When 2 is returned, the characters before the offending one have already been folded.
    if (lex_keyword(name) || date_from_text(name) > 0) return 4;
    return 0;
}

int field_width(int type, uint16_t size, int sign_flag) {
    switch (type) {
        case 'D': return 11;
        case 'J': case 'L': return 20;
        case 'T': return 8;
    }
    if ((size & 0x7800) == 0) return size;
    int decimals = size & 0x1F;
    // Bits 5 to 9 count the digits before the point and bits 0 to 4 those after it. For 0x45C4
    // that is 14 + 4 = 18, plus one for the point and one for the 0x0400 sign bit: 20.
    int width = ((size >> 5) & 0x1F) + decimals;
    if (decimals) ++width;
    if (size & 0x0400) ++width;
    if (sign_flag == '1') ++width;
    return width;
}

bool complete_field_type(char* type, uint16_t* size) {
    if (!*type && !*size) return false;
    if (!*type) *type = (*size & 0x7800) ? 'N' : 'A';
    else if (!*size) *size = *type == 'A' || *type == 'S' ? 40 : *type == 'D' ? 0x40C0 : 0x45C4;
    return true;
}
