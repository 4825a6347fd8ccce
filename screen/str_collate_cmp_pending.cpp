// Least body until the real one lands.
#include "screen/str_collate_cmp_pending.h"

#include <cstring>

int str_collate_cmp(const char* left, const char* right, int ll, int rl) {
    auto l = reinterpret_cast<const unsigned char*>(left);
    auto r = reinterpret_cast<const unsigned char*>(right);
    if (ll < 0) ll = static_cast<int>(std::strlen(left));
    if (rl < 0) rl = static_cast<int>(std::strlen(right));
    while (ll > 0 && rl > 0 && *l == *r && *l) ++l, ++r, --ll, --rl;
    if (ll > 0 && !*l) ll = 0;
    if (rl > 0 && !*r) rl = 0;
    if (ll > 0 && rl > 0) return int(*l) - int(*r);
    for (; ll > 0 && *l; ++l, --ll)
        if (*l > ' ') return 1;
    for (; rl > 0 && *r; ++r, --rl)
        if (*r > ' ') return -1;
    return 0;
}
