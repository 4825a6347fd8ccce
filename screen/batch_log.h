// The batch output: in batch mode the status line and every text set on a screen object are
// written, like a line printer's copy of the screen, to the file named by TVXJOBSLOG
// (appending) or to standard output.
#pragma once

struct scr_object;

// Writes the object's text at its screen position; 0, or -1 when nothing was written.
int batch_log_write(scr_object* object, const char* text);
// Ends the batch output (newline, flush, close).
void batch_log_close();
// Writes a line of its own to the batch output when it is open (warnings in batch mode).
void batch_log_line(const char* text);
