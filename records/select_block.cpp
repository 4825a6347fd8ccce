// The SELECT block statement with its BEFORE, DETAIL and AFTER sections and control breaks; the
// pushes of select fields and aggregates; accumulation of aggregates and the group break of
// grouping SELECTs.
#include <algorithm>
#include <cstring>

#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/obj_info.h"
#include "records/select_int.h"
#include "screen/collate.h"

namespace {

// Runs a SELECT block: do_select plans a context, fetches rows, compares the break fields with
// their saved values and runs the compiled chains of the sections and the detail. Aggregates live
// in slots of the context, where a count of 0 means empty; proc_aggr adds a row to a slot and
// push_aggr reads it. For grouping SELECTs group_break works one row behind the fetch, in two row
// buffers that change places. The pushes read whichever context current_select names, so it must
// be set before an expression is evaluated.
int aggr_function(uint32_t aggr) { return aggr_token(aggr); }

// Holds the field's bytes from the row where it last changed. The flag starts true so that the
// first row stores its value without a comparison.
struct break_field {
    uint32_t entry;
    sel_item* item;
    std::vector<unsigned char> value;
    bool changed = true;
};

// A positive result is the offset of an op in the op table and its opcode is read from there; zero
// and negative results never index the table.
int op_code(int result) { return result > 0 ? op_table_base[result + OPR_OPCODE] : 0; }

void hold(select_ctx* ctx, bool on) {
    for (auto& o : ctx->objects) {
        obj_info* info = obj_state(o->obj);
        if (on) info->state |= OST_SEL_HELD;
        else info->state &= ~OST_SEL_HELD;
    }
}

// One changed field is enough. A section without break fields never counts as changed, so it runs
// only when the caller asks for all sections: BEFORE on the first row, AFTER at the end.
bool section_changed(uint32_t section, const std::vector<break_field>& fields) {
    for (uint32_t b = sel_be24(section, SC_BREAKS); b; b = sel_be24(b, QN_NEXT))
        for (const break_field& f : fields)
            if (f.entry == sel_be24(b, QN_ENTRY) && f.changed) return true;
    return false;
}

// Zeroing the count is enough, because proc_aggr overwrites the old value when it meets a count of
// 0. AG_SECTION is both the link to the next aggregate and the place of the end mark, hence the
// two end tests.
void reset_section_aggrs(select_ctx* ctx, uint32_t section) {
    for (uint32_t a = sel_be24(section, SC_AGGRS); a && a != AG_NO_SECTION; a = sel_be24(a, AG_SECTION))
        ctx->aggrs[sel_be16(a, AG_NUMBER)].count = 0;
}

void accumulate_section_aggrs(select_ctx* ctx, uint32_t section) {
    for (uint32_t a = sel_be24(section, SC_AGGRS); a && a != AG_NO_SECTION; a = sel_be24(a, AG_SECTION))
        proc_aggr(ctx, ctx->aggrs[sel_be16(a, AG_NUMBER)]);
}

// A section's aggregates are reset after its chain has run, so the chain still sees the totals.
// The reset happens even when the chain returns non-zero; the sections after it are then neither
// run nor reset.
int run_sections(select_ctx* ctx, uint32_t list, bool all, const std::vector<break_field>& fields) {
    for (uint32_t s = list; s; s = sel_be24(s, SC_NEXT)) {
        if (!all && !section_changed(s, fields)) continue;
        uint32_t chain = sel_be24(s, SC_CHAIN);
        int r = chain ? engine_calls.run_ops(chain) : 0;
        reset_section_aggrs(ctx, s);
        if (r != 0) return r;
    }
    return 0;
}

// The hold covers just the AFTER sections and is also taken off when one of them throws.
int run_after(select_ctx* ctx, uint32_t after, bool all, const std::vector<break_field>& fields) {
    hold(ctx, true);
    int r;
    try {
        r = run_sections(ctx, after, all, fields);
    } catch (...) {
        hold(ctx, false);
        throw;
    }
    hold(ctx, false);
    return r;
}

bool outer_level(uint32_t aggr) { return sel_be24(aggr, AG_SECTION) == AG_NO_SECTION; }

}  // namespace

