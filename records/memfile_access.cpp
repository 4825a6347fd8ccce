// The driver of file type M: its numbered operations on the memory files of the current level,
// and record access through an instance: reads, positioning, write, rewrite, delete, positions.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/io.h"
#include "foundation/iserrno.h"
#include "foundation/signals.h"
#include "foundation/tempfile.h"
#include "records/memfile.h"
#include "records/mf_store.h"
#include "records/obj_driver.h"

namespace {

// Bytes moved between the caller's buffer and a record.
int transfer_length(const memfile* mf, int length) {
    return length > 0 ? std::min<int>(length, mf->reclen) : mf->data_len;
}

void note_position(uint32_t recno) {
    std::memset(pos_block, 0, sizeof pos_block);
    std::memcpy(pos_block, &recno, sizeof recno);
}

// Makes key_no the index in use; false (102) for a key number no memory file has.
bool valid_key(int key_no) {
    if (key_no < 0 || key_no > mf_max_keys) {
        iserrno = ISE_BAD_ARG;
        return false;
    }
    return true;
}

bool stands_on_record(const mf_inst* i) { return i->state == MF_ON && i->recno; }

// A read's end on the entry the instance stands on (its record number set): the record copied
// out and its position noted.
int read_entry(const mf_inst* i, char* buffer, int length) {
    if (mf_read_record(i->recno, buffer, transfer_length(i->mf, length)) < 0) return -1;
    note_position(i->recno);
    return 0;
}

// The instance placed where a search in the direction given (back) ended (leaf, pos, found): 0,
// or the error number of the positioning, ISE_END or (current asked) ISE_NO_RECORD.
[[gnu::always_inline]] inline int place_found(mf_inst* i, int flags, bool back, mf_node* leaf, int found, int pos) {
    bool above = false;
    if (leaf && pos == leaf->count) {
        if (leaf->next) {
            leaf = leaf->next;
            pos = 0;
        } else {
            pos = leaf->count - 1;
            above = true;
            back = true;
        }
    }
    if (!leaf || pos < 0 || pos >= leaf->count) {
        i->leaf = leaf;
        i->pos = 0;
        i->state = MF_BEFORE | MF_LOST;
        i->recno = 0;
        return ISE_END;
    }
    i->leaf = leaf;
    i->pos = pos;
    i->recno = leaf->recs[pos];
    i->state = back && (found || above) ? MF_AFTER : MF_BEFORE;
    return (flags & IOF_CURRENT) && !found ? ISE_NO_RECORD : 0;
}

// The search of a positioning on a key (past the checks of the key number and the tree: the
// index has a root, so its key is one of the file's); in line in the keyed read, which is most reads.
[[gnu::always_inline]] inline int search_key(mf_inst* i, int flags, const char* image) {
    bool back = flags & (IOF_PREV | IOF_AFTER);
    int found = 0, pos = 0;
    auto key = reinterpret_cast<const unsigned char*>(image);
    mf_unpend(i);
    mf_node* leaf = find_leaf(&mf_cur->keys[i->index], key, i->index, back ? MF_LAST : MF_FIRST, &found, &pos);
    if (int e = place_found(i, flags, back, leaf, found, pos)) {
        iserrno = e;
        return -1;
    }
    return 0;
}

// A keyed read through the table of a hashed key (its index has entries): the record of the
// value read, or a miss, the instance's place left to be found (mf_settle) as search_key would
// leave it. The record it reads must be there, as for the search.
[[gnu::always_inline]] inline int read_hashed(mf_inst* i, const mf_key& k, const mf_hash& h, char* buffer,
                                              int length) {
    const mf_keypart& p = k.parts[0];
    int64_t v = mf_stored_int(reinterpret_cast<const unsigned char*>(buffer) + p.offs, p.int_len, p.is_signed);
    uint32_t recno = mf_hash_find(h, v);
    mf_pend(i, v);
    i->recno = recno;
    if (!recno) {
        i->state = MF_BEFORE;
        iserrno = ISE_NO_RECORD;
        read_miss_positioned = true;  // the search would have left it where a positioning puts it
        return -1;
    }
    if (!mf_record_present(recno)) mf_search_record(recno);
    i->state = MF_ON;
    return read_entry(i, buffer, length);
}

}  // namespace

