// The object loader: the first pass over the whole work copy (the object model), and the object
// pass over the lines of one object (its items on the canvas).
#pragma once

#include <cstdint>
#include <string>

namespace painter {

// Frees the model and reads the whole file: true when no error was reported.
bool scan_file(const std::string& path);
// The lines of object `index` from the file into src_lines: false when the file cannot be read
// or a line is too long.
bool load_object_text(const std::string& path, int index);
// Reads the current object's items: 1 to paint, 0 not to (errors, and the answer was no).
int load_object_code();
// The question asked when the object pass found errors: true to paint.
extern bool (*ask_paint_anyway)();
// The name errors are reported under (the source, not its work copy).
extern std::string painter_source_name;
// Finds the statement of an item (its kind bit and index): true with the reader on it, its
// clauses in the clause buffers and its start in cl.stmt_line and cl.stmt_col. A screen or menu
// without a BEFORE section gets a "before" line (the objects after it move down a line).
bool find_stmt(int index, uint16_t kind);
// After a successful find_stmt: the reader to the line after the statement found.
void skip_item_stmt();

}  // namespace painter