// Clears the aggregates that belong to no section, which group_break accumulates; those of
// sections are reset by run_sections.
void reset_outer_aggrs(select_ctx* ctx) {
    for (aggr_slot& s : ctx->aggrs)
        if (s.desc && outer_level(s.desc)) s.count = 0;
}

// Returns -1 when no context could be planned, 0 at a normal end or after a BREAK or CONTINUE, and
// otherwise the result that stopped the loop. With a break on a field valued A, A, B, the third
// fetch runs AFTER for the A rows, then BEFORE for B, then the detail.
int do_select(uint32_t select_desc, uint32_t detail, uint32_t before, uint32_t after) {
    select_ctx* ctx = plan_select(select_desc, nullptr, 0);
    if (!ctx) return -1;
    std::vector<break_field> fields;
    // A field named by several sections gets one entry, so BEFORE and AFTER sections test the same
    // changed flag.
    for (uint32_t list : {before, after})
        for (uint32_t s = list; s; s = sel_be24(s, SC_NEXT))
            for (uint32_t b = sel_be24(s, SC_BREAKS); b; b = sel_be24(b, QN_NEXT)) {
                uint32_t entry = sel_be24(b, QN_ENTRY);
                bool known = false;
                for (const break_field& f : fields) known = known || f.entry == entry;
                if (known) continue;
                sel_item* it = sel_item_of(ctx, entry);
                if (!it) continue;
                fields.push_back({entry, it, std::vector<unsigned char>(fld_elem(it->field)), true});
            }
    int result = 0;
    bool first = true;
    while (select_next(ctx, 1) == 0) {
        if (!first) {
            // The new row is already in ctx->row but neither loaded nor accumulated, so the AFTER
            // sections that follow still report totals without it.
            for (break_field& f : fields)
                if (key_cmp(ctx->row + f.item->row_offset, f.value.data(), static_cast<int>(f.value.size()),
                            fld_sizew(f.item->field)))
                    f.changed = true;
            int r = run_after(ctx, after, false, fields);
            // CONTINUE in an AFTER section ends those sections alone; the new row is still
            // processed.
            if (r != 0 && op_code(r) != OP_CONTINUE) {
                result = r;
                break;
            }
        }
        sel_load_row(ctx);
        for (uint32_t s = after; s; s = sel_be24(s, SC_NEXT)) accumulate_section_aggrs(ctx, s);
        bool skip = false;
        // On the first row nothing has been compared yet, so all BEFORE sections run.
        int r = run_sections(ctx, before, first, fields);
        if (r != 0) {
            if (op_code(r) != OP_CONTINUE) {
                result = r;
                break;
            }
            // CONTINUE in a BEFORE section skips the detail of this row, but its break values must
            // still be saved below.
            skip = true;
        }
        // The flags are cleared here because both AFTER and BEFORE have now read them.
        for (break_field& f : fields)
            if (f.changed) {
                f.changed = false;
                std::memcpy(f.value.data(), ctx->row + f.item->row_offset, f.value.size());
            }
        first = false;
        if (!skip && detail) {
            r = engine_calls.run_ops(detail);
            if (r != 0 && op_code(r) != OP_CONTINUE) {
                result = r;
                break;
            }
        }
    }
    // The last group has no following row to end it, so all AFTER sections run once here; not when
    // there was no row or the loop was left early.
    if (result == 0 && !first) result = run_after(ctx, after, true, fields);
    free_select(ctx);
    if (op_code(result) == OP_BREAK || op_code(result) == OP_CONTINUE) return 0;
    return result;
}