void mf_settle_pending(mf_inst* i) {
    mf_unpend(i);
    memfile* saved = mf_cur;
    mf_cur = i->mf;
    int found = 0, pos = 0;
    mf_node* root = mf_cur->roots[i->index];  // changes to the tree place the instances first: it is there
    mf_node* leaf = root ? mf_find_value(mf_cur->keys[i->index], i->pending_value, root, MF_FIRST, &found, &pos)
                         : nullptr;
    if (place_found(i, IOF_CURRENT, false, leaf, found, pos) == 0) i->state = MF_ON;
    mf_cur = saved;
}

void mf_settle_file(memfile* mf) {
    if (mf_level* lv = mf_current_level(false))
        for (mf_inst* i = lv->insts; i && mf->unsettled; i = i->next)
            if (i->mf == mf) mf_settle(i);  // mf_cur is mf: the selected file
}

namespace {

// The entry of a record whose key a rewrite changes in its bytes but not in its order (texts
// that compare equal may differ: trailing blanks, what follows a NUL). The entry stays where it
// is, but the leaf's low key (at entry 0) and a kept key must hold the new bytes, so that
// later comparisons give what the record's would.
struct same_key_entry {
    mf_node* leaf;
    int pos;
};

same_key_entry entry_to_refresh(mf_inst* i, const mf_key& k, int index, uint32_t recno,
                                const unsigned char* image, const unsigned char* old) {
    same_key_entry e{nullptr, 0};
    unsigned char a[mf_work_area], b[mf_work_area];
    if (k.length > mf_work_area) return e;
    mf_pack_key(k, a, image);
    mf_pack_key(k, b, old);
    if (std::memcmp(a, b, k.length) == 0) return e;
    uint32_t keep = i->recno;
    e.leaf = mf_find_entry(index, &e.pos, recno);  // on the old record, still in its buffer
    i->recno = keep;
    if (e.leaf && !k.kept && e.pos != 0) e.leaf = nullptr;  // nothing kept for it
    return e;
}

// An entry a write or rewrite inserted: where the insertion put it (set only for the indexes
// that took one).
struct made_entry {
    mf_node* leaf;
    int pos;
};

// Takes out the entries of record recno made in the indexes below count (those marked in which,
// or all without it) before an insertion was refused, each at the place its insertion gave it:
// among texts that compare equal without being alike a search by the key need not lead back
// there. Each index took one insertion, so the places still hold.
void take_back(const made_entry* made, const bool* which, int count, uint32_t recno) {
    for (int j = count - 1; j >= 0; --j) {
        if (which && !which[j]) continue;
        const made_entry& e = made[j];
        if (e.pos < e.leaf->count && e.leaf->recs[e.pos] == recno)
            mf_remove_entry(e.leaf, e.pos, j);
        else
            mf_remove_key(recno, j);
    }
}

void refresh_entry(const mf_key& k, const same_key_entry& e, const unsigned char* image) {
    if (k.kept) mf_pack_key(k, mf_kept(e.leaf, k, e.pos), image);
    if (e.pos == 0) mf_set_low_key(k, e.leaf, image);
}

}  // namespace

int memfile_start(int flags, const char* image, int key_no) {
    mf_inst* i = mf_cur_inst;
    memfile* mf = mf_cur;
    if (!valid_key(key_no)) return -1;
    if (key_no && key_no != i->index + 1) {
        i->index = key_no - 1;
        i->leaf = nullptr;
        i->recno = 0;
    }
    mf_node* root = mf->roots[i->index];
    if (!root) {
        iserrno = ISE_END;
        return -1;
    }
    i->state = MF_ON;
    if (flags & (IOF_FIRST | IOF_LAST)) {
        if (flags & IOF_FIRST) {
            i->leaf = mf_leftmost(root);
            i->pos = 0;
            i->state = MF_BEFORE;
        } else {
            i->leaf = mf_rightmost(root);
            i->pos = std::max(i->leaf->count - 1, 0);
            i->state = MF_AFTER;
        }
        i->recno = 0;
        return 0;
    }
    return search_key(i, flags, image);
}


