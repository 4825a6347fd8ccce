// Comparison of stored texts, LIKE patterns and name-filter patterns.
#pragma once

// Compares two texts: a NUL ends a text, and trailing blanks and control characters never
// make a difference (ABC equals "ABC   "). A length of -1 means up to the terminator.
// The difference of the first unequal bytes (unsigned), else -1, 0 or 1.
int str_cmp_padded(const char* left, const char* right, int left_length, int right_length);
// The same with a-z folded to A-Z.
int str_cmp_nocase(const char* left, const char* right, int left_length, int right_length);

// Matches a text against a pattern: '%' any run of characters, '_' exactly one; a NUL in the
// text counts as a blank, a NUL in the pattern ends it; trailing blanks of the text are
// ignored. `fold` compares case-blind. 0 when the text matches, -1 when not.
int like_match(const char* text, const char* pattern, int text_length, int pattern_length, bool fold);

// The system's name-filter pattern language (always case-sensitive):
//   c      a character other than the special ones ~ ^ $ ? * [ ] \ matches itself
//   \c     matches c
//   ?      any one character except a newline
//   [set]  one character of the set (a-z ranges; '-' first or last is literal); [~set] negated
//   e*     the element e zero or more times, as many as possible
//   $      as the last element: a newline or the end of the text, not consumed
//   ^ or ~ as the first character: the match must start at the start of the text
// 1-based position where the first match starts, 0 when none.
int pattern_search(const char* text, const char* pattern);
// Whether the pattern (without its leading anchor) matches at this text position.
bool pattern_match(const char* text, const char* pattern);