void push_sel_field(uint32_t entry, uint32_t subscript) {
    select_ctx* ctx = current_select;
    if (!ctx) fatal_error("Internal error 1 in push_sel_field");
    uint16_t flags = sel_be16(entry, SF_FLAGS);
    // Host fields get no place in the row, so they are read where the engine keeps them.
    if (flags & SI_HOST) {
        uint32_t host = sel_be24(entry, SF_HOST);
        expr_push(engine_calls.field_addr(nullptr, host, subscript, nullptr), fld_sizew(host), static_cast<uint16_t>(fld_type(host)));
        return;
    }
    sel_item* found = nullptr;
    if (flags & SI_ENCLOSING) {
        found = sel_item_of(ctx, entry);
        if (!found) fatal_error("Internal error 3 in push_sel_field");
        expr_push(sel_value_at(ctx, found), fld_sizew(found->field), static_cast<uint16_t>(fld_type(found->field)));
        return;
    }
    if (flags & SI_EXPRESSION) {
        // Expressions belong to no object and are looked up in the context's own list.
        for (sel_item* it : ctx->expr_items)
            if (it->entry == entry) found = it;
    } else {
        uint32_t from = sel_be24(entry, SF_FROM);
        sel_object* o = nullptr;
        for (auto& x : ctx->objects)
            if (x->from == from) o = x.get();
        if (!o) fatal_error("Internal error 2 in push_sel_field");
        for (sel_item* it : o->items)
            if (it->entry == entry) found = it;
    }
    if (!found) fatal_error("Internal error 3 in push_sel_field");
    // The subscript is an expression chain: the engine's field addressing evaluates it, checks
    // it against the occurrences (a subscript error otherwise) and leaves the element chosen.
    uint32_t index = 0;
    if (subscript) {
        engine_calls.field_addr(nullptr, found->field, subscript, nullptr);
        index = static_cast<uint32_t>(std::max<int32_t>(engine_calls.curr_sub(), 0));
    }
    // The value must lie inside the row: a damaged table is refused rather than read past it.
    uint16_t size = fld_sizew(found->field);
    int bytes = fld_size_bytes(static_cast<uint16_t>(size & 0x7FFF));
    // Computed in 64 bits so that a huge subscript fails the check below instead of wrapping.
    // Index 2 of 10-byte elements at row offset 40 gives 60.
    int64_t at = found->row_offset + static_cast<int64_t>(index) * fld_elem(found->field);
    if (found->row_offset < 0 || index >= static_cast<uint32_t>(fld_occurs(found->field)) ||
        at + std::max(bytes, fld_elem(found->field)) > ctx->row_full)
        fatal_error("Internal error 4 in push_sel_field");
    expr_push(ctx->row + at, size, static_cast<uint16_t>(fld_type(found->field)));
}

void push_aggr(uint32_t aggr) {
    select_ctx* ctx = current_select;
    if (!ctx) fatal_error("Internal error in push_aggr");
    aggr_slot& s = ctx->aggrs[sel_be16(aggr, AG_NUMBER)];
    int fn = aggr_function(aggr);
    if (fn == KW_AVERAGE) {
        // The stored value stays the sum: the group may be read again, or go on accumulating.
        double sum;
        std::memcpy(&sum, s.value.data(), sizeof sum);
        // An empty group averages 0; a sum of 30 over 4 rows gives 7.5.
        double avg = s.count < 1 ? 0 : sum / s.count;
        expr_push_double(&avg, s.size);
        return;
    }
    if (fn == KW_COUNT) {
        // Static storage, so the next count pushed overwrites this one.
        static unsigned char count_value[8];
        double n = s.count;
        double_to_fld(&n, 0x2100, count_value);
        expr_push(count_value, 0x2100, 'N');
        return;
    }
    expr_push_double(s.value.data(), s.size);
}

