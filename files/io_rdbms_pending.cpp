// Least body until the real one lands: the database driver is not available yet.
#include "files/io.h"
#include "foundation/iserrno.h"

int io_rdbms(int op, int, int, void*, int, void*, int, unsigned char*, int) {
    if (op == IO_FINISH || op == IO_DISCONNECT) return 0;
    if (op == IO_BEGIN || op == IO_COMMIT || op == IO_ROLLBACK) return 0;  // no database work to settle
    iserrno = ISE_BAD_ARG;
    return -1;
}
