// Index trees of memory files: B+trees whose leaves hold record numbers and whose branches
// hold children only; descent compares with the low key of each child's leftmost leaf.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "records/mf_store.h"

namespace {

int cmp_result(int c) { return c < 0 ? -1 : c > 0; }

[[noreturn]] void load_failed(const char* fmt, uint32_t recno) {
    int e = errno;
    int code = iserrno ? iserrno : e;
    mf_reset(mf_cur);
    fatal_error(fmt, code, e, static_cast<int>(recno));
}

// A record that the search needs; failing to load it is fatal.
const unsigned char* search_record(uint32_t recno, bool extra) {
    const unsigned char* data = mf_probe_record(recno);
    if (!data)
        load_failed(extra ? "Internal error in Find_leaf (iserrno=%d/errno=%d/recno=%d)"
                          : "Internal error in find_leaf (iserrno=%d,errno=%d,recno=%d)",
                    recno);
    return data;
}

// Keeps the leftmost-leaf links and, on a packed key, the children's low values right from a
// changed branch upward, or from a leaf's parent upward when the leaf's entry 0 changed. A level
// whose link and first low value stay as they were changes nothing above it.
void fix_first(mf_node* p, int index) {
    bool packed = mf_cur->keys[index].packed;
    if (p && p->level == 0) p = p->parent;
    for (; p; p = p->parent) {
        mf_node* f = p->count ? mf_first_leaf(p->kids[0]) : nullptr;
        bool same = p->first == f;
        p->first = f;
        if (packed && p->count) {
            int64_t* lows = mf_lows(p);
            int64_t was = lows[0];
            for (int i = 0; i < p->count; ++i)  // a branch split off is empty until its children move
                if (const mf_node* f = mf_first_leaf(p->kids[i])) lows[i] = f->vals[0];
            same = same && lows[0] == was;
        }
        if (same) return;
    }
}

// The key a search looks for, against records and low keys. A key of one binary integer part
// (the usual key of a memory file) is read once and each comparison reads only the other side;
// so are the binary integer parts of a key of several parts (up to mf_max_keys parts), the
// others compared by their rules.
struct search_key {
    const mf_key& k;
    const unsigned char* key;
    const mf_keypart* single = nullptr;
    int64_t value = 0;
    int parts = 0;  // several parts, read once: their number
    int64_t values[mf_max_keys];

