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

namespace builder {

// The source of a generated browse program over the first object: a review screen "temp-r"
// and its companion "temp-s", with the modes the user's security level allows (search only
// below 9 and for the dictionary's own objects), get-first for an object of file type 'E', and
// the drill mode of the selective browse. The generation's settings are set here; the text is
// in g.out.
bool browse_program_text(generation& g, int security_level);

}  // namespace builder
