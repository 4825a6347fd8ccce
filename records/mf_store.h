// Storage of memory files: records, record buffers, the work file and the index trees.
// Private to the records library; the driver in memfile_*.cpp is its only user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/bigendian.h"
#include "records/engine_services.h"

constexpr int mf_max_keys = 16;
constexpr int mf_leaf_max = 64;     // record numbers per leaf
constexpr int mf_branch_max = 128;  // children per branch
constexpr int mf_work_area = 4096;  // the largest record a memory file takes
// The longest key whose leaves keep each entry's key: a leaf grows by 64 times the key's length,
// and the index stays wholly in memory while the records spill to the work file.
constexpr int mf_kept_max = 32;

// Position state flags of an instance.
enum : uint16_t { MF_ON = 0, MF_BEFORE = 1, MF_AFTER = 2, MF_LOST = 4 };

// Search modes of find_leaf.
enum : int { MF_LAST = 0, MF_FIRST = 1, MF_INSERT = -1 };

// One part of a key, taken from the descriptor once at creation.
struct mf_keypart {
    uint16_t offs;     // position of the field in the record
    uint16_t elsize;   // element size in bytes
    uint16_t size;     // size word
    bool numeric;      // size word has a numeric storage kind
    uint8_t int_len;   // 2, 4 or 6: a binary integer whose order the integers give exactly; else 0
    bool is_signed;
    bool descending;
};

struct mf_key {
    int number;  // key number (1-based)
    bool unique;
    bool exact;  // every part compares texts or whole binary integers: a consistent total order
    bool packed = false;  // one binary integer part: its leaves keep each entry's value beside its record number
    // Any other key of at most mf_kept_max bytes whose parts compare within their element
    // sizes: its leaves keep each entry's key, packed as the low key, after the low key, so
    // that a search compares with them instead of loading records.
    bool kept = false;
    // A unique packed key: the memory file keeps a table from each entry's value to its record
    // number beside the tree (mf_hash), which a keyed read looks up without a descent.
    bool hashed = false;
    int length;  // sum of the element sizes: the packed low key
    std::vector<mf_keypart> parts;
};

struct mf_node {
    mf_node* parent;
    mf_node* next;
    mf_node* prev;
    mf_node* first;  // its leftmost leaf (whose low key descent compares with): a leaf itself
    uint16_t level;  // 0 = leaf
    uint16_t count;
    union {
        struct {
            uint32_t recs[mf_leaf_max];  // leaf: record numbers in key order
            int64_t vals[mf_leaf_max];   // leaf of a packed key: each entry's key value
        };
        mf_node* kids[mf_branch_max];  // branch: children in key order
    };
    // a leaf is followed by its low key: the packed key of the record in entry 0
};

static_assert(sizeof(uint32_t) * mf_leaf_max + sizeof(int64_t) * mf_leaf_max <= sizeof(mf_node*) * mf_branch_max,
              "a leaf's entries fit in a branch's children");

inline unsigned char* mf_low(mf_node* n) { return reinterpret_cast<unsigned char*>(n + 1); }
// A branch of a packed key is followed by its children's low values (each child's leftmost
// leaf's entry 0), so that a descent compares without following the children.
inline int64_t* mf_lows(mf_node* n) { return reinterpret_cast<int64_t*>(n + 1); }
// The key a leaf of a kept key keeps for entry i.
inline unsigned char* mf_kept(mf_node* n, const mf_key& k, int i) { return mf_low(n) + k.length * (i + 1); }

// The table of a hashed key: open addressing by the value's multiplicative hash, probing on to
// the next slot; a slot of record number 0 is empty (record numbers start at 1). Kept at most
// half full; an entry taken out moves the entries after it that its slot would have held back.
// Made from the leaves by the first keyed read that looks in it, then kept in step with the tree
// (a file loaded and then read by key pays no upkeep while it is loaded).
struct mf_slot {
    int64_t value;
    uint32_t recno;
};

