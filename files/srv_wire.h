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
