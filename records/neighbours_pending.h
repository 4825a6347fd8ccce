// Least form until the real ones land: routines of the scroll lists, the audit log, the SELECT
// sort files and the database driver that the object layer calls.
#pragma once

struct scroll_list;

// Scroll lists: empty the list (count 0, no current item), set its reversed flag, truncate
// its file when asked; a null list is ignored.
void scroll_reset(scroll_list* list, int reversed, int truncate);
// Appends the item and makes it current, or with overwrite replaces the current item.
int scroll_put(scroll_list* list, const void* item, int overwrite);
// Closes the temporary files of all scroll lists of the current level.
void scroll_close_all();

// Audit hooks: keep the record as the object's before image; write the lines of one operation
// (7 insert, 8 update, 9 delete).
void audit_get(const unsigned char* obj, const void* record);
void audit_log(const unsigned char* obj, const void* buffer, int kind);

// Closes every open sort file of the current level's SELECTs without erasing it.
void close_level_sort_files();

// Database table slot of a handle: -1 outside 0-99, unused or missing; 1 while opened without a
// probe and not yet positioned; else 0.
int rdbms_table_flag(int handle);

// Set when the file server has flagged the database as locked or read-only.
extern int srv_db_locked;