    search_key(const mf_key& key_def, const unsigned char* image) : k(key_def), key(image) {
        if (k.parts.size() == 1 && k.parts[0].int_len) {
            single = &k.parts[0];
            value = mf_stored_int(key + single->offs, single->int_len, single->is_signed);
        } else if (k.parts.size() <= mf_max_keys) {
            for (const mf_keypart& p : k.parts)
                values[parts++] = p.int_len ? mf_stored_int(key + p.offs, p.int_len, p.is_signed) : 0;
        }
    }
    // -1, 0 or 1 as mf_key_compare orders the key before, at or after other.
    int compare(const unsigned char* other, bool packed) const {
        if (single) {
            int64_t y = mf_stored_int(packed ? other : other + single->offs, single->int_len, single->is_signed);
            return against(y);
        }
        if (!parts) return cmp_result(mf_key_compare(k, key, other, packed));
        int off = 0;
        for (int j = 0; j < parts; ++j) {
            const mf_keypart& p = k.parts[j];
            const unsigned char* b = packed ? other + off : other + p.offs;
            off += p.elsize;
            int c;
            if (p.int_len) {
                int64_t y = mf_stored_int(b, p.int_len, p.is_signed);
                c = values[j] < y ? -1 : values[j] > y;
            } else {
                c = cmp_result(mf_part_compare(p, key + p.offs, b));
            }
            if (c) return p.descending ? -c : c;
        }
        return 0;
    }
    // The same against an entry's value kept in a leaf of a packed key.
    int against(int64_t y) const {
        int c = value < y ? -1 : value > y;
        return single->descending ? -c : c;
    }
    // Against entry i of a leaf: its kept value or key, or its record.
    int entry(mf_node* leaf, int i, bool extra) const {
        if (k.packed) return against(leaf->vals[i]);
        if (k.kept) return compare(mf_kept(leaf, k, i), true);
        return compare(search_record(leaf->recs[i], extra), false);
    }
};

// The value a leaf of a packed key keeps for a record.
int64_t packed_value(const mf_key& k, const unsigned char* rec) {
    const mf_keypart& p = k.parts[0];
    return mf_stored_int(rec + p.offs, p.int_len, p.is_signed);
}

int cmp_low(const search_key& s, mf_node* child) { return s.compare(mf_low(mf_first_leaf(child)), true); }

// Against the greatest key of the subtree: its rightmost leaf's low key when that leaf holds
// at most one entry, else the record of its last entry.
int cmp_high(const search_key& s, mf_node* child) {
    mf_node* leaf = mf_rightmost(child);
    if (leaf->count <= 1) return s.compare(mf_low(leaf), true);
    return s.entry(leaf, leaf->count - 1, false);
}

mf_node* descend(const search_key& s, mf_node* n, int mode) {
    int low = 0, high = n->count - 1, mid = 0;
    while (low <= high) {
        mid = low + (high - low) / 2;
        int c = cmp_low(s, n->kids[mid]);
        if (c < 0) {
            high = mid - 1;
        } else if (c > 0) {
            if (mid >= high) {
                low = mid + 1;
                continue;
            }
            int c2 = cmp_low(s, n->kids[mid + 1]);
            if (c2 < 0) return n->kids[mid];
            if (c2 > 0 || mode != MF_FIRST) {
                low = mid + 1;
                continue;
            }
            return cmp_high(s, n->kids[mid]) > 0 ? n->kids[mid + 1] : n->kids[mid];
        } else {
            if (low == high || s.k.unique) return n->kids[mid];
            if (mode == MF_FIRST) {
                if (mid == low) return n->kids[mid];
                if (cmp_low(s, n->kids[mid - 1]) == 0) {
                    high = mid - 1;
                    continue;
                }
                return cmp_high(s, n->kids[mid - 1]) <= 0 ? n->kids[mid - 1] : n->kids[mid];
            }
            if (low != mid) {
                low = mid;
                continue;
            }
            if (mid == high || cmp_low(s, n->kids[mid + 1]) < 0) return n->kids[mid];
            low = mid + 1;
        }
    }
    return n->kids[mid];
}

mf_node* new_node(int level, int index) {
    size_t size = sizeof(mf_node);
    const mf_key* k = &mf_cur->keys[index];
    if (level == 0) size += static_cast<size_t>(k->length) * (k->kept ? 1 + mf_leaf_max : 1);
    else if (k->packed) size += sizeof(int64_t) * mf_branch_max;  // the children's low values
    auto n = static_cast<mf_node*>(mf_alloc(size));
    n->level = static_cast<uint16_t>(level);
    if (level == 0) n->first = n;
    return n;
}

mf_level* level() { return mf_current_level(false); }

// A leaf's low key anew from its entry 0: the key the leaf keeps for it, or its record's.
void set_low_from_entry(const mf_key& k, mf_node* leaf) {
    if (k.kept) std::memcpy(mf_low(leaf), mf_kept(leaf, k, 0), k.length);
    else mf_set_low_key(k, leaf, search_record(leaf->recs[0], false));
}

mf_node* split_node(mf_node* node, int* pos, int index);

// Puts new_node into the parent of node, before or after it; a full parent is split first.
void add_to_branch(mf_node* node, mf_node* fresh, bool before, int index) {
    if (!node->parent) {
        mf_node* root = new_node(node->level + 1, index);
        root->kids[0] = node;
        root->count = 1;
        node->parent = root;
        mf_cur->roots[index] = root;
        fix_first(root, index);
    }
    mf_node* p = node->parent;
    int slot = -1;
    for (int i = 0; i < p->count; ++i)
        if (p->kids[i] == node) {
            slot = i;
            break;
        }
    if (slot < 0) fatal_error("Internal error in memfile - add_to_branch");
    if (!before) ++slot;
    if (p->count == mf_branch_max) p = split_node(p, &slot, index);
    std::memmove(&p->kids[slot + 1], &p->kids[slot], sizeof(mf_node*) * (p->count - slot));
    p->kids[slot] = fresh;
    ++p->count;
    fresh->parent = p;
    fix_first(p, index);
}

// Splits a full node; *pos (in: the insertion position) becomes the position in the node returned.
mf_node* split_node(mf_node* node, int* pos, int index) {
    mf_node* fresh = new_node(node->level, index);
    if (!node->prev && *pos <= 0) {
        fresh->next = node;
        node->prev = fresh;
        add_to_branch(node, fresh, true, index);
        *pos = 0;
        return fresh;
    }
    fresh->prev = node;
    fresh->next = node->next;
    if (node->next) node->next->prev = fresh;
    node->next = fresh;
    add_to_branch(node, fresh, false, index);
    if (!fresh->next && *pos >= node->count) {
        *pos = 0;
        return fresh;
    }
    int half = node->count / 2;
    int moved = node->count - half;
    const mf_key& k = mf_cur->keys[index];
    if (node->level == 0) {
        std::memcpy(fresh->recs, &node->recs[half], sizeof(uint32_t) * moved);
        if (k.packed) std::memcpy(fresh->vals, &node->vals[half], sizeof(int64_t) * moved);
        if (k.kept) std::memcpy(mf_kept(fresh, k, 0), mf_kept(node, k, half), size_t(k.length) * moved);
    } else {
        std::memcpy(fresh->kids, &node->kids[half], sizeof(mf_node*) * moved);
        for (int i = 0; i < moved; ++i) fresh->kids[i]->parent = fresh;
    }
    fresh->count = static_cast<uint16_t>(moved);
    node->count = static_cast<uint16_t>(half);
    fix_first(fresh, index);
    if (node->level == 0) {
        if (*pos != half) set_low_from_entry(k, fresh);
        if (mf_level* lv = level())
            for (mf_inst* i = lv->insts; i; i = i->next)
                if (i->leaf == node && i->pos >= half) {
                    i->leaf = fresh;
                    i->pos -= half;
                }
    }
    if (*pos < half) return node;
    *pos -= half;
    return fresh;
}

void remove_node(mf_node* node, int index) {
    if (node->level == 0)
        if (mf_level* lv = level())
            for (mf_inst* i = lv->insts; i; i = i->next)
                if (i->leaf == node) {
                    if (node->next) {
                        i->leaf = node->next;
                        i->pos = 0;
                        i->state = MF_BEFORE;
                    } else if (node->prev) {
                        i->leaf = node->prev;
                        i->pos = node->prev->count - 1;
                        i->state = MF_AFTER;
                    } else {
                        i->leaf = nullptr;
                    }
                }
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    mf_node* p = node->parent;
    std::free(node);
    if (!p) {
        mf_cur->roots[index] = nullptr;
        return;
    }
    for (int i = 0; i < p->count; ++i)
        if (p->kids[i] == node) {
            std::memmove(&p->kids[i], &p->kids[i + 1], sizeof(mf_node*) * (p->count - i - 1));
            --p->count;
            break;
        }
    if (p->count == 0)
        remove_node(p, index);
    else
        fix_first(p, index);
}

// A key that is not below the last entry of the index (and, on a unique key, above it) belongs
// at the end of the rightmost leaf: with a total order every low key and entry the search
// compares with is at or below the key, so the search ends there too. Loading keys in order
// (a sort file filled in key order) thus costs one comparison per key instead of a descent.
bool append_place(const mf_key& k, const unsigned char* rec, int index, mf_node** leaf, int* pos) {
    mf_node* root = mf_cur->roots[index];
    if (!mf_append_in_order || !k.exact || !root) return false;
    mf_node* last = mf_rightmost(root);
    if (last->count == 0) return false;
    int c;
    if (k.packed) {
        c = search_key(k, rec).against(last->vals[last->count - 1]);
    } else if (k.kept) {
        c = mf_key_compare(k, rec, mf_kept(last, k, last->count - 1), true);
    } else {
        int saved = iserrno;
        mf_buffer* b = mf_load_record(last->recs[last->count - 1]);
        if (!b) {
            iserrno = saved;  // the search meets the same record and decides
            return false;
        }
        c = mf_key_compare(k, rec, mf_data(b), false);
    }
    if (c < 0 || (c == 0 && k.unique)) return false;
    *leaf = last;
    *pos = last->count;
    return true;
}

// The binary search of a leaf's entries (mode, found and position as for find_leaf); the
// entry it ended on.
int search_leaf(const search_key& s, mf_node* n, int mode, int* found, int* pos) {
    int low = 0, high = n->count - 1, mid = 0, last = 0;
    while (low <= high) {
        mid = low + (high - low) / 2;
        last = s.entry(n, mid, false);
        if (last < 0) {
            high = mid - 1;
        } else if (last > 0) {
            low = mid + 1;
        } else {
            if (low == high || s.k.unique) {
                *found = 1;
                *pos = mode == MF_INSERT ? mid + 1 : mid;
                return mid;
            }
            if (mode == MF_INSERT) {
                low = mid + 1;
            } else if (mode == MF_FIRST) {
                if (mid == low) {
                    *found = 1;
                    *pos = mid;
                    return mid;
                }
                high = mid;
            } else if (low != mid) {
                low = mid;
            } else {
                if (s.entry(n, mid + 1, true) < 0) {
                    *found = 1;
                    *pos = mid;
                    return mid;
                }
                low = mid + 1;
            }
        }
    }
    *pos = mid + (last > 0 ? 1 : 0);
    return mid;
}

// Whether equal keys always lie together, so that a search by a record's key finds its entry:
// binary integers only. Texts equal a text followed by characters below a blank while those
// differ among themselves, and numbers compare within a tolerance.
bool orders_totally(const mf_key& k) {
    for (const mf_keypart& p : k.parts)
        if (!p.int_len) return false;
    return true;
}

// The entry of a record found by its number alone, leaf by leaf: for keys whose equal entries
// need not lie together, once the search by the key has missed it.
mf_node* scan_for_record(mf_node* root, uint32_t recno, int* pos) {
    for (mf_node* leaf = root ? mf_first_leaf(root) : nullptr; leaf; leaf = leaf->next)
        for (int i = 0; i < leaf->count; ++i)
            if (leaf->recs[i] == recno) {
                *pos = i;
                return leaf;
            }
    return nullptr;
}

}  // namespace