namespace {

constexpr int READ_MOVES = IOF_NEXT | IOF_PREV | IOF_CURRENT | IOF_FIRST | IOF_LAST;

// A read of the selected instance, every kind (out of line: the keyed read's look-up in the
// table of a hashed key needs fewer registers without it).
[[gnu::noinline]] int memfile_read_any(int flags, char* buffer, int length, int key_no) {
    mf_inst* i = mf_cur_inst;
    memfile* mf = mf_cur;
    if (flags & READ_MOVES) mf_settle(i);  // not by key: placed first
    if (!valid_key(key_no)) return -1;
    if (key_no && key_no != i->index + 1) {
        mf_settle(i);
        bool keep = stands_on_record(i);
        i->index = key_no - 1;
        i->leaf = nullptr;
        if (!keep) i->recno = 0;
    }
    mf_node* root = mf->roots[i->index];
    if (!root) {
        iserrno = ISE_END;
        return -1;
    }
    mf_node* leaf = nullptr;
    int pos = 0;
    if (!(flags & READ_MOVES)) {  // by key
        const mf_key& k = mf->keys[i->index];
        if (k.hashed) {
            mf_hash& h = mf->hashes[i->index];
            if (!h.made) mf_hash_make(h, root);
            if (h.count) return read_hashed(i, k, h, buffer, length);
        }
        i->state = MF_ON;
        if (search_key(i, IOF_CURRENT, buffer) < 0) {
            // the search left the instance where a positioning on this key puts it
            read_miss_positioned = true;
            return -1;
        }
        i->state = MF_ON;  // on the entry found: its leaf, place and record number are set
        return read_entry(i, buffer, length);
    } else if (flags & (IOF_NEXT | IOF_PREV | IOF_CURRENT)) {
        if (!i->leaf) {
            i->leaf = mf_leftmost(root);
            i->pos = 0;
            i->state |= MF_BEFORE;
            i->recno = 0;
        }
        leaf = i->leaf;
        if (flags & IOF_NEXT) {
            pos = i->pos - ((i->state & (MF_BEFORE | MF_LOST)) ? 1 : 0) + 1;
            mf_node* last = leaf;
            while (leaf && pos >= leaf->count) {
                last = leaf;
                leaf = leaf->next;
                pos = 0;
            }
            if (!leaf) {
                i->leaf = last;
                i->pos = last->count - 1;
                i->recno = 0;
                i->state = MF_AFTER;
                iserrno = ISE_END;
                return -1;
            }
        } else if (flags & IOF_PREV) {
            pos = i->pos + ((i->state & (MF_AFTER | MF_LOST)) ? 1 : 0) - 1;
            if (pos >= leaf->count) pos = leaf->count - 1;
            mf_node* first = leaf;
            while (leaf && pos < 0) {
                first = leaf;
                leaf = leaf->prev;
                pos = leaf ? leaf->count - 1 : 0;
            }
            if (!leaf) {
                i->leaf = first;
                i->pos = 0;
                i->recno = 0;
                i->state = MF_BEFORE;
                iserrno = ISE_END;
                return -1;
            }
        } else if (stands_on_record(i)) {
            pos = i->pos;
        } else {
            leaf = i->recno ? mf_find_entry(i->index, &pos, 0) : nullptr;
            if (!leaf) {
                i->recno = 0;
                i->state = MF_BEFORE;
                iserrno = ISE_NO_CURRENT;
                return -1;
            }
        }
    } else if (flags & IOF_FIRST) {
        leaf = mf_leftmost(root);
        pos = 0;
    } else {
        leaf = mf_rightmost(root);
        pos = leaf->count - 1;
    }
    i->state = MF_ON;
    i->leaf = leaf;
    i->pos = pos;
    if (!leaf || pos < 0 || pos >= leaf->count) {
        i->state = MF_BEFORE | MF_LOST;
        i->recno = 0;
        iserrno = ISE_END;
        return -1;
    }
    i->recno = leaf->recs[pos];
    return read_entry(i, buffer, length);
}

// A read of the selected instance: by key on the index in use through the table of a hashed
// key that has entries (most reads) in line, the others by memfile_read_any.
[[gnu::always_inline]] inline int memfile_read(int flags, char* buffer, int length, int key_no) {
    mf_inst* i = mf_cur_inst;
    memfile* mf = i->mf;
    if (!(flags & READ_MOVES) && (key_no == 0 || key_no == i->index + 1) && mf->roots[i->index]) {
        const mf_key& k = mf->keys[i->index];
        const mf_hash& h = mf->hashes[i->index];
        if (k.hashed && h.made && h.count) return read_hashed(i, k, h, buffer, length);
    }
    return memfile_read_any(flags, buffer, length, key_no);
}

}  // namespace

