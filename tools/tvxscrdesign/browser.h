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

// "f" on an empty position: the field browser over the objects and fields of the dictionaries
// and the fields of the code, from which the field of a new accept field or display expression
// is chosen, or another field is defined.
void add_field_browse();
// "Other-field": a field named, and created as a program or local field when unknown; 1 with
// the chosen field set, -1 when cancelled.
int define_field_dialog();
// Closes the dictionaries and opens the other of the two the browser knows (the local one only
// when TVXUSRDICT is not empty).
void switch_dict();

}  // namespace painter
