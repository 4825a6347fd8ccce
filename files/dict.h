// The data dictionary: eight relational tables (objects, fields, record members, keys,
// object relations, program names, program objects, documentation) and a version file per
// dictionary; up to three dictionaries open at once, searched in the order user,
// distribution, main.
#pragma once

#include <cstdint>

constexpr int DICT_MAX = 3;

// Which tables open_dict opens (default 0x1F).
enum : int {
    DICT_MASK_OBJECT = 0x001,
    DICT_MASK_FIELD = 0x002,
    DICT_MASK_RECORD = 0x004,
    DICT_MASK_KEY = 0x008,
    DICT_MASK_DOC = 0x010,
    DICT_MASK_OBJ_REL = 0x080,
    DICT_MASK_PROG_REL = 0x100,
    DICT_MASK_PROG_OBJ = 0x200,
    DICT_MASK_VERSION = 0x400,
};
extern int dict_table_mask;
// When set, a failing open of the object table answers -1 instead of ending the program;
// open_dict clears it on every call.
extern int dict_quiet;
int dict_count();          // dictionaries open
extern int dict_current;  // index used by the last call

// The name given, or the dictionaries of TVXUSRDICT, TVXDISTDICT and TVXDICT in that order
// while each open succeeds: 0 or -1.
int open_dictionaries(const char* name, int read_only);
// Whether TVXDICT or TVXUSRDICT names a dictionary (set and not empty): the tools that edit
// against the dictionary refuse to start without one.
bool dict_named_in_env();
// Opens one dictionary (a path prefix; ":prefix" local, "host:path" on a file server) into the
// next slot: 0 or -1.
int open_dict(const char* prefix, int read_only);
// Closes every table of every dictionary; descriptor images are kept.
void close_dictionaries();
// The stored prefix and version text of an open dictionary ("" when out of range).
const char* dict_path(int index);
const char* dict_version(int index);

// Record lengths.
enum : int {
    DICT_OBJECT_LEN = 144,
    DICT_FIELD_LEN = 118,
    DICT_FIELD_BUF = 120,
    DICT_RECORD_LEN = 6,
    DICT_KEY_LEN = 32,
    DICT_OBJ_REL_LEN = 10,
    DICT_PROG_REL_LEN = 26,
    DICT_PROG_OBJ_LEN = 6,
    DICT_DOC_LEN = 86,
};

// Byte offsets of the fields the system reads.
enum : int {
    DO_NAME = 0, DO_ID = 30, DO_OLD_ID = 32, DO_DOC = 34, DO_RECSIZE = 74, DO_SEC = 76,
    DO_FILE = 78, DO_GROUP = 118, DO_VERSION = 126, DO_TYPE = 127, DO_SEP = 128,
    DO_FILLER1 = 129, DO_DATE = 130, DO_TIME = 132, DO_USER = 136,

    DF_NAME = 0, DF_ID = 30, DF_OLD_ID = 32, DF_LIKE_ID = 34, DF_SIZE = 36, DF_DESC = 38,
    DF_TYPE = 40, DF_FILLER1 = 41, DF_SEC = 42, DF_OCCURS = 44, DF_DOC = 46, DF_COL_NAME = 86,
    DF_FLAGS = 102, DF_DATE = 104, DF_TIME = 106, DF_USER = 110,
    DF_SUBTYPE = DF_FILLER1,  // the field's second type letter (read by the painters)

    DR_OBJ_ID = 0, DR_FLD_ID = 2, DR_OFFSET = 4,

    DK_OBJ_ID = 0, DK_INDEX_NO = 2, DK_FLAGS = 4, DK_NUM_FIELDS = 6, DK_FLD_ID = 8,
    DK_DESC_FLAG = 24,

    DOR_OBJ_ID = 0, DOR_TO_OBJ_ID = 2, DOR_FROM_REL = 4, DOR_TO_REL = 5, DOR_FROM_INDEX = 6,
    DOR_TO_INDEX = 8,

    DPR_PROG_NAME = 0, DPR_SYS_NAME = 10, DPR_PROG_ID = 24,

    DPO_PROG_ID = 0, DPO_OBJ_ID = 2, DPO_FLAGS = 4,

    DD_TYPE = 0, DD_ID = 2, DD_LINE_NO = 4, DD_LINE = 6,
};

// The table families: (dictionary index or -1, record buffer or null for the table's default
// buffer, key number). Reads and positions answer the dictionary index where they succeeded,
// or -1; writes, rewrites and deletes 0 or -1.
int dict_object_read(int dict, void* rec, int key);
int dict_object_start(int dict, void* rec, int key);
int dict_object_next(int dict, void* rec, int key);
int dict_field_read(int dict, void* rec, int key);
int dict_field_start(int dict, void* rec, int key);
int dict_field_next(int dict, void* rec, int key);
int dict_record_read(int dict, void* rec, int key);
int dict_record_start(int dict, void* rec, int key);
int dict_record_next(int dict, void* rec, int key);
int dict_key_read(int dict, void* rec, int key);
int dict_key_start(int dict, void* rec, int key);
int dict_key_next(int dict, void* rec, int key);
// Object relations always use key 1.
int dict_obj_rel_read(int dict, void* rec);
int dict_obj_rel_start(int dict, void* rec);
int dict_obj_rel_next(int dict, void* rec);
int dict_obj_rel_write(int dict, void* rec);
int dict_prog_rel_read(int dict, void* rec, int key);
int dict_prog_rel_start(int dict, void* rec, int key);
int dict_prog_rel_next(int dict, void* rec, int key);
int dict_prog_rel_write(int dict, void* rec, int key);
int dict_prog_rel_rewrite(int dict, void* rec, int key);
int dict_prog_rel_delete(int dict, void* rec, int key);
int dict_prog_obj_read(int dict, void* rec, int key);
int dict_prog_obj_start(int dict, void* rec, int key);
int dict_prog_obj_next(int dict, void* rec, int key);
int dict_prog_obj_write(int dict, void* rec, int key);
int dict_prog_obj_rewrite(int dict, void* rec, int key);
int dict_prog_obj_delete(int dict, void* rec, int key);
int dict_documentation_read(int dict, void* rec, int key);
// Line `line` of the documentation of kind `type` for `id` into rec (DICT_DOC_LEN bytes, cleared
// and keyed here), by key 1: as dict_documentation_read answers.
int dict_doc_line_read(int dict, int type, int id, int line, unsigned char* rec);
int dict_documentation_start(int dict, void* rec, int key);
int dict_documentation_next(int dict, void* rec, int key);

// Fills a field descriptor (FD_*) from a dictionary field record (DF_*): its name and column
// name at name_at and column_at (0: none) of the image, the occurs it takes, the dictionary it
// is from (FD_DICT) and the one its documentation comes from (FD_DOC_DICT).
void fld_desc_from_dict(unsigned char* fd, const unsigned char* fld, uint32_t name_at, int occurs, uint32_t column_at,
                        uint16_t dict, uint16_t doc_dict);
