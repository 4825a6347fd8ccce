// The driver of file type M: numbered operations on the memory files of the current level.
#include <cerrno>
#include <cstring>

#include "files/io_driver_pending.h"
#include "foundation/iserrno.h"
#include "foundation/signals.h"
#include "foundation/tempfile.h"
#include "records/memfile.h"
#include "records/mf_store.h"

namespace {

// Every call is a signal-protected section, also when a fatal path leaves it.
struct held_signals {
    held_signals() { sig_hold(); }
    ~held_signals() { sig_release(); }
    held_signals(const held_signals&) = delete;
    held_signals& operator=(const held_signals&) = delete;
};

int info(char* buffer, int key_no) {
    if (key_no != 0) {
        iserrno = ISE_BAD_ARG;
        return -1;
    }
    io_info block{};
    block.nkeys = 0;
    block.reclen = static_cast<int16_t>(mf_cur->reclen);
    block.idxsize = 0;
    block.nrecords = static_cast<int32_t>(mf_cur->rec_count);
    std::memcpy(buffer, &block, sizeof block);
    return 0;
}

}  // namespace

int memfile_call(int op, int flags, int handle, char* buffer, int length, keydesc*, int key_no,
                 const unsigned char* desc, int) {
    held_signals held;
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
    default:
        return memfile_restore_position(key_no);
    }
}
