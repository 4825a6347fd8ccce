// The entry list: one record per SCREEN, MENU, PROCEDURE or API, defined or only referred to,
// chained from the table's header. Without -d a definition stands after the defined entry before
// it and a new entry after the last defined one; under -d the list is kept in name order.
//
// Without -d the look-ups go through an index beside the table, so that a program of thousands
// of procedures does not walk the list for every DO and heading: the names (their first 30
// characters, as compared), the list's order with back links, and the undefined entries in runs,
// each run the entries that follow one defined entry (or the head of the list) up to the next.
// The run's defined entry is the one a definition of any of its members moves behind. The index
// is made again from the list whenever it may not match it (a new table, a renamed entry, an
// entry found without the name it was filed under).
#include "compiler/blocks.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "frontend/areas.h"
#include "frontend/emit.h"

namespace {

constexpr size_t NAME_COMPARED = 30;


std::string key_of(const char* name) { return std::string(name, strnlen(name, NAME_COMPARED)); }

uint32_t make_entry(const char* name) {
    unsigned char* e = alloc_op(PROC_SIZE);
    put_be24(e + PROC_NAME, op_offset(put_name(name)));
    unsigned char* header = op_area();
    uint16_t number = get_be16(header + OPH_SCREEN_COUNT);
    put_be16(e + PROC_NUMBER, number);
    put_be16(header + OPH_SCREEN_COUNT, static_cast<uint16_t>(number + 1));
    put_be16(e + PROC_REVIEW_LINES, 1);
    return op_offset(e);
}

// Links `e` after `prev` (0: at the head).
void link_after(uint32_t prev, uint32_t e) {
    unsigned char* link = prev ? op_addr(prev) + PROC_NEXT : op_area() + OPH_PROCS;
    put_be24(op_addr(e) + PROC_NEXT, get_be24(link));
    put_be24(link, e);
}

void unlink(uint32_t prev, uint32_t e) {
    unsigned char* link = prev ? op_addr(prev) + PROC_NEXT : op_area() + OPH_PROCS;
    put_be24(link, get_be24(op_addr(e) + PROC_NEXT));
}

void mark_referenced(uint32_t e) {
    put_be16(op_addr(e) + PROC_FLAGS_B, static_cast<uint16_t>(get_be16(op_addr(e) + PROC_FLAGS_B) | PROCB_REFERENCED));
}

// The list walked as it is kept under -d (and as every list was looked up before the index).
uint32_t find_proc_walk(const char* name, bool defining) {
    uint32_t prev = 0, last_defined = 0, before_greater = 0;
    bool greater_found = false;
    for (uint32_t e = get_be24(op_area() + OPH_PROCS); e; prev = e, e = get_be24(op_addr(e) + PROC_NEXT)) {
        int c = std::strncmp(proc_entry_name(e), name, NAME_COMPARED);
        if (c == 0) {
            if (defining) {
                if (!debug_compile && last_defined && last_defined != prev && proc_entry_kind(e) == 0) {
                    unlink(prev, e);
                    link_after(last_defined, e);
                }
            } else {
                mark_referenced(e);
            }
            return e;
        }
        if (debug_compile && c > 0 && !greater_found) {
            greater_found = true;
            before_greater = prev;
            break;
        }
        if (proc_entry_kind(e)) last_defined = e;
    }
    uint32_t e = make_entry(name);
    if (!defining) put_be16(op_addr(e) + PROC_FLAGS_B, PROCB_REFERENCED);
    if (debug_compile) {
        link_after(greater_found ? before_greater : prev, e);
    } else if (last_defined) {
        link_after(last_defined, e);
    } else {
        link_after(prev, e);  // the end of the list
    }
    return e;
}

struct node {
    uint32_t prev = 0, next = 0;
    int run = 0;  // an undefined entry: the run it is in; a defined one: the run it heads
};

struct proc_index {
    bool valid = false;
    std::unordered_map<std::string, uint32_t> names;  // the first entry of each name
    std::unordered_map<uint32_t, node> nodes;
    std::vector<uint32_t> run_head;  // per run: its defined entry, 0 for the run at the head
    uint32_t tail = 0;
    uint32_t last_defined = 0;       // the last defined entry of the list
    uint32_t defined_now = 0;        // the entry the last call defined (its kind is set after)

    int new_run(uint32_t head) {
        run_head.push_back(head);
        return static_cast<int>(run_head.size() - 1);
    }

