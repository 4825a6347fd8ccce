/*
 * Keeps owned strings, scans text by position and mark, and reads and writes lists of key=value
 * pairs. parse_kv_list cuts a text into items with a text_scan, parse_kv_pair splits an item into
 * key and value, and kv_pair_set stores them with doubled quotes reduced; kv_list_format turns a
 * list back into text. Text blocks come from calloc and go back through free, while scanners,
 * pairs and lists come from new and have their own free functions. A str_buf inside another struct
 * is released with sbuf_clear, one made on the heap with sbuf_free.
 */
#include "services/api/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Replaces the buffer's block by a zeroed one of capacity bytes; false when memory runs out.
bool new_block(str_buf* b, int32_t capacity) {
    // The new block is taken before the old one is freed, so a failed allocation leaves the buffer
    // as it was.
    char* block = static_cast<char*>(std::calloc(size_t(capacity), 1));
    if (!block) return false;
    std::free(b->text);
    b->text = block;
    b->capacity = capacity;
    return true;
}

}  // namespace

// --- string buffer ---------------------------------------------------------------------------

str_buf* sbuf_new(int32_t capacity) {
    if (capacity <= 0) return nullptr;
    str_buf* b = sbuf_new_empty();
    if (!b) return nullptr;
    if (!new_block(b, capacity)) {
        std::free(b);
        return nullptr;
    }
    return b;
}

str_buf* sbuf_new_empty() { return static_cast<str_buf*>(std::calloc(1, sizeof(str_buf))); }

// Zeroing the block before the copy also supplies the terminator, since capacity is at least n +
// 1. With capacity 0 and the text abc the old block is freed and a 4-byte one is made; with
// capacity 0 and an empty text the buffer ends without a block. The text must not lie in b's own
// block, which is freed or zeroed before the copy.
int sbuf_set_sized(int32_t capacity, str_buf* b, const char* text) {
    if (!b) return -1;
    if (!text) text = "";
    int32_t n = int32_t(std::strlen(text));
    if (capacity <= 0) {
        sbuf_clear(b);
        if (n == 0) return 0;
    }
    if (capacity < n + 1) capacity = n + 1;
    if (!b->text || b->capacity < capacity) {
        if (!new_block(b, capacity)) return -2;
    }
    std::memset(b->text, 0, size_t(b->capacity));
    std::memcpy(b->text, text, size_t(n));
    b->length = n;
    return 0;
}

int sbuf_set(str_buf* b, const char* text) { return b ? sbuf_set_sized(b->capacity, b, text) : -1; }

str_buf* sbuf_copy(const str_buf* b) {
    if (!b) return nullptr;
    str_buf* c = sbuf_new_empty();
    if (!c) return nullptr;
    if (b->text && sbuf_set_sized(b->capacity, c, b->text) != 0) {
        sbuf_free(c);
        return nullptr;
    }
    return c;
}

// The text will later go to free, so it must come from the malloc family, and it must not be b's
// own block. Capacity counts just the length + 1 bytes known to be there, so the next appended
// character moves the text to a new block.
int sbuf_adopt(str_buf* b, char* text) {
    if (!b || !text) return -1;
    std::free(b->text);
    b->text = text;
    b->length = int32_t(std::strlen(text));
    b->capacity = b->length + 1;
    return 0;
}

char* sbuf_detach(str_buf* b) {
    if (!b) return nullptr;
    char* t = b->text;
    b->text = nullptr;
    b->length = b->capacity = 0;
    return t;
}

void sbuf_clear(str_buf* b) {
    if (!b) return;
    std::free(b->text);
    b->text = nullptr;
    b->length = b->capacity = 0;
}

void sbuf_free(str_buf* b) {
    if (!b) return;
    std::free(b->text);
    std::free(b);
}

int sbuf_lower(str_buf* b) {
    if (!b) return -1;
    for (int32_t i = 0; i < b->length; ++i) b->text[i] = lower(b->text[i]);
    return 0;
}

// Room is needed for the character and the terminator: with length 3 and capacity 4 the test 4 >=
// 4 holds and a 5-byte block is made. On -2 the old text is still whole.
int sbuf_append_char(str_buf* b, char c) {
    if (!b || c == 0) return -1;
    if (!b->text || b->length + 1 >= b->capacity) {
        char* block = static_cast<char*>(std::calloc(size_t(b->length) + 2, 1));
        if (!block) return -2;
        if (b->text) std::memcpy(block, b->text, size_t(b->length));
        std::free(b->text);
        b->text = block;
        b->capacity = b->length + 2;
    }
    b->text[b->length++] = c;
    b->text[b->length] = 0;
    return 0;
}