struct mf_hash {
    std::vector<mf_slot> slots;  // a power of two of them, or none
    uint32_t count = 0;
    int shift = 64;  // 64 less the log of the slots' count
    bool made = false;  // kept in step with the tree: else empty, and the tree's changes pass it by
};

inline size_t mf_hash_home(const mf_hash& h, int64_t value) {
    return size_t((uint64_t(value) * 0x9E3779B97F4A7C15ull) >> h.shift);
}
// The record number of the entry of the value, or 0.
inline uint32_t mf_hash_find(const mf_hash& h, int64_t value) {
    if (!h.count) return 0;
    const mf_slot* s = h.slots.data();
    size_t mask = h.slots.size() - 1;
    for (size_t j = mf_hash_home(h, value);; j = (j + 1) & mask) {
        if (!s[j].recno) return 0;
        if (s[j].value == value) return s[j].recno;
    }
}
void mf_hash_put(mf_hash& h, int64_t value, uint32_t recno);
void mf_hash_erase(mf_hash& h, int64_t value);
void mf_hash_clear(mf_hash& h);
// Makes the table of an index from its tree (root n, or null when it has none).
void mf_hash_make(mf_hash& h, mf_node* n);

struct mf_buffer {
    mf_buffer* next;  // toward the tail (older)
    mf_buffer* prev;  // toward the head (newer)
    uint32_t recno;   // 0 = holds no record
    uint32_t stamp;
    unsigned char dirty;
    unsigned char pinned;
    // followed by the record bytes (record length)
};

inline unsigned char* mf_data(mf_buffer* b) { return reinterpret_cast<unsigned char*>(b + 1); }

struct memfile {
    memfile* next = nullptr;
    const unsigned char* desc = nullptr;  // the obj_desc given at creation
    const unsigned char* base = nullptr;  // the operations-table base its offsets resolve against
    mf_node* roots[mf_max_keys] = {};
    mf_buffer* head = nullptr;  // newest buffer
    mf_buffer* tail = nullptr;  // oldest buffer
    int buffer_count = 0;
    std::vector<mf_buffer*> by_recno;  // buffer of each record number, when cached
    std::string work_name;             // empty until the first spill
    std::string name;
    uint32_t free_head = 0;
    uint32_t rec_count = 0;  // highest record number given so far
    uint16_t reclen = 0;    // record length, at least 4 (the free list needs 4 bytes)
    uint16_t data_len = 0;  // the descriptor's record length
    int work_fd = -1;
    unsigned char* work_map = nullptr;  // the open work file, mapped
    size_t work_size = 0;               // its size: slots beyond it were never written
    uint16_t buffer_limit = 0;
    uint16_t open_count = 0;
    uint32_t stamp = 0;
    int key_count = 0;
    mf_key keys[mf_max_keys];  // in chain order: the n-th key owns index n-1
    mf_hash hashes[mf_max_keys];  // of each hashed key, by index
    uint32_t unsettled = 0;       // instances whose place in the tree is not worked out (mf_inst::pending)
};

// The key numbered index + 1, or null: key numbers run 1 to n in chain order, so that key is the
// index-th of the chain.
inline const mf_key* mf_key_def(const memfile* mf, int index) {
    return index >= 0 && index < mf->key_count ? &mf->keys[index] : nullptr;
}

struct mf_inst {
    mf_inst* next = nullptr;
    memfile* mf = nullptr;
    mf_node* leaf = nullptr;
    uint32_t recno = 0;
    int pos = 0;
    int index = 0;
    uint16_t state = MF_BEFORE;
    int handle = 0;
    // A keyed read through a hashed key leaves the leaf and place to be found when an operation
    // needs them (mf_settle): it stands on the record of pending_value (state on, recno set) or
    // after a miss where a search for pending_value would put it; leaf is null meanwhile.
    bool pending = false;
    int64_t pending_value = 0;
};

