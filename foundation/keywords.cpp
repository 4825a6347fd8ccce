#include "foundation/keywords.h"

int keyword_cmp(const char* word, const char* name) {
    const char* start = word;
    bool skipped = false;  // an '_' of the word was passed over
    while (*name) {
        if (*word == *name) {
            ++word;
            ++name;
        } else if (*word == '-' && word != start) {
            ++word;
        } else if (*word == '_') {
            skipped = true;
            ++word;
        } else if (*name == '_') {
            ++name;
        } else {
            break;
        }
    }
    if (skipped && !*word && !*name) return -1;
    return static_cast<unsigned char>(*word) - static_cast<unsigned char>(*name);
}

int32_t keyword_lookup(const char* word) {
    int lo = 0, hi = keyword_count;  // the sentinel takes part in the search
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = keyword_cmp(word, keyword_table[mid].name);
        if (c == 0) return keyword_table[mid].code;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

const char* keyword_name(int32_t code) {
    int token = keyword_token(code);
    for (int i = 0; i < keyword_count; ++i)
        if (keyword_token(keyword_table[i].code) == token) return keyword_table[i].name;
    return nullptr;
}

const char* keyword_table_check() {
    for (int i = 1; i <= keyword_count; ++i)
        if (keyword_cmp(keyword_table[i].name, keyword_table[i - 1].name) <= 0) return keyword_table[i].name;
    return nullptr;
}
