// EXTRACT: read, filter and process each record; AFTER groups run before a group changes and
// once more at the end, BEFORE groups when one starts, DETAIL for every record.
#include "records/extract.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "records/engine_services.h"
#include "records/join.h"
#include "records/nav.h"
#include "records/obj_layer.h"
#include "records/obj_records.h"
#include "records/operand_copy.h"
#include "records/record_fields.h"
#include "records/scroll.h"
#include "screen/collate.h"

namespace {

constexpr int DB_ERROR_SERIOUS = 1555;
constexpr int DIRECTIONS = NAV_NEXT | NAV_PREVIOUS;

// Result of processing one record.
enum class step { go_on, finished, skipped, suspended };

// The operation code of the operation at which a chain stopped (0 for an error, -1).
int op_code(int at) { return at > 0 ? op_at(uint32_t(at))[OPR_OPCODE] : 0; }

// Runs a condition chain with collated text comparisons: its truth.
bool condition(uint32_t chain) {
    expr_text_flags_scope collated(CMP_COLLATE);
    expr_stack.top = -1;
    engine_calls.run_ops(chain);
    bool truth = expr_stack.top >= 0 && expr_stack.value[expr_stack.top].number != 0;
    expr_stack.top = -1;
    return truth;
}

struct walk {
    unsigned char* obj;
    obj_info* info;
    const unsigned char* desc;
    std::vector<unsigned char> last;      // the last record read
    std::vector<unsigned char> previous;  // the object's record before the one read
    bool keep_previous;
    int suspended_at = 0;

    void load(const unsigned char* image) {
        std::memcpy(obj_record(obj), image, obj_reclen(obj));
        join_record(obj);
    }
    uint32_t chain(int at) const { return get_be24(desc + at); }
    void drop_scroll() {
        if (!info->scroll) return;
        scroll_reset(info->scroll, (info->state & OST_BACKWARD) ? 1 : 0, 0);
        info->state |= OST_SCROLL_STALE;
    }

    // FINISH and WHERE on the candidate in key_image: finished, skipped or go on.
    step filter() {
        uint32_t finish = chain(EXB_FINISH), where = chain(EXB_WHERE);
        if (!finish && !where) return step::go_on;
        load(key_image);
        step s = step::go_on;
        if (finish && condition(finish)) s = step::finished;
        else if (where && !condition(where)) s = step::skipped;
        load(previous.data());
        return s;
    }

    // Runs a chain: 0 when it ran to its end, else the operation it stopped at.
    int run(uint32_t c) {
        if (!c) return 0;
        int r = engine_calls.run_ops(c);
        return r;
    }

    // The AFTER groups whose fields change with the new record (all of them with image null).
    // 0, or the operation a chain stopped at.
    int after_groups(const unsigned char* image) {
        info->state |= OST_HELD;
        int stopped = 0;
        for (uint32_t g = chain(EXB_AFTER); g && !stopped; g = get_be24(op_at(g) + GRP_NEXT)) {
            const unsigned char* node = op_at(g);
            if (image && !fields_changed(get_be24(node + GRP_FIELDS), obj, image)) continue;
            stopped = run(get_be24(node + GRP_CHAIN));
        }
        info->state &= ~OST_HELD;
        return stopped;
    }

    // AFTER, load, BEFORE and DETAIL for the record in last: go on, or suspended.
    step process(bool first) {
        if (!first) {
            int r = after_groups(last.data());
            if (r && op_code(r) != OP_CONTINUE) return suspend(r);
        }
        load(last.data());
        for (uint32_t g = chain(EXB_BEFORE); g; g = get_be24(op_at(g) + GRP_NEXT)) {
            const unsigned char* node = op_at(g);
            if (!first && !fields_changed(get_be24(node + GRP_FIELDS), obj, previous.data())) continue;
            if (int r = run(get_be24(node + GRP_CHAIN))) return op_code(r) == OP_CONTINUE ? step::go_on : suspend(r);
        }
        if (int r = run(chain(EXB_DETAIL))) return op_code(r) == OP_CONTINUE ? step::go_on : suspend(r);
        return step::go_on;
    }

