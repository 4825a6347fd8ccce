// Records of memory files: the record cache, the work file it spills to, the free list.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/work_files.h"
#include "format/bigendian.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/tempfile.h"
#include "records/obj_layer.h"
#include "records/obj_open.h"
#include "records/mf_store.h"

// Keeps the records of the selected memory file in a list of buffers ordered newest to oldest,
// with by_recno leading from a record number to its buffer. When the buffer limit is reached, the
// oldest unpinned buffer is reused, and its changed bytes first go to a mapped temporary work
// file, made at the first spill. A read looks in the buffers, then in the work file. Deleted
// records form a chain through their own first four bytes, and new records take from it before a
// new number is given. Most entry points work on mf_cur, so it must be selected first.
memfile* mf_cur = nullptr;
mf_inst* mf_cur_inst = nullptr;
uint32_t mf_use_clock = 0;

// The reset runs before the fatal error so that the work file is erased too; errno is kept aside
// because the reset's own calls may change it.
void* mf_alloc(size_t n) {
    void* p = std::calloc(1, n);
    if (p) return p;
    int e = errno;
    if (mf_cur) mf_reset(mf_cur);
    errno = e;
    fatal_error("Can't allocate memory (errno=%d)", e);
}

namespace {

void stamp(mf_buffer* b) { b->stamp = ++mf_use_clock; }

void unlink_buffer(memfile* mf, mf_buffer* b) {
    (b->prev ? b->prev->next : mf->head) = b->next;
    (b->next ? b->next->prev : mf->tail) = b->prev;
    b->next = b->prev = nullptr;
}

// The old head must get its back link before mf->head is overwritten; in an empty list, b becomes
// the tail as well.
void push_head(memfile* mf, mf_buffer* b) {
    b->prev = nullptr;
    b->next = mf->head;
    (mf->head ? mf->head->prev : mf->tail) = b;
    mf->head = b;
}

void set_slot(memfile* mf, uint32_t recno, mf_buffer* b) {
    // At least doubles, so that numbers given one by one rarely cause a resize: from empty, record
    // 1 makes 2 slots and record 2 makes 4.
    if (recno >= mf->by_recno.size()) mf->by_recno.resize(std::max<size_t>(recno + 1, mf->by_recno.size() * 2), nullptr);
    mf->by_recno[recno] = b;
}

// Record numbers start at 1, so with a length of 100 record 3 lies at 200. Zero must not come
// here, since the subtraction would wrap.
size_t record_offset(const memfile* mf, uint32_t recno) { return size_t(recno - 1) * mf->reclen; }

// Maps the open work file anew over `size` bytes.
int map_work(memfile* mf, size_t size) {
    if (mf->work_map) munmap(mf->work_map, mf->work_size);
    mf->work_map = nullptr;
    mf->work_size = 0;
    // An empty file cannot be mapped; it stays at size 0 until grow_work gives it space.
    if (size == 0) return 0;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, mf->work_fd, 0);
    if (p == MAP_FAILED) {
        iserrno = errno;
        return -1;
    }
    mf->work_map = static_cast<unsigned char*>(p);
    mf->work_size = size;
    return 0;
}

// Makes the work file hold at least `needed` bytes. The space is allocated on disk first, so a
// full disk is an error here and never a fault when the mapped bytes are written.
int grow_work(memfile* mf, size_t needed) {
    if (needed <= mf->work_size) return 0;
    // With a length of 100, a first spill of record 3 needs 300 bytes and gets 6400; record 65
    // then needs 6500 and gets 12800.
    size_t size = std::max({needed, mf->work_size * 2, size_t(64) * mf->reclen});
    int e = posix_fallocate(mf->work_fd, 0, static_cast<off_t>(size));
    // posix_fallocate returns its error number and does not set errno. The old mapping is still in
    // place here.
    if (e) {
        iserrno = e;
        return -1;
    }
    return map_work(mf, size);
}

}  // namespace

