// Byte collation of keys and texts.
#include "screen/collate.h"
#include "foundation/text_compare.h"

int16_t collate_switch = -1;

void collate_off() { collate_switch = 0; }

int str_collate_cmp(const char* left, const char* right, int left_length, int right_length) {
    collate_switch = 0;
    return str_cmp_padded(left, right, left_length, right_length);
}

int key_cmp(const void* left, const void* right, int n, uint16_t) {
    auto l = static_cast<const unsigned char*>(left);
    auto r = static_cast<const unsigned char*>(right);
    for (int i = 0; i < n; ++i)
        if (l[i] != r[i]) return int(l[i]) - int(r[i]);
    return 0;
}

int chr_collate_cmp(int a, int b) { return int(static_cast<unsigned char>(a)) - int(static_cast<unsigned char>(b)); }

void str_collate_key(char*, int) {}
