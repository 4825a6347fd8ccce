// The query optimiser: join rings and key ranges learnt from the WHERE condition, the extraction
// order of the FROM objects with a key for each, and the plan printed with -d.
#pragma once

#include <string>
#include <vector>

#include "tools/tvxquery/model.h"

// Orders of at most this many objects are all scored; above it the order is searched greedily.
constexpr int EXACT_ORDER_LIMIT = 8;

// Plans the query: chooses the order and keys, relinks h_objects in that order, prepares the
// keys' parts and, with show_plan, prints the plan. Drops the ORDER BY list when the order
// delivers it.
void optimise_query(query_header* h, bool show_plan);

// The plan's lines for the current order and keys (as printed with -d).
std::vector<std::string> explain_lines(const query_header* h);

// The choice alone, for comparisons of the two searches: the chosen order (objects by FROM
// position), the score and joined-position count of the best order. `exact` forces either
// search (-1: the rule above).
struct plan_choice {
    std::vector<int> order;   // FROM positions
    std::vector<int> keys;    // key number per position; 0 none
    long score = -1;
    int joined = -1;
    bool need_sort = false;
    std::vector<long> key_scores;  // per position: the chosen key's score (-1 none or forced)
    long scored = 0;          // complete orders scored
};
plan_choice choose_plan(query_header* h, int exact);