int mf_open_work() {
    memfile* mf = mf_cur;
    if (mf->work_fd >= 0) return 0;
    int tries = 1;
    for (;;) {
        int fd;
        if (mf->work_name.empty()) {
            // A private name: created exclusively, owner read and write only.
            std::string name = std::string(temp_dir()) + "/MEMXXXXXX";
            // mkostemp fills in the name in place, so each try starts from a fresh template.
            fd = mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0) {
                mf->work_name = name;
                work_file_made(name.c_str());
            }
        } else {
            // The name outlives a close, so reopening finds the records spilled earlier.
            fd = open(mf->work_name.c_str(), O_RDWR | O_CLOEXEC);
        }
        if (fd >= 0) {
            struct stat st {};
            mf->work_fd = fd;
            if (map_work(mf, fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0) == 0) return 0;
            mf_close_work(mf);
            return -1;
        }
        // Out of descriptors, it tries again only while free_file_slot reports success.
        if (errno == EMFILE && free_file_slot(tries--, 0)) continue;
        iserrno = errno;
        return -1;
    }
}

void mf_close_work(memfile* mf) {
    if (mf->work_map) munmap(mf->work_map, mf->work_size);
    mf->work_map = nullptr;
    mf->work_size = 0;
    if (mf->work_fd >= 0) close(mf->work_fd);
    mf->work_fd = -1;
}

mf_buffer* mf_get_buffer() {
    memfile* mf = mf_cur;
    mf_buffer* victim = nullptr;
    for (mf_buffer* b = mf->tail; b; b = b->prev)  // the list runs newest to oldest stamp
        if (!b->pinned) {
            victim = b;
            break;
        }
    // When every buffer is pinned, the list grows past its limit rather than fail.
    if (mf->buffer_count < mf->buffer_limit || !victim) {
        auto b = static_cast<mf_buffer*>(mf_alloc(sizeof(mf_buffer) + mf->reclen));
        push_head(mf, b);
        ++mf->buffer_count;
        stamp(b);
        return b;
    }
    // A clean buffer is dropped without a write. If the write-back fails, the victim keeps its
    // record, slot and dirty mark, so nothing is lost.
    if (victim->dirty && victim->recno) {
        if (mf->work_fd < 0 && mf_open_work() < 0) return nullptr;
        mf->stamp = io_use_clock++;
        size_t at = record_offset(mf, victim->recno);
        if (grow_work(mf, at + mf->reclen) < 0) return nullptr;
        std::memcpy(mf->work_map + at, mf_data(victim), mf->reclen);
    }
    if (victim->recno) mf->by_recno[victim->recno] = nullptr;
    // The buffer now belongs to no record but still has the old bytes; the caller sets the number
    // and the slot.
    victim->recno = 0;
    victim->dirty = 0;
    stamp(victim);
    unlink_buffer(mf, victim);
    push_head(mf, victim);
    return victim;
}

namespace {

// A record number given so far; else false with 111.
bool record_given(const memfile* mf, uint32_t recno) {
    if (recno != 0 && recno <= mf->rec_count) return true;
    iserrno = ISE_NO_RECORD;
    return false;
}

// The record's buffer, made the newest, or null when it has none.
mf_buffer* take_buffered(memfile* mf, uint32_t recno) {
    if (recno >= mf->by_recno.size() || !mf->by_recno[recno]) return nullptr;
    mf_buffer* b = mf->by_recno[recno];
    stamp(b);
    if (b != mf->head) {
        unlink_buffer(mf, b);
        push_head(mf, b);
    }
    return b;
}

// The bytes of an unbuffered record in the work file (opened when closed), or null with iserrno.
const unsigned char* in_work_file(memfile* mf, uint32_t recno) {
    if (mf->work_fd < 0 && mf_open_work() < 0) return nullptr;
    mf->stamp = io_use_clock++;
    size_t at = record_offset(mf, recno);
    // With 6400 bytes and a length of 100, record 64 ends exactly at the limit and passes, while
    // record 65 is refused.
    if (at + mf->reclen > mf->work_size) {  // a short read
        iserrno = ISE_NO_RECORD;
        return nullptr;
    }
    return mf->work_map + at;
}

}  // namespace

mf_buffer* mf_load_record(uint32_t recno) {
    memfile* mf = mf_cur;
    if (!record_given(mf, recno)) return nullptr;
    if (mf_buffer* b = take_buffered(mf, recno)) return b;
    mf_buffer* b = mf_get_buffer();
    if (!b) return nullptr;
    const unsigned char* bytes = in_work_file(mf, recno);  // after the buffer: its write-back may remap
    if (!bytes) return nullptr;
    std::memcpy(mf_data(b), bytes, mf->reclen);
    // Numbered only after the copy: had the bytes been missing, the buffer would stay in the list
    // as an empty one, free for reuse.
    b->recno = recno;
    mf->by_recno[recno] = b;  // every record number given has its slot
    return b;
}

