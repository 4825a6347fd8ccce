// A growable array of fixed-size elements, copied in and out by value. The caller keeps indexes
// within 0 to count - 1 (0 to count for an insert).
#pragma once

#include <cstdint>

struct grow_array {
    int32_t count = 0;    // elements held
    int32_t room = 0;     // elements the block holds
    int32_t step = 0;     // elements added (and removed) when the block grows or shrinks
    int32_t elem_size = 0;
    unsigned char* block = nullptr;  // owned
};

// A record with a block of room elements; null when memory runs out.
grow_array* array_new(int32_t room, int32_t elem_size, int32_t step);
void array_free(grow_array* a);     // block and record
void array_destroy(grow_array* a);  // the block only: no block, count 0
// Copies the element into slot count, growing the block by the step when it is full; 0, or 1
// when there is no block or growing fails.
int array_append(grow_array* a, const void* elem);
// The same at index, the elements from index on moved one slot up; 0 or 1.
int array_insert(grow_array* a, const void* elem, int32_t index);
// Moves the later elements one slot down; when count then equals room minus the step, the block
// shrinks to that many elements. 0, or 1 when there is no block or shrinking fails.
int array_delete(grow_array* a, int32_t index);
// A room of 0 or less does nothing; else the block is reallocated. 0, or 1.
int array_resize(grow_array* a, int32_t room);
// Copies the element into the slot; 1 when there is no block.
int array_set(grow_array* a, const void* elem, int32_t index);
// The address of the slot; null when there is no block.
void* array_item(const grow_array* a, int32_t index);
