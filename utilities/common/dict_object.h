// What the utilities read from a dictionary object record: its texts and its file's path.
#pragma once

#include <string>

// A blank-padded text field of a dictionary record (up to its NUL), without trailing blanks.
std::string text_field(const unsigned char* p, int n);
// Expanded path of a dictionary object record (with its version character when not blank).
std::string object_path(const unsigned char* dict_obj, bool with_version = true);
