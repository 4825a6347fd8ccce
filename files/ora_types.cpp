// Column types of fields.
#include "files/ora_types.h"
#include "foundation/value.h"
#include "platform/db/varnum.h"

#include <cstdio>

namespace {

bool date_letter(uint16_t t) { return t == 'D' || t == 'J' || t == 'L' || t == 'T'; }

}  // namespace

int ora_col_type(ora_bind_desc* b, int* offset, uint16_t size, uint16_t type, bool inverted) {
    int align = 1;
    if (size == 0 && type == 0) {
        b->type = ORA_TEXT;
        b->size = 18;
    } else if (date_letter(type)) {
        b->type = ORA_DATE;
        b->size = 7;
    } else if (fld_is_number(size)) {
        int digits = fld_integers(size), decimals = fld_decimals(size);
        if ((size & FLD_BINARY) && decimals == 0 && digits < 8) {
            b->type = ORA_INTEGER;
            b->size = digits > 3 ? 4 : 2;
            align = b->size;
        } else {
            b->type = ORA_VARNUM;
            b->size = static_cast<int16_t>(digits / 2 + (decimals + 1) / 2 + 4);
            if ((size & FLD_NUMBER) == FLD_BINARY && !inverted) {
                b->type = ORA_NUMBER;
                b->size = static_cast<int16_t>(b->size + NUMBER_FORM_BYTES);
            }
        }
    } else {
        b->type = ORA_VARCHAR;
        b->size = static_cast<int16_t>(size + 2);
        align = 2;
    }
    b->inverted = inverted;
    if (offset) *offset = (*offset + align - 1) / align * align;
    return b->size;
}

const char* sql_type_text(uint16_t type, uint16_t size) {
    static char out[32];
    if (fld_is_number(size)) {
        if (date_letter(type)) return "date";
        int digits = fld_integers(size), decimals = fld_decimals(size);
        std::snprintf(out, sizeof out, "number(%d,%d)", digits + decimals + 1, decimals);
    } else {
        std::snprintf(out, sizeof out, "varchar2(%d)", size);
    }
    return out;
}
