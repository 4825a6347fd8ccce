// The spooler's message block (11000 to 11454) and its message output.
#pragma once

#include "foundation/catalogue.h"

extern msg_entry spool_msg_table[];
extern const int spool_msg_count;

enum : int {
    SM_PRINTED = 11092,
    SM_SPOOLING_WARN = 11108,
    SM_CHANGE_STATUS = 11110,
    SM_NO_PRINTERS = 11120,
    SM_NONE = 11136,
    SM_LOCK_WAIT = 11153,
    SM_ADMIN_SINCE = 11154,
    SM_LOCK_WRITING = 11155,
    SM_LOCK_READING = 11156,
    SM_LOCK_OPEN = 11157,
    SM_CALL_ADMIN = 11158,
    SM_FORMS_OPEN = 11176,
    SM_FORMS_FILE = 11177,
    SM_DEFAULTS_THERE_ARE = 11178,
    SM_DEFAULTS_INVALID = 11179,
    SM_DEFAULTS_WRITE = 11180,
    SM_PRINTER_NAME = 11181,
    SM_EXCEEDS = 11182,
    SM_CHARS_IGNORED = 11183,
    SM_PRINTERS_OPEN = 11184,
    SM_SLAVE = 11188,
    SM_PRINTCAP_OPEN = 11192,
    SM_FORMTYPE_ACCESS = 11216,
    SM_ERROR = 11217,
    SM_SEEKING = 11218,
    SM_WRITING = 11219,
    SM_FORMTYPE_CHANGED = 11220,
    SM_WRITE_ERROR = 11299,
    SM_REOPEN_ERROR = 11300,
    SM_NO_PRIVILEGE = 11303,
    SM_CANT_OPEN = 11304,
    SM_BATCHED = 11338,
    SM_BEING_SPOOLED = 11337,
    SM_SLAVE_WARNING = 11393,
    SM_SLAVE_NO_FORM = 11395,
    SM_PRINTER_UNDEFINED = 11394,
    SM_PRINTER_WORD = 11129,
    SM_PRINTER_MANDATORY = 11392,
    SM_FORMS_NOT_UNIQUE = 11440,
    SM_NOT_OWNER = 11441,
    SM_FORMS_LINE_LONG = 11442,
    SM_FORMS_FIELD_BAD = 11443,
    SM_LOCK_GIVE_UP = 11444,
};

// Set by the quiet command-line modes: messages are dropped.
extern int spool_quiet;

// The spooler's message: nothing in quiet mode, standard error in batch mode, else a message
// box titled "Report Manager".
void spool_msg(const char* text);
