// Query by form: the condition lines typed for each field turned into the condition text of a
// generated browse program or query, read with the 4GL front end's lexer.
#pragma once

#include <string>
#include <vector>

#include "tools/tvxbuilder/generate.h"

namespace builder {

constexpr int WHERE_LINE_MAX = 71;   // characters of one condition line
constexpr int WHERE_LINE_FILL = 69;  // a piece that would pass this starts a new line

// Builds `where` from the conditions of the fields (not removed) in list order. true on
// success; false when the front end reported errors (through its diagnostics output), and then
// `where` holds only what was built before.
bool form_conditions_to_where(const std::vector<gen_field>& fields, std::vector<std::string>& where);

// The query definition of query by form: the selected fields and objects and the condition.
std::string sql_enquiry_text(const std::vector<gen_object>& objects, const std::vector<gen_field>& fields,
                             const std::vector<std::string>& where);

}  // namespace builder
