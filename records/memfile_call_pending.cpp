// Least body until the real one lands: the file type table's M entry forwards to the memory
// file driver until that driver takes the common signature of files/io.h.
#include "files/io.h"
#include "records/memfile.h"

int memfile_call(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
                 unsigned char* desc, int field_list) {
    return memfile_call(op, flags, handle, static_cast<char*>(buffer), length, static_cast<keydesc*>(keys),
                        key_no, static_cast<const unsigned char*>(desc), field_list);
}