// Leaves the instance's place to be found later, for the value given.
inline void mf_pend(mf_inst* i, int64_t value) {
    if (!i->pending) {
        i->pending = true;
        ++i->mf->unsettled;
    }
    i->pending_value = value;
    i->leaf = nullptr;
    i->pos = 0;
}
inline void mf_unpend(mf_inst* i) {
    if (i->pending) {
        i->pending = false;
        --i->mf->unsettled;
    }
}
// Works out the place of a pending instance by the search, as the keyed read would have left it,
// keeping iserrno (memfile_access.cpp): before any other operation of the instance.
void mf_settle_pending(mf_inst* i);
inline void mf_settle(mf_inst* i) {
    if (i->pending) mf_settle_pending(i);
}
// The same for every pending instance of the memory file in the current level: before a change
// to its trees, so that the change finds every instance placed.
void mf_settle_file(memfile* mf);
inline void mf_settled(memfile* mf) {
    if (mf->unsettled) mf_settle_file(mf);
}

// The memory files and open instances of one program level.
struct mf_level {
    memfile* files = nullptr;
    mf_inst* insts = nullptr;
    std::vector<mf_inst*> by_handle;  // instance of each handle number
    int top = 0;                      // one above the highest handle in use
};

// The current level's memory files (made on first use when create is set), or null.
mf_level* mf_current_level(bool create);

// The selections of the call in progress.
extern memfile* mf_cur;
extern mf_inst* mf_cur_inst;
extern uint32_t mf_use_clock;

// Zeroed memory; exhaustion empties the current memory file and is fatal.
void* mf_alloc(size_t n);

// Keys.
// One part by its conversion rules: numbers as doubles within 2e-8, texts by collation.
int mf_part_compare(const mf_keypart& p, const unsigned char* a, const unsigned char* b);

// A binary integer of 2, 4 or 6 bytes, most significant first.
inline int64_t mf_stored_int(const unsigned char* b, int len, bool is_signed) {
    uint64_t u;
    switch (len) {
        case 2: u = uint16_t(get_be16(b)); break;
        case 4: u = uint32_t(get_be32(b)); break;
        default: u = uint64_t(uint16_t(get_be16(b))) << 32 | uint32_t(get_be32(b + 2)); break;
    }
    if (is_signed && (b[0] & 0x80)) u |= ~uint64_t(0) << (len * 8);
    return static_cast<int64_t>(u);
}

// The search image (a record) against another record, or against a low key when packed: the
// first part that differs decides, negated for a descending part.
inline int mf_key_compare(const mf_key& k, const unsigned char* search, const unsigned char* other, bool packed) {
    int off = 0;
    for (const mf_keypart& p : k.parts) {
        const unsigned char* a = search + p.offs;
        const unsigned char* b = packed ? other + off : other + p.offs;
        off += p.elsize;
        int c;
        if (p.int_len) {
            // Exact in a double and at least 1e-7 apart when different: the same order as
            // comparing the converted values.
            int64_t x = mf_stored_int(a, p.int_len, p.is_signed), y = mf_stored_int(b, p.int_len, p.is_signed);
            c = x < y ? -1 : x > y;
        } else {
            c = mf_part_compare(p, a, b);
        }
        if (c) return p.descending ? -c : c;
    }
    return 0;
}
int mf_build_keys(memfile* mf, const unsigned char* desc);  // 0, or -1 with iserrno
// The key of a record packed: its parts in key order, each its element size.
void mf_pack_key(const mf_key& k, unsigned char* to, const unsigned char* rec);
inline void mf_set_low_key(const mf_key& k, mf_node* leaf, const unsigned char* rec) {
    mf_pack_key(k, mf_low(leaf), rec);
}

