// The report-writer formatter's program hooks: every end of the program goes through tidy_up,
// which closes what is open and ends the process with the code in its low 8 bits.
#include "tools/tvxreportfmt/hooks.h"

#include "tools/tvxreportfmt/start.h"

void install_program_hooks() { fmt_install_program_hooks(rfmt); }
