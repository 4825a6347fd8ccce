/*
 * Keeps count elements packed at the front of one heap block that has space for room of them.
 * Append and insert call grow first, since it may move the block, and only then work out slot
 * addresses; delete may shrink the block, and resize sets its size outright. Because these calls
 * can move the block, an address from array_item holds only until the next of them.
 */
#include "foundation/grow_array.h"

#include <cstdlib>
#include <cstring>

namespace {

// A block of n elements; never a request of 0 bytes, whose result may be null.
unsigned char* realloc_elems(unsigned char* block, int32_t n, int32_t size) {
    size_t bytes = size_t(n > 0 ? n : 1) * size_t(size > 0 ? size : 1);
    return static_cast<unsigned char*>(std::realloc(block, bytes));
}

int grow(grow_array* a) {
    if (a->count < a->room) return 0;
    // A step of 0 or less grows the block by one element, and array_delete then never shrinks it.
    int32_t step = a->step > 0 ? a->step : 1;
    unsigned char* b = realloc_elems(a->block, a->room + step, a->elem_size);
    // On failure the old block is still valid and the record untouched, so no element is lost.
    if (!b) return 1;
    a->block = b;
    a->room += step;
    return 0;
}

}  // namespace

grow_array* array_new(int32_t room, int32_t elem_size, int32_t step) {
    if (room < 0 || elem_size <= 0) return nullptr;
    auto* a = static_cast<grow_array*>(std::calloc(1, sizeof(grow_array)));
    if (!a) return nullptr;
    a->block = realloc_elems(nullptr, room, elem_size);
    if (!a->block) {
        std::free(a);
        return nullptr;
    }
    a->room = room;
    a->step = step;
    a->elem_size = elem_size;
    return a;
}

void array_free(grow_array* a) {
    if (!a) return;
    std::free(a->block);
    std::free(a);
}

void array_destroy(grow_array* a) {
    if (!a) return;
    std::free(a->block);
    a->block = nullptr;
    a->count = 0;
    a->room = 0;
}

int array_append(grow_array* a, const void* elem) {
    if (!a || !a->block || !elem || grow(a)) return 1;
    std::memcpy(a->block + size_t(a->count) * a->elem_size, elem, size_t(a->elem_size));
    ++a->count;
    return 0;
}

int array_insert(grow_array* a, const void* elem, int32_t index) {
    if (!a || !a->block || !elem || index < 0 || index > a->count || grow(a)) return 1;
    unsigned char* at = a->block + size_t(index) * a->elem_size;
    // With count 5 and index 2, three elements move up; index 5 moves none and acts as an append.
    std::memmove(at + a->elem_size, at, size_t(a->count - index) * a->elem_size);
    std::memcpy(at, elem, size_t(a->elem_size));
    ++a->count;
    return 0;
}

int array_delete(grow_array* a, int32_t index) {
    if (!a || !a->block || index < 0 || index >= a->count) return 1;
    unsigned char* at = a->block + size_t(index) * a->elem_size;
    std::memmove(at, at + a->elem_size, size_t(a->count - index - 1) * a->elem_size);
    --a->count;
    // With room 8 and step 4, the delete that leaves 4 elements cuts the block to 4; the next
    // append grows it to 8 again.
    if (a->step > 0 && a->count == a->room - a->step) {
        unsigned char* b = realloc_elems(a->block, a->count, a->elem_size);
        if (!b) return 1;
        a->block = b;
        a->room = a->count;
    }
    return 0;
}

int array_resize(grow_array* a, int32_t room) {
    if (!a || !a->block) return 1;
    if (room <= 0) return 0;
    unsigned char* b = realloc_elems(a->block, room, a->elem_size);
    if (!b) return 1;
    a->block = b;
    a->room = room;
    if (a->count > room) a->count = room;
    return 0;
}

int array_set(grow_array* a, const void* elem, int32_t index) {
    // The bound is room, not count, so a slot past count can be filled, and count stays as it is.
    if (!a || !a->block || !elem || index < 0 || index >= a->room) return 1;
    std::memcpy(a->block + size_t(index) * a->elem_size, elem, size_t(a->elem_size));
    return 0;
}

void* array_item(const grow_array* a, int32_t index) {
    if (!a || !a->block || index < 0 || index >= a->room) return nullptr;
    return a->block + size_t(index) * a->elem_size;
}
