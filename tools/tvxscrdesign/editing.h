// Editing the painted object's text in the developer's editor, and printing an object's text.
#pragma once

#include <string>

namespace painter {

// Runs the editor (EDIT, else the install tree's text editor) on the file and waits for it:
// false when it could not be started.
bool run_editor(const std::string& file);
// Edits lines [from, to) of the painted object in the editor through a private work file; when
// the editor changed them they replace the old lines and the object is read again. 1 done
// (changed or not), 0 when the work file could not be made (after message 19142).
int edit_lines(int from, int to);
// "E": the statement of the item under the cursor, or the object's whole text on an empty
// position.
void edit_statement();
// Edits object `index` of the work copy (-1: the whole work copy) in the editor; when the
// editor changed it, the work copy is rebuilt around the new text and the file read again.
// 1 done, 0 when a work file could not be made (after the message naming it).
int edit_external(const std::string& work, int index);
// Prints the lines of object `index` of the work copy into a spool file titled with message
// 19134: 1 done (the spool file named in the message), 0 on failure.
int spool_source(int index);

}  // namespace painter
