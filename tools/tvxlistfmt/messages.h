// The list formatter's built-in message block (numbers 22000 to 22029).
#pragma once

#include "foundation/catalogue.h"

// Ties each text of the list formatter to a number: main hands the table and its length to the
// shared program start, and the layout and run pick a text by number with msg_text.
extern msg_entry lfmt_msg_table[];
extern const int lfmt_msg_count;

// Each number is written out, so a new name does not shift the others; 22003 and 22004 have no
// name.
enum : int {
    LM_BATCH_SCREEN = 22000,
    LM_USAGE = 22001,
    LM_SIGNAL = 22002,
    LM_ERRNO = 22005,
    LM_CANT_OPEN = 22006,
    LM_HEADER_READ = 22007,
    LM_HEADER_MAGIC = 22008,
    LM_TOO_MANY_FIELDS = 22009,
    LM_NO_FIELDS = 22010,
    LM_RECORD_LENGTH = 22011,
    LM_ERROR_READING = 22012,
    LM_LINE_TOO_LARGE = 22013,
    LM_LINE_TRUNCATED = 22014,
    LM_TITLES_FAILED = 22015,
    LM_READ_ERROR = 22016,
    LM_NO_WINDOW = 22017,
    LM_CANT_CREATE_SPOOL = 22018,
    LM_PAGE = 22019,
    LM_SEEK_ERROR = 22020,
    LM_TOO_MANY_TITLES = 22021,
    LM_FIELD_TITLES = 22022,
    LM_FIELD_SETS = 22023,
    LM_WITHIN_ONE = 22024,
    LM_END_IN_IF = 22025,
    LM_EXTRACTED_CHANGE = 22026,
    LM_NOT_TOTALLED = 22027,
    LM_NOT_SUBTOTALLED = 22028,
    LM_TOTAL = 22029,
};
