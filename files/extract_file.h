// The extraction file: the result rows of one query, handed from the query runner to a
// formatter. A 12-byte header, one 160-byte descriptor per output column, then the records, with
// nothing between them. Its 16-bit structural words are little-endian (the one file of the system
// whose words are not big-endian); the values inside the records keep their usual storage forms.
// The writer and every reader use this one definition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fd/unique_fd.h"

// Header (12 bytes).
enum : int {
    XFH_MAGIC = 0,        // 9029
    XFH_FIELD_COUNT = 2,  // descriptors that follow, signed
    XFH_RECORD_COUNT = 4, // 0 as written; when positive, a reader reads no more records than this
    XFH_RESERVED1 = 6,    // 0
    XFH_RECORD_LENGTH = 8,// bytes of every record, signed
    XFH_RESERVED2 = 10,   // 0
    XF_HEADER_SIZE = 12,
};

// Field descriptor (160 bytes), one per output column.
enum : int {
    XFD_NAME = 0,          // the column's name, NUL-padded (30 characters fill it, no NUL)
    XFD_NAME_SIZE = 30,
    XFD_OCCURS = 30,       // elements
    XFD_SIZE_WORD = 32,    // the column's size word
    XFD_ELEMENT_LENGTH = 34,// bytes per element
    XFD_TYPE = 36,         // type letter of the stored value
    XFD_DECLARED_TYPE = 37,// type letter of the dictionary field; 0 for a calculated column
    XFD_HEADING = 38,      // the name again, NUL-padded; its last byte is always 0
    XFD_HEADING_SIZE = 40,
    XFD_TITLE = 78,        // the dictionary's description, NUL-padded; its last byte is always 0
    XFD_TITLE_SIZE = 80,
    XFD_OFFSET = 158,      // offset of the column's first element in a record
    XF_DESC_SIZE = 160,
};

constexpr int XF_MAGIC = 9029;
constexpr int XF_MAX_FIELDS = 50;         // what the formatters accept
constexpr int XF_MAX_RECORD_LENGTH = 5000;// the list formatter's limit
constexpr int XF_MAX_RECORD_LENGTH_RPT = 4999;  // the report-writer formatter's limit

// One output column.
struct extract_column {
    std::string name;         // empty for an unnamed calculated column (at most 30 kept)
    int occurs = 1;
    uint16_t size_word = 0;
    int element_length = 0;
    char type = 'A';
    char declared_type = 0;   // 0 for a calculated column
    std::string title;        // at most 79 kept
    int offset = 0;           // set by extract_assign_offsets, or read from the file
};

struct extract_layout {
    std::vector<extract_column> columns;
    int record_length = 0;
    int record_count = 0;     // from the header: 0 (read to the end of the file) or a limit
};

// What a layout check or a read found wrong.
enum extract_problem : int {
    XF_OK = 0,
    XF_NO_COLUMNS,        // no output column
    XF_TOO_MANY_COLUMNS,  // more than XF_MAX_FIELDS
    XF_BAD_COLUMN,        // occurs or element length below 1
    XF_RECORD_TOO_LONG,   // record length above the limit (or beyond 16 bits)
    XF_BAD_MAGIC,
    XF_BAD_FIELD_COUNT,
    XF_BAD_RECORD_LENGTH,
    XF_BAD_DESCRIPTOR,    // a descriptor's offset or sizes do not tile the record
    XF_SHORT_FILE,        // the header or a descriptor is cut off
    XF_SHORT_RECORD,      // the file ends inside a record
    XF_IO_ERROR,          // see errno
};
// A short English text for a problem (for messages and tests).
const char* extract_problem_text(int problem);

// Lays the columns out in order without gaps (first at 0), sums the record length and checks it
// and the column count against what the formatters accept (max_record_length: the formatter's
// limit). XF_OK, or the problem; the layout is left with its offsets either way.
int extract_assign_offsets(extract_layout& layout, int max_record_length = XF_MAX_RECORD_LENGTH);

// The header and the descriptors of a layout, as the file holds them (record count 0).
std::vector<unsigned char> extract_header_bytes(const extract_layout& layout);

// Writes an extraction file: create (read and write, truncated, mode 0600) and header on open,
// one record per call. Each call answers 0, or -1 with errno set. Closed by close() or when the
// object goes.
class extract_writer {
public:
    extract_writer() = default;
    ~extract_writer();
    extract_writer(const extract_writer&) = delete;
    extract_writer& operator=(const extract_writer&) = delete;

    // Opens the file on a descriptor that the caller made (for example with mkstemp), truncating
    // it; the writer then owns the descriptor. The layout must have passed
    // extract_assign_offsets. -1 when the header cannot be written.
    int open_fd(int fd, const extract_layout& layout);
    // Creates (or truncates) the named file, then as open_fd.
    int create(const char* path, const extract_layout& layout);
    // One record of record-length bytes.
    int write_record(const unsigned char* record);
    int close();
    bool is_open() const { return bool(fd_); }
    int fd() const { return fd_.get(); }

private:
    unique_fd fd_;
    int record_length_ = 0;
};

// Reads an extraction file: the header and the descriptors on open, refusing a damaged header;
// then one record per call.
class extract_reader {
public:
    extract_reader() = default;
    ~extract_reader();
    extract_reader(const extract_reader&) = delete;
    extract_reader& operator=(const extract_reader&) = delete;

    // XF_OK, or the problem (XF_IO_ERROR with errno when the file cannot be opened or read).
    // max_record_length: the reader's own limit (XF_MAX_RECORD_LENGTH or ..._RPT).
    int open(const char* path, int max_record_length = XF_MAX_RECORD_LENGTH);
    const extract_layout& layout() const { return layout_; }
    // 1 with a record, 0 at the end (of the file, or of the header's record count), or -1 with
    // the problem in problem() (a record cut off by the end of the file, a read error).
    int next(std::vector<unsigned char>& record);
    int problem() const { return problem_; }
    void close();

private:
    unique_fd fd_;
    extract_layout layout_;
    int records_read_ = 0;
    int problem_ = XF_OK;
};
