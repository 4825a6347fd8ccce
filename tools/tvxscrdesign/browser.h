// The object list of the source file: the file's screens, menus and procedures in two columns of
// twelve rows a page, from which an object is painted or edited and the order is chosen.
#pragma once

#include <string>
#include <vector>

namespace painter {

struct browse_entry {
    std::string name, qualifier;
    int tag = 0;  // an object's kind bits; a field's occurrence, -1 for a single one
};

// A list shown by the browser: its entries, the first entry of the page and the cursor (row 2
// to 13, column 2 or 42).
struct browse_list {
    std::vector<browse_entry> entries;
    int page_start = 0, row = 2, col = 2;
    int current() const { return page_start + (row - 2) + 12 * ((col - 2) / 40); }
};

void browse_next_line(browse_list& l);
void browse_prev_line(browse_list& l);
void browse_right(browse_list& l);
void browse_left(browse_list& l);

// The object list of the file, run until it is left: painting, editing, the sort order and
// the verbose setting from its keys.
int list_objects();

}  // namespace painter
