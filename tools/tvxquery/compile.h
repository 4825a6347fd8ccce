// The steps of a run that follow the start-up: compiling the preprocessed definition into the
// query program, and running that program (confirmation, batch offer, work files, planning, the
// join loop and the hand-off to a formatter).
#pragma once

#include "tools/tvxquery/options.h"
#include "tools/tvxquery/run.h"

// Compiles the opened source into st.program: 0, or -1 after the diagnostics.
int compile_query(run_settings& rs, run_state& st);

// Runs the compiled program; the run ends through tidy_up.
void run_query_program(run_settings& rs, run_state& st);
