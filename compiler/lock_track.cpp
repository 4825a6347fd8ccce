// Compile-time lock tracking: a stack of scopes, each with the relational objects whose
// current record was read (locked, not locked, or uncertain) since the scope began.
#include <new>
#include <vector>

#include "compiler/db_stmts.h"
#include "compiler/statements.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "frontend/areas.h"
#include "frontend/diag.h"

namespace {

struct lock_entry {
    uint32_t object;
    int state;
};

// `state` speaks for the objects that have no entry in this scope: LOCK_NONE makes check_locked
// report them, while the other states send it on to the next outer scope.
struct lock_scope {
    int state = LOCK_HELD;
    std::vector<lock_entry> entries;
};

std::vector<lock_scope> scopes(1);

// Offset 0 and objects of another file type are not tracked; the functions below treat them as
// locked or ignore them.
bool tracked(uint32_t object) { return object && op_addr(object)[OBJ_FILE_TYPE] == 'I'; }

lock_entry* find_entry(lock_scope& s, uint32_t object) {
    for (lock_entry& e : s.entries)
        if (e.object == object) return &e;
    return nullptr;
}

// The scope and entry records come from the heap; running out of it ends the compilation.
template <typename F> void allocating(F f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        compile_fatal("Out of memory", nullptr);
    }
}

lock_scope& innermost() {
    if (scopes.empty()) scopes.emplace_back();
    return scopes.back();
}

}  // namespace

void begin_scope() {
    allocating([] { scopes.emplace_back(); });
}

// Code after a scope can't tell whether the scope ran, so a state other than held turns the outer
// held state into uncertain and never straight into not locked. An object held outside and read
// without a lock inside ends as LOCK_UNCERTAIN, while an outer LOCK_NONE stays.
void end_scope() {
    if (scopes.size() < 2) {
        reset_scopes();
        return;
    }
    // The scope is moved out before the pop, because pop_back destroys the element; `outer` is
    // taken only afterwards.
    lock_scope popped = std::move(scopes.back());
    scopes.pop_back();
    lock_scope& outer = scopes.back();
    for (const lock_entry& e : popped.entries) {
        if (e.state == LOCK_HELD) continue;
        if (lock_entry* o = find_entry(outer, e.object)) {
            if (o->state == LOCK_HELD) o->state = LOCK_UNCERTAIN;
        } else {
            allocating([&] { outer.entries.push_back({e.object, LOCK_UNCERTAIN}); });
        }
    }
    if (popped.state != LOCK_HELD && outer.state == LOCK_HELD) outer.state = LOCK_UNCERTAIN;
}

// Settles the innermost scope: non-zero makes everything held, 0 turns what is uncertain into not
// locked and leaves held states alone.
void mark_scope(int locked) {
    lock_scope& s = innermost();
    if (locked) {
        s.state = LOCK_HELD;
        for (lock_entry& e : s.entries) e.state = LOCK_HELD;
        return;
    }
    if (s.state == LOCK_UNCERTAIN) s.state = LOCK_NONE;
    for (lock_entry& e : s.entries)
        if (e.state == LOCK_UNCERTAIN) e.state = LOCK_NONE;
}

void reset_scopes() {
    scopes.clear();
    scopes.emplace_back();
}

void clear_lock_states() {
    lock_scope& s = innermost();
    s.state = LOCK_NONE;
    for (lock_entry& e : s.entries) e.state = LOCK_NONE;
}

// Returns the state before this access, so a caller can put it back with set_access. A first
// access in the scope returns LOCK_HELD, whatever `locked` says.
int note_access(uint32_t object, bool locked) {
    if (!tracked(object)) return LOCK_HELD;
    lock_scope& s = innermost();
    int state = locked ? LOCK_HELD : LOCK_NONE;
    if (lock_entry* e = find_entry(s, object)) {
        int previous = e->state;
        e->state = state;
        return previous;
    }
    allocating([&] { s.entries.push_back({object, state}); });
    return LOCK_HELD;
}

void set_access(uint32_t object, int state) {
    if (!tracked(object)) return;
    if (lock_entry* e = find_entry(innermost(), object)) e->state = state;
}

void check_locked(uint32_t object) {
    if (!tracked(object)) return;
    bool unlocked = false;
    // Searches from the innermost scope outwards, and the first entry found decides. An uncertain
    // entry ends the search without a message.
    for (auto s = scopes.rbegin(); s != scopes.rend(); ++s) {
        if (const lock_entry* e = find_entry(*s, object)) {
            unlocked = e->state == LOCK_NONE;
            break;
        }
        if (s->state == LOCK_NONE) {
            unlocked = true;
            break;
        }
    }
    if (unlocked) {
        uint32_t name = get_be24(op_addr(object) + OBJ_NAME);
        compile_info("Record may not be locked", name ? reinterpret_cast<const char*>(op_addr(name)) : nullptr);
    }
}

// BREAK, CONTINUE, CONTINUE-ENTRY and EXIT never fall through: nothing after them in the
// scope can see an unlocked record.
void lock_mark_scope() { mark_scope(1); }
