// Column types of an object's fields in a database table, and their values in the database
// session's external forms: DATE (7 bytes), integer, VARNUM and VARCHAR. Also the inverted
// values of descending key parts and the extreme values that start a scan.
#pragma once

#include "files/ora_bind.h"

#include <cstdint>

enum : int16_t {
    ORA_TEXT = 1,
    ORA_INTEGER = 3,
    ORA_VARNUM = 6,
    ORA_VARCHAR = 9,
    ORA_DATE = 12,
    ORA_NUMBER = 100,  // the session's number form: parts or VARNUM (platform/db/varnum.h)
};

// Sets type and size of bind for a field of the size word and type letter (size word 0 and
// no type letter: the 18-character row id), moves *offset to where the value may start in a
// row, and returns the bytes the value takes. A binary number field without an integer column
// reads in the number form; inverted (a descending key's column) keeps it in VARNUM.
int ora_col_type(ora_bind_desc* bind, int* offset, uint16_t size, uint16_t type,
                 bool inverted = false);

// The column's SQL type: "date", "number(p,s)" or "varchar2(n)" (static buffer).
const char* sql_type_text(uint16_t type, uint16_t size);

// The field's value into bind's data at row_offset.
void value_to_ora(const ora_bind_desc* bind, const void* field, uint16_t size, uint16_t type,
                  int row_offset);
// Bind's value at row_offset into the field (a null value gives 0 or blanks).
void value_from_ora(const ora_bind_desc* bind, void* field, uint16_t size, uint16_t type,
                    int row_offset);
// A number form held in parts into a binary field as value_from_ora stores it; false when
// the form or the field needs value_from_ora's other ways.
bool ora_number_to_binary(const unsigned char* form, uint16_t size, void* field);
// A number +-m x 10^k into a base-100 decimal field as value_from_ora stores its VARNUM; false
// (nothing written) where only the double path gives what it stores.
bool ora_parts_to_decimal(uint64_t m, int k, bool neg, uint16_t size, void* field);

// A VARCHAR value of a bind of bind_size bytes into a text field, as value_from_ora stores it
// (value_from_ora also empties the expression stack).
void ora_varchar_to_text(const unsigned char* p, int bind_size, void* field, uint16_t size,
                         uint16_t type);

// Inverts the value at row_offset in place, so that ascending order of the inverted values
// is descending order of the originals.
void value_invert(const ora_bind_desc* bind, uint16_t size, int row_offset);
// Writes into buffer the lowest (lowest = 1) or highest value of the bind's type.
void value_extreme(const ora_bind_desc* bind, uint16_t size, int lowest, void* buffer);
// 0 when the two values are equal.
int ora_value_equal(const void* a, const void* b, int size, int type);
