/*
 * Carries a statement from its SQL text to its rows. query_compile copies the compiler's areas
 * into a query_areas block owned by the statement, query_plan makes a select_ctx from that copy,
 * and query_output_items and query_fetch read from the select_ctx. The record engine works through
 * the process-wide first_level and current level, so plan, fetch and release first make the
 * statement's own areas current. query_release must come before query_free, because closing the
 * tables still reads the copied operations table.
 */
#include "services/tvxdatasrv/query_exec.h"

#include <cerrno>
#include <memory>

#include "compiler/sql_select.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/iserrno.h"
#include "frontend/areas.h"
#include "records/obj_close.h"
#include "records/obj_info.h"
#include "records/select.h"
#include "services/tvxdatasrv/catalogue.h"
#include "services/tvxdatasrv/dispatcher.h"
#include "services/tvxdatasrv/error_hooks.h"
#include "services/tvxdatasrv/server.h"

namespace {

// What a statement keeps of its compiled query: the operations table and the data of the
// compile (record buffers, computed columns' storage), one object state per table and the
// program area through which the record engine and the expressions reach them.
struct query_areas {
    std::vector<unsigned char> ops, data;
    std::vector<obj_info> objects;
    prog_ctx level;
    // An offset into ops, not an address, so it stays good in the copy.
    uint32_t query = 0;  // the select_desc
};

query_areas* areas_of(const stmt_rec& s) { return static_cast<query_areas*>(s.areas); }

// Makes the statement's query the one that the record engine and the expressions work on.
void make_current(query_areas& a) {
    first_level = &a.level;
    set_level(&a.level);
}

template <typename F>
void for_each_object(query_areas& a, F fn) {
    // Offset 0 ends the chain. The link is read after fn has run, so fn must leave OBJ_NEXT
    // intact.
    for (uint32_t o = get_be24(a.ops.data() + OPH_OBJECTS); o; o = get_be24(a.ops.data() + o + OBJ_NEXT))
        fn(a.ops.data() + o);
}

}  // namespace

int query_compile(stmt_rec& s) {
    set_query_source(s.text.data(), s.text.size());
    bool not_select = false;
    uint32_t q = compile_sql_select({next_query_line, collect_diagnostic_line, next_calc_name, odbc_name_in}, &not_select);
    if (!q) return -1;
    auto a = std::make_unique<query_areas>();
    a->ops.assign(op_area(), op_break());
    a->data.assign(data_area(), data_break());
    a->query = q;
    int count = get_be16(a->ops.data() + OPH_OBJECT_COUNT);
    a->objects.assign(size_t(count), obj_info{});
    for_each_object(*a, [&](unsigned char* o) {
        int n = get_be16(o + OBJ_NUMBER);
        // The table's number is its index in objects: with a count of 2, numbers 0 and 1 are
        // filled and a higher one is skipped. Flags 0x0001 give the state 0xC001.
        if (n < count) a->objects[size_t(n)].state = uint32_t(get_be16(o + OBJ_FLAGS)) | 0xC000u;
    });
    // The program area keeps raw pointers into the vectors and to itself, so from here on the
    // vectors must not be resized nor the block moved.
    prog_ctx& l = a->level;
    l.ops = a->ops.data();
    l.data = a->data.data();
    l.objects = a->objects.empty() ? nullptr : a->objects.data();
    l.object_count = count;
    l.ops_length = uint32_t(a->ops.size());
    l.data_length = uint32_t(a->data.size());
    l.level = &l;
    // The statement owns the block from here until query_free deletes it.
    s.areas = a.release();
    s.query = s.areas;
    return 0;
}

int query_plan(stmt_rec& s) {
    query_areas* a = areas_of(s);
    if (!a) return -1;
    make_current(*a);
    auto* ctx = plan_select(a->query, nullptr, 0);
    if (!ctx) return -1;
    s.select = ctx;
    return ctx->row_length;
}

void query_output_items(const stmt_rec& s, std::vector<sql_output_item>& out) {
    query_areas* a = areas_of(s);
    auto* ctx = static_cast<select_ctx*>(s.select);
    if (!a || !ctx) return;
    const unsigned char* ops = a->ops.data();
    for (uint32_t e = get_be24(ops + a->query + SD_FIELDS); e; e = get_be24(ops + e + SF_NEXT)) {
        const sel_item* item = nullptr;
        // Entries without an item, a row offset or a field are passed over, so out may get fewer
        // items than the SELECT list has.
        for (const auto& it : ctx->items)
            if (it->entry == e) item = it.get();
        if (!item || item->row_offset < 0 || !item->field) continue;
        const unsigned char* f = ops + item->field;
        sql_output_item o;
        o.name = reinterpret_cast<const char*>(ops + get_be24(f + FD_NAME));
        // Drops the top bit: 0x8004 is reported as 4.
        o.size_word = get_be16(f + FD_SIZEWORD) & 0x7FFF;
        o.element_length = get_be16(f + FD_ELEMENT);
        o.occurs = get_be16(f + FD_OCCURS);
        o.type = char(f[FD_TYPE]);
        o.row_offset = item->row_offset;
        o.item_flags = item->flags & 0xFFFF;
        o.entry_flags = unsigned(get_be16(ops + e + SF_FLAGS));
        out.push_back(o);
    }
}

int query_fetch(stmt_rec& s, const unsigned char** row, int* length) {
    query_areas* a = areas_of(s);
    auto* ctx = static_cast<select_ctx*>(s.select);
    if (!a || !ctx) return -1;
    make_current(*a);
    // Cleared so that an errno left by earlier work is not returned as this row's error.
    errno = 0;
    if (select_next(ctx, 1) == 0) {  // forward
        *row = ctx->row;
        *length = ctx->row_length;
        return 0;
    }
    // iserrno goes before errno: 110 is returned whatever errno holds, and -1 means that neither
    // was set.
    return iserrno ? iserrno : errno ? errno : -1;
}

bool query_reads_ahead(const stmt_rec& s) {
    auto* ctx = static_cast<const select_ctx*>(s.select);
    return areas_of(s) && ctx && !(ctx->flags & SEL_FOR_UPDATE);
}

void query_release(stmt_rec& s) {
    query_areas* a = areas_of(s);
    if (!a) return;
    make_current(*a);
    if (s.select) free_select(static_cast<select_ctx*>(s.select));
    // Cleared so that a second release does not free the SELECT again; the areas stay for
    // query_free.
    s.select = nullptr;
    for_each_object(*a, [](unsigned char* o) { close_object(o, 0); });
}

void query_free(stmt_rec& s) {
    query_areas* a = areas_of(s);
    if (!a) return;
    // The globals are reset only if they point into this block, so freeing one statement leaves
    // another's current area in place.
    if (current_level == &a->level) set_level(nullptr);
    if (first_level == &a->level) first_level = nullptr;
    delete a;
    s.areas = nullptr;
    s.query = nullptr;
}