// With length 3, n 2 and capacity 6 the text fits with its terminator; at capacity 5 a 6-byte
// block replaces the old one. The text must not point into b, whose old block is freed before the
// copy.
int sbuf_append(str_buf* b, const char* text) {
    if (!b || !text) return -1;
    int32_t n = int32_t(std::strlen(text));
    if (!b->text || b->length + n >= b->capacity) {
        char* block = static_cast<char*>(std::calloc(size_t(b->length) + n + 1, 1));
        if (!block) return -2;
        if (b->text) std::memcpy(block, b->text, size_t(b->length));
        std::free(b->text);
        b->text = block;
        b->capacity = b->length + n + 1;
    }
    std::memcpy(b->text + b->length, text, size_t(n) + 1);
    b->length += n;
    return 0;
}

// The count is cut to what is there: "program" with start 5 and count 9 gives "am". A negative
// count becomes 0 and gives an empty text. The zeroed block of sbuf_new supplies the terminator.
str_buf* substring_new(const char* text, int32_t start, int32_t count) {
    if (!text || !*text || start < 0) return nullptr;
    int32_t n = int32_t(std::strlen(text));
    if (start >= n) return nullptr;
    if (count < 0) count = 0;
    if (count > n - start) count = n - start;
    str_buf* b = sbuf_new(count + 1);
    if (!b) return nullptr;
    std::memcpy(b->text, text + start, size_t(count));
    b->length = count;
    return b;
}

