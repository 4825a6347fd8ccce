// The statement buffer: allocated at the first append, grown by 200 bytes at a time, dropped
// when it cannot grow so that no incomplete statement is ever sent.
#include "files/ora_session.h"
#include "files/sql_build.h"
#include "foundation/iserrno.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Makes the next growth fail once, as if memory had run out, and is then cleared by grow_to.
bool sql_fail_next_growth = false;

namespace {

constexpr int first_capacity = 4136;
constexpr int growth = 200;

char* buffer = nullptr;
int length = 0;
int capacity = 0;

void drop() {
    std::free(buffer);
    buffer = nullptr;
    capacity = 0;
    // The -1 makes every append fail until sql_start or sql_wipe resets it, so later pieces cannot
    // form a statement without its beginning.
    length = -1;
}

bool grow_to(int need) {
    // The extra byte is for the terminator: a need of 4200 takes 4201 bytes, so 4136 grows to
    // 4336.
    int cap = capacity ? capacity : first_capacity;
    while (need + 1 > cap) cap += growth;
    if (cap == capacity) return true;
    if (sql_fail_next_growth) {
        sql_fail_next_growth = false;
        return false;
    }
    char* b = static_cast<char*>(std::realloc(buffer, cap));
    // The old block survives a failed realloc; sql_append then frees it through drop.
    if (!b) return false;
    buffer = b;
    capacity = cap;
    return true;
}

}  // namespace

void sql_start() {
    length = 0;
    if (buffer) buffer[0] = '\0';
}

void sql_wipe() {
    if (buffer) std::memset(buffer, 0, size_t(capacity));
    length = 0;
}

int sql_append(const char* text) {
    if (length < 0) return -1;
    int n = static_cast<int>(std::strlen(text));
    if (!grow_to(length + n)) {
        drop();
        return -1;
    }
    std::memcpy(buffer + length, text, n + 1);
    length += n;
    return 0;
}

int sql_length() { return length; }
int sql_capacity() { return capacity; }
// The pointer is valid only until the buffer next grows or is dropped.
const char* sql_text() { return length > 0 && buffer ? buffer : ""; }

void sql_cut(int to) {
    if (length < 0 || to < 0 || to > length) return;
    length = to;
    if (buffer) buffer[length] = '\0';
}

int sql_execute(int cursor) {
    // An empty statement and a dropped one both answer ENOMEM.
    if (length <= 0 || !buffer) {
        iserrno = ENOMEM;
        return -1;
    }
    if (ora_parse(cursor, buffer) != 0) return -1;
    return ora_execute(cursor, nullptr, 0, 0);
}