// The caller keeps n within the record length.
int mf_read_record(uint32_t recno, void* to, int n) {
    memfile* mf = mf_cur;
    if (!record_given(mf, recno)) return -1;
    const unsigned char* bytes;
    if (mf_buffer* b = take_buffered(mf, recno)) bytes = mf_data(b);
    else if (!(bytes = in_work_file(mf, recno))) return -1;
    std::memcpy(to, bytes, n);
    return 0;
}

// The pointer leads into a buffer, so it holds only until that buffer is reused or freed.
const unsigned char* mf_probe_record(uint32_t recno) {
    memfile* mf = mf_cur;
    if (recno && recno <= mf->rec_count && recno < mf->by_recno.size())
        if (mf_buffer* b = mf->by_recno[recno]) return mf_data(b);
    mf_buffer* b = mf_load_record(recno);
    return b ? mf_data(b) : nullptr;
}

bool mf_record_present_opening(uint32_t recno) {
    memfile* mf = mf_cur;
    int saved = iserrno;
    if (mf_open_work() < 0) return false;
    // A successful open leaves the caller's iserrno as it was; a failed one leaves its own error.
    iserrno = saved;
    return record_offset(mf, recno) + mf->reclen <= mf->work_size;
}

// The free list and rec_count change only once a buffer is at hand, so a failure gives away no
// number. The buffer is not marked dirty here; the caller does that after filling it, or eviction
// would drop the contents.
mf_buffer* mf_new_record() {
    memfile* mf = mf_cur;
    if (mf->free_head) {
        mf_buffer* b = mf_load_record(mf->free_head);
        if (!b) return nullptr;
        mf->free_head = static_cast<uint32_t>(get_be32(mf_data(b)));
        return b;
    }
    mf_buffer* b = mf_get_buffer();
    if (!b) return nullptr;
    b->recno = ++mf->rec_count;
    set_slot(mf, b->recno, b);
    return b;
}

void mf_free_record(mf_buffer* b) {
    memfile* mf = mf_cur;
    // Pinned so that no buffer request during the key removal can reuse b; mf_chain_free unpins
    // it. The keys go first, because chaining overwrites the start of the record.
    b->pinned = 1;
    for (int i = 0; i < mf->key_count; ++i) mf_remove_key(b->recno, i);
    mf_chain_free(b);
}

// With 2 at the head, freeing record 5 writes 2 into its first bytes and makes 5 the head; the
// next new record takes 5 and puts 2 back. The dirty mark carries the link to the work file on
// eviction.
void mf_chain_free(mf_buffer* b) {
    memfile* mf = mf_cur;
    put_be32(mf_data(b), static_cast<int32_t>(mf->free_head));
    mf->free_head = b->recno;
    b->dirty = 1;
    b->pinned = 0;
}

// Changed records are discarded, not written back.
void mf_free_buffers(memfile* mf) {
    for (mf_buffer* b = mf->head; b;) {
        mf_buffer* n = b->next;
        std::free(b);
        b = n;
    }
    mf->head = mf->tail = nullptr;
    mf->buffer_count = 0;
    mf->by_recno.clear();
    mf->by_recno.shrink_to_fit();
}

void mf_reset(memfile* mf) {
    if (mf_level* lv = mf_current_level(false))
        for (mf_inst* i = lv->insts; i; i = i->next)
            if (i->mf == mf) {
                // Instances let go of their leaves before the trees are freed, and mf_unpend
                // counts unsettled down, so this comes before that count is zeroed. They stay
                // open, placed before the first record.
                mf_unpend(i);
                i->leaf = nullptr;
                i->recno = 0;
                i->pos = 0;
                i->state = MF_BEFORE;
            }
    for (mf_node*& r : mf->roots) {
        mf_free_tree(r);
        r = nullptr;
    }
    for (mf_hash& h : mf->hashes) mf_hash_clear(h);
    mf->unsettled = 0;
    mf_free_buffers(mf);
    mf->rec_count = 0;
    mf->free_head = 0;
    mf_close_work(mf);
    if (!mf->work_name.empty()) work_file_erase(mf->work_name.c_str());
    // Without a name, the next spill creates a new work file.
    mf->work_name.clear();
}
