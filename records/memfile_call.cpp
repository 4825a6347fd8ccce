// The driver of file type M: numbered operations on the memory files of the current level.
#include <cerrno>
#include <cstring>

#include "files/io.h"
#include "foundation/iserrno.h"
#include "foundation/signals.h"
#include "foundation/tempfile.h"
#include "records/memfile.h"
#include "records/mf_store.h"

namespace {

// Turns a numbered operation into a call of one memory file function while signals are held. Open,
// close, erase, finish and temporary names need no current file; the other accepted operations
// first pass their handle to mf_find_handle and then work on the current file, as info does
// through mf_cur. An unknown operation gives -1 with iserrno set.
int info(char* buffer, int key_no) {
    if (key_no != 0) {
        iserrno = ISE_BAD_ARG;
        return -1;
    }
    dict_info block{};
    block.nkeys = 0;
    block.recsize = static_cast<int16_t>(mf_cur->reclen);
    block.idxsize = 0;
    block.nrecords = static_cast<int32_t>(mf_cur->rec_count);
    std::memcpy(buffer, &block, sizeof block);
    return 0;
}

int dispatch(int op, int flags, int handle, char* buffer, int length, int key_no, const unsigned char* desc) {
    switch (op) {
    case IO_OPEN:
        return flags & IOF_CREATE ? memfile_create(buffer, desc) : memfile_open(buffer, desc);
    case IO_CLOSE:
        memfile_close(handle);
        return 0;
    case IO_ERASE:
        return memfile_erase(buffer);
    case IO_FINISH:
        memfile_close_all(0);
        return 0;
    case IO_TEMP_NAME: {
        int r = temp_name(buffer, length, 'M');
        // The reason is carried over from errno, since the other failures here report through
        // iserrno.
        if (r) iserrno = errno;
        return r;
    }
    case IO_POSITION:
    case IO_READ:
    case IO_WRITE:
    case IO_REWRITE:
    case IO_DELETE:
    case IO_RELEASE:
    case IO_INFO:
    case IO_SAVE_POS:
    case IO_RESTORE_POS:
    case IO_RESTORE_POS_KEY:
        // The functions called below take no handle, so this lookup has to come first; when it
        // fails, none of them runs.
        if (!mf_find_handle(handle)) return -1;
        break;
    default:
        iserrno = ISE_BAD_ARG;
        return -1;
    }
    switch (op) {
    case IO_POSITION:
        return memfile_start(flags, buffer, key_no);
    case IO_READ:
        return memfile_read(flags, buffer, length, key_no);
    case IO_WRITE:
        return memfile_write(buffer, length);
    case IO_REWRITE:
        return memfile_rewrite(buffer, length);
    case IO_DELETE:
        return memfile_delete();
    case IO_RELEASE:
        return 0;
    case IO_INFO:
        return info(buffer, key_no);
    case IO_SAVE_POS:
        return memfile_save_position();
    // Serves both IO_RESTORE_POS and IO_RESTORE_POS_KEY. An operation added to the handle group
    // above without its own case here would also run as a restore.
    default:
        return memfile_restore_position(key_no);
    }
}

}  // namespace

// Every call is a signal-protected section; a signal that arrives meanwhile is handled when the
// trees and lists are consistent again (also when a fatal path leaves the call).
int memfile_call(int op, int flags, int handle, void* buffer, int length, void*, int key_no, unsigned char* desc,
                 int) {
    sig_hold();
    int r;
    try {
        r = dispatch(op, flags, handle, static_cast<char*>(buffer), length, key_no, desc);
    } catch (...) {
        sig_release();
        throw;
    }
    sig_release();
    return r;
}