    step suspend(int at) {
        suspended_at = at;
        return step::suspended;
    }
};

}  // namespace

int fields_changed(uint32_t list, const unsigned char* obj, const unsigned char* image) {
    for (uint32_t node = list; node; node = get_be24(op_at(node))) {
        uint32_t fld = list_field(node);
        const unsigned char* f = op_at(fld);
        const unsigned char* value = engine_calls.field_addr(nullptr, fld, 0, obj);
        if (key_cmp(image + rec_offs(table_offset(obj), fld), value, get_be16(f + FD_ELEMENT), get_be16(f + FD_SIZEWORD)))
            return 1;
    }
    return 0;
}

int do_extract(uint32_t description) {
    const unsigned char* desc = op_at(description);
    uint32_t operand = get_be24(desc + EXB_ACCESS);
    const unsigned char* op = op_at(operand);
    unsigned char* obj = op_at(get_be24(op + ACC_OBJECT));
    operand_copy copy(op);  // the walking copy

    int mode = copy.mode() | NAV_LOOKUP;
    bool has_values = get_be24(op + ACC_VALUES) != 0;
    if (!has_values) mode |= (mode & NAV_PREVIOUS) ? NAV_LAST : NAV_FIRST;

    walk w{obj, obj_state(obj), desc, {}, {}, false};
    w.keep_previous = get_be24(desc + EXB_WHERE) || get_be24(desc + EXB_FINISH) || get_be24(desc + EXB_BEFORE);
    try {
        w.last.resize(size_t(obj_reclen(obj)));
        if (w.keep_previous) w.previous.resize(size_t(obj_reclen(obj)));
    } catch (const std::bad_alloc&) {
        fatal_error("Can't allocate memory (error=%d)", ENOMEM);
    }
    w.drop_scroll();

    copy.set_mode(mode & ~DIRECTIONS);
    if (position_object(copy.bytes()) < 0 && (mode & NAV_SAME) && op[ACC_KEY_FIELDS] == 0) return 0;
    mode &= ~(NAV_FIRST | NAV_LAST);
    copy.drop_values();

    int lock_mode = 0;
    if (mode & NAV_LOCK) {
        mode &= ~NAV_LOCK;
        lock_mode = (mode & ~DIRECTIONS) | NAV_CURRENT | NAV_LOCK;
    }

    bool first = true;
    step last_step = step::go_on;
    int failure = 0;
    for (;;) {
        copy.set_mode(mode);
        if (get_record(copy.bytes(), 1, 0) < 0) {
            failure = iserrno;
            break;
        }
        std::memcpy(w.last.data(), key_image, w.last.size());
        if (w.keep_previous) std::memcpy(w.previous.data(), obj_record(obj), w.previous.size());
        step s = w.filter();
        if (s == step::go_on && lock_mode) {
            copy.set_mode(lock_mode);
            if (get_record(copy.bytes(), 1, 0) < 0) {
                if (iserrno == ISE_LOCKED) {
                    failure = iserrno;
                    break;
                }
                s = step::skipped;
            } else {
                std::memcpy(w.last.data(), key_image, w.last.size());
                s = w.filter();
            }
        }
        if (s == step::finished) {
            last_step = s;
            break;
        }
        if (s == step::go_on) {
            s = w.process(first);
            first = false;
        }
        w.drop_scroll();
        if (s == step::suspended) {
            last_step = s;
            break;
        }
    }

    if (failure == ISE_LOCKED || std::abs(failure) == DB_ERROR_SERIOUS) io_error("EXTRACT (GET)", obj, -1, 0);
    if (first) return 0;
    if (last_step == step::suspended) return op_code(w.suspended_at) == OP_BREAK ? 0 : w.suspended_at;

    int r = w.after_groups(nullptr);
    w.info->state |= OST_HELD;
    w.load(w.last.data());
    w.info->state &= ~OST_HELD;
    if (r && op_code(r) != OP_BREAK && op_code(r) != OP_CONTINUE) return r;
    return 0;
}
