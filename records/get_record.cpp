// GET: by key, NEXT, PREVIOUS, FIRST, LAST, CURRENT, with SAME or DIFFERENT and the nearest-key
// form, keeping the object's scroll list in step with what was read.
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <string>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "format/op_read.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "records/engine_services.h"
#include "records/join.h"
#include "records/key_image.h"
#include "records/nav.h"
#include "records/obj_layer.h"
#include "records/obj_open.h"
#include "records/obj_read_key.h"
#include "records/obj_records.h"
#include "records/operand_copy.h"
#include "records/scroll.h"

namespace {

constexpr int DB_ERROR_SERIOUS = 1555;  // a database error that is reported even under ON ERROR

bool is_local_db(const obj_info* info) { return (info->state & OST_DB_LOCAL) != 0; }

// "GET" with the first direction word that applies and SAME or DIFFERENT.
std::string get_text(int flags) {
    std::string text = "GET";
    if (flags & NAV_NEXT) text += " NEXT";
    else if (flags & NAV_PREVIOUS) text += " PREVIOUS";
    else if (flags & NAV_FIRST) text += " FIRST";
    else if (flags & NAV_LAST) text += " LAST";
    else if (flags & NAV_CURRENT) text += " CURRENT";
    if (flags & NAV_SAME) text += " SAME";
    else if (flags & NAV_DIFFERENT) text += " DIFFERENT";
    return text;
}

// Keyed read with given key values or the nearest flag: the key is built in key_image, the
// record read there; a missing key with the nearest flag takes the next record of the same
// leading parts.
int read_by_values(const unsigned char* operand, unsigned char* obj, unsigned char* dest, int flags,
                   uint32_t field_list) {
    movekeys(operand);
    int r = obj_read_key(obj, obj_state(obj), flags, key_image, field_list);
    if (r < 0) {
        restore_key_fields(operand);
        if (flags & NAV_NEAREST) {
            operand_copy next(operand);
            next.set_mode(next.mode() | NAV_NEXT);
            r = get_same(next.bytes(), obj, dest);
        }
        return r;
    }
    if (dest != key_image) copy_field_list(obj, field_list, dest, key_image);
    return r;
}

}  // namespace

int get_record(uint32_t operand, int error_branch, uint32_t on_error) {
    return get_record(static_cast<const unsigned char*>(op_at(operand)), error_branch, on_error);
}

get_operand read_get_operand(const unsigned char* base, const unsigned char* bytes) {
    get_operand g;
    g.bytes = bytes;
    uint32_t obj = get_be24(bytes + ACC_OBJECT);
    g.obj = obj ? const_cast<unsigned char*>(base) + obj : nullptr;
    if (g.obj) {
        g.number = get_be16(g.obj + OBJ_NUMBER);
        g.record = get_be24(g.obj + OBJ_RECORD);
    }
    g.fields = get_be24(bytes + ACC_FIELDS);
    g.mode = get_be16(bytes + ACC_MODE);
    g.has_values = get_be24(bytes + ACC_VALUES) != 0;
    return g;
}

namespace {

// The entries of an ON ERROR list in order, each given to visit (its number, or the chain of
// one with NUM_CHAIN_BIT) until visit answers true; false when none did. Without a list, or in
// a table that does not honour the lists, visit is not called and the answer is true.
template <class Visit>
bool walk_error_list(const unsigned char* base, uint32_t list, Visit visit) {
    if (!(get_u16(base + OPH_FLAGS) & OPF_ERROR_LISTS) || !list) return true;
    for (uint32_t n = list; n; n = get_be24(op_ptr(base, n) + NODE_NEXT))
        if (visit(get_be24(op_ptr(base, n) + ERRN_NUMBER))) return true;  // a number, or a chain
    return false;
}

}  // namespace

error_list error_list_of(const unsigned char* base, uint32_t list) {
    error_list e;
    e.list = list;
    int count = 0;
    bool all = walk_error_list(base, list, [&](uint32_t v) {
        if ((v & NUM_CHAIN_BIT) || count == int(std::size(e.numbers))) {
            count = -1;
            return true;
        }
        e.numbers[count++] = int32_t(v);
        return false;
    });
    e.count = all && count == 0 ? 0 : count;
    return e;
}

