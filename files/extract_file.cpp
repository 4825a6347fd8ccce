// The extraction file's writer and reader.
#include "files/extract_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Writes the low byte first whatever the host's byte order: 300 (0x012C) becomes 2C 01. Bits above
// the lower 16 are dropped, so callers must keep values in range.
void put_le16(unsigned char* p, int v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
// The bytes FF FF give -1 here and 65535 in the unsigned form. Counts and lengths are read signed,
// so a value with the top bit set fails the reader's "less than 1" checks.
int get_le16s(const unsigned char* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
int get_le16u(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Cuts the text at room and writes neither terminator nor padding; it relies on the target being
// zeroed already.
void put_text(unsigned char* at, const std::string& s, int room) {
    size_t n = s.size() < size_t(room) ? s.size() : size_t(room);
    std::memcpy(at, s.data(), n);
}

// A text that fills its whole field has no terminator, so the scan is also bounded by room.
std::string text_at(const unsigned char* p, int room) {
    int n = 0;
    while (n < room && p[n]) ++n;
    return std::string(reinterpret_cast<const char*>(p), size_t(n));
}

// All of n bytes, or -1 with errno.
int write_all(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // A write of zero bytes sets no errno, so one is supplied to keep the promise that -1
            // comes with a reason.
            if (w == 0) errno = EIO;
            return -1;
        }
        p += w;
        n -= size_t(w);
    }
    return 0;
}

// Bytes read up to n (fewer only at the end of the file), or -1 with errno.
ssize_t read_all(int fd, unsigned char* p, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd, p + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // The short count lets the caller tell a clean end (0) from data cut off in the middle.
        if (r == 0) break;
        done += size_t(r);
    }
    return ssize_t(done);
}

}  // namespace

const char* extract_problem_text(int problem) {
    switch (problem) {
    case XF_OK: return "no problem";
    case XF_NO_COLUMNS: return "no output column";
    case XF_TOO_MANY_COLUMNS: return "too many output columns";
    case XF_BAD_COLUMN: return "a column without elements";
    case XF_RECORD_TOO_LONG: return "the output record is too long";
    case XF_BAD_MAGIC: return "not an extraction file";
    case XF_BAD_FIELD_COUNT: return "invalid field count";
    case XF_BAD_RECORD_LENGTH: return "invalid record length";
    case XF_BAD_DESCRIPTOR: return "invalid field descriptor";
    case XF_SHORT_FILE: return "the file ends inside its header";
    case XF_SHORT_RECORD: return "the file ends inside a record";
    case XF_IO_ERROR: return "read or write error";
    }
    return "unknown problem";
}

// Places the columns one after another and sets the record length: 3 elements of 4 bytes and then
// 1 of 10 give offsets 0 and 12 and length 22. Offsets and length are filled in even when a
// problem is returned, and a bad column is reported ahead of the other problems.
int extract_assign_offsets(extract_layout& layout, int max_record_length) {
    // The sum is kept in a wide integer: the file's 16-bit word must never see a wrapped length.
    long offset = 0;
    int problem = XF_OK;
    for (extract_column& c : layout.columns) {
        if (c.occurs < 1 || c.element_length < 1) problem = problem ? problem : XF_BAD_COLUMN;
        // Clamped so that the value still fits the file's signed 16-bit word; a layout that
        // reaches the clamp is refused below as too long.
        c.offset = offset <= INT16_MAX ? int(offset) : INT16_MAX;
        offset += long(c.occurs > 0 ? c.occurs : 0) * (c.element_length > 0 ? c.element_length : 0);
    }
    layout.record_length = offset <= INT16_MAX ? int(offset) : INT16_MAX;
    if (problem) return problem;
    if (layout.columns.empty()) return XF_NO_COLUMNS;
    if (layout.columns.size() > size_t(XF_MAX_FIELDS)) return XF_TOO_MANY_COLUMNS;
    if (offset > max_record_length || offset > INT16_MAX) return XF_RECORD_TOO_LONG;
    return XF_OK;
}

// Expects a layout whose offsets and record length are already assigned; nothing is checked here.
// The vector starts zeroed, which supplies the padding that put_text leaves out.
std::vector<unsigned char> extract_header_bytes(const extract_layout& layout) {
    std::vector<unsigned char> b(size_t(XF_HEADER_SIZE) + size_t(XF_DESC_SIZE) * layout.columns.size(), 0);
    put_le16(&b[XFH_MAGIC], XF_MAGIC);
    put_le16(&b[XFH_FIELD_COUNT], int(layout.columns.size()));
    // The count stays 0, which the reader takes as "read to the end of the file", so the writer
    // never has to come back to the header.
    put_le16(&b[XFH_RECORD_COUNT], 0);
    put_le16(&b[XFH_RESERVED1], 0);
    put_le16(&b[XFH_RECORD_LENGTH], layout.record_length);
    put_le16(&b[XFH_RESERVED2], 0);
    unsigned char* d = b.data() + XF_HEADER_SIZE;
    for (const extract_column& c : layout.columns) {
        put_text(d + XFD_NAME, c.name, XFD_NAME_SIZE);
        put_le16(d + XFD_OCCURS, c.occurs);
        put_le16(d + XFD_SIZE_WORD, c.size_word);
        put_le16(d + XFD_ELEMENT_LENGTH, c.element_length);
        d[XFD_TYPE] = static_cast<unsigned char>(c.type);
        d[XFD_DECLARED_TYPE] = static_cast<unsigned char>(c.declared_type);
        put_text(d + XFD_HEADING, c.name, XFD_NAME_SIZE);
        // One byte less than the field, so a title always ends in a zero; a name may fill its
        // field completely.
        put_text(d + XFD_TITLE, c.title, XFD_TITLE_SIZE - 1);
        put_le16(d + XFD_OFFSET, c.offset);
        d += XF_DESC_SIZE;
    }
    return b;
}

