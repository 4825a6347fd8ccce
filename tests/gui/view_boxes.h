// The message boxes of the grid's saved views, recorded instead of shown.
#pragma once

#include <string>
#include <vector>

// Their texts, in order.
inline std::vector<std::string>& view_boxes() {
    static std::vector<std::string> texts;
    return texts;
}
// Installed as the saved views' message box.
inline void record_view_box(const char*, const char* text, bool) { view_boxes().push_back(text); }
