// Comparison of stored texts and LIKE patterns.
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
