// The list formatter's program hooks: every end of the program goes through tidy_up,
// which closes what is open and ends the process with the code in its low 8 bits.
#include "tools/tvxlistfmt/hooks.h"

#include "tools/tvxlistfmt/start.h"

void install_program_hooks() { fmt_install_program_hooks(lfmt); }
