// The system's name-filter pattern language (always case-sensitive):
//   c      a character other than the special ones ~ ^ $ ? * [ ] \ matches itself
//   \c     matches c
//   ?      any one character except a newline
//   [set]  one character of the set (a-z ranges; '-' first or last is literal); [~set] negated
//   e*     the element e zero or more times, as many as possible
//   $      as the last element: a newline or the end of the text, not consumed
//   ^ or ~ as the first character: the match must start at the start of the text
#pragma once

// 1-based position where the first match starts, 0 when none.
int pattern_search(const char* text, const char* pattern);

// Whether the pattern (without its leading anchor) matches at this text position.
bool pattern_match(const char* text, const char* pattern);
