// Private to the table check (table_check.cpp, table_check_screen.cpp): the walker that checks
// a loaded operations table, one function a kind of record.
#pragma once

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "format/op_read.h"
#include "engine/loader.h"
#include "format/bigendian.h"
#include "foundation/value.h"

constexpr uint32_t LIST_LIMIT = 65536;  // longest list or chain of links a table may hold
constexpr uint32_t NO_PROC = 0xFFFFFFFF;  // a chain that belongs to no procedure

struct table_checker {
    const unsigned char* ops = nullptr;
    uint32_t len = 0;
    uint32_t data_len = 0;
    bool debug = false;
    uint32_t object_count = 0;
    std::vector<uint32_t> owner;        // per operation: the procedure it was checked for, 0 unseen
    std::vector<uint8_t> checked;       // per descriptor: 1 field, 2 object, 4 procedure, 8 mode, 16 report,
                                        // 32 a mode of the table's chain
    std::vector<std::pair<uint32_t, uint32_t>> pending;  // chain, its procedure
    const char* why = nullptr;

    bool fits(uint32_t off, uint32_t size) const { return off >= OPH_SIZE && off <= len && size <= len - off; }
    bool fail(const char* text);
    uint32_t be24(uint32_t at) const { return get_be24(ops + at); }
    uint32_t u16(uint32_t at) const { return get_u16(ops + at); }

    // The operation being checked, and the calls and jumps between operations: a chain that an
    // operation runs (a call, one level deeper) or where execution goes on (a jump, same level).
    uint32_t from = 0;
    std::vector<std::pair<uint32_t, uint32_t>> calls, jumps;

    // A chain to check in the procedure proc, with the edge from the current operation (a call
    // for chain, a jump for target).
    bool follow(uint32_t off, uint32_t proc, std::vector<std::pair<uint32_t, uint32_t>>& edges);
    bool chain(uint32_t off, uint32_t proc) { return follow(off, proc, calls); }
    bool target(uint32_t off, uint32_t proc) { return follow(off, proc, jumps); }
    bool numeric(uint32_t v, uint32_t proc) { return (v & NUM_CHAIN_BIT) ? chain(v & NUM_IMMEDIATE_MAX, proc) : true; }
    bool text(uint32_t off);
    // The bytes a stored value of this size word takes.
    static uint32_t value_bytes(uint16_t size);
    bool literal(uint32_t off, uint16_t size);
    static uint64_t field_bytes(const unsigned char* f);

    // The descriptor itself: inside the table, its elements as long as its values, its name and
    // the records that hold it.
    bool field_desc(uint32_t off);
    // Where a field's value is kept: a local or parameter field in the local storage of the
    // procedure whose statement uses it, any other in the data area.
    bool field_storage(uint32_t off, uint32_t proc);
    // A field a statement of the procedure reads or writes.
    bool field(uint32_t off, uint32_t proc) { return field_desc(off) && field_storage(off, proc); }

    // A list from `first` of nodes of `size` bytes, each linked to the next by its field at `next`
    // and holding chains at `slots`: `what` when a node is outside the table or the list, counted
    // in `n`, passes LIST_LIMIT.
    bool chain_nodes(uint32_t first, int next, uint32_t size, const char* what, std::initializer_list<int> slots,
                     uint32_t proc, uint32_t& n);

    bool object(uint32_t off);
    // An operand naming an object: 0 (none) where allowed, else a whole descriptor.
    bool object_operand(uint32_t off, bool required);
    bool object_list(uint32_t first);
    bool access_record(uint32_t off, uint32_t proc);
    // The argument list (chains) and the result list (fields with subscripts) of a call.
    bool arguments_and_results(uint32_t args, uint32_t results, uint32_t proc);
    bool message_items(uint32_t first, uint32_t proc);
    // The parent links of a condition operation, walked by the short-circuit branch.
    bool condition_links(uint32_t op);
    bool switch_cases(uint32_t first, uint32_t proc);
    bool extract_block(uint32_t off, uint32_t proc);

    // A query record (a SELECT block's or a screen's) with the UNION members after it: the
    // records it links, and the chains the SELECT engine runs in the procedure that holds it.
    bool query(uint32_t q, uint32_t proc);
    bool aggregates(uint32_t first, int link, uint32_t proc);
    // A SELECT block: its query, its DETAIL chain and its BEFORE and AFTER sections.
    bool select_block(uint32_t query_off, uint32_t detail, uint32_t before, uint32_t after, uint32_t proc);

    bool operation(uint32_t off, uint32_t proc);
    bool operation_at(uint32_t off, uint32_t proc);

    // Walks a record whose chains the screen run time runs, not the statement interpreter.
    template <class F>
    bool from_screen_loop(F walk) {
        uint32_t saved = from;
        from = 0;
        bool ok = walk();
        from = saved;
        return ok;
    }
    // The operation a screen record names as another field operation of the screen, of one of
    // the opcodes given: walked as an operation of the same procedure. The run time reads it
    // and does not run on from it, so it adds no edge between chains.
    bool field_operation(uint32_t op, uint32_t proc, std::initializer_list<int> opcodes);
    // A value list of ALLOW or DISALLOW.
    bool value_nodes(uint32_t first, uint32_t proc);
    // The field a field operation enters: a whole descriptor with its storage, and its object.
    bool entered_field(uint32_t f, uint32_t object, uint32_t proc);
    // An ACCEPT descriptor: only the bytes up to its length exist (the rest reads as 0).
    bool accept_record(uint32_t r, uint16_t length, uint32_t proc);
    bool check_box(uint32_t r, uint32_t proc);
    // A radio button: its value node (slot A) and its group's descriptor (slot C).
    bool radio_button(uint32_t op, uint32_t proc);
    bool confirm_record(uint32_t r, uint32_t proc);
    // A corner of CLEAR or of a picture: 0 (none) or a position record.
    bool position(uint32_t r, uint32_t proc);
    // A list of mode references (a screen's, or the modes a DO names).
    bool mode_refs(uint32_t first);

    // The record a REPORT definition names, with the chains and operands of its clauses, which
    // the statement runs in the procedure that holds it.
    bool report_record(uint32_t r, uint32_t proc);

    // A menu or screen option: its text, help, condition, bitmap and DETAIL chains and its
    // numeric operands, which run in the procedure that holds the option.
    bool option_record(uint32_t r, uint32_t proc);

    // BOX: slot A its record (0, the window's frame), with the corners, colours and title.
    bool box_record(uint32_t b, uint32_t proc);

    // The report a statement names: 0 (the unnamed report) or a report of the table's chain,
    // with its name and the procedures its page ends run.
    bool report(uint32_t r);

    // A screen mode: its name, its chains (they run in no procedure of their own) and its
    // PERFORM target.
    bool mode_desc(uint32_t m);

    // A DISPLAY or PRINT item record: its value, picture and clause chains and operands, as far
    // as the record reaches.
    bool display_item(uint32_t q, bool print, uint32_t proc);

    // REPORT SECTION: slot A a section record, or (FINISH) a report of the table's chain.
    bool report_section(uint32_t section, uint32_t proc);

    bool proc(uint32_t off);

    bool run();

    // A chain must never run itself, directly or through the chains it runs: that recursion
    // would only end when the machine stack does. Calls of procedures (DO) may recurse and are
    // not counted here. The operations joined by calls, jumps and next links fall into strongly
    // connected groups (Tarjan); a call inside one group is such a cycle.
    bool no_endless_calls();
};
