// The painter's work files: the work copy of the source, the temporary files an object is split
// into while it is painted, and the safe replacement of a file by new contents.
#pragma once

#include <string>

namespace painter {

// The folder of temporary files: TEMP, else "/tmp", ending in a separator.
std::string temp_folder();
// Creates a new temporary file named by the prefix ("P1", "P2", "P5") and a unique suffix, for
// reading and writing by its owner only: its descriptor (-1 on failure, errno set) and its path.
int make_temp_file(const char* prefix, std::string* path);
// The work copy's name for a source: the source without its ".spl", plus ".pnt".
std::string work_copy_name(const std::string& source);

// Replaces `target` by a copy of `from` (or by `text`) so that the target is always either the
// old or the new file: the copy is written to a new file in the target's folder, flushed to disk
// and renamed over the target. False (errno set, nothing changed) on failure.
bool replace_file(const std::string& target, const std::string& from);
bool replace_file_text(const std::string& target, const std::string& text);

// Copies the source to the work copy; false after showing why.
bool make_work_copy(const std::string& source, const std::string& work);
// Copies the work copy over the source and deletes the work copy. On failure the source is left
// as it was, the work copy is kept and the message names it; false.
bool save_work_copy(const std::string& work, const std::string& source);

// The split of the work copy around the painted object.
struct object_split {
    std::string work;     // the work copy
    std::string p2;       // the new work copy being assembled
    int fd = -1;          // P2, open for writing
    int after_line = 0;   // first line (from 1) after the object, 0 when it is the last
    bool rebuild_needed = false;
    std::string p5;       // the undo checkpoint, once one was taken
};
extern object_split split;

// Starts P2 with the lines before object `index` and loads the object's lines into src_lines:
// false (after a message; P2 removed) when the text cannot be loaded.
bool begin_object_text(const std::string& work, int index);
// Writes the painted text into P2 (mode 1 as it is; 2 sorted by row, 3 by column), then the rest
// of the work copy, and puts P2 in place of the work copy: false after a message, the work copy
// then left as it was.
bool update_object_text(int mode, int sort_key);
// Closes and deletes P2 (the object is not written back).
void discard_object_text();
// Deletes whatever work files of an operation are left (the work copy is not among them).
void remove_work_files();

}  // namespace painter
