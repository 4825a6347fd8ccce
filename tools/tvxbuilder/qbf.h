// File browse ("-b"), selective file browse ("-B", "-f") and query by form ("-q").
#pragma once

#include <string>

namespace builder {

// One object at a time: a browse program over all its fields, compiled and started.
void file_browse();
// browse_mode 2: the selective browse kept under `target` (its extension cut); 3: query by form
// over `object`. The fields' conditions come from the FORM CONDITIONS screen.
void query_by_form(int browse_mode, const std::string& target, const std::string& object);

}  // namespace builder
