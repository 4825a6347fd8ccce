// Reading and writing an operations table file: the operation area (header first) followed
// directly by the data area, each rounded up to a multiple of 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Checks a header: magic, operation-area length above 95, version 3 to 7, and (when file_size is
// not 0) that both areas lie inside a file of that size. OPFILE_OK or the failing status.
int op_header_check(const unsigned char* header, size_t file_size);

// Reads and checks a whole table. OPFILE_OK, else the status and `out` left empty.
int op_file_read(const char* path, op_table_image& out);

// Writes a table: op_len bytes of operation area (header first) and data_len bytes of data area,
// each padded with zero bytes to a multiple of 8; the rounded lengths are stored in header bytes
// 51-58 of the file (and of `op`). The file is written beside the path and renamed into place.
int op_file_write(const char* path, unsigned char* op, uint32_t op_len, const unsigned char* data,
                  uint32_t data_len);

// A short English text for a status.
const char* op_file_status_text(int status);
