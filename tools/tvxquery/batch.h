// Submission of a query to a batch queue: the queue and time asked in a small window, the copy
// of the query with its INPUT answers in place, and the job launcher's argument vector.
#pragma once

#include <string>
#include <vector>

#include "tools/tvxquery/model.h"
#include "tools/tvxquery/options.h"
#include "tools/tvxquery/run.h"

// Reads one field of the batch window (0 the queue, 1 the hour, 2 the minute) into the buffer,
// which holds its default: the length entered, BATCH_BACK when the user moved back to the
// previous field, or another negative code (Escape, cancel).
using batch_reader = int (*)(int field, char* buffer, int size);
constexpr int BATCH_BACK = -2;
// The reader in force; null: the window's entry fields.
extern batch_reader batch_field_reader;
// Shows a message about a refused entry (the default: the runner's message line).
extern void (*batch_refused)(const char* text);

struct batch_choice {
    char queue = '0';
    std::string hour, minute;  // two digits each, or empty
};
// Asks the queue and the time; false on Escape or cancel.
bool ask_batch_choice(batch_choice& choice);

// The job launcher's arguments: its path, the queue and time, then the rewritten copy (a query
// with INPUT operands) or the query file with its parameters.
std::vector<std::string> batch_arguments(const run_settings& rs, const query_header* h, const batch_choice& choice,
                                         const std::string& rewritten);

// Writes a copy of the query file `source` into a new ".enq" file of the temporary directory,
// token by token, with each INPUT before the FORMAT clause replaced by the answer of the same
// number (answers[0] answers the first INPUT). Its name; a failure ends the program.
std::string rewrite_for_batch(const std::string& source, const std::vector<const query_input*>& answers);

// The INPUT operands of the program by their number.
std::vector<const query_input*> batch_answers(const query_header* program);

// Asks, rewrites, starts the job launcher and ends the program with 0.
[[noreturn]] void submit_batch(run_settings& rs, run_state& st, query_header* program);
