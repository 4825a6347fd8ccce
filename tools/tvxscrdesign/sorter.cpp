#include "tools/tvxscrdesign/sorter.h"

#include "tools/tvxscrdesign/model.h"

namespace painter {

std::string sorted_object_text(int, int32_t) {
    std::string text;
    for (const std::string& l : pm.src_lines) text += l;
    return text;
}

}  // namespace painter