int memfile_write(const char* buffer, int length) {
    mf_inst* i = mf_cur_inst;
    memfile* mf = mf_cur;
    i->recno = 0;
    mf_buffer* b = mf_new_record();
    if (!b) return -1;
    int n = transfer_length(mf, length);
    std::memcpy(mf_data(b), buffer, n);
    std::memset(mf_data(b) + n, 0, mf->reclen - n);
    b->dirty = 1;
    b->pinned = 1;
    mf_node* leaf = nullptr;
    int pos = 0;
    made_entry made[mf_max_keys];
    for (int k = 0; k < mf->key_count; ++k) {
        mf_node* l;
        int p;
        if (mf_insert_key(mf->keys[k], b->recno, mf_data(b), k, &l, &p) < 0) {
            int err = iserrno;
            take_back(made, nullptr, k, b->recno);
            mf_chain_free(b);
            i->recno = 0;
            iserrno = err;
            return -1;
        }
        made[k] = {l, p};
        if (k == i->index) {
            leaf = l;
            pos = p;
        }
    }
    b->pinned = 0;
    if (leaf) {
        i->leaf = leaf;
        i->pos = pos;
        i->recno = b->recno;
        i->state = MF_ON;
        note_position(b->recno);
    }
    return 0;
}

int memfile_rewrite(const char* buffer, int length) {
    static unsigned char old[mf_work_area];  // the record as it was
    mf_inst* i = mf_cur_inst;
    memfile* mf = mf_cur;
    if (!stands_on_record(i)) {
        iserrno = ISE_NO_CURRENT;
        return -1;
    }
    mf_buffer* b = mf_load_record(i->recno);
    if (!b) {
        i->recno = 0;
        return -1;
    }
    uint32_t recno = i->recno;
    b->dirty = 1;
    b->pinned = 1;
    std::memcpy(old, mf_data(b), mf->reclen);
    unsigned char image[mf_work_area];
    std::memcpy(image, old, mf->reclen);
    std::memcpy(image, buffer, transfer_length(mf, length));
    bool changed[mf_max_keys] = {};
    same_key_entry same[mf_max_keys] = {};
    for (int k = 0; k < mf->key_count; ++k)
        if (mf_key_compare(mf->keys[k], image, old, false) != 0) {
            changed[k] = true;
            mf_remove_key(recno, k);
        } else {
            same[k] = entry_to_refresh(i, mf->keys[k], k, recno, image, old);
        }
    std::memcpy(mf_data(b), image, mf->reclen);
    mf_node* leaf = nullptr;
    int pos = 0;
    made_entry made[mf_max_keys];
    for (int k = 0; k < mf->key_count; ++k) {
        if (!changed[k]) continue;
        mf_node* l;
        int p;
        if (mf_insert_key(mf->keys[k], recno, mf_data(b), k, &l, &p) < 0) {
            int err = iserrno;
            take_back(made, changed, k, recno);
            std::memcpy(mf_data(b), old, mf->reclen);
            for (int j = 0; j < mf->key_count; ++j)
                if (changed[j] && mf_insert_key(mf->keys[j], recno, mf_data(b), j, &l, &p) == 0 && j == i->index) {
                    leaf = l;
                    pos = p;
                }
            if (leaf) {
                i->leaf = leaf;
                i->pos = pos;
                i->state = MF_ON;
            }
            i->recno = recno;
            b->pinned = 0;
            iserrno = err;
            return -1;
        }
        made[k] = {l, p};
        if (k == i->index) {
            leaf = l;
            pos = p;
        }
    }
    for (int k = 0; k < mf->key_count; ++k)
        if (same[k].leaf) refresh_entry(mf->keys[k], same[k], image);
    b->pinned = 0;
    if (leaf) {  // the key in use moved: the instance stays on the record
        i->leaf = leaf;
        i->pos = pos;
        i->state = MF_ON;
    }
    i->recno = recno;
    return 0;
}