extract_writer::~extract_writer() { close(); }

// The writer takes over fd, also when writing the header fails, so the caller must not close it.
// The descriptor must allow truncation and seeking: existing content is discarded and the header
// starts at byte 0.
int extract_writer::open_fd(int fd, const extract_layout& layout) {
    close();
    if (fd < 0) return -1;
    fd_.reset(fd);
    record_length_ = layout.record_length;
    std::vector<unsigned char> head = extract_header_bytes(layout);
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0 || write_all(fd, head.data(), head.size()) != 0)
        return -1;
    return 0;
}

int extract_writer::create(const char* path, const extract_layout& layout) {
    int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    return open_fd(fd, layout);
}

// record must supply at least the record length fixed when the file was opened.
int extract_writer::write_record(const unsigned char* record) {
    if (!fd_) {
        errno = EBADF;
        return -1;
    }
    return write_all(fd_.get(), record, size_t(record_length_));
}

// The result is passed on because a failure to store written data may only show up at close.
int extract_writer::close() { return fd_.close(); }

extract_reader::~extract_reader() { close(); }

void extract_reader::close() { fd_.reset(); }

// Checks the header and every descriptor before any record is read. The return value is also kept
// in problem_, and on failure the file is closed, so next then returns 0.
int extract_reader::open(const char* path, int max_record_length) {
    close();
    layout_ = {};
    records_read_ = 0;
    problem_ = XF_OK;
    auto fail = [this](int p) {
        // Closing may alter errno, which the caller needs to explain XF_IO_ERROR.
        int keep = errno;
        close();
        errno = keep;
        problem_ = p;
        return p;
    };
    fd_.reset(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd_) return fail(XF_IO_ERROR);
    unsigned char h[XF_HEADER_SIZE];
    ssize_t n = read_all(fd_.get(), h, sizeof h);
    if (n < 0) return fail(XF_IO_ERROR);
    if (n < XF_HEADER_SIZE) return fail(XF_SHORT_FILE);
    if (get_le16u(h + XFH_MAGIC) != XF_MAGIC) return fail(XF_BAD_MAGIC);
    int fields = get_le16s(h + XFH_FIELD_COUNT);
    if (fields < 1 || fields > XF_MAX_FIELDS) return fail(XF_BAD_FIELD_COUNT);
    int length = get_le16s(h + XFH_RECORD_LENGTH);
    if (length < 1 || length > max_record_length) return fail(XF_BAD_RECORD_LENGTH);
    // The record count is the one 16-bit word at its offset; the word after it is reserved.
    int count = get_le16s(h + XFH_RECORD_COUNT);
    // Zero or a negative count means the number is not known, and next then reads until the file
    // ends.
    layout_.record_count = count > 0 ? count : 0;
    layout_.record_length = length;
    unsigned char d[XF_DESC_SIZE];
    long next_offset = 0;
    for (int i = 0; i < fields; ++i) {
        n = read_all(fd_.get(), d, sizeof d);
        if (n < 0) return fail(XF_IO_ERROR);
        if (n < XF_DESC_SIZE) return fail(XF_SHORT_FILE);
        extract_column c;
        c.name = text_at(d + XFD_NAME, XFD_NAME_SIZE);
        c.occurs = get_le16s(d + XFD_OCCURS);
        c.size_word = static_cast<uint16_t>(get_le16u(d + XFD_SIZE_WORD));
        c.element_length = get_le16s(d + XFD_ELEMENT_LENGTH);
        c.type = static_cast<char>(d[XFD_TYPE]);
        c.declared_type = static_cast<char>(d[XFD_DECLARED_TYPE]);
        c.title = text_at(d + XFD_TITLE, XFD_TITLE_SIZE);
        c.offset = get_le16s(d + XFD_OFFSET);
        // The columns tile the record in order: a descriptor that points elsewhere would let a
        // reader take bytes from outside the record.
        if (c.occurs < 1 || c.element_length < 1 || c.offset != next_offset)
            return fail(XF_BAD_DESCRIPTOR);
        next_offset += long(c.occurs) * c.element_length;
        // Tested after each column, so no accepted column reaches past the record.
        if (next_offset > length) return fail(XF_BAD_DESCRIPTOR);
        layout_.columns.push_back(std::move(c));
    }
    // The columns must also fill the record: with length 22, columns of 12 and 10 bytes pass,
    // while 12 and 8 end at 20 and are refused.
    if (next_offset != length) return fail(XF_BAD_DESCRIPTOR);
    return XF_OK;
}

// Returns 1 with a record, 0 at the end and -1 on an error, with the cause in problem_. A reader
// that is not open also answers 0.
int extract_reader::next(std::vector<unsigned char>& record) {
    if (!fd_) return 0;
    if (layout_.record_count > 0 && records_read_ >= layout_.record_count) return 0;
    record.assign(size_t(layout_.record_length), 0);
    ssize_t n = read_all(fd_.get(), record.data(), record.size());
    if (n < 0) {
        problem_ = XF_IO_ERROR;
        return -1;
    }
    // A file that stops exactly between records is a normal end, even if the header announced
    // more; only a partly filled record is an error.
    if (n == 0) return 0;
    if (n < layout_.record_length) {
        problem_ = XF_SHORT_RECORD;
        return -1;
    }
    ++records_read_;
    return 1;
}
