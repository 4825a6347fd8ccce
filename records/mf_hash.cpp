// The tables of hashed keys of memory files: from each entry's value to its record number.
#include "records/mf_store.h"

namespace {

// Puts an entry known to be absent, the table having room.
void place(mf_hash& h, int64_t value, uint32_t recno) {
    size_t mask = h.slots.size() - 1;
    size_t j = mf_hash_home(h, value);
    while (h.slots[j].recno) j = (j + 1) & mask;
    h.slots[j] = {value, recno};
}

// Empty slots for at least entries entries, kept at most half full.
void size_for(mf_hash& h, size_t entries) {
    size_t size = 64;
    while (size < entries * 2) size *= 2;
    h.slots.assign(size, mf_slot{0, 0});
    h.shift = 64;
    for (size_t s = size; s > 1; s >>= 1) --h.shift;
}

void grow(mf_hash& h) {
    std::vector<mf_slot> old;
    old.swap(h.slots);
    size_for(h, old.size());
    for (const mf_slot& s : old)
        if (s.recno) place(h, s.value, s.recno);
}

}  // namespace

void mf_hash_put(mf_hash& h, int64_t value, uint32_t recno) {
    if (size_t(h.count + 1) * 2 > h.slots.size()) grow(h);
    place(h, value, recno);
    ++h.count;
}

void mf_hash_erase(mf_hash& h, int64_t value) {
    if (!h.count) return;
    size_t mask = h.slots.size() - 1;
    size_t j = mf_hash_home(h, value);
    for (; h.slots[j].recno; j = (j + 1) & mask)
        if (h.slots[j].value == value) break;
    if (!h.slots[j].recno) return;
    --h.count;
    // The entries after the emptied slot, up to an empty one, move back into it when their home
    // does not lie between it and them: a probe from their home would stop at the gap.
    for (size_t k = j;;) {
        h.slots[j].recno = 0;
        for (;;) {
            k = (k + 1) & mask;
            if (!h.slots[k].recno) return;
            size_t home = mf_hash_home(h, h.slots[k].value);
            bool between = j < k ? (j < home && home <= k) : (j < home || home <= k);
            if (!between) break;
        }
        h.slots[j] = h.slots[k];
        j = k;
    }
}

void mf_hash_clear(mf_hash& h) {
    h.slots.clear();
    h.slots.shrink_to_fit();
    h.count = 0;
    h.shift = 64;
    h.made = false;
}

void mf_hash_make(mf_hash& h, mf_node* n) {
    size_t entries = 0;
    mf_node* first = n ? mf_leftmost(n) : nullptr;
    for (mf_node* l = first; l; l = l->next) entries += l->count;
    size_for(h, entries);
    for (mf_node* l = first; l; l = l->next)
        for (int i = 0; i < l->count; ++i) place(h, l->vals[i], l->recs[i]);
    h.count = static_cast<uint32_t>(entries);
    h.made = true;
}
