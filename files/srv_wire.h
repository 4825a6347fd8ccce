// Byte layout of the file server's messages, the one definition the client and the test server
// use. A request is a header of five BE16 words and its payload; a reply is a header of three
// BE16 words and its payload. A negative payload length means the payload is packed (srv_pack)
// into -length bytes.
#pragma once

// --- Request header --------------------------------------------------------------------------
enum : int {
    SRVQ_OP = 0,      // BE16 driver operation (IO_*)
    SRVQ_HANDLE = 2,  // BE16 the server's file handle
    SRVQ_WORD = 4,    // BE16 driver letter (path operations, finish in remote mode), else flags' low 16 bits
    SRVQ_KEY = 6,     // BE16 key number
    SRVQ_LENGTH = 8,  // BE16 payload length, negative when packed
    SRVQ_SIZE = 10,
};

// --- Reply header ----------------------------------------------------------------------------
enum : int {
    SRVR_RESULT = 0,  // BE16 the operation's result
    SRVR_ERROR = 2,   // BE16 the server's error number (iserrno)
    SRVR_LENGTH = 4,  // BE16 payload length, negative when packed
    SRVR_SIZE = 6,
};

// --- Field map of a POSITION or READ request -------------------------------------------------
// BE16 its byte length (0: no map, the whole record), then per field a BE16 offset and a BE16
// length, ended by a pair of zeros.
enum : int { SRVF_PAIR_SIZE = 4 };

// --- INFO reply payloads ---------------------------------------------------------------------
// Key 0: the file's counts.
enum : int {
    SRVI_NKEYS = 0,     // BE16 number of keys
    SRVI_RECSIZE = 2,   // BE16 record length
    SRVI_IDXSIZE = 4,   // BE16 index entry length
    SRVI_NRECORDS = 6,  // BE32 number of records
    SRVI_COUNTS_SIZE = 10,
};
// Key n > 0: one key's description, the same layout as each key of an OPEN request.
enum : int {
    SRVK_FLAGS = 0,   // BE16 key flags
    SRVK_NPARTS = 2,  // BE16 number of parts
    SRVK_PARTS = 4,   // the parts, SRVK_PART_SIZE bytes each
    SRVKP_START = 0,  // BE16 part's first byte in the record
    SRVKP_LENGTH = 2, // BE16 part's length
    SRVKP_TYPE = 4,   // BE16 part's type
    SRVK_PART_SIZE = 6,
};
// Key < 0: the file's status.
enum : int {
    SRVS_WORDS = 0,   // three BE16 words
    SRVS_WORD_COUNT = 3,
    SRVS_TIME = 6,    // BE32 the first 32-bit value
    SRVS_LENGTH = 10, // BE32 the second 32-bit value
    SRVS_TEXT = 14,   // 14 bytes of text
    SRVS_TEXT_SIZE = 14,
    SRVS_SIZE = 28,
};

// --- SERVER-ID reply payload -----------------------------------------------------------------
enum : int {
    SRVID_VALUE = 0,  // BE16 the server's directory value
    SRVID_TEXT = 2,   // its text, not NUL-terminated when it fills the field
    SRVID_TEXT_SIZE = 60,
    SRVID_SIZE = 62,
};
