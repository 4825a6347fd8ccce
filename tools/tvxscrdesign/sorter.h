// The painted object's text with the statements of its sections ordered by screen position.
#pragma once

#include <cstdint>
#include <string>

namespace painter {

// Mode 2: by row, then column; mode 3: by column, statements whose columns differ by at most 3
// by row. sort_key: the keyword code of the statements sorted in the detail section.
std::string sorted_object_text(int mode, int32_t sort_key);

}  // namespace painter
