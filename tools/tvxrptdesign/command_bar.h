// A command bar built a button at a time: the first button opens the bar at line 22, column 1,
// the others follow it; each button carries the code its caller acts on.
#pragma once

#include "screen/menu.h"
#include "screen/keys.h"

#include <cstdint>
#include <vector>

namespace rptpaint {

struct command_bar {
    std::vector<menu_item> items;
    std::vector<int> codes;

    void add(uint32_t label, uint32_t help, int code) {
        items.push_back({int16_t(items.empty() ? 22 : -1), int16_t(items.empty() ? 1 : -1), label, help, 0, 0, 0,
                         nullptr, nullptr});
        codes.push_back(code);
    }
    // The code of the button the bar answered with r; Enter and a double click give `enter`,
    // any other key `other`.
    int code_of(int r, int enter, int other) const {
        return r >= 0 && r < int(codes.size()) ? codes[size_t(r)] : (r == KEY_END || r == KEY_TEXT_DBLCLICK) ? enter : other;
    }
};

}  // namespace rptpaint
