// Reading and writing an operations table file: the operation area (header first) followed
// directly by the data area, each rounded up to a multiple of 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/op_layout.h"

struct op_table_image {
    std::vector<unsigned char> op;    // operation area with the 95-byte header, rounded length
    std::vector<unsigned char> data;  // data area, rounded length
};

enum op_file_status : int {
    OPFILE_OK = 0,
    OPFILE_OPEN = -1,     // the file cannot be opened or read (errno tells why)
    OPFILE_SHORT = -2,    // shorter than the header or than the lengths it gives
    OPFILE_MAGIC = -3,    // header bytes 33-36 are not 0D 0A FF 0A
    OPFILE_LENGTH = -4,   // operation area not longer than the header
    OPFILE_VERSION = -5,  // version outside 3 to 7
    OPFILE_WRITE = -6,    // the file cannot be written (errno tells why)
};

// n rounded up to the next multiple of 8 (a multiple stays).
constexpr uint32_t op_round(uint32_t n) { return (n + 7u) & ~7u; }

// Checks a header, in this order: magic, operation-area length above 95, (when file_size is not
// 0) both areas inside a file of that size, version 3 to 7. OPFILE_OK or the first failing
// status; OPFILE_VERSION therefore means that everything else is sound.
int op_header_check(const unsigned char* header, size_t file_size);
// A table version that readers accept.
constexpr bool op_version_ok(int version) { return version >= OP_VERSION_MIN && version <= OP_VERSION_MAX; }

// Reads and checks a whole table. OPFILE_OK, else the status and `out` left empty.
int op_file_read(const char* path, op_table_image& out);

// The step at which a write failed.
enum op_write_step : int {
    OPW_NONE = 0,
    OPW_REMOVE = 1,     // an old work file of the given name cannot be removed
    OPW_CREATE = 2,     // the work file cannot be created
    OPW_OP_AREA = 3,    // writing the operation area failed
    OPW_DATA_AREA = 4,  // writing the data area failed
    OPW_CLOSE = 5,      // closing the work file failed
    OPW_RENAME = 6,     // the work file cannot be renamed over the table
};
struct op_write_report {
    int step = OPW_NONE;  // where it failed
    int error = 0;        // errno of that step (ENOSPC for a write that wrote nothing)
    uint64_t bytes = 0;   // bytes written to the work file
};

// Writes a table: op_len bytes of operation area (header first) and data_len bytes of data area,
// each padded with zero bytes to a multiple of 8; the rounded lengths are stored in header bytes
// 51-58 of the file (and of `op`). The table goes to a work file that is renamed over the path
// once complete: the file named `temp` (an old one is removed first, then it is made anew, never
// through a link, with mode 0666 less the umask), or with temp null a private file made beside
// the path and then given the same mode. On any failure the work file is removed and the file at the path is left as it was.
// OPFILE_OK or OPFILE_WRITE, with errno and (when asked) the report telling why.
int op_file_write(const char* path, unsigned char* op, uint32_t op_len, const unsigned char* data,
                  uint32_t data_len, const char* temp = nullptr, op_write_report* report = nullptr);

// A short English text for a status.
const char* op_file_status_text(int status);