// Records and buffers.
mf_buffer* mf_load_record(uint32_t recno);
// Copies the first n bytes of a record into to, from its buffer (made the newest) or straight
// from the work file: a read takes no buffer, so it neither evicts nor writes back another
// record. 0, or -1 with iserrno as mf_load_record.
int mf_read_record(uint32_t recno, void* to, int n);
// A record's bytes for a comparison during a search: a buffered record keeps its place among
// the buffers (a search probes many records and uses one), others are loaded; null with iserrno.
const unsigned char* mf_probe_record(uint32_t recno);
// Whether mf_load_record would find the record (buffered, or within the work file), without
// loading it. The usual answers in line, the work file opened out of line.
bool mf_record_present_opening(uint32_t recno);
inline bool mf_record_present(uint32_t recno) {
    const memfile* mf = mf_cur;
    if (recno == 0 || recno > mf->rec_count) return false;
    if (recno < mf->by_recno.size() && mf->by_recno[recno]) return true;
    if (mf->work_fd < 0) return mf_record_present_opening(recno);
    return size_t(recno) * mf->reclen <= mf->work_size;
}
mf_buffer* mf_get_buffer();
mf_buffer* mf_new_record();  // free list first, else a new number; null with iserrno
int mf_open_work();
void mf_close_work(memfile* mf);  // closes the work file; it reopens on demand
void mf_free_record(mf_buffer* buf);
// Puts a record that no index holds on the free list.
void mf_chain_free(mf_buffer* buf);
void mf_reset(memfile* mf);
void mf_free_buffers(memfile* mf);

// Trees.
// Keys not below the last entry of an index go to the end of its rightmost leaf without a
// search (the place the search would find). On by default; tests turn it off to build the
// same trees through the search and compare.
extern bool mf_append_in_order;
// Leaves keep the keys of keys that allow it (mf_key::kept), as the memory file is created. On
// by default; tests turn it off to search through the records and compare.
extern bool mf_keep_keys;
// Unique packed keys are hashed (mf_key::hashed), as the memory file is created. On by default;
// tests turn it off to read through the search and compare.
extern bool mf_hash_keys;
// A branch's leftmost leaf (whose low key the descent compares with), or the leaf itself: one
// load, without a test of the node's level at each step of a descent.
inline mf_node* mf_first_leaf(mf_node* n) { return n->first; }
// A record that a search needs: read from its buffer, else loaded; failing to load it is fatal.
const unsigned char* mf_search_record(uint32_t recno);
// find_leaf's search by the general comparisons, from the root n (out of line).
mf_node* mf_find_general(const mf_key& k, const unsigned char* search, mf_node* n, int mode, int* found, int* pos);
// A key of one binary integer part: its entries and low keys are in ascending order of the
// signed value (the negated value on a descending part), equal values in insertion order, so
// the search is a count of what lies before the key, without a branch that depends on the
// values. Last (a search in mode last on a key with duplicates): the values at or below the key
// lie before it, and the search ends on the last entry equal to it, else on the first above it.
// Otherwise the values below the key lie before it and the search ends on the first entry not
// below the key (a unique key in every mode: equal values are at most one). The descent takes
// the last child whose low key lies before the key (else the first); what is looked for may
// then begin the next leaf. A leaf below a branch is never empty (an emptied leaf with
// neighbours is removed), and its low key is the key of its entry 0, so the descent compares
// with that entry's kept value, which each branch keeps for its children (mf_lows). This finds
// what the general search finds.
template <bool Descending, bool Last>
mf_node* mf_find_packed(int64_t value, mf_node* n, int* found, int* pos) {
    const auto before = [value](int64_t y) {
        bool below = Descending ? y > value : y < value;
        return Last ? below || y == value : below;
    };
    while (n->level) {
        const int64_t* lows = mf_lows(n);
        const int64_t* p = lows;
        for (size_t len = n->count; len > 1;) {  // unsigned: no widening of the index a step
            size_t half = len / 2;
            p = before(p[half]) ? p + half : p;
            len -= half;
        }
        n = n->kids[p - lows];
    }
    if (!n->count) return n;
    const int64_t* p = n->vals;
    for (size_t len = n->count; len > 1;) {
        size_t half = len / 2;
        p = before(p[half]) ? p + half : p;
        len -= half;
    }
    int at = static_cast<int>(p - n->vals) + before(*p);  // the first entry not before the key
    bool equal;
    if (Last) {
        equal = at > 0 && n->vals[at - 1] == value;
        at -= equal;
    } else {
        if (at == n->count && n->next && n->next->vals[0] == value) {
            n = n->next;
            at = 0;
        }
        equal = at < n->count && n->vals[at] == value;
    }
    *found = equal;
    *pos = at;  // in mode insert a unique key found is refused: its place is not needed
    return n;
}