int word_cmp(const char* a, const char* b) {
    if (!a || !b) return 1;
    for (;; ++a, ++b) {
        char x = lower(*a), y = lower(*b);
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

bool is_enclosed(const char* text, char open, char close) {
    if (!text) return false;
    size_t n = std::strlen(text);
    // A bare pair of quotes has 2 characters and is not enclosed, so unenclose returns null for it
    // and parse_kv_pair stores nothing.
    return n > 2 && text[0] == open && text[n - 1] == close;
}

str_buf* unenclose(const char* text, char open, char close) {
    if (!is_enclosed(text, open, close)) return nullptr;
    return substring_new(text, 1, int32_t(std::strlen(text)) - 2);
}

// --- scanner ---------------------------------------------------------------------------------

text_scan* scan_new(const char* text) {
    if (!text) return nullptr;
    auto* s = new (std::nothrow) text_scan;
    if (!s) return nullptr;
    if (sbuf_set_sized(0, &s->text, text) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

void scan_free(text_scan* s) {
    if (!s) return;
    sbuf_clear(&s->text);
    delete s;
}

void scan_to_end(text_scan* s) {
    if (s) s->pos = s->text.length;
}
bool scan_at_end(const text_scan* s) { return !s || s->pos >= s->text.length; }
bool scan_in_range(const text_scan* s) { return s && s->pos >= 0 && s->pos < s->text.length; }

int32_t scan_mark(text_scan* s) {
    if (!scan_in_range(s)) return -1;
    int32_t old = s->mark;
    s->mark = s->pos;
    return old;
}

int32_t scan_set_mark(text_scan* s, int32_t value) {
    if (!s || value < 0 || value >= s->text.length) return -1;
    int32_t old = s->mark;
    s->mark = value;
    return old;
}

char scan_current(text_scan* s) {
    if (!s) return 0;
    if (s->pos < 0) s->pos = -1;
    if (s->pos >= s->text.length) s->pos = s->text.length;
    return scan_in_range(s) ? s->text.text[s->pos] : 0;
}

char scan_next(text_scan* s) {
    if (!s) return 0;
    if (s->pos < s->text.length) ++s->pos;
    if (s->pos >= s->text.length) {
        s->pos = s->text.length;
        return 0;
    }
    return s->text.text[s->pos];
}

char scan_prev(text_scan* s) {
    if (!s) return 0;
    if (s->pos >= 0) --s->pos;
    if (s->pos < 0) {
        s->pos = -1;
        return 0;
    }
    return s->text.text[s->pos];
}

// The first step is taken without looking at the character it leaves, so callers can stand on a
// '=' or before the start of the text.
void scan_skip_blanks(text_scan* s) {
    for (char c = scan_next(s); c && blank(c); c = scan_next(s)) {
    }
}

str_buf* scan_slice(const text_scan* s) {
    if (!s || s->mark < 0 || !scan_in_range(s) || s->mark > s->pos) return nullptr;
    return substring_new(s->text.text, s->mark, s->pos - s->mark + 1);
}

int scan_to(text_scan* s, char c) {
    for (char x = scan_next(s); x; x = scan_next(s))
        if (x == c) return 1;
    return 0;
}

// In (a(b)c) the depth goes from 1 to 2 at the inner opening, back to 1 at its close and to 0 at
// position 6, where the scanner stays. When open and close are the same character, 1 is returned
// without moving.
int scan_match(text_scan* s, char close) {
    char open = scan_current(s);
    if (!open) return 0;
    if (open == close) return 1;
    int depth = 1;
    for (char x = scan_next(s); x; x = scan_next(s)) {
        if (x == open) ++depth;
        else if (x == close && --depth == 0) return 1;
    }
    return 0;
}

// In "a""b", the quotes are at 0, 2, 3 and 5: the scan stops at 2, finds another quote at 3, goes
// on to 5 and meets the comma. The position is then set back to 5, because the look-ahead over
// blanks has moved it. An unclosed quote gives 0 with the position at the end.
int scan_quoted(text_scan* s, char quote) {
    if (scan_current(s) != quote) return 0;
    if (!scan_to(s, quote)) return 0;
    for (;;) {
        int32_t at = s->pos;
        char c = scan_next(s);
        while (c && blank(c)) c = scan_next(s);
        if (c != quote) {
            s->pos = at;
            return 1;
        }
        if (!scan_to(s, quote)) return 0;
    }
}

// --- pairs -----------------------------------------------------------------------------------

kv_pair* kv_pair_new() { return new (std::nothrow) kv_pair; }

void kv_pair_free(kv_pair* p) {
    if (!p) return;
    sbuf_clear(&p->key);
    sbuf_clear(&p->value);
    delete p;
}

bool kv_pair_is(const kv_pair* p, const char* name) {
    return p && name && *name && p->key.text && word_cmp(p->key.text, name) == 0;
}

// Missing or empty arguments leave the pair as it was and still give 0, so kv_list_add tests them
// first. The first character of a value is always kept, so a stored value is not empty. For a""b
// the first quote sets dq_kept, the second is dropped and a"b is stored; three quotes in a row
// give two.
int kv_pair_set(kv_pair* p, const char* key, const char* value) {
    if (!p) return -1;
    if (!key || !*key || !value || !*value) return 0;
    if (sbuf_set_sized(0, &p->key, key) != 0) return -2;
    sbuf_clear(&p->value);
    // Of a run of quotes of one kind, every second one is the doubling of the one before.
    bool dq_kept = false, sq_kept = false;
    for (const char* c = value; *c; ++c) {
        bool keep = true;
        if (*c == '"') {
            keep = !dq_kept;
            dq_kept = keep;
            sq_kept = false;
        } else if (*c == '\'') {
            keep = !sq_kept;
            sq_kept = keep;
            dq_kept = false;
        } else {
            dq_kept = sq_kept = false;
        }
        if (keep && sbuf_append_char(&p->value, *c) != 0) return -2;
    }
    return 0;
}

kv_pair* kv_pair_copy(const kv_pair* p) {
    if (!p) return nullptr;
    kv_pair* c = kv_pair_new();
    if (!c) return nullptr;
    // The stored value is already reduced: copy it as it is.
    if (sbuf_set_sized(0, &c->key, p->key.text ? p->key.text : "") != 0 ||
        sbuf_set_sized(0, &c->value, p->value.text ? p->value.text : "") != 0) {
        kv_pair_free(c);
        return nullptr;
    }
    return c;
}

str_buf* key_base_name(const char* key) {
    if (!key) return nullptr;
    while (blank(*key)) ++key;
    if (!*key) return nullptr;
    // The search starts after the first character, so a '[' in front does not give an empty name.
    // For program[0] the difference end - key is 7.
    const char* end = std::strchr(key + 1, '[');
    int32_t n = end ? int32_t(end - key) : int32_t(std::strlen(key));
    return substring_new(key, 0, n);
}

// A 0 does not prove that a pair was stored: an item without '=', with nothing before it or
// without a value also gives 0 and leaves p as it was.
int parse_kv_pair(kv_pair* p, const char* item) {
    if (!item || !*item) return -1;
    text_scan* s = scan_new(item);
    if (!s) return -2;
    int result = 0;
    str_buf* key = nullptr;
    str_buf* value = nullptr;
    scan_skip_blanks(s);
    if (!scan_at_end(s) && scan_current(s) != '=') {
        // The mark holds the key's first character. For k = v it is 0, '=' is found at 2, and
        // stepping back over the blank ends the key at 0; the position then returns to 2 for the
        // value.
        scan_mark(s);
        if (scan_to(s, '=')) {
            int32_t eq = s->pos;
            scan_prev(s);
            while (s->pos > s->mark && blank(scan_current(s))) scan_prev(s);
            key = scan_slice(s);
            s->pos = eq;
            scan_skip_blanks(s);
            char c = scan_current(s);
            if (c == '"' || c == '\'') {
                scan_mark(s);
                if (scan_quoted(s, c)) {
                    str_buf* quoted = scan_slice(s);
                    if (quoted) value = unenclose(quoted->text, c, c);
                    sbuf_free(quoted);
                }
            } else if (c) {
                // A bare value runs to the end of the item, trailing blanks included;
                // parse_kv_list has already cut those off.
                scan_mark(s);
                scan_to_end(s);
                scan_prev(s);
                value = scan_slice(s);
            }
        }
    }
    if (key && value && key->length && value->length) result = kv_pair_set(p, key->text, value->text);
    sbuf_free(key);
    sbuf_free(value);
    scan_free(s);
    return result;
}

// --- lists -----------------------------------------------------------------------------------

int kv_list_init(kv_list* l) {
    // The pointer is overwritten without a look at it, so a list that holds pairs must go through
    // kv_list_destroy first.
    if (!l) return -1;
    l->cursor = 0;
    l->pairs = array_new(10, int32_t(sizeof(kv_pair)), 5);
    return l->pairs ? 0 : -1;
}

kv_list* kv_list_new() {
    auto* l = new (std::nothrow) kv_list;
    if (l && kv_list_init(l) != 0) {
        delete l;
        return nullptr;
    }
    return l;
}

// Each turn finds one item, stores it and moves to the next comma. In a=1, b="x,y" the first item
// is a=1 and the second is taken whole, because scan_quoted passes the comma inside the quotes. A
// missing '=' or an unclosed quote ends the loop, and the result is then that of the last item
// parsed.
int parse_kv_list(kv_list* l, const char* text) {
    if (!l || !text || !*text) return -1;
    text_scan* s = scan_new(text);
    if (!s) return -2;
    int result = 0;
    for (;;) {
        scan_skip_blanks(s);
        if (scan_at_end(s)) break;
        scan_mark(s);
        if (!scan_to(s, '=')) break;
        scan_skip_blanks(s);
        char c = scan_current(s);
        if (c == '"' || c == '\'') {
            if (!scan_quoted(s, c)) break;
        } else if (c == ',' || c == 0) {
            scan_prev(s);  // an empty value: the item ends before it
        } else {
            int32_t start = s->pos;
            scan_to(s, ',');
            // From the comma, or from the end, one step back gives the last character of the
            // value. Trailing blanks are then dropped, and start keeps this from passing the
            // value's first character.
            scan_prev(s);
            while (s->pos > start && blank(scan_current(s))) scan_prev(s);
        }
        str_buf* item = scan_slice(s);
        // Mark and position are valid here, so a null slice means that memory ran out.
        if (!item) {
            result = -2;
            break;
        }
        kv_pair pair;
        result = parse_kv_pair(&pair, item->text);
        sbuf_free(item);
        if (result == 0) kv_list_add(l, pair.key.text, pair.value.text);
        sbuf_clear(&pair.key);
        sbuf_clear(&pair.value);
        if (result == -2) break;
        if (!scan_to(s, ',')) break;
    }
    scan_free(s);
    return result;
}

int kv_list_append(kv_list* l, kv_pair* p) {
    if (!l || !p || !l->pairs) return -1;
    // On failure the texts stay with the caller's pair, which must still release them.
    if (array_append(l->pairs, p) != 0) return -2;
    // The list holds the texts now; the record is emptied so that freeing it frees nothing.
    p->key = str_buf{};
    p->value = str_buf{};
    return 0;
}

int kv_list_add(kv_list* l, const char* key, const char* value) {
    if (!l || !key || !*key || !value || !*value) return -1;
    kv_pair p;
    int r = kv_pair_set(&p, key, value);
    if (r == 0) r = kv_list_append(l, &p);
    // After a successful append the texts are empty and this frees nothing; after a failure it
    // frees what kv_pair_set had made.
    sbuf_clear(&p.key);
    sbuf_clear(&p.value);
    return r;
}

int kv_list_count(const kv_list* l) { return l && l->pairs ? l->pairs->count : 0; }

kv_pair* kv_list_at(const kv_list* l, int32_t i) {
    if (i < 0 || i >= kv_list_count(l)) return nullptr;
    return static_cast<kv_pair*>(array_item(l->pairs, i));
}

// Null means either that no pair has the key or that memory ran out.
str_buf* kv_list_get(const kv_list* l, const char* key) {
    for (int32_t i = 0; i < kv_list_count(l); ++i) {
        kv_pair* p = kv_list_at(l, i);
        if (kv_pair_is(p, key)) {
            str_buf* v = sbuf_new_empty();
            if (v && sbuf_set_sized(0, v, p->value.text) != 0) {
                sbuf_free(v);
                return nullptr;
            }
            return v;
        }
    }
    return nullptr;
}

void kv_list_rewind(kv_list* l) {
    if (l) l->cursor = 0;
}

// The caller receives copies and frees each with kv_pair_free. With 5 pairs and n 2, successive
// calls return 2, 2, 1 and 0. The cursor moves after a copy has succeeded, so a pair whose copy
// failed comes first in the next call.
int kv_list_fetch(kv_list* l, int n, kv_pair** out) {
    if (!l || !out) return 0;
    int got = 0;
    while (got < n && l->cursor < kv_list_count(l)) {
        kv_pair* c = kv_pair_copy(kv_list_at(l, l->cursor));
        if (!c) break;
        out[got++] = c;
        ++l->cursor;
    }
    return got;
}

void kv_list_clear(kv_list* l) {
    if (!l || !l->pairs) return;
    for (int32_t i = l->pairs->count - 1; i >= 0; --i) {
        kv_pair* p = kv_list_at(l, i);
        sbuf_clear(&p->key);
        sbuf_clear(&p->value);
    }
    // Reset after the loop, since kv_list_at refuses an index that is not below the count.
    l->pairs->count = 0;
    l->cursor = 0;
}

void kv_list_destroy(kv_list* l) {
    if (!l) return;
    kv_list_clear(l);
    array_free(l->pairs);
    l->pairs = nullptr;
}

void kv_list_free(kv_list* l) {
    kv_list_destroy(l);
    delete l;
}

// --- writer ----------------------------------------------------------------------------------

str_buf* kv_pair_format(const kv_pair* p) {
    if (!p || !p->key.text || !p->key.length) return nullptr;
    str_buf* b = sbuf_new(128);
    if (!b) return nullptr;
    // ok stops the work at the first failed append. The key k with the value a"b comes out as
    // k="a""b".
    bool ok = sbuf_set(b, p->key.text) == 0 && sbuf_append(b, "=\"") == 0;
    for (const char* c = p->value.text ? p->value.text : ""; ok && *c; ++c) {
        ok = sbuf_append_char(b, *c) == 0;
        if (ok && *c == '"') ok = sbuf_append_char(b, '"') == 0;
    }
    if (ok) ok = sbuf_append_char(b, '"') == 0;
    if (!ok) {
        sbuf_free(b);
        return nullptr;
    }
    return b;
}

str_buf* kv_list_format(const kv_list* l) {
    if (!l) return nullptr;
    str_buf* b = sbuf_new(8192);
    if (!b) return nullptr;
    // first changes once a pair has been written, so pairs left out leave no stray separator. An
    // empty list gives an empty text, not null.
    bool first = true;
    for (int32_t i = 0; i < kv_list_count(l); ++i) {
        str_buf* one = kv_pair_format(kv_list_at(l, i));
        if (!one) continue;
        bool ok = (first || sbuf_append(b, ", ") == 0) && sbuf_append(b, one->text) == 0;
        sbuf_free(one);
        if (!ok) {
            sbuf_free(b);
            return nullptr;
        }
        first = false;
    }
    return b;
}

str_buf* indexed_key(const char* name, int i) {
    if (!name) return nullptr;
    // The longest index needs 14 bytes: 11 characters for -2147483648, two brackets and the
    // terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "[%d]", i);
    str_buf* b = sbuf_new_empty();
    if (!b || sbuf_set_sized(0, b, name) != 0 || sbuf_append(b, digits) != 0) {
        sbuf_free(b);
        return nullptr;
    }
    return b;
}

int kv_list_add_int(kv_list* l, const char* key, long number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", number);
    return kv_list_add(l, key, digits);
}

int kv_list_add_indexed(kv_list* l, const char* name, int i, const char* value) {
    str_buf* key = indexed_key(name, i);
    if (!key) return -2;
    int r = kv_list_add(l, key->text, value);
    sbuf_free(key);
    return r;
}

int kv_list_add_indexed_int(kv_list* l, const char* name, int i, long number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", number);
    return kv_list_add_indexed(l, name, i, digits);
}
