// The report painter's block pool: every block of the model is registered, so that releasing a
// mark frees everything allocated since; and small text helpers.
#pragma once

#include <cstddef>

namespace rptpaint {

// Registers a block (null: out of memory, fatal) and returns its entry index.
int str_pool_add(void* block);
// A zero-filled block of n bytes, registered.
void* pool_alloc(size_t n);
// A one-byte block registered as a mark.
int pool_mark();
void str_pool_release(int mark);
void str_pool_free_all();
int str_pool_count();
int str_pool_capacity();

// Position of word in text (case folded unless exact), -1 when absent.
int find_word(const char* text, const char* word, bool exact);
int compare_nocase(const char* a, const char* b, int n);
int word_count(const char* text);

}  // namespace rptpaint
