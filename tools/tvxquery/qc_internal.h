// The query compiler's own state and the routines its parts share: the token reader over the
// front end's lexer, the expression compiler, field and object look-ups, and the optimiser.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/keywords.h"
#include "tools/tvxquery/model.h"

// The current token (a copy of the lexer's, so that one token can be looked ahead).
struct qc_token {
    int32_t code = 0;
    std::string text;
    double value = 0;
    uint16_t size = 0;
};

// The type of the expression compiled last.
struct qc_type {
    int alpha = 0;      // longest text operand; non-zero: the expression is text
    int digits = 0;
    int decimals = 0;
    char letter = 0;    // type letter; 0 until an operand gives one
    bool numeric = false;
    bool mixed = false; // numeric and text operands mixed
    int operations = 0; // operations in the chain
};

struct qc_state {
    query_header* main = nullptr;
    query_header* current = nullptr;
    qc_token tok;
    bool peeked = false;
    qc_token peek;
    // Expression context.
    bool in_select_list = false;
    bool in_having = false;
    int in_aggregate = 0;
    bool item_is_aggregate = false;
    bool entire_array_allowed = false;
    bool entire_array_used = false;
    qc_type type;
    // The operation a field reference made last (qc_put_field_ref).
    query_op* last = nullptr;
    int subquery_kind = -1;
    bool select_allowed = false;  // a sub-query may stand here (conditions of WHERE and HAVING)
    int input_count = 0;          // INPUT operands compiled so far, in the order of the text
    bool show_plan = false;
};
extern qc_state qc;

// Tokens: the next token (statement keywords are not kept sticky), the current one pushed back.
int32_t qc_next();
void qc_pushback();
// The code of the token after the current one, read ahead without moving on.
int32_t qc_peek_code();
int qc_kw(int32_t code);  // the keyword token of a code, 0 for other tokens
bool qc_is_clause_word(int32_t code);

// Expressions: a condition or a value compiled into a chain of its own; null after an error
// (reported, the clause skipped).
query_op* qc_condition();
query_op* qc_value();
// A value whose first token is the name already read.
query_op* qc_value_from_name(const std::string& name);

// Fields: the field of [object.]name in the current query, made when new; null after an error.
// `defining_calculated` asks for a new calculated column of that name.
query_field* qc_field(const std::string& name, bool defining_calculated);
// find_field of GROUP BY and ORDER BY: a field of the query or null (21113 reported).
query_field* qc_find_field(const std::string& name);
// The optional subscript after a field name (checked against its occurs): the chain or null;
// *failed after an error (the clause is skipped).
query_op* qc_subscript(query_field* f, bool* failed);
// A field reference inside an expression: 0 with the operation in qc.last, or 1 after an error.
int qc_put_field_ref(const std::string& name);
// An aggregate record put at the head of the query's list.
aggr_rec* qc_put_aggr(int32_t function, bool distinct, query_op* argument);
// The object of that query name in the current query, declared or noted as undeclared.
query_object* qc_object_ref(const std::string& name);
// A sub-query after SELECT has been read: its header, compiled and finished (the caller emits
// the operation with its kind).
query_header* qc_subquery(int kind);

// Reports a runner message of block 21000 as a compile error with an optional context.
int qc_error(int number, const char* context = nullptr);
