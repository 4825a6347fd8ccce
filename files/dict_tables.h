// Inside the data dictionary: the tables, their shared descriptor images and the per-process
// state of the open dictionaries.
#pragma once

#include "files/desc.h"
#include "files/dict.h"

// Tables in the order they are opened and closed.
enum : int {
    DT_OBJECT, DT_FIELD, DT_RECORD, DT_KEY, DT_OBJ_REL, DT_PROG_REL, DT_PROG_OBJ, DT_DOC,
    DT_COUNT
};

struct dict_table_def {
    const char* letters;  // file name ending before the version character
    int mask;             // bit of dict_table_mask
    int length;           // record length passed to the driver
};
extern const dict_table_def dict_tables[DT_COUNT];

struct dict_state {
    char path[261] = {};      // the prefix as opened, after a ':' or server part
    int call_flags = 0;       // IOF_LOCAL, or the server slot bits
    int handle[DT_COUNT];     // -1 when not open
    int cur_key[DT_COUNT];    // key of the last position
    char version[20] = {};
};
extern dict_state dict_slots[DICT_MAX];
extern int dict_open_count;  // dictionaries open (the public dict_count())

// The table's descriptor image and key descriptions, built on first use (the file name only
// names the image); a failure ends the program with "Internal error defining '%s'".
unsigned char* dict_table_image(int table, const char* file_name);
keydesc* dict_table_keys(int table);
int dict_table_key_count(int table);
// The record buffer used when a caller passes none.
unsigned char* dict_default_buffer(int table);
// The version file's image (a text file with one 19-character field).
unsigned char* dict_version_image(const char* file_name);
