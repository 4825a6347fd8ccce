// Answering the INPUT operands of a compiled query: each is asked on the status window (or
// through the reader a test installs), checked for its type and put into the query as a literal.
#pragma once

#include <string>

#include "tools/tvxquery/model.h"
#include "tools/tvxquery/options.h"

// Reads one answer: the prompt line, the help text (may be null), the field width and the
// buffer (size bytes). The length entered, or a negative key code (-1 Escape).
using input_reader = int (*)(const char* prompt, const char* help, int column, int width, char* buffer, int size);
// What a reader answers when there is no one to ask (no screen).
constexpr int INPUT_NO_ONE = -1000;
// The reader in force; null: the status window's entry field.
extern input_reader query_input_reader;
// Shows a message about a refused answer (the default: the runner's message line).
extern void (*query_input_refused)(const char* text);

// Whether a text answer can stand in the query: it may not hold both quote characters, since it
// is put back between quotes when the query is rewritten for a batch queue.
bool input_answer_quotable(const char* text);

// Asks every INPUT of the query (calculated columns, then the WHERE chain, in chain order) and
// replaces each by its answer; Escape ends the program with 0.
void answer_query_inputs(query_header* h, const run_settings& rs);