    void rebuild() {
        names.clear();
        nodes.clear();
        run_head.assign(1, 0);
        tail = last_defined = defined_now = 0;
        int run = 0;
        for (uint32_t e = get_be24(op_area() + OPH_PROCS); e; e = get_be24(op_addr(e) + PROC_NEXT)) {
            nodes[e] = node{tail, 0, run};
            if (tail) nodes[tail].next = e;
            tail = e;
            names.emplace(key_of(proc_entry_name(e)), e);
            if (proc_entry_kind(e)) {
                run = nodes[e].run = new_run(e);
                last_defined = e;
            }
        }
        valid = true;
    }

    // The index matches the list: else it is made again.
    void check(const char* name, uint32_t* found) {
        bool fresh = valid && (!defined_now || proc_entry_kind(defined_now)) &&
                     (get_be24(op_area() + OPH_PROCS) != 0 || nodes.empty());
        *found = 0;
        if (fresh) {
            auto it = names.find(key_of(name));
            if (it == names.end()) return;
            if (std::strncmp(proc_entry_name(it->second), name, NAME_COMPARED) == 0) {
                *found = it->second;
                return;
            }
        }
        rebuild();
        auto it = names.find(key_of(name));
        if (it != names.end()) *found = it->second;
    }

    void insert_after(uint32_t prev, uint32_t e, int run) {
        uint32_t next = prev ? nodes[prev].next : get_be24(op_area() + OPH_PROCS);
        link_after(prev, e);
        nodes[e] = node{prev, next, run};
        if (prev) nodes[prev].next = e;
        if (next) nodes[next].prev = e;
        else tail = e;
    }

    void remove(uint32_t e) {
        node n = nodes[e];
        unlink(n.prev, e);
        if (n.prev) nodes[n.prev].next = n.next;
        if (n.next) nodes[n.next].prev = n.prev;
        else tail = n.prev;
    }

    // A new entry: after the last defined one, or at the end of a list with none.
    uint32_t add(const char* name, bool defining) {
        uint32_t e = make_entry(name);
        if (!defining) put_be16(op_addr(e) + PROC_FLAGS_B, PROCB_REFERENCED);
        uint32_t after = last_defined ? last_defined : tail;
        int run = last_defined ? nodes[last_defined].run : 0;
        insert_after(after, e, run);
        names.emplace(key_of(name), e);
        if (defining) {
            // The entries after it, undefined, now follow it.
            if (last_defined) {
                nodes[last_defined].run = new_run(last_defined);
                run_head[run] = e;
            } else {
                nodes[e].run = new_run(e);
            }
            last_defined = e;
        }
        return e;
    }

    // An entry referred to before is defined: it moves behind the defined entry before it.
    void define(uint32_t e) {
        int run = nodes[e].run;
        uint32_t head = run_head[run];
        if (head) {
            if (nodes[e].prev != head) {
                remove(e);
                insert_after(head, e, run);
            }
            // The rest of the run now follows e.
            nodes[head].run = new_run(head);
            run_head[run] = e;
        } else {
            // In the run at the head it stays where it is; what follows it is its run.
            int own = new_run(e);
            nodes[e].run = own;
            for (uint32_t n = nodes[e].next; n && !proc_entry_kind(n); n = nodes[n].next) nodes[n].run = own;
        }
        if (last_defined == head) last_defined = e;
    }
};

proc_index procs;

}  // namespace

const char* proc_entry_name(uint32_t e) { return reinterpret_cast<const char*>(op_addr(get_be24(op_addr(e) + PROC_NAME))); }

int proc_entry_kind(uint32_t e) { return get_be16(op_addr(e) + PROC_FLAGS_A) & PROC_KIND_MASK; }

void reset_proc_list() { procs = proc_index{}; }

bool is_known_proc(const char* name) {
    if (debug_compile) {
        for (uint32_t e = get_be24(op_area() + OPH_PROCS); e; e = get_be24(op_addr(e) + PROC_NEXT))
            if (std::strncmp(proc_entry_name(e), name, NAME_COMPARED) == 0) return true;
        return false;
    }
    uint32_t e;
    procs.check(name, &e);
    return e != 0;
}

uint32_t find_proc(const char* name, bool defining) {
    if (debug_compile) {
        procs.valid = false;
        return find_proc_walk(name, defining);
    }
    uint32_t e;
    procs.check(name, &e);
    procs.defined_now = 0;
    if (!e) {
        e = procs.add(name, defining);
    } else if (!defining) {
        mark_referenced(e);
        return e;
    } else if (proc_entry_kind(e) == 0) {
        procs.define(e);
    }
    if (defining) procs.defined_now = e;
    return e;
}

void rename_proc(uint32_t e, const char* name) {
    put_be24(op_addr(e) + PROC_NAME, op_offset(put_name(name)));
    procs.valid = false;
}
