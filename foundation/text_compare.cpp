// Comparison of stored texts and LIKE patterns.
#include "foundation/text_compare.h"

#include <cstring>

namespace {

// Folds ASCII letters only; bytes from 0x80 up stay as they are.
unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Walks both texts to the first difference or the end of the shorter one, then lets the longer
// one's tail decide. "AB" against "AB C" gives -1 because of the C, while "AB" against "AB  "
// gives 0.
int compare(const char* left, const char* right, int ll, int rl, bool fold) {
    auto l = reinterpret_cast<const unsigned char*>(left);
    auto r = reinterpret_cast<const unsigned char*>(right);
    if (ll < 0) ll = static_cast<int>(std::strlen(left));
    if (rl < 0) rl = static_cast<int>(std::strlen(right));
    for (;;) {
        // The count is tested before the byte is read, since a text with a given length need not
        // have a terminator.
        if (ll > 0 && *l == 0) ll = 0;
        if (rl > 0 && *r == 0) rl = 0;
        if (ll <= 0 || rl <= 0) break;
        unsigned char a = fold ? upper(*l) : *l, b = fold ? upper(*r) : *r;
        if (a != b) return int(a) - int(b);
        ++l, ++r, --ll, --rl;
    }
    for (; ll > 0 && *l; ++l, --ll)
        if (*l > ' ') return 1;
    for (; rl > 0 && *r; ++r, --rl)
        if (*r > ' ') return -1;
    return 0;
}

}  // namespace

int str_cmp_padded(const char* left, const char* right, int left_length, int right_length) {
    return compare(left, right, left_length, right_length, false);
}

int str_cmp_nocase(const char* left, const char* right, int left_length, int right_length) {
    return compare(left, right, left_length, right_length, true);
}

int like_match(const char* text, const char* pattern, int text_length, int pattern_length, bool fold) {
    auto t = reinterpret_cast<const unsigned char*>(text);
    auto p = reinterpret_cast<const unsigned char*>(pattern);
    int tn = text_length < 0 ? 0 : text_length;
    int pn = 0;  // the pattern ends at its first NUL
    while (pn < pattern_length && p[pn]) ++pn;
    int ti = 0, pi = 0;
    // Going back to the latest '%' is enough, as an earlier one could only skip text that this one
    // can skip too. With text "aab" and pattern "%ab", the b fails against the second a, so the
    // match restarts at text position 1 and succeeds.
    int retry_p = -1, retry_t = -1;  // pattern after the latest '%', and where it was tried
    for (;;) {
        while (pi < pn && ti < tn) {
            unsigned char pc = p[pi];
            if (pc == '%') {
                if (pi + 1 == pn) return 0;
                retry_p = pi + 1;
                retry_t = ti;
                ++pi;
                continue;
            }
            unsigned char tc = t[ti] ? t[ti] : ' ';
            if (fold) {
                pc = upper(pc);
                tc = upper(tc);
            }
            if (pc == tc || pc == '_') {
                ++ti, ++pi;
            } else if (retry_p < 0) {
                return -1;
            } else {
                ti = ++retry_t;
                pi = retry_p;
            }
        }
        // One side has run out: what remains of the text must be blank, and what remains of the
        // pattern must be '%' only. Trailing blanks in the pattern are not ignored.
        int te = ti, pe = pi;
        while (te < tn && t[te] <= ' ') ++te;
        while (pe < pn && p[pe] == '%') ++pe;
        // With the text used up, a later start would leave even fewer characters for the rest of
        // the pattern, so the search ends.
        if (te == tn && pe == pn) return 0;
        // The pattern ran out before the text: try the latest '%' one character further on.
        if (retry_p < 0 || ti >= tn) return -1;
        ti = ++retry_t;
        pi = retry_p;
    }
}