int memfile_delete() {
    mf_inst* i = mf_cur_inst;
    if (!stands_on_record(i)) {
        iserrno = ISE_NO_CURRENT;
        return -1;
    }
    uint32_t recno = i->recno;
    i->state = MF_BEFORE;
    i->recno = 0;
    mf_buffer* b = mf_load_record(recno);
    if (!b) return -1;
    b->pinned = 1;
    mf_free_record(b);
    return 0;
}

int memfile_save_position() {
    mf_inst* i = mf_cur_inst;
    std::memset(pos_block, 0, sizeof pos_block);
    if (!stands_on_record(i)) {
        iserrno = ISE_NO_CURRENT;
        return -1;
    }
    std::memcpy(pos_block, &i->recno, sizeof i->recno);
    return 0;
}

int memfile_restore_position(int key_no) {
    mf_inst* i = mf_cur_inst;
    if (!valid_key(key_no)) return -1;
    if (key_no && key_no != i->index + 1) {
        i->index = key_no - 1;
        i->leaf = nullptr;
    }
    uint32_t recno;
    std::memcpy(&recno, pos_block, sizeof recno);
    int pos = 0;
    mf_node* leaf = mf_find_entry(i->index, &pos, recno);
    if (!leaf) {
        i->state |= MF_LOST;
        iserrno = ISE_NO_RECORD;
        return -1;
    }
    i->leaf = leaf;
    i->pos = pos;
    i->recno = recno;
    i->state = MF_ON;
    return 0;
}

namespace {

int driver_info(char* buffer, int key_no) {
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

// Selects the handle's instance (null with 101), placed (mf_settle) for an operation other than a
// read; for one that changes the trees (changes) every instance of its file.
mf_inst* select_placed(int handle, bool changes = false) {
    mf_inst* i = mf_find_handle(handle);
    if (i && changes) mf_settled(i->mf);
    else if (i) mf_settle(i);
    return i;
}

int dispatch(int op, int flags, int handle, char* buffer, int length, int key_no, const unsigned char* desc) {
    // record access selects the handle's instance first (null with 101)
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
        return select_placed(handle) ? memfile_start(flags, buffer, key_no) : -1;
    case IO_READ:
        return mf_find_handle(handle) ? memfile_read(flags, buffer, length, key_no) : -1;
    case IO_WRITE:
        return select_placed(handle, true) ? memfile_write(buffer, length) : -1;
    case IO_REWRITE:
        return select_placed(handle, true) ? memfile_rewrite(buffer, length) : -1;
    case IO_DELETE:
        return select_placed(handle, true) ? memfile_delete() : -1;
    case IO_RELEASE:
        return select_placed(handle) ? 0 : -1;
    case IO_INFO:
        return select_placed(handle) ? driver_info(buffer, key_no) : -1;
    case IO_SAVE_POS:
        return select_placed(handle) ? memfile_save_position() : -1;
    case IO_RESTORE_POS:
    case IO_RESTORE_POS_KEY:
        return select_placed(handle) ? memfile_restore_position(key_no) : -1;
    default:
        iserrno = ISE_BAD_ARG;
        return -1;
    }
}

// Every call is a signal-protected section; a signal that arrives meanwhile is handled when the
// trees and lists are consistent again (also when a fatal path leaves the call).
template <class Call>
[[gnu::always_inline]] inline int protected_call(Call call) {
    sig_hold();
    int r;
    try {
        r = call();
    } catch (...) {
        sig_release();
        throw;
    }
    sig_release();
    return r;
}

}  // namespace

int memfile_call(int op, int flags, int handle, void* buffer, int length, void*, int key_no, unsigned char* desc,
                 int) {
    return protected_call([&] { return dispatch(op, flags, handle, static_cast<char*>(buffer), length, key_no, desc); });
}

int memfile_read_in(rec_level* level, int flags, int handle, void* buffer, int length, int key_no) {
    return protected_call([&] {
        return mf_find_handle(level, handle) ? memfile_read(flags, static_cast<char*>(buffer), length, key_no) : -1;
    });
}
