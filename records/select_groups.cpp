// Groups of a grouping SELECT gathered while its sort file is filled. When the sort only brings
// the rows of each group together (its key is the GROUP BY list), each group can be accumulated
// as its rows come, in the order they come, and only the groups' rows need go into the sort
// file. The result is the one the sorted rows and the group break give: the rows of a group
// are accumulated in the order the sort file would keep them (equal keys in record order),
// consecutive rows whose GROUP BY fields differ byte for byte still start a new group, and the
// groups are written in the sort key's order with the last row of each.
#include <cmath>
#include <cstring>
#include <map>

#include "files/io.h"
#include "foundation/expr_stack.h"
#include "foundation/value.h"
#include "records/select_int.h"
#include "screen/collate.h"

namespace {

constexpr size_t GROUP_BYTES = size_t(8) << 20;  // memory for the groups before the rows are sorted instead
constexpr size_t GROUP_PROBE_ROWS = 4096;        // after these, groups of about one row each are sorted instead

// One part of the sort key as the sort file compares it.
struct key_part {
    size_t at;       // offset of its bytes in the group key
    int elem;        // element size
    uint16_t size;   // size word
    bool numeric;
    bool descending;
};

// A fixed-point number: distinct values lie at least 1e-7 apart, so the sort file's comparison
// (equal within 2e-8) orders them strictly.
bool exact_number(uint16_t size) {
    uint16_t kind = size & FLD_NUMBER;
    return (kind == FLD_BINARY || kind == FLD_ZONED || kind == FLD_DECIMAL) && fld_decimals(size) <= 7;
}

}  // namespace

struct sel_group_gather::state {
    std::vector<key_part> parts;
    struct key_less {
        const std::vector<key_part>* parts;
        bool operator()(const std::string& a, const std::string& b) const {
            for (const key_part& p : *parts) {
                const unsigned char* x = reinterpret_cast<const unsigned char*>(a.data()) + p.at;
                const unsigned char* y = reinterpret_cast<const unsigned char*>(b.data()) + p.at;
                int c;
                if (p.numeric) {
                    double dx, dy;
                    fld_to_double(x, p.size, &dx);
                    fld_to_double(y, p.size, &dy);
                    c = value_compare(&dx, &dy, p.size, p.size);
                } else {
                    c = str_collate_cmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y), p.size,
                                        p.size);
                }
                if (c) return p.descending ? c > 0 : c < 0;
            }
            return false;
        }
    };
    struct slot {
        std::vector<unsigned char> value;
        uint32_t count = 0;
        uint16_t size = 0;
    };
    // Consecutive rows of one sort key whose GROUP BY fields are the same bytes: one group.
    struct run {
        std::vector<unsigned char> row;  // its last row
        std::vector<slot> slots;         // its outer-level aggregates
    };
    std::map<std::string, std::vector<run>, key_less> groups{key_less{&parts}};
    std::vector<size_t> outer;  // the outer-level aggregate slots
    size_t bytes = 0, rows = 0, runs = 0;
    size_t key_len = 0;
};

bool sel_group_gather::applies(const select_ctx* ctx) {
    if (!(ctx->flags & SEL_GROUPING) || (ctx->flags & (SEL_DISTINCT | SEL_FOR_UPDATE | SEL_UNION))) return false;
    if (ctx->group_list.empty() || ctx->order_list != ctx->group_list) return false;
    for (const sel_item* it : ctx->group_list) {
        uint16_t size = fld_sizew(it->field);
        if (fld_is_number(size) ? !exact_number(size) : size > fld_elem(it->field)) return false;
    }
    return true;
}

sel_group_gather::sel_group_gather(select_ctx* ctx) : ctx_(ctx), s_(std::make_unique<state>()) {
    for (const sel_item* it : ctx->group_list) {
        uint16_t size = fld_sizew(it->field);
        s_->parts.push_back({s_->key_len, fld_elem(it->field), size, fld_is_number(size), (it->flags & SI_DESC) != 0});
        s_->key_len += static_cast<size_t>(fld_elem(it->field));
    }
    for (size_t i = 0; i < ctx->aggrs.size(); i++)
        if (ctx->aggrs[i].desc && sel_be24(ctx->aggrs[i].desc, AG_SECTION) == AG_NO_SECTION) s_->outer.push_back(i);
}

sel_group_gather::~sel_group_gather() = default;

