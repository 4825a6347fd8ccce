// Bind descriptor: one per column or key value exchanged with the database session.
#pragma once

#include <cstdint>

struct ora_bind_desc {
    int16_t type;        // external type: 1 text, 3 integer, 6 VARNUM, 9 VARCHAR, 12 DATE
    int16_t size;        // bytes of the value
    void* data;          // the value (row 0 of a row buffer, the current row, or key values)
    int16_t* indicator;  // the value's null indicator, or null
    bool inverted = false;  // a descending key part's inverted bytes: stored as bytes, not as a date
};
