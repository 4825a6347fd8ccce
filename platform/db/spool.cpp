/*
 * Keeps rows in order between a put and a later take, in up to three places: a deque in memory, a
 * temporary file, and a second deque for when the file fails. A put uses memory only while the
 * other two are empty, and a take empties memory, then the file, then the late rows, which keeps
 * the order of arrival. Puts and takes may alternate: the one stream moves between its end for
 * writing and read_at_ for reading, and writing_ tells which of the two it is set for.
 */
#include "platform/db/spool.h"

#include "platform/fd/unique_fd.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Counts the strings' capacity, which does not change while a row sits in the deque, so take
// subtracts exactly what put added for the stored copy.
size_t row_bytes(const db_row& row) {
    size_t n = sizeof(db_row);
    for (auto& v : row) n += sizeof(db_value) + v.s.capacity();
    return n;
}

// An unlinked temporary file (mode 0600) open for reading and writing, or null.
FILE* temp_file() {
    const char* dir = std::getenv("TMPDIR");
    std::string name = std::string(dir && *dir ? dir : "/tmp") + "/tvxrowsXXXXXX";
    unique_fd fd(mkstemp(name.data()));
    if (!fd) return nullptr;
    unlink(name.c_str());
    FILE* f = fdopen(fd.get(), "w+b");
    if (f) fd.release();  // the stream owns it now
    return f;
}

bool put_bytes(FILE* f, const void* p, size_t n) { return std::fwrite(p, 1, n, f) == n; }
bool get_bytes(FILE* f, void* p, size_t n) { return std::fread(p, 1, n, f) == n; }

}  // namespace

db_spool::~db_spool() {
    if (file_) std::fclose(file_);
}

void db_spool::put(const db_row& row) {
    // The budget is tested before the row is added, so the last row let into memory may run past
    // it: at 262143 bytes one more row of whatever size still goes in.
    if (file_rows_ == 0 && late_.empty() && memory_bytes_ < memory_budget) {
        memory_.push_back(row);
        memory_bytes_ += row_bytes(memory_.back());
        return;
    }
    // After one failure the file gets no more rows, so a row cut short stays last in it;
    // file_rows_ does not count that row and it is never read.
    if (file_failed_ || !to_file(row)) {
        file_failed_ = true;
        late_.push_back(row);
    }
}

// A row in the file: the count of values, then each value's kind and its bytes.
bool db_spool::to_file(const db_row& row) {
    if (!file_) {
        file_ = temp_file();
        if (!file_) return false;
        read_at_ = 0;
        writing_ = true;
    }
    if (!writing_) {
        // Reading left the position inside the file, where a write would land on rows not yet
        // taken.
        if (fseeko(file_, 0, SEEK_END) != 0) return false;
        writing_ = true;
    }
    uint32_t n = static_cast<uint32_t>(row.size());
    if (!put_bytes(file_, &n, sizeof n)) return false;
    for (auto& v : row) {
        unsigned char kind = static_cast<unsigned char>(v.kind);
        if (!put_bytes(file_, &kind, 1)) return false;
        bool ok = true;
        switch (v.kind) {
        case db_value::null: break;
        case db_value::integer: ok = put_bytes(file_, &v.i, sizeof v.i); break;
        case db_value::real: ok = put_bytes(file_, &v.d, sizeof v.d); break;
        // Byte 0 of a VARNUM counts the bytes after it: with 3 there, 4 bytes are written.
        case db_value::varnum: ok = put_bytes(file_, v.vn, v.vn[0] + 1u); break;
        default: {
            uint32_t len = static_cast<uint32_t>(v.s.size());
            ok = put_bytes(file_, &len, sizeof len) && put_bytes(file_, v.s.data(), len);
            break;
        }
        }
        if (!ok) return false;
    }
    ++file_rows_;
    return true;
}

int db_spool::from_file(db_row& row) {
    if (writing_) {
        if (std::fflush(file_) != 0 || fseeko(file_, read_at_, SEEK_SET) != 0) return DBE_OTHER;
        writing_ = false;
    }
    uint32_t n;
    if (!get_bytes(file_, &n, sizeof n)) return DBE_OTHER;
    row.resize(n);
    for (auto& v : row) {
        unsigned char kind;
        if (!get_bytes(file_, &kind, 1) || kind > db_value::varnum) return DBE_OTHER;
        v.kind = static_cast<db_value::kind_t>(kind);
        bool ok = true;
        switch (v.kind) {
        case db_value::null: break;
        case db_value::integer: ok = get_bytes(file_, &v.i, sizeof v.i); break;
        case db_value::real: ok = get_bytes(file_, &v.d, sizeof v.d); break;
        case db_value::varnum:
            // The count is checked before it is used, so that it and the bytes after it stay
            // within vn.
            ok = get_bytes(file_, v.vn, 1) && v.vn[0] < sizeof v.vn &&
                 get_bytes(file_, v.vn + 1, v.vn[0]);
            break;
        default: {
            uint32_t len;
            ok = get_bytes(file_, &len, sizeof len);
            if (ok) {
                v.s.resize(len);
                ok = get_bytes(file_, v.s.data(), len);
            }
            break;
        }
        }
        if (!ok) return DBE_OTHER;
    }
    // A put may move the stream before the next take, so the place is kept here.
    read_at_ = ftello(file_);
    if (--file_rows_ == 0) {
        // all taken: the disk space goes back at once
        std::fclose(file_);
        file_ = nullptr;
    }
    return 0;
}

int db_spool::take(db_row& row) {
    if (!memory_.empty()) {
        memory_bytes_ -= row_bytes(memory_.front());
        row = std::move(memory_.front());
        memory_.pop_front();
        return 0;
    }
    if (file_rows_ > 0) {
        // from_file closes the file only after a success, so on an error it is still open here.
        if (int e = from_file(row)) {
            // what the file still held is lost: the result ends with the error
            std::fclose(file_);
            file_ = nullptr;
            file_rows_ = 0;
            late_.clear();
            return e;
        }
        return 0;
    }
    if (!late_.empty()) {
        row = std::move(late_.front());
        late_.pop_front();
        return 0;
    }
    return DBE_NO_DATA;
}
