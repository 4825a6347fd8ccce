// What the parts of the data browser share: the dictionary in use, its objects and the cells of
// the grid, and the information windows the lists open.
#pragma once

#include <string>
#include <vector>

#include "screen/screen.h"
#include "tools/tvxbuilder/browser.h"

namespace builder::browser_parts {

// browser.cpp: a name of the dictionary's records as text, a value put in a window, the
// dictionary record of an object.
std::string text30(const unsigned char* p, int n = 30);
void put_value(scr_window* w, int row, int col, const std::string& text, int width);
bool object_record(const std::string& name, unsigned char* rec);

// browser_info.cpp: the information windows.
// Documentation of kind 1 (object), 2 (field) or 3 (field validations) for the id.
void show_documentation(int kind, int id);
void show_key_info(const std::string& object);
// A question window of 5 rows at row 18: 1 yes, 0 no, or the leaving key.
int ask_in_window(int message, int col);

}  // namespace builder::browser_parts
