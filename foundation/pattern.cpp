/*
 * Matches text against name patterns in two steps: the pattern is compiled into a list of
 * elements, then the list is walked over the text with backtracking. A search repeats that walk
 * from successive start positions, while a plain match tries one position. The leading anchor is
 * removed before compiling, so the element list knows nothing of it.
 */
#include "foundation/text_compare.h"

#include <string>
#include <vector>

namespace {

struct element {
    enum kind_t { CHAR, ANY, SET, END } kind = CHAR;
    char c = 0;
    bool negated = false;
    std::string set;  // pairs of (low, high)
    bool star = false;
};

std::vector<element> compile(const char* p) {
    std::vector<element> out;
    while (*p) {
        element e;
        e.kind = element::CHAR;
        if (*p == '\\' && p[1]) {
            e.c = p[1];
            p += 2;
        } else if (*p == '?') {
            e.kind = element::ANY;
            ++p;
        } else if (*p == '$' && !p[1]) {
            // Only a final $ is the end mark; anywhere else it falls through to an ordinary
            // character.
            e.kind = element::END;
            ++p;
        } else if (*p == '[') {
            e.kind = element::SET;
            ++p;
            if (*p == '~') {
                e.negated = true;
                ++p;
            }
            while (*p && *p != ']') {
                char lo = *p, hi = *p;
                // A range needs an upper end before the bracket, so [a-] stores the pairs aa and
                // -- and matches a literal minus.
                if (p[1] == '-' && p[2] && p[2] != ']') {
                    hi = p[2];
                    p += 3;
                } else {
                    ++p;
                }
                e.set += lo;
                e.set += hi;
            }
            if (*p == ']') ++p;
        } else {
            e.c = *p++;
        }
        if (*p == '*' && e.kind != element::END) {
            e.star = true;
            ++p;
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool one(const element& e, char c) {
    switch (e.kind) {
    case element::CHAR:
        return c != '\0' && c == e.c;
    case element::ANY:
        return c != '\0' && c != '\n';
    case element::SET: {
        // Tested before negation, otherwise [~x]* would accept the terminator and run past the end
        // of the text.
        if (c == '\0') return false;
        bool in = false;
        for (size_t i = 0; i + 1 < e.set.size(); i += 2)
            if (c >= e.set[i] && c <= e.set[i + 1]) in = true;
        return in != e.negated;
    }
    case element::END:
        return false;
    }
    return false;
}

bool match_at(const std::vector<element>& pat, size_t k, const char* t) {
    for (; k < pat.size(); ++k) {
        const element& e = pat[k];
        if (e.kind == element::END) return *t == '\0' || *t == '\n';
        if (e.star) {
            const char* s = t;
            while (one(e, *s)) ++s;
            for (;; --s) {  // give repetitions back when the rest fails
                // For a*ab on aab, s first stands after both a's and the rest fails; one step
                // back, ab matches.
                if (match_at(pat, k + 1, s)) return true;
                if (s == t) return false;
            }
        }
        if (!one(e, *t)) return false;
        ++t;
    }
    return true;
}

}  // namespace

bool pattern_match(const char* text, const char* pattern) {
    if (*pattern == '^' || *pattern == '~') ++pattern;
    return match_at(compile(pattern), 0, text);
}

int pattern_search(const char* text, const char* pattern) {
    bool anchored = *pattern == '^' || *pattern == '~';
    std::vector<element> pat = compile(anchored ? pattern + 1 : pattern);
    const char* t = text;
    // The terminator position is tried too, so x*$ on ab is found at 3.
    do {
        if (match_at(pat, 0, t)) return static_cast<int>(t - text) + 1;
        if (anchored) break;
    } while (*t++);
    return 0;
}
