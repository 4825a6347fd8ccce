// Text, file-list and number helpers of the viewer's document code. They keep no state.
#pragma once

#include <string>
#include <vector>

// XML escaping of 8-bit text: tab, CR and bytes outside 32..127 (LF excepted) as "&#<n>;",
// the five markup characters as entities.
void escape_text(const std::string& in, std::string& out);
// Escaping of the parser's UTF-16 text: code points (surrogate pairs joined, a lone surrogate
// read as U+FFFD) of 128 and above as "&#<code point>;", the rest as escape_text does, so that
// 8-bit text gives the same output either way. Returns the output's length.
size_t escape_wide_text(const std::u16string& in, std::string& out);

bool to_lower_ascii(std::string& text);  // true when a letter changed
// True when text ends with tail, the ASCII letters compared case-blind.
bool ends_with_nocase(const std::string& text, const char* tail);
// True when the texts are equal, the ASCII letters compared case-blind.
bool equal_nocase(const std::string& a, const std::string& b);
bool to_upper_ascii(std::string& text);
// Removes the leading blanks; a text of blanks only stays. The new length + 1.
int trim_leading_spaces(std::string& text);
// Where the bracket that closes the one at `open` stands (brackets like text[open] nest);
// npos when it is not closed.
size_t closing_bracket(const std::string& text, size_t open, char close);
// The contents of every top-level "<...>" group (inner brackets count nesting, not copied).
void bracket_items(const std::string& text, std::vector<std::string>& out);
// The part after the last '/' or '\', cut at its last '.'.
std::string base_name_of(const std::string& path);
// Directory entries matching a shell pattern ("" = "*"), as folder/name (bare name with no folder).
void list_files(const std::string& pattern, const std::string& folder, std::vector<std::string>& out);
// The file of the new list that the old one lacks (the viewer's own print and page files left
// out; of several, the first whose base name has 8 characters, else the first); "" for none.
std::string find_new_file(const std::vector<std::string>& old_list, const std::vector<std::string>& new_list);

double mm_to_inch(double v);
double inch_to_mm(double v);
double round_decimal(double x, int places);  // half up on the first dropped digit; x > 0 only
double floor_decimal(double x, int places);
void trim_trailing_zeros(std::string& number);  // "1.500" -> "1.5", "2.000" -> "2.0"
