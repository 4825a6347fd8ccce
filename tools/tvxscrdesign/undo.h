// One level of undo: the painted object's text kept in a private work file before a command
// changes it, and put back by "U".
#pragma once

namespace painter {

// 1 when the checkpoint was written; 0 (with message 19142) when the file cannot be written.
int save_undo();
// 1 when the checkpoint was put back; 0 (with message 19137) when it cannot be read.
int undo_change();

}  // namespace painter
