// The text toolkit of the API programs: an owned string buffer, a text scanner with a position
// and a mark, key=value pairs and lists with their parser and writer. Every operation checks its
// pointers and returns an error value for a missing argument.
#pragma once

#include <cstdint>

#include "foundation/grow_array.h"

// An owned, terminated text. An empty buffer has no block, length 0, capacity 0.
struct str_buf {
    char* text = nullptr;
    int32_t length = 0;    // characters before the terminator
    int32_t capacity = 0;  // bytes of the block, terminator included
};

str_buf* sbuf_new(int32_t capacity);  // a zeroed block; null for a capacity of 0 or less
str_buf* sbuf_new_empty();
// Raises the capacity to the text's length + 1 when smaller (0 or less empties the buffer),
// replaces a missing or smaller block, then copies the text. 0, -1 missing buffer, -2 no memory.
int sbuf_set_sized(int32_t capacity, str_buf* b, const char* text);
int sbuf_set(str_buf* b, const char* text);
str_buf* sbuf_copy(const str_buf* b);
int sbuf_adopt(str_buf* b, char* text);  // takes text (malloc'ed) as its block
char* sbuf_detach(str_buf* b);           // hands the block over; the buffer is left empty
void sbuf_clear(str_buf* b);
void sbuf_free(str_buf* b);
int sbuf_lower(str_buf* b);              // A-Z to a-z
// A zero character gives -1; else 0, or -2 when memory runs out.
int sbuf_append_char(str_buf* b, char c);
int sbuf_append(str_buf* b, const char* text);
// count characters of text from start; null when the text is empty or start not below its length.
str_buf* substring_new(const char* text, int32_t start, int32_t count);
// 0 when both texts are present and equal without regard to case (A-Z against a-z), else
// non-zero. An empty text equals only an empty text.
int word_cmp(const char* a, const char* b);
// The text has more than 2 characters, begins with open and ends with close.
bool is_enclosed(const char* text, char open, char close);
// When enclosed, a new buffer with the text between the first and the last character; else null.
str_buf* unenclose(const char* text, char open, char close);

// A scanner over a copy of a text: position -1 before the first character, the text's length at
// its end; a slice is the text from the mark to the position, both included.
struct text_scan {
    str_buf text;
    int32_t pos = -1;
    int32_t mark = 0;
};

text_scan* scan_new(const char* text);
void scan_free(text_scan* s);
void scan_to_end(text_scan* s);
bool scan_at_end(const text_scan* s);
bool scan_in_range(const text_scan* s);
int32_t scan_mark(text_scan* s);                    // the old mark, or -1 (position out of range)
int32_t scan_set_mark(text_scan* s, int32_t value); // the old mark, or -1
char scan_current(text_scan* s);
char scan_next(text_scan* s);
char scan_prev(text_scan* s);
void scan_skip_blanks(text_scan* s);  // one step, then over spaces and tabs
str_buf* scan_slice(const text_scan* s);
// One step, then on to the next occurrence of c: 1 on it, else 0 at the end.
int scan_to(text_scan* s, char c);
// From the opening character under the position to the close that balances it: 1 on it, else 0.
int scan_match(text_scan* s, char close);
// From the quote under the position to its closing quote, following doubled quotes ("a""b",
// also with blanks between): 1 on the last closing quote, the mark unchanged; else 0.
int scan_quoted(text_scan* s, char quote);

// A key and a value; keys are kept as written and compared without regard to case.
struct kv_pair {
    str_buf key;
    str_buf value;
};

kv_pair* kv_pair_new();
void kv_pair_free(kv_pair* p);
bool kv_pair_is(const kv_pair* p, const char* name);
// An empty key or value sets nothing (0); of a run of quotes of one kind in the value the first,
// third, fifth ... are kept. 0, -1 missing pair, -2 no memory.
int kv_pair_set(kv_pair* p, const char* key, const char* value);
kv_pair* kv_pair_copy(const kv_pair* p);
// The key without its index ("program[0]" gives "program"); null for an empty key.
str_buf* key_base_name(const char* key);
// One item "key = value" (bare or quoted): 0 (stored when both are present), -1 empty text,
// -2 no memory.
int parse_kv_pair(kv_pair* p, const char* item);

// Pairs in order, with a cursor for reading them. The list owns the texts of its pairs.
struct kv_list {
    int32_t cursor = 0;
    grow_array* pairs = nullptr;  // of kv_pair
};

int kv_list_init(kv_list* l);
kv_list* kv_list_new();
// Pairs separated by commas; malformed or empty pairs are skipped. The result of the last item
// parsed (0 when every item parsed), -1 for an empty text, -2 when memory runs out.
int parse_kv_list(kv_list* l, const char* text);
int kv_list_append(kv_list* l, kv_pair* p);  // takes over the pair's texts
int kv_list_add(kv_list* l, const char* key, const char* value);
int kv_list_count(const kv_list* l);
kv_pair* kv_list_at(const kv_list* l, int32_t i);
// A new buffer with the value of the first pair whose key equals key (index included); null.
str_buf* kv_list_get(const kv_list* l, const char* key);
void kv_list_rewind(kv_list* l);
int kv_list_fetch(kv_list* l, int n, kv_pair** out);
void kv_list_clear(kv_list* l);
void kv_list_destroy(kv_list* l);
void kv_list_free(kv_list* l);

// The writer: key="value" with every double quote doubled; null when the key is empty.
str_buf* kv_pair_format(const kv_pair* p);
// The formatted pairs joined by ", "; pairs with an empty key are left out.
str_buf* kv_list_format(const kv_list* l);
str_buf* indexed_key(const char* name, int i);  // name[i]
int kv_list_add_int(kv_list* l, const char* key, long number);
int kv_list_add_indexed(kv_list* l, const char* name, int i, const char* value);
int kv_list_add_indexed_int(kv_list* l, const char* name, int i, long number);
