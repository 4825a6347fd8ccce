// The paint editor: one loaded section on the canvas through a window of 22 rows, its status
// line and its single-key commands; the expression dialog and the editor command.
#pragma once

#include <string>

struct scr_window;

namespace rptpaint {

enum { PAINT_DISPLAY = 2, PAINT_NORMAL = 3, PAINT_OVER_BACKDROP = 4, PAINT_BACKDROP = 5 };

struct paint_state {
    scr_window* win = nullptr;
    int mode = PAINT_NORMAL;
    int changed = 0;
    int view_width = 80;
    int top_row = 0, left_col = 0, cur_row = 0, cur_col = 0;
    int transfer = 0, swap = 0;
    int pend_row = 0, pend_col = 0;
    std::string insert_buffer;
    int help_line_on = 1;
    int section_mark = -1;
};
extern paint_state ps;

// The printed image of the marked groups, drawn under the section being painted.
extern char backdrop[176][181];
void clear_backdrop();

// Paints the current section: -1 not loaded, 0 refused, 1 otherwise.
int paint_section(int mode);
// 1 yes, 0 no, -1 cancel.
int ask_confirm(const char* question, int yes_default);
// The help key's routine: pages the painter's help file; -1 (declined) while the field browser
// chooses a field, else 0.
int help_key_cmd();

// The view's first column for the margin and the view width.
int view_left_for_margin(int margin, int width);

}  // namespace rptpaint
