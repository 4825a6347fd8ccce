/*
 * Routes one call to a driver chosen by the image's type letter, passing no field list, so all
 * fields are transferred.
 */
#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"

int io_dispatch(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                unsigned char* desc) {
    desc_base_scope base(desc);
    io_driver driver;
    switch (desc[OBJ_FILE_TYPE]) {
    case 'C': driver = io_cisam_dat; break;
    case 'D':
    case 'I': driver = io_rdbms; break;
    case 'S': driver = io_seq; break;
    case 'T': driver = io_text; break;
    case 't': driver = io_text_t; break;
    default: return -1;
    }
    // The mask keeps large lengths positive: stored 0x8000 gives 32768.
    if (length < 1) length = get_be16(desc + OBJ_RECLEN) & 0xFFFF;
    return driver(op, flags, handle, buffer, length, keys, key_no, desc, 0);
}
