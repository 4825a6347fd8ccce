// What the screen run-time tests read back after a run: the loaded table's global fields by
// name, and the calls the recording back end logged as one text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/operands.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "foundation/value.h"
#include "screen/gui_record.h"

// The loaded table's global field of that name, 0 for none.
inline uint32_t loaded_field(const std::string& name) {
    for (uint32_t f = get_be24(op_table_base + OPH_FIELDS); f; f = get_be24(op_table_base + f + FD_NEXT))
        if (name == reinterpret_cast<const char*>(op_table_base + get_be24(op_table_base + f + FD_NAME))) return f;
    return 0;
}

// The number the numeric field at `f` holds.
inline double stored_number(uint32_t f) {
    double v = 0;
    fld_to_double(field_addr_sub(nullptr, f, nullptr, 0, 0), get_be16(op_table_base + f + FD_SIZEWORD) & 0x7FFF, &v);
    return v;
}

// The number a numeric field holds; a failure (and 0) for a field the table does not have.
inline double loaded_number(const std::string& name) {
    uint32_t f = loaded_field(name);
    if (!f) ADD_FAILURE() << "no field " << name;
    return f ? stored_number(f) : 0;
}

// The text an alpha field holds, without its trailing blanks; a failure (and "") for a field
// the table does not have.
inline std::string loaded_text(const std::string& name) {
    uint32_t f = loaded_field(name);
    if (!f) {
        ADD_FAILURE() << "no field " << name;
        return "";
    }
    std::string s(reinterpret_cast<const char*>(field_addr_sub(nullptr, f, nullptr, 0, 0)),
                  get_be16(op_table_base + f + FD_SIZEWORD));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The calls the recorder logged, a line each.
inline std::string calls_of(const gui_recorder& gui) {
    std::string all;
    for (const auto& line : gui.calls) all += line + "\n";
    return all;
}
