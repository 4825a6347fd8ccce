// Closing objects (one, a level's, every level's) and REMOVE.
#pragma once

// Closes the lookup and main handles; with remember, a current record is kept in saved_pos so
// that the next on-demand open returns to it (without, the next open positions afresh). 0 or
// the driver's close result.
int close_object(unsigned char* obj, int remember);
// Closes everything of the current level; the server-slot bits of its objects, ORed. The final
// close (the level's end) also erases temporary objects' files and frees the level's SELECTs,
// scroll lists and memory files with their work files.
int close_level_objects(int final);
// Every level; with an open transaction it rolls back and ends the program.
void close_all_objects(int final);
// Closes the object and the level's other objects on the same file, then erases the file.
int remove_object(unsigned char* obj);
