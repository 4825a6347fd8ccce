// The index trees of a memory file as text, for tests that compare the trees two runs leave.
#pragma once

#include <functional>
#include <sstream>
#include <string>

#include "records/memfile.h"
#include "records/mf_store.h"

// Every node of every index: levels, counts, record numbers (leaves) and low keys.
inline std::string tree_text(memfile* mf) {
    std::ostringstream out;
    std::function<void(mf_node*, const mf_key&)> walk = [&](mf_node* n, const mf_key& k) {
        out << "(" << n->level << ":" << n->count;
        if (n->level == 0) {
            out << " low=";
            if (n->count)
                for (int i = 0; i < k.length; ++i) out << int(mf_low(n)[i]) << ".";
            for (int i = 0; i < n->count; ++i) out << " " << n->recs[i];
        } else {
            for (int i = 0; i < n->count; ++i) walk(n->kids[i], k);
        }
        out << ")";
    };
    for (int k = 0; k < mf->key_count; ++k) {
        out << "key " << k + 1 << ": ";
        if (mf->roots[k]) walk(mf->roots[k], mf->keys[k]);
        out << "\n";
    }
    return out.str();
}
