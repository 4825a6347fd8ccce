// The query runner's built-in message block and the numbers its run control uses.
#pragma once

#include "foundation/catalogue.h"

// Declares the message table and its entry count, which main hands to msg_set_program_table before
// the run starts, and names the numbers by which the runner's code looks up its texts.
extern msg_entry query_msg_table[];
extern const int query_msg_count;

// The list is not in numeric order throughout: 21062 stands after 21133. Some numbers are used
// without a name, such as 21130 to 21132 and 21146 in the INPUT checks, so search the sources
// before giving out a new one.
enum : int {
    QM_MESSAGE_BOX = 21000,
    QM_TITLE = 21001,
    QM_CANT_OPEN = 21003,
    QM_RECOGNISED = 21004,
    QM_LEVEL9 = 21005,
    QM_USAGE = 21006,
    QM_FILE = 21007,
    QM_CANT_FIND = 21008,
    QM_PREPROCESS_ERRORS = 21009,
    QM_PROCESSING = 21011,
    QM_SORTING = 21012,
    QM_FINISHED = 21013,
    QM_INSERTED = 21014,
    QM_EXTRACTED = 21015,
    QM_UPDATED = 21016,
    QM_DELETED = 21017,
    QM_RECORDS = 21018,
    QM_RECORD = 21019,
    QM_FROM = 21020,
    QM_RECORDS_TESTED = 21021,
    QM_UPDATE_IN = 21022,
    QM_UPDATE_ALL_IN = 21023,
    QM_DELETE_FROM = 21024,
    QM_DELETE_ALL_FROM = 21025,
    QM_INSERT_INTO = 21026,
    QM_WARNING = 21027,
    QM_OBJECT = 21028,
    QM_CONTINUE = 21029,
    QM_CONFIRMATION = 21030,
    QM_ABORTED = 21031,
    QM_INTERRUPTED = 21032,
    QM_ERRNO = 21035,
    QM_ERROR_WRITING = 21037,
    QM_TERMINATED = 21068,
    QM_LOTUS_FILE = 21069,
    QM_CREATED = 21070,
    QM_EXTERNAL_FILE = 21071,
    QM_COMPLETED = 21072,
    QM_INTERNAL_DEFINING = 21133,
    QM_CANT_CREATE_SPOOL = 21062,
    QM_CANT_EXECUTE = 21065,
    QM_PROGRAM = 21066,
    QM_ABORTED_SIGNAL = 21067,
};
// "Can't create" of the shared block.
constexpr int QM_CANT_CREATE = 6021;