bool mf_append_in_order = true;

const unsigned char* mf_search_record(uint32_t recno) { return search_record(recno, false); }

mf_node* mf_find_general(const mf_key& k, const unsigned char* key, mf_node* n, int mode, int* found, int* pos) {
    const search_key s(k, key);
    while (n->level) n = descend(s, n, mode);
    int ended = search_leaf(s, n, mode, found, pos);
    // A kept key's search reads no record: the one it ends on must be there all the same, as
    // for the search that reads them (a lost one is fatal).
    if (k.kept && n->count && !mf_record_present(n->recs[ended])) search_record(n->recs[ended], false);
    return n;
}


mf_node* mf_leftmost(mf_node* n) { return mf_first_leaf(n); }

mf_node* mf_rightmost(mf_node* n) {
    while (n->level) n = n->kids[n->count - 1];
    return n;
}

void mf_free_tree(mf_node* n) {
    if (!n) return;
    if (n->level)
        for (int i = 0; i < n->count; ++i) mf_free_tree(n->kids[i]);
    std::free(n);
}

mf_node* mf_find_entry(int index, int* pos, uint32_t recno) {
    mf_inst* inst = mf_cur_inst;
    if (!recno) recno = inst ? inst->recno : 0;
    mf_buffer* b = mf_load_record(recno);
    if (!b) {
        if (inst) inst->recno = 0;
        return nullptr;
    }
    unsigned char was_pinned = b->pinned;
    b->pinned = 1;
    const mf_key* k = mf_key_def(mf_cur, index);
    int found, p;
    mf_node* leaf = find_leaf(k, mf_data(b), index, MF_FIRST, &found, &p);
    while (leaf) {
        if (p >= leaf->count) {
            leaf = leaf->next;
            p = 0;
            continue;
        }
        uint32_t r = leaf->recs[p];
        if (r == recno) break;
        mf_buffer* other = mf_load_record(r);
        if (!other || mf_key_compare(*k, mf_data(b), mf_data(other), false) != 0) {
            leaf = nullptr;
            break;
        }
        ++p;
    }
    b->pinned = was_pinned;
    if (!leaf && k && !orders_totally(*k)) leaf = scan_for_record(mf_cur->roots[index], recno, &p);
    if (!leaf) {
        if (inst) inst->recno = 0;
        return nullptr;
    }
    *pos = p;
    return leaf;
}

