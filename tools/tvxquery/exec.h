// What the executor leaves behind when the program ends early.
#pragma once

// Ends the spreadsheet conversations, stops a sort and removes the sort files (from tidy_up).
void executor_cleanup();
