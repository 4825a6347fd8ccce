// Compile state shared by ACCEPT and the statements whose blocks form command groups.
#pragma once

#include <cstdint>

// VALIDATIONS and BEFORE blocks of CHECK-BOX and RADIO-BUTTON being compiled.
extern int choice_group_depth;

// Word tests and texts that the entry statements (ACCEPT, CHECK-BOX, RADIO-BUTTON) share.
namespace entry_words {
// Whether a token is the keyword `token` (names, literals and the end never are).
bool is_keyword(int32_t t, int token);
// The keyword token of a token, or -1 for a name, literal or the end.
int word_of(int32_t t);
// Reads an optional keyword: anything else is pushed back.
void skip_word(int token);
// An alpha text whose lone literal becomes a translatable text item of the kind; 0 after an error.
uint32_t text_value(char kind);
}  // namespace entry_words