int mf_insert_key(const mf_key& k, uint32_t recno, const unsigned char* rec, int index, mf_node** leaf_out,
                  int* pos_out) {
    int found = 0, pos;
    mf_node* leaf;
    if (!append_place(k, rec, index, &leaf, &pos)) {
        leaf = find_leaf(&k, rec, index, MF_INSERT, &found, &pos);
        if (found && k.unique) {
            iserrno = ISE_DUPLICATE;
            return -1;
        }
    }
    if (!leaf) {
        leaf = new_node(0, index);
        mf_cur->roots[index] = leaf;
        pos = 0;
    }
    if (pos >= mf_leaf_max && leaf->next) {
        leaf = leaf->next;
        pos = 0;
    }
    if (leaf->count == mf_leaf_max) leaf = split_node(leaf, &pos, index);
    std::memmove(&leaf->recs[pos + 1], &leaf->recs[pos], sizeof(uint32_t) * (leaf->count - pos));
    leaf->recs[pos] = recno;
    if (k.packed) {
        std::memmove(&leaf->vals[pos + 1], &leaf->vals[pos], sizeof(int64_t) * (leaf->count - pos));
        leaf->vals[pos] = packed_value(k, rec);
    }
    if (k.kept) {
        std::memmove(mf_kept(leaf, k, pos + 1), mf_kept(leaf, k, pos), size_t(k.length) * (leaf->count - pos));
        mf_pack_key(k, mf_kept(leaf, k, pos), rec);
    }
    ++leaf->count;
    if (k.hashed && mf_cur->hashes[index].made) mf_hash_put(mf_cur->hashes[index], leaf->vals[pos], recno);
    if (pos == 0) {
        mf_set_low_key(k, leaf, rec);
        fix_first(leaf, index);
    }
    if (mf_level* lv = level())
        for (mf_inst* i = lv->insts; i; i = i->next)
            if (i->leaf == leaf && i->pos >= pos) ++i->pos;
    *leaf_out = leaf;
    *pos_out = pos;
    return 0;
}

