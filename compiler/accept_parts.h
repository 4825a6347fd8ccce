// The ACCEPT compiler's own parts: the clauses with blocks and lists, and the state they share.
#pragma once

#include <cstdint>
#include <vector>

#include "compiler/accept.h"

// An ACCEPT being compiled: its descriptor exists only in the buffer until the statement ends.
struct pending_accept {
    uint32_t op;
    const accept_desc* desc;
};
extern std::vector<pending_accept> pending_accepts;

// Whether the current block is a DATA-GRID screen.
bool in_data_grid();
// Whether the current block is a REVIEW screen.
bool in_review();
// ALLOW or DISALLOW values into the list at `place`.
void value_list_clause(accept_desc& a, int place);
// VALIDATIONS or BEFORE-ACCEPT: the block up to its end keyword into the chain at `place`.
// `before`: the block sees this ACCEPT's predecessor as the screen's last ACCEPT.
void accept_block(accept_desc& a, int place, int32_t keyword, int end_word, const char* missing, bool before);
// ON and the word after it (its keyword token): a function-key block or ON ERROR. 0, or -1
// when the statement was given up.
int on_clause(accept_desc& a, uint32_t accept_op, int key_word);
// LOOKUP [NOT] [IN] object [ON INDEX ...] [KEY ...]. 0, or -1 when the statement was given up.
int lookup_clause(accept_desc& a, uint32_t accept_op);
