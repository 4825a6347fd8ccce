// Least body until the real one lands: the memory file driver is not available yet.
#include "files/io.h"
#include "foundation/iserrno.h"

int memfile_call(int op, int, int, void*, int, void*, int, unsigned char*, int) {
    if (op == IO_FINISH) return 0;
    iserrno = ISE_BAD_ARG;
    return -1;
}