// The search of a packed key for its value from the root n (not an insertion on a key with
// duplicates): find_leaf's for such keys.
inline mf_node* mf_find_value(const mf_key& k, int64_t v, mf_node* n, int mode, int* found, int* pos) {
    bool last = !k.unique && mode == MF_LAST;
    if (k.parts[0].descending)
        n = last ? mf_find_packed<true, true>(v, n, found, pos) : mf_find_packed<true, false>(v, n, found, pos);
    else
        n = last ? mf_find_packed<false, true>(v, n, found, pos) : mf_find_packed<false, false>(v, n, found, pos);
    // The record the search ends on must be there, as for the general search, which reads it:
    // a lost one is fatal. Its key is the leaf's, so it is not loaded. (Here, not in the search,
    // which then makes no call and saves no registers.)
    if (n->count) {
        uint32_t recno = n->recs[*pos < n->count ? *pos : n->count - 1];
        if (!mf_record_present(recno)) mf_search_record(recno);
    }
    return n;
}

// The search: the leaf and position of the key (search: a record image) in the index, in the
// mode given (MF_FIRST, MF_LAST, MF_INSERT); null for an empty index or no key. In line: the
// keyed read and the positioning of the driver start here.
inline mf_node* find_leaf(const mf_key* k, const unsigned char* key, int index, int mode, int* found, int* pos) {
    *found = 0;
    *pos = 0;
    if (!k) k = mf_key_def(mf_cur, index);
    mf_node* n = index >= 0 && index < mf_max_keys ? mf_cur->roots[index] : nullptr;
    if (!k || !n) return nullptr;
    // On a key with duplicates mode insert takes the general search (the place after all equal
    // entries, found without moving to the next leaf).
    if (k->packed && (k->unique || mode != MF_INSERT)) {
        const mf_keypart& p = k->parts[0];
        return mf_find_value(*k, mf_stored_int(key + p.offs, p.int_len, p.is_signed), n, mode, found, pos);
    }
    return mf_find_general(*k, key, n, mode, found, pos);
}
mf_node* mf_find_entry(int index, int* pos, uint32_t recno);
int mf_insert_key(const mf_key& k, uint32_t recno, const unsigned char* rec, int index, mf_node** leaf_out, int* pos_out);
void mf_remove_key(uint32_t recno, int index);
// Takes out the entry at pos of a leaf of the index, as mf_remove_key does once it has found it.
void mf_remove_entry(mf_node* leaf, int pos, int index);
mf_node* mf_leftmost(mf_node* n);
mf_node* mf_rightmost(mf_node* n);
void mf_free_tree(mf_node* n);

// Files and instances (memfile_files.cpp).
int memfile_open(const char* name, const unsigned char* desc);
int memfile_create(const char* name, const unsigned char* desc);
void memfile_close(int handle);
int memfile_erase(const char* name);
// Selects the instance of the handle and its memory file; null with 101. In line: every record
// access of the driver starts here.
[[gnu::cold]] void mf_handle_missing();  // sets 101
inline mf_inst* mf_find_handle(rec_level* level, int handle) {
    mf_level* lv = level ? level->memfiles : nullptr;
    // a negative handle is out of range as an unsigned number
    mf_inst* i = lv && static_cast<size_t>(handle) < lv->by_handle.size() ? lv->by_handle[handle] : nullptr;
    if (!i) {
        mf_handle_missing();
        return nullptr;
    }
    mf_cur_inst = i;
    mf_cur = i->mf;
    return i;
}
inline mf_inst* mf_find_handle(int handle) { return mf_find_handle(engine_calls.current_level(), handle); }

// Record access of the selected instance (memfile_access.cpp; its read is taken in line by the
// driver's call there).
int memfile_start(int flags, const char* image, int key_no);
int memfile_write(const char* buffer, int length);
int memfile_rewrite(const char* buffer, int length);
int memfile_delete();
int memfile_save_position();
int memfile_restore_position(int key_no);