bool sel_group_gather::add() {
    state& s = *s_;
    const unsigned char* row = ctx_->row;
    std::string key(s.key_len, '\0');
    size_t i = 0;
    for (const sel_item* it : ctx_->group_list) {
        const key_part& p = s.parts[i++];
        const unsigned char* v = row + it->row_offset;
        if (p.numeric) {
            double d;
            fld_to_double(v, p.size, &d);
            if (!std::isfinite(d)) return false;
        } else {
            // A control character before the text's end would make the padded comparison
            // disagree with itself (a tab sorts below a blank yet both equal the end).
            for (int k = 0; k < p.size && v[k]; k++)
                if (v[k] < ' ') return false;
        }
        std::memcpy(key.data() + p.at, v, static_cast<size_t>(p.elem));
    }
    auto found = s.groups.find(key);
    if (found == s.groups.end()) {
        found = s.groups.emplace(std::move(key), std::vector<state::run>{}).first;
        s.bytes += s.key_len + 64;
    }
    std::vector<state::run>& runs = found->second;
    bool same = !runs.empty();
    if (same)
        for (const sel_item* it : ctx_->group_list)
            if (key_cmp(runs.back().row.data() + it->row_offset, row + it->row_offset, fld_bytes(it->field),
                        fld_sizew(it->field))) {
                same = false;
                break;
            }
    if (!same) {
        state::run r;
        r.row.resize(static_cast<size_t>(ctx_->row_length));
        r.slots.resize(s.outer.size());
        for (size_t k = 0; k < s.outer.size(); k++) {
            const aggr_slot& a = ctx_->aggrs[s.outer[k]];
            r.slots[k].value.assign(a.value.size(), 0);
            r.slots[k].size = a.size;
            s.bytes += a.value.size();
        }
        runs.push_back(std::move(r));
        s.runs++;
        s.bytes += static_cast<size_t>(ctx_->row_length) + 64;
    }
    state::run& r = runs.back();
    for (size_t k = 0; k < s.outer.size(); k++) {
        aggr_slot& a = ctx_->aggrs[s.outer[k]];
        state::slot& g = r.slots[k];
        size_t before = g.value.size();
        std::swap(a.value, g.value);
        std::swap(a.count, g.count);
        std::swap(a.size, g.size);
        proc_aggr(ctx_, a);
        std::swap(a.value, g.value);
        std::swap(a.count, g.count);
        std::swap(a.size, g.size);
        s.bytes += g.value.size() - before;
    }
    std::memcpy(r.row.data(), row, r.row.size());
    s.rows++;
    if (s.bytes > GROUP_BYTES) return false;
    return !(s.rows >= GROUP_PROBE_ROWS && s.runs * 2 > s.rows);
}

int sel_group_gather::write(int no_abort, bool (*after_row)()) {
    state& s = *s_;
    select_ctx* ctx = ctx_;
    current_select = ctx;
    ctx->group_row_out = false;
    if (s.groups.empty()) {
        ctx->flags |= SEL_NO_ROW_YET | SEL_GROUP_ENDED;
        return 0;
    }
    ctx->flags &= ~(SEL_NO_ROW_YET | SEL_GROUP_ENDED);
    // A text aggregate's buffer grows with the longest value seen so far, group after group.
    std::vector<size_t> grown(s.outer.size(), 0);
    for (auto& [key, runs] : s.groups)
        for (state::run& r : runs) {
            std::memcpy(ctx->row, r.row.data(), r.row.size());
            for (size_t k = 0; k < s.outer.size(); k++) {
                aggr_slot& a = ctx->aggrs[s.outer[k]];
                state::slot& g = r.slots[k];
                bool text = !(a.size & 0x7800) && !a.value.empty();
                if (text && g.value.size() < grown[k]) {
                    g.value.resize(grown[k], ' ');
                    g.size = static_cast<uint16_t>(grown[k]);
                }
                if (text) grown[k] = std::max(grown[k], g.value.size());
                a.value = std::move(g.value);
                a.count = g.count;
                a.size = g.size;
            }
            for (sel_item* it : ctx->expr_items)
                if (it->flags & SI_AGGREGATE) sel_eval_into(it->expression, ctx->row + it->row_offset, it->field);
            if (!sel_condition(sel_be24(ctx->desc, SD_HAVING))) continue;
            if (sort_put(ctx, IO_WRITE, nullptr, no_abort) < 0) return -1;
            if (after_row && !after_row()) return -1;
        }
    return 0;
}
