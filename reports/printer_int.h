// Private to the printer files: what the set-up, the output stream and the XML print share.
#pragma once

// Writes an escape of the printer type expanded with its parameters; a failure ends the job
// (printer_abort). 0, or -1.
int printer_escape(const char* esc, int p1 = 0, int p2 = 0, int p3 = 0, int p4 = 0, int p5 = 0, int p6 = 0,
                   int p7 = 0, int p8 = 0, int p9 = 0);

// The message of a print command that ended with a non-zero status; with the screen open, after
// the screen is back from the command.
void print_failed(int status, bool screen);
