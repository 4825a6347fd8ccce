// The spooler program's entry routine, its common set-up and its command-line modes.
#pragma once

#include <string>

// The program's main routine (it ends the process through tidy_up).
int spool_main(int argc, char** argv);
// The usage lines on the standard error stream.
void spool_usage();
// The name the program was started by (the last component of its path), shown by the usage.
extern std::string spool_program;