bool error_list_holds(const unsigned char* base, uint32_t list, int number, int32_t (*chain_value)(uint32_t)) {
    return walk_error_list(base, list, [&](uint32_t v) {
        return (v & NUM_CHAIN_BIT ? chain_value(v) : int32_t(v)) == number;
    });
}

get_call get_call_of(const unsigned char* base, const unsigned char* op) {
    return {read_get_operand(base, base + op_a(op)), op_a(op), op_b(op), op_c(op), error_list_of(base, op_c(op))};
}

int get_record(const unsigned char* op, int error_branch, uint32_t on_error) {
    error_list errors;  // matched at run time
    errors.list = on_error;
    return get_record(read_get_operand(op_table_base, op), error_branch, errors);
}

namespace {

// Whether the failing statement's ON ERROR list takes the error the object layer left.
bool error_listed(const error_list& e) {
    if (e.count < 0) return engine_calls.on_error_match(e.list);
    if (e.count == 0) return true;
    int number = iserrno ? iserrno : errno;
    for (int i = 0; i < e.count; ++i)
        if (e.numbers[i] == number) return true;
    return false;
}

}  // namespace

namespace {

// The scroll list after a read (r its result): the place read found again in it (listed) or the
// list begun anew (changed), and the place read appended unless no_append.
void scroll_after(obj_info* info, int r, bool listed, bool changed, bool no_append) {
    if (listed) {
        if (scroll_find_pos(info->scroll, info->saved_pos) < 0) info->state |= OST_SCROLL_STALE;
        no_append = true;
    } else if (changed) {
        scroll_reset(info->scroll, (info->state & OST_BACKWARD) ? 1 : 0, 0);
        info->state |= OST_SCROLL_STALE;
    }
    if (r >= 0 && !no_append) scroll_put(info->scroll, info->saved_pos, 0);
}

// A GET's end: the joins of the record read, or the failure handed back to the statement or
// reported (io_error does not return).
[[gnu::always_inline]] inline int get_ended(int r, const get_operand& g, int flags, int error_branch,
                                            const error_list& on_error, rec_level* level, obj_info* info) {
    if (r >= 0) {
        if (!(flags & NAV_LOOKUP)) {
            if (g.fields) join_listed(g.obj, g.fields);
            else join_record_in(level, info, g.obj);
        }
        report_open_failures = 0;
        return r;
    }
    if (error_branch != 0 && error_listed(on_error)) {
        bool serious = std::abs(iserrno) == DB_ERROR_SERIOUS;
        if (error_branch == 1 || !serious) {
            report_open_failures = 0;
            return r;
        }
    }
    report_open_failures = 0;
    io_error(get_text(flags).c_str(), g.obj, r, (flags & (NAV_NEXT | NAV_PREVIOUS)) ? 0 : 1);
}

// Every GET but the keyed read of an open object on its index without a scroll list, which
// get_record takes in its own body (it opens nothing, so it has no open failures to report).
[[gnu::noinline]] int get_any(const get_operand& g, int error_branch, const error_list& on_error, rec_level* level,
                              obj_info* info) {
    report_open_failures = error_branch == 1;
    const unsigned char* op = g.bytes;
    unsigned char* obj = g.obj;
    int flags = g.mode;
    uint32_t field_list = g.fields;
    bool has_values = g.has_values;
    unsigned char* dest = (flags & NAV_LOOKUP) ? key_image : level->data + g.record;
    operand_copy copy;  // the operand as FIRST or LAST changes it
    const unsigned char* operand = op;
    bool changed = false, listed = false, no_append = false, list_done = false;
    int r = 0;

    if (info->handle < 0) {
        r = open_object(obj, 0, obj_open_mode(info), field_list, 1, 1);
        if (r < 0) goto result;
        level = engine_calls.current_level();
    }

    // The index.
    if (op[ACC_KEY_NUMBER] && op[ACC_KEY_NUMBER] != info->cur_key) {
        changed = true;
        if (is_local_db(info) && !(flags & (NAV_NEXT | NAV_PREVIOUS | NAV_CURRENT))) info->cur_key = op[ACC_KEY_NUMBER];
        else set_index(obj, op[ACC_KEY_NUMBER]);
    }
    info->gets += 1;
    proc_stat(level, STAT_GETS);

    // FIRST and LAST become a positioning and a read in the other direction.
    if (flags & (NAV_FIRST | NAV_LAST)) {
        changed = true;
        operand = copy.take(op);
        bool last = flags & NAV_LAST;
        if (last && has_values) {
            if (flags & NAV_FULL_LAST) {
                r = get_full_last(operand, obj, dest);
                goto result;
            }
            copy.set_mode(NAV_NEAREST | NAV_PREVIOUS);
            flags |= NAV_SAME;
        }
        r = position_object(operand);
        if (r < 0 && (iserrno == 2 || iserrno == 13)) goto result;
        flags &= ~(NAV_FIRST | NAV_LAST);
        flags |= last ? NAV_PREVIOUS : NAV_NEXT;
        copy.set_mode(flags);
    }

    if (flags & (NAV_NEXT | NAV_PREVIOUS)) {
        if (info->state & OST_DB_INSERTED) {
            iserrno = ISE_NO_CURRENT;
            r = -1;
            goto result;
        }
        if (is_local_db(info) && info->scroll) {
            r = scroll_step(obj, dest, flags);
            if (r < 0 && step_beyond(operand, obj, info, 0) == 0) r = 1;
            if (r <= 0) {
                list_done = true;
                goto result;
            }
        } else if (is_local_db(info) && (flags & NAV_PREVIOUS) && !(info->state & OST_BACKWARD) &&
                   report_open_failures) {
            iserrno = ISE_LIST_START;
            r = -1;
            goto result;
        }
        if (flags & NAV_SAME) r = get_same(operand, obj, dest);
        else if (flags & NAV_DIFFERENT) r = get_different(operand, obj, dest);
        else r = obj_read_seq(obj, flags, dest, field_list);
    } else if (flags & NAV_CURRENT) {
        r = read_current(obj, flags, dest, field_list);
        if (info->scroll && info->scroll->count >= 1) no_append = true;
    } else {
        unsigned char before[sizeof info->saved_pos];  // kept for the scroll list only
        bool kept = info->scroll != nullptr;
        if (kept) std::memcpy(before, info->saved_pos, sizeof before);
        if (has_values || (flags & NAV_NEAREST)) r = read_by_values(operand, obj, dest, flags, field_list);
        else r = obj_read_key_in_line(obj, info, flags, dest, field_list, level);
        if (info->scroll) {
            if (r < 0 || !kept || std::memcmp(before, info->saved_pos, sizeof before) != 0) changed = true;
            else listed = true;
        }
    }

    if (info->scroll && !list_done) scroll_after(info, r, listed, changed, no_append);

result:
    return get_ended(r, g, flags, error_branch, on_error, level, info);
}

}  // namespace

int get_record(const get_operand& g, int error_branch, const error_list& on_error) {
    rec_level* level = engine_calls.current_level();
    obj_info* info = &level->objects[g.number];
    int flags = g.mode;
    constexpr int others = NAV_FIRST | NAV_LAST | NAV_NEXT | NAV_PREVIOUS | NAV_CURRENT | NAV_NEAREST;
    int key = g.bytes[ACC_KEY_NUMBER];
    if (info->handle < 0 || (key && key != info->cur_key) || (flags & others) || g.has_values || info->scroll)
        return get_any(g, error_branch, on_error, level, info);
    info->gets += 1;
    proc_stat(level, STAT_GETS);
    unsigned char* dest = (flags & NAV_LOOKUP) ? key_image : level->data + g.record;
    int r = obj_read_key_in_line(g.obj, info, flags, dest, g.fields, level);
    if (info->scroll) scroll_after(info, r, false, true, false);  // made meanwhile (by a signal's work)
    return get_ended(r, g, flags, error_branch, on_error, level, info);
}
