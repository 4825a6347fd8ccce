// Opening the user manuals or another help file.
#pragma once

// An empty name means the default manual; a name without extension gets ".chm".
void help_open_manual(const char* name, int context);
// Forgets the manuals directory, so that the next use reads it again.
void help_forget_manuals_dir();
