// The records of the query program and their diagnostic dumps.
#include "tools/tvxquery/model.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <cerrno>

#include "foundation/hooks.h"
#include "foundation/memory.h"

namespace {

// The marker that QF_UNLINKED points to: never a field of a query.
query_field unlinked_marker;

// Cursors of the diagnostic dumps, one per record type. They are shared by the whole process, and
// a null cursor makes its dump do nothing.
const query_header* dump_h = nullptr;
const query_object* dump_o = nullptr;
const query_field* dump_f = nullptr;
const field_list* dump_l = nullptr;

// A link as the identity of the linked record, in hexadecimal and decimal.
unsigned long id_of(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// The model's arena: zero-filled allocations, 8-byte aligned, cut from blocks that stay for the life
// of the program (never freed one by one). Running out of memory ends the run.
constexpr size_t BLOCK_SIZE = 65536;
struct arena_state {
    std::vector<unsigned char*> blocks;
    // Starting as full makes the first small allocation fetch a block.
    size_t used = BLOCK_SIZE;  // of the last block
};
arena_state& arena() {
    static arena_state* a = new arena_state;  // reachable to the end, as the records are
    return *a;
}

void* query_alloc(size_t n) {
    // Rounding up to a multiple of 8 keeps the next record aligned: 13 bytes take 16.
    n = (n + 7) & ~size_t(7);
    arena_state& a = arena();
    // A request that does not fit leaves the rest of the current block unused; records never span
    // two blocks.
    if (n > BLOCK_SIZE - a.used || a.blocks.empty()) {
        size_t size = n > BLOCK_SIZE ? n : BLOCK_SIZE;
        void* block = zmalloc(size);
        if (!block) fatal_msg("Can't allocate bss (errno=%d)", errno);
        // The last block must stay the one that used describes. With blocks A and B, B being cut,
        // a large one goes between them, and later small records still come from B.
        if (n > BLOCK_SIZE) {
            // A large allocation gets a block of its own, before the block being cut.
            a.blocks.insert(a.blocks.end() - (a.blocks.empty() ? 0 : 1), static_cast<unsigned char*>(block));
            return block;
        }
        a.blocks.push_back(static_cast<unsigned char*>(block));
        a.used = 0;
    }
    void* p = a.blocks.back() + a.used;
    a.used += n;
    return p;
}

template <class T>
T* arena_new() {
    // No constructor runs: a record starts as zero bytes, so a default initialiser added to one of
    // these structs would have no effect. Start values other than zero belong in the new_
    // functions below.
    return static_cast<T*>(query_alloc(sizeof(T)));
}

}  // namespace

query_field* const QF_UNLINKED = &unlinked_marker;

void* query_zalloc(size_t n) { return query_alloc(n); }

char* query_strsave(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    // The extra byte is already zero in fresh arena memory and serves as the closing NUL, so only
    // the characters are copied.
    char* copy = static_cast<char*>(query_alloc(n + 1));
    std::memcpy(copy, text, n);
    return copy;
}

query_header* new_query_header(query_header* parent) {
    query_header* h = arena_new<query_header>();
    h->parent = parent;
    h->h_flags = QH_NO_ROW_YET;
    // Zero is a valid descriptor, so both handles need -1 to show that nothing is open.
    h->h_fd = -1;
    h->sort_fd = -1;
    return h;
}

query_object* new_query_object(query_header* h, const char* name) {
    query_object* o = arena_new<query_object>();
    o->o_name = query_strsave(name);
    o->record_count = 999;
    // Zero would be a real value for these, so "none" has to be set explicitly.
    o->key_prefix = -1;
    o->dict_entry = -1;
    o->o_fd = -1;
    // Without a header the object is left unlinked and its from_position stays 0. With one, the
    // chain runs newest first while positions count up from 1: after A and B the chain is B, A
    // with positions 2 and 1.
    if (h) {
        o->o_next = h->h_objects;
        h->h_objects = o;
        o->from_position = ++h->object_count;
    }
    return o;
}

query_field* new_query_field(query_header* h, const char* name) {
    query_field* f = arena_new<query_field>();
    f->f_name = query_strsave(name);
    // The marker differs from null, which is also what the last field of an object's chain holds,
    // so a fresh field can be told from a linked one.
    f->f_fldobj = QF_UNLINKED;
    // A field alone is a ring of one; join_fields follows f_join without a null test and relies on
    // this.
    f->f_join = f;
    f->occurs = 1;
    if (h) {
        f->f_next = h->h_fields;
        h->h_fields = f;
    }
    return f;
}

query_field* new_calc_field(query_header* h, const char* name) {
    query_field* f = new_query_field(h, name);
    f->f_flags |= QF_CALCULATED;
    f->dict_index = -1;
    return f;
}

// Walks to the end before linking, so the list keeps the order of the calls, unlike the object and
// field chains.
field_list* new_field_list(field_list** head, query_field* f) {
    field_list* node = arena_new<field_list>();
    node->fl_field = f;
    while (*head) head = &(*head)->fl_next;
    *head = node;
    return node;
}

query_op* new_query_op(uint8_t type) {
    query_op* op = arena_new<query_op>();
    op->type = type;
    return op;
}

// Goes in directly after the holder, ahead of sub-queries added earlier: adding X and then Y to M
// gives M, Y, X.
void insert_subquery_header(query_header* holder, query_header* sub) {
    sub->parent = holder;
    sub->h_headers = holder->h_headers;
    holder->h_headers = sub;
}

void join_fields(query_field* a, query_field* b) {
    // Already one ring: nothing to do.
    for (query_field* p = a->f_join; p != a; p = p->f_join)
        if (p == b) return;
    // The loop above never compares a itself, so the same field given twice is caught here.
    if (a == b) return;
    // Exchanging the two links merges separate rings: a, x and b, y become a, y, b, x. Done on two
    // members of one ring, the same exchange would split it, which is why membership is tested
    // first.
    query_field* after_a = a->f_join;
    a->f_join = b->f_join;
    b->f_join = after_a;
}

void set_dump_header(const query_header* h) { dump_h = h; }

// Unlike the other dumps, this one leaves its cursor in place, so a second call prints the same
// header again.
void dump_header() {
    const query_header* h = dump_h;
    if (!h) return;
    std::printf("h_fields = 0x%lx (%lu)\n\r", id_of(h->h_fields), id_of(h->h_fields));
    std::printf("h_selected = 0x%lx (%lu)\n\r", id_of(h->h_selected), id_of(h->h_selected));
    std::printf("h_objects = 0x%lx (%lu)\n\r", id_of(h->h_objects), id_of(h->h_objects));
    std::printf("h_headers = 0x%lx (%lu)\n\r", id_of(h->h_headers), id_of(h->h_headers));
    std::printf("h_outbuf = 0x%lx (%lu)\n\r", id_of(h->h_outbuf), id_of(h->h_outbuf));
    std::printf("h_prev_outbuf = 0x%lx (%lu)\n\r", id_of(h->h_prev_outbuf), id_of(h->h_prev_outbuf));
    std::printf("h_fd = %d\n\r", h->h_fd);
    std::printf("h_numrecs = %d\n\r", h->h_numrecs);
    std::printf("h_xtrsize = %d\n\r", h->h_xtrsize);
    std::printf("h_flags = 0x%x\b\n", h->h_flags);
    std::fflush(stdout);
}

void set_dump_object(const query_object* o) { dump_o = o; }

void dump_object() {
    const query_object* o = dump_o;
    if (!o) return;
    std::printf("o_name = '%s'\r\n", o->o_name ? o->o_name : "");
    // Flushed right after the name, so that it is already out if a later line fails on a damaged
    // record.
    std::fflush(stdout);
    std::printf("o_next = 0x%lx (%lu)\r\n", id_of(o->o_next), id_of(o->o_next));
    std::printf("o_flags = 0x%x\r\n", o->o_flags);
    std::printf("o_fd = %d\r\n", o->o_fd);
    std::fflush(stdout);
    // After the last record the cursor becomes null, and further calls print nothing until it is
    // set again.
    dump_o = o->o_next;
}

void set_dump_field(const query_field* f) { dump_f = f; }

void dump_field() {
    const query_field* f = dump_f;
    if (!f) return;
    std::printf("f_name = '%s'\n\r", f->f_name ? f->f_name : "");
    std::fflush(stdout);
    std::printf("f_next = 0x%lx (%lu)\n\r", id_of(f->f_next), id_of(f->f_next));
    std::printf("f_join = 0x%lx (%lu)\n\r", id_of(f->f_join), id_of(f->f_join));
    std::printf("f_fldobj = 0x%lx (%lu)\n\r", id_of(f->f_fldobj), id_of(f->f_fldobj));
    std::printf("f_selected = 0x%lx (%lu)\n\r", id_of(f->f_selected), id_of(f->f_selected));
    std::printf("f_flags = 0x%x\n\r", f->f_flags);
    std::fflush(stdout);
    dump_f = f->f_next;
}

void set_dump_list(const field_list* l) { dump_l = l; }

void dump_list() {
    const field_list* l = dump_l;
    if (!l) return;
    std::printf("fl_field = 0x%lx (%lu)\n\r", id_of(l->fl_field), id_of(l->fl_field));
    std::printf("fl_next = 0x%lx (%lu)\n\r", id_of(l->fl_next), id_of(l->fl_next));
    std::fflush(stdout);
    dump_l = l->fl_next;
}