void mf_remove_key(uint32_t recno, int index) {
    mf_inst* cur = mf_cur_inst;
    mf_node* leaf;
    int pos;
    if (cur && cur->mf == mf_cur && cur->index == index && cur->leaf && cur->pos >= 0 && cur->pos < cur->leaf->count &&
        cur->leaf->recs[cur->pos] == recno) {
        leaf = cur->leaf;
        pos = cur->pos;
    } else {
        uint32_t keep = cur ? cur->recno : 0;
        leaf = mf_find_entry(index, &pos, recno);
        if (cur) cur->recno = keep;  // a failed search here says nothing about the instance
        if (!leaf) return;
    }
    mf_remove_entry(leaf, pos, index);
}

void mf_remove_entry(mf_node* leaf, int pos, int index) {
    std::memmove(&leaf->recs[pos], &leaf->recs[pos + 1], sizeof(uint32_t) * (leaf->count - pos - 1));
    const mf_key& k = mf_cur->keys[index];
    if (k.hashed && mf_cur->hashes[index].made) mf_hash_erase(mf_cur->hashes[index], leaf->vals[pos]);
    if (k.packed) std::memmove(&leaf->vals[pos], &leaf->vals[pos + 1], sizeof(int64_t) * (leaf->count - pos - 1));
    if (k.kept)
        std::memmove(mf_kept(leaf, k, pos), mf_kept(leaf, k, pos + 1), size_t(k.length) * (leaf->count - pos - 1));
    --leaf->count;
    if (mf_level* lv = level())
        for (mf_inst* i = lv->insts; i; i = i->next) {
            if (i->leaf != leaf || i->pos < pos) continue;
            if (i->pos == pos)
                i->state = MF_BEFORE;
            else
                --i->pos;
            if (i->pos >= leaf->count) {
                i->pos = leaf->count - 1;
                i->state = MF_AFTER;
            }
        }
    if (leaf->count == 0) {
        if (leaf->next || leaf->prev) remove_node(leaf, index);
    } else if (pos == 0) {
        set_low_from_entry(k, leaf);
        fix_first(leaf, index);
    }
}
