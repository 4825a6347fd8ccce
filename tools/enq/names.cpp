// Name and width rules.
#include "tools/enq/names.h"

#include <cctype>

#include "foundation/date.h"
#include "foundation/keywords.h"

int enq_check_name(std::string& name) {
    if (name.empty()) return 1;
    bool letter = false;
    for (char& ch : name) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalpha(c)) {
            letter = true;
            ch = static_cast<char>(std::tolower(c));
        } else if (!std::isdigit(c) && c != '_' && c != '-' && c != '$' && c != '%') {
            return 2;
        }
    }
    if (!letter) return 3;
    if (keyword_lookup(name.c_str()) || date_from_text(name.c_str()) > 0) return 4;
    return 0;
}

int enq_field_width(uint16_t size, int type) {
    switch (type) {
        case 'D': return 11;
        case 'J': case 'L': return 20;
        case 'T': return 8;
    }
    if ((size & 0x7800) == 0) return size;
    int decimals = size & 0x1F;
    int width = ((size >> 5) & 0x1F) + decimals;
    if (decimals) ++width;
    if (size & 0x0400) ++width;
    return width;
}