void proc_aggr(select_ctx* ctx, aggr_slot& s) {
    int fn = aggr_function(s.desc);
    if (fn == KW_COUNT) {
        s.count++;
        return;
    }
    select_ctx* saved = current_select;
    current_select = ctx;
    // The stack is emptied so that whatever the argument chain leaves on top is its value; callers
    // must have nothing pending on it.
    expr_stack.top = -1;
    engine_calls.run_ops(sel_be24(s.desc, AG_ARG));
    current_select = saved;
    int t = expr_stack.top;
    // A chain that leaves no value does not count the row.
    if (t < 0) return;
    bool number = (s.size & 0x7800) != 0;
    double d = number ? expr_stack.value[t].number : 0;
    const char* text = number ? nullptr : expr_stack.value[t].text;
    int len = number ? 0 : expr_stack.size[t];
    // Text longer than the slot widens it; shorter text is padded with blanks by store.
    if (!number && len > static_cast<int>(s.value.size())) {
        s.value.resize(len, ' ');
        s.size = static_cast<uint16_t>(len);
    }
    auto store = [&] {
        if (number) {
            std::memcpy(s.value.data(), &d, sizeof d);
        } else {
            std::memset(s.value.data(), ' ', s.value.size());
            std::memcpy(s.value.data(), text, len);
        }
    };
    if (s.count == 0) {
        store();
    } else if (fn == KW_SUM || fn == KW_AVERAGE) {
        if (number) {
            double sum;
            std::memcpy(&sum, s.value.data(), sizeof sum);
            sum += d;
            std::memcpy(s.value.data(), &sum, sizeof sum);
        }
    } else if (fn == KW_MAX || fn == KW_MIN) {
        int c;
        if (number) {
            double cur;
            std::memcpy(&cur, s.value.data(), sizeof cur);
            c = value_compare(&cur, &d, 0x4000, 0x4000);
        } else {
            c = str_collate_cmp(reinterpret_cast<const char*>(s.value.data()), text, static_cast<int>(s.value.size()), len);
        }
        // An equal value keeps the stored one. For a maximum, 5 stored against 8 compares below
        // zero, so 8 replaces it.
        if ((fn == KW_MAX && c < 0) || (fn == KW_MIN && c > 0)) store();
    } else {
        fatal_error("Internal error in proc_aggr");
    }
    s.count++;
    expr_stack.top = -1;
}

// Returns 0 when ctx->row holds a finished group row, -1 when there is none to deliver. With rows
// A1, A2, B: A1 is merely kept, A2 causes A1 to be accumulated, and B causes A2 to be accumulated
// and the A group delivered while B waits in the other buffer.
int group_break(select_ctx* ctx, int end_mark) {
    current_select = ctx;
    unsigned char* newest = ctx->row;
    ctx->row = ctx->row == ctx->row_a.data() ? ctx->row_b.data() : ctx->row_a.data();
    auto absorbed = [&] {
        // The next fetch completes the newest row in the buffer now in use.
        std::memcpy(ctx->row, newest, ctx->row_full);
        return -1;
    };
    // The first row has no predecessor to accumulate. At the end of an empty SELECT this also
    // means that no group row is given.
    if (ctx->flags & SEL_NO_ROW_YET) {
        ctx->flags &= ~SEL_NO_ROW_YET;
        return absorbed();
    }
    // The reset waits until the call after the delivery, because the delivered group's aggregates
    // may still be read in between.
    if (ctx->flags & SEL_GROUP_ENDED) {
        reset_outer_aggrs(ctx);
        ctx->flags &= ~SEL_GROUP_ENDED;
    }
    if (!end_mark)
        for (sel_item* it : ctx->group_list)
            if (key_cmp(ctx->row + it->row_offset, newest + it->row_offset, fld_bytes(it->field), fld_sizew(it->field)))
                ctx->flags |= SEL_GROUP_ENDED;
    // After the swap ctx->row is the earlier row, so the arguments are taken from it and not from
    // the row that may start a new group.
    for (aggr_slot& s : ctx->aggrs)
        if (s.desc && outer_level(s.desc)) proc_aggr(ctx, s);
    if (!end_mark && !(ctx->flags & SEL_GROUP_ENDED)) return absorbed();
    // Expressions over aggregates are final only once the group's last row is in.
    for (sel_item* it : ctx->expr_items)
        if (it->flags & SI_AGGREGATE) sel_eval_into(it->expression, ctx->row + it->row_offset, it->field);
    // A rejected group leaves SEL_GROUP_ENDED set, so the next call still clears its totals.
    if (!sel_condition(sel_be24(ctx->desc, SD_HAVING))) {
        if (end_mark) return -1;
        return absorbed();
    }
    ctx->group_row_out = !end_mark;
    return 0;
}
