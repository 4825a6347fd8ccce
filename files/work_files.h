// The process's private work files (the spill files of memory files and scroll lists): each is
// deleted with its owner, and whatever is left when the program ends goes at io_shutdown.
#pragma once

// Notes a work file the process has just made.
void work_file_made(const char* path);
// Deletes a work file and forgets it.
void work_file_erase(const char* path);
// Deletes every work file still noted (the program's end).
void work_files_erase_all();
