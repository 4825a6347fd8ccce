// Token tests the database statements share.
#pragma once

#include <cstdint>

#include "compiler/stmt_helpers.h"

// Whether the token ends a block of BEFORE, DETAIL and AFTER sections (SELECT, EXTRACT): the end
// of the source, END or `end_word`, or a block statement keyword that is no section word.
bool ends_section_block(int32_t t, int end_word);
// The heading of the next section of such a block, its word read into *t: HEADING_END at the
// block's end (the word is read again after it), HEADING_BEFORE or HEADING_AFTER with the keyword
// taken, HEADING_OTHER for any other word (DETAIL or a statement), which stays the current token.
enum section_heading { HEADING_END, HEADING_BEFORE, HEADING_AFTER, HEADING_OTHER };
section_heading next_section(int32_t* t, int end_word);
// The token number of a reserved word.
int word_token(const char* w);
// Reads the next token: true (consumed) when it is the keyword, else it is pushed back.
bool next_word(int token);

// NO-WARNING between the clauses of a reading statement: the clause right after it gives no
// warning of a slow direction.
class no_warning_mark {
public:
    // Takes a clause's first token: true when it is NO-WARNING.
    bool take(int32_t t);
    // Whether the token taken last came right after NO-WARNING.
    bool after() const { return after_; }

private:
    bool now_ = false, after_ = false;
};
// An optional IS or ARE.
void skip_is();
