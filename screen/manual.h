// The user manuals and other help files (help_open_manual, in screen/scrctl.h), and the
// manuals directory they come from.
#pragma once

#include "screen/scrctl.h"

// Forgets the manuals directory, so that the next use reads it again.
void help_forget_manuals_dir();
