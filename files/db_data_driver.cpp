// File type D: a data-only database table, read and written without a key.
#include "files/io.h"
#include "files/local_io.h"

int io_db_data(int op, int flags, int handle, void* buffer, int length, void* keys, int key_no,
               unsigned char* desc, int field_list) {
    int r;
    if (io_forward('D', op, flags, handle, buffer, length, keys, key_no, desc, field_list, &r)) return r;
    return io_rdbms(op, flags, handle, buffer, length, keys, 0, desc, field_list);
}
