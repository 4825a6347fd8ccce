// What the parts of the query expression compiler share: the chain an expression compiles
// into, the failure that skips the rest of a clause, and the steps the function calls use.
#pragma once

#include <cstdint>
#include <string>

#include "tools/tvxquery/qc_internal.h"

namespace query_expr {

struct chain {
    query_op* first = nullptr;
    query_op* last = nullptr;
    int count = 0;
    void add(query_op* op) {
        if (!op) return;
        if (!first) first = op;
        else last->next = op;
        last = op;
        while (last->next) last = last->next;
        ++count;
    }
    void append(const chain& c) {
        if (!c.first) return;
        if (!first) first = c.first;
        else last->next = c.first;
        last = c.last;
        count += c.count;
    }
};

// An error inside an expression: the rest of the clause is skipped.
struct expr_failed {};

// What one value expression is: its chain and type.
struct value_info {
    chain c;
    qc_type t;
    bool is_condition = false;       // a parenthesised condition
    query_op* lone_input = nullptr;  // a value that is only an INPUT
    bool exists = false;             // an EXISTS sub-query
};

[[noreturn]] void fail_syntax(int n);
[[noreturn]] void fail_message(int n, const char* ctx = nullptr);
int kw_of(int32_t t);
// The type of an operand merged into the expression's.
void merge(qc_type& t, uint16_t size, char letter);
value_info value_expr();
// A value inside another (a subscript, an aggregate's argument): no sub-query in it, and the
// type of the expression around it kept.
value_info inner_value();

// qexpr_calls.cpp: a function call whose name (code) was read.
bool is_aggregate(int kw);
void function_call(chain& c, qc_type& t, int32_t code);

}  // namespace query_expr
