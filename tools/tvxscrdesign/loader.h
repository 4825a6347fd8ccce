// The object loader: the first pass over the whole work copy (the object model), and the object
// pass over the lines of one object (its items on the canvas).
#pragma once

#include <string>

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
