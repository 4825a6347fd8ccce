/*
 * Keeps registered blocks in one growing table in the order they were added, so that an entry's
 * index doubles as a mark. A caller takes a mark, allocates through pool_alloc, and later passes
 * the mark to str_pool_release, which frees that entry and those after it. Releasing an older mark
 * therefore ends the newer ones as well. The text helpers share no state with the pool.
 */
#include "tools/tvxrptdesign/pool.h"

#include <cstdlib>
#include <cstring>

#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "screen/msg.h"

namespace rptpaint {

namespace {
void** table = nullptr;
int count = 0, capacity = 0;
constexpr int POOL_STEP = 2000;
}  // namespace

int str_pool_add(void* block) {
    if (!block) {
        msg_printf("%s", msg_text(15485));
        tidy_up(-1);
    }
    if (count == capacity) {
        void** bigger = static_cast<void**>(std::calloc(size_t(capacity + POOL_STEP), sizeof(void*)));
        if (!bigger) {
            msg_printf("%s", msg_text(15485));
            tidy_up(-1);
        }
        if (table) std::memcpy(bigger, table, sizeof(void*) * size_t(count));
        std::free(table);
        table = bigger;
        capacity += POOL_STEP;
    }
    table[count] = block;
    return count++;
}

void* pool_alloc(size_t n) {
    // Zero bytes are asked for as one, since calloc may return null for none and str_pool_add
    // takes null as out of memory.
    void* p = std::calloc(1, n ? n : 1);
    str_pool_add(p);
    return p;
}

int pool_mark() {
    void* p = std::calloc(1, 1);
    return str_pool_add(p);
}

void str_pool_release(int mark) {
    if (mark < 0 || mark > count) return;
    for (int i = mark; i < count; ++i) std::free(table[i]);
    count = mark;
}

void str_pool_free_all() {
    str_pool_release(0);
    std::free(table);
    table = nullptr;
    capacity = 0;
}

int str_pool_count() { return count; }
int str_pool_capacity() { return capacity; }

int compare_nocase(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        int x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (!x && !y) return 0;
        // A terminator is left unfolded, so the shorter text sorts first. Setting the bit folds
        // more than letters: '[' equals '{'.
        if (x && y) {
            x |= 0x20;
            y |= 0x20;
        }
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

int find_word(const char* text, const char* word, bool exact) {
    size_t n = std::strlen(word), len = std::strlen(text);
    for (size_t i = 0; i + n <= len; ++i)
        if (exact ? std::strncmp(text + i, word, n) == 0 : compare_nocase(text + i, word, int(n)) == 0) return int(i);
    return -1;
}

int word_count(const char* text) {
    int words = 0;
    bool in = false;
    for (const char* p = text; *p; ++p) {
        bool sep = *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n';
        if (!sep && !in) ++words;
        in = !sep;
    }
    return words;
}

}  // namespace rptpaint
