// The file layer's global error number: C-ISAM-style codes 100 to 149, the system's own codes
// from 10000, a system error number, or a negated database error number.
#pragma once

extern int iserrno;

enum : int {
    ISE_DUPLICATE = 100,    // record already exists
    ISE_NOT_OPEN = 101,     // file not open
    ISE_BAD_ARG = 102,      // bad argument or operation
    ISE_TOO_MANY = 104,     // too many files open
    ISE_LOCKED = 107,       // record or file locked
    ISE_END = 110,          // end or start of file
    ISE_NO_RECORD = 111,    // record not found
    ISE_NO_CURRENT = 112,   // no current record
    ISE_KEY_LOCKED = 144,   // key value locked
};
