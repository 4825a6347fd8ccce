// Conversion procedures: an object definition of a flat file and a procedure that reads it and
// inserts or updates its records into the selected objects.
#pragma once

#include <string>

#include "tools/tvxbuilder/generate.h"

namespace builder {

enum : uint32_t { GO_DESELECTED = 0x01, GO_INSERT = 0x20 };

struct convert_settings {
    std::string flat_name;  // empty: the file is named "z"
    char flat_kind = 'E';   // 'E' external, 'S' sequential, 'T' text, 'P' PRN (alpha fields in quotes)
    char error_mode = 'd';  // 'd' display errors, 's' spool them to a report
};

// Appends the flat file's object, the two work fields and "convert-" + first object to g.out;
// false (with the warning) when a name or text cannot be written as a literal.
bool convert_procedure_text(generation& g, const convert_settings& c);

}  // namespace builder
