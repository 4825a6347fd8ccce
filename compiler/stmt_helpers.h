// Small helpers the statement compilers share: name classification and type checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/names.h"

// What the parameter node at offset `node` asks for: a number or a text, and its occurrences (the
// field's; for a forward reference, those of the first call).
struct param_form {
    bool numeric;
    uint32_t occurs;
};
param_form param_node_form(uint32_t node);

// A zero-filled record of `size` bytes named `name` (its name at name_pos), numbered (at
// number_pos) by the header's count at count_pos, which it raises.
uint32_t numbered_record(size_t size, int name_pos, const char* name, int number_pos, int count_pos);

// Whether a size word fits a declared type letter.
bool is_type(uint16_t size, int letter);
// Whether a token is the keyword `token` (names, literals and the end never are).
bool is_keyword(int32_t t, int token);
// A keyword and the letter it stands for in a clause (a type, a file type).
struct keyword_letter {
    int token;
    char letter;
};
// The letter of the keyword token in the table, 0 when it has none.
template <size_t N>
int letter_of(int token, const keyword_letter (&table)[N]) {
    for (const keyword_letter& k : table)
        if (k.token == token) return k.letter;
    return 0;
}
// Reads an optional keyword: anything else is pushed back.
void skip_word(int token);
// Whether a token ends the statement: a statement keyword or the end of the source.
bool at_statement_end(int32_t token);
// Appends a zeroed node of `size` bytes to the operation-area list whose head link is at `head`
// (each node's first three bytes link to the next); returns the new node.
unsigned char* append_node(unsigned char* head, size_t size);
// Links the node at offset `node` at the end of the operation-area list whose head link is at
// `head`, each node linking to the next through its field at `next`.
void chain_append(unsigned char* head, int next, uint32_t node);
