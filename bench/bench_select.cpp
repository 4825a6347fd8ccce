// The SELECT engine over SQLite tables (file type I, through the object layer) against the same
// query as one SQL statement in the raw SQLite C API, on the very tables the driver wrote:
//
//   select c.region, sum(o.amount), count(*) from orders o, customers c
//   where o.ord > 20000 and o.ord <= 180000 and c.cust = o.cust group by c.region
//
// orders holds 200,000 rows keyed on ord, customers 2,000 rows keyed on cust. The engine reads
// orders through its range on the key and each customer by the joined key (a customer met again
// while the rows are gathered is taken from the record already read), accumulates the groups as
// the rows come and puts one row per group through the sort file. Both sides must give the same
// groups; the ratio (raw time / engine time, higher is better) is printed at the end. Each side
// runs a few times; the best time counts.
#include "format/op_layout.h"
#include "files/ora_session.h"
#include "files/rdbms_slot.h"
#include "foundation/expr_stack.h"
#include "foundation/install.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/obj_locks.h"
#include "records/select.h"
#include "records/select_int.h"
#include "tests/records/objects_fixture.h"
#include "tests/support/aggregate_item.h"
#include "tests/support/select_builder.h"

#include <benchmark/benchmark.h>

#include "bench/bench_install.h"
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

namespace {

constexpr int ORDERS = 200000;
constexpr int CUSTOMERS = 2000;
constexpr int LOW = 20000, HIGH = 180000;  // o.ord > LOW and o.ord <= HIGH

// The driver names the columns by their place in the record: orders (f1 ord, f2 cust, f3 amount),
// customers (f1 cust, f2 region).
const char* const RAW_SQL =
    "select c.f2, sum(o.f3), count(*) from \"bench.orders\" o, \"bench.customers\" c "
    "where o.f1 > 20000 and o.f1 <= 180000 and c.f1 = o.f2 group by c.f2 order by c.f2";

struct group_row {
    std::string region;
    double total = 0;
    long count = 0;
    bool operator==(const group_row& o) const {
        return region == o.region && total == o.total && count == o.count;
    }
};

std::map<std::string, double> best{{"engine", std::numeric_limits<double>::max()},
                                   {"raw", std::numeric_limits<double>::max()}};
std::vector<group_row> engine_rows, raw_rows;

struct timer {
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

std::string trimmed(const char* p, size_t n) {
    std::string s(p, n);
    while (!s.empty() && (s.back() == ' ' || s.back() == 0)) s.pop_back();
    return s;
}

}  // namespace

namespace {

// The chains of the compiled SELECT (aggregate arguments, aggregate results) as functions: the
// benchmark has no compiled program for the interpreter to run, so it installs this runner in
// place of the engine's for the record layer.
std::map<uint32_t, std::function<int()>> bench_chains;
int bench_run_ops(uint32_t chain) {
    auto it = bench_chains.find(chain);
    return it == bench_chains.end() ? -1 : it->second();
}

struct select_world {
    temp_dir dir;
    desc_builder b;
    select_builder sb{b};
    test_level level;
    uint32_t orders = 0, customers = 0, sd = 0;
    uint32_t e_region = 0, e_total = 0, e_count = 0;
    const uint16_t ord_size = fld_number_size(FLD_BINARY, 7, 0, true);
    const uint16_t cust_size = fld_number_size(FLD_BINARY, 6, 0, true);
    const uint16_t amount_size = fld_number_size(FLD_BINARY, 7, 0, true);
    const uint16_t result_size = fld_number_size(FLD_FLOAT, 12, 0, true);

    select_world() {
        bench_site(dir);
        b.field("ord", ord_size, 'N');
        b.field("cust", cust_size, 'N');
        b.field("amount", amount_size, 'N');
        b.field("region", 8, 'A');
        b.field("total", result_size, 'N');
        b.field("cnt", result_size, 'N');
        orders = b.object({.name = "orders", .file = "/data/bench/orders", .letter = 'I',
                           .fields = {"ord", "cust", "amount"}, .keys = {{{{"ord", false}}, 1}}});
        customers = b.object({.name = "customers", .file = "/data/bench/customers", .letter = 'I',
                              .fields = {"cust", "region"}, .keys = {{{{"cust", false}}, 1}}});
        build_select();
        level.load(b);
        first_level = &level.ctx;
        set_level(&level.ctx);
    }

    uint32_t chain(std::function<int()> fn) {
        uint32_t c = sb.placeholder();
        bench_chains[c] = std::move(fn);
        return c;
    }
    uint32_t aggregate_item(const std::string& field, int function, uint32_t argument_entry) {
        return ::aggregate_item(sb, sd, field, function, result_size, argument_entry,
                                [this](std::function<int()> fn) { return chain(std::move(fn)); });
    }
    void build_select() {
        sd = sb.select(0);
        uint32_t fo = sb.from(sd, orders);
        uint32_t fc = sb.from(sd, customers);
        uint32_t e_ord = sb.field(sd, "ord", fo, 0);
        uint32_t o_cust = sb.field(sd, "cust", fo, 0);
        uint32_t amount = sb.field(sd, "amount", fo, 0);
        uint32_t c_cust = sb.field(sd, "cust", fc, 0);
        e_region = sb.field(sd, "region", fc, 0x0001);
        e_total = aggregate_item("total", 4240, amount);
        e_count = aggregate_item("cnt", 820, 0);
        sb.join({o_cust, c_cust});
        sb.ranges(e_ord, {{{0x2000, sb.number(LOW, ord_size)}, {0x5000, sb.number(HIGH, ord_size)}}});
        sb.group_by(sd, {e_region});
    }

    unsigned char* obj(uint32_t o) { return level.ops.data() + o; }
    void set(uint32_t o, const std::string& f, double v) {
        num_pack(&v, get_be16(level.ops.data() + b.field_offset(f) + FD_SIZEWORD),
                 level.data.data() + b.record_at(o) + b.member_offset(o, f));
    }
    void set_text(uint32_t o, const std::string& f, const std::string& v) {
        unsigned char* at = level.data.data() + b.record_at(o) + b.member_offset(o, f);
        std::memset(at, ' ', 8);
        std::memcpy(at, v.data(), std::min<size_t>(v.size(), 8));
    }

    bool fill() {
        if (do_open(obj(customers), 0, OPEN_CREATE, 0, 1) != 0 || do_open(obj(orders), 0, OPEN_CREATE, 0, 1) != 0 ||
            begin_trans(0, 0) != 0)
            return false;
        for (int c = 1; c <= CUSTOMERS; ++c) {
            set(customers, "cust", c);
            set_text(customers, "region", "R" + std::to_string(c % 10));
            if (obj_insert(obj(customers), 0, nullptr) != 0) return false;
        }
        for (int i = 1; i <= ORDERS; ++i) {
            set(orders, "ord", i);
            set(orders, "cust", 1 + (i * 7919L) % CUSTOMERS);
            set(orders, "amount", i % 1000);
            if (obj_insert(obj(orders), 0, nullptr) != 0) return false;
        }
        return commit_trans() == 0;
    }

    std::string value(select_ctx* ctx, uint32_t entry) {
        sel_item* it = sel_item_of(ctx, entry);
        return trimmed(reinterpret_cast<const char*>(ctx->row + it->row_offset), fld_elem(it->field));
    }
    double number(select_ctx* ctx, uint32_t entry) {
        sel_item* it = sel_item_of(ctx, entry);
        double d = 0;
        fld_to_double(ctx->row + it->row_offset, fld_sizew(it->field), &d);
        return d;
    }

    // Runs the SELECT to its end; false when it cannot be planned.
    bool run(std::vector<group_row>& out) {
        out.clear();
        select_ctx* ctx = plan_select(sd, nullptr, 0);
        if (!ctx) return false;
        while (select_next(ctx, 1) == 0)
            out.push_back({value(ctx, e_region), number(ctx, e_total), static_cast<long>(number(ctx, e_count))});
        free_select(ctx);
        return true;
    }
};

select_world* world = nullptr;
sqlite3* raw = nullptr;

void BM_engine_join_group(benchmark::State& state) {
    for (auto _ : state) {
        timer t;
        if (!world->run(engine_rows)) {
            state.SkipWithError("the SELECT could not be planned");
            return;
        }
        best["engine"] = std::min(best["engine"], t.elapsed());
    }
    state.SetItemsProcessed(state.iterations() * (HIGH - LOW));
}

void BM_raw_join_group(benchmark::State& state) {
    for (auto _ : state) {
        timer t;
        raw_rows.clear();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(raw, RAW_SQL, -1, &s, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(raw));
            return;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            const char* region = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            raw_rows.push_back({trimmed(region ? region : "", region ? std::strlen(region) : 0),
                                sqlite3_column_double(s, 1), sqlite3_column_int64(s, 2)});
        }
        sqlite3_finalize(s);
        best["raw"] = std::min(best["raw"], t.elapsed());
    }
    state.SetItemsProcessed(state.iterations() * (HIGH - LOW));
}

BENCHMARK(BM_engine_join_group)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raw_join_group)->Iterations(3)->Unit(benchmark::kMillisecond);

std::vector<std::string>* plan_lines = nullptr;

}  // namespace

int main(int argc, char** argv) {
    bench_install();
    engine_services chains = engine_calls;
    chains.run_ops = bench_run_ops;
    engine_services_install(chains);
    benchmark::Initialize(&argc, argv);
    select_world w;
    world = &w;
    if (!w.fill()) {
        std::fprintf(stderr, "filling the tables failed (iserrno %d)\n", iserrno);
        return 1;
    }
    std::vector<std::string> lines;
    plan_lines = &lines;
    select_info_mode = 1;
    select_info_sink = [](const char* line) { plan_lines->push_back(line); };
    std::vector<group_row> first;
    uint32_t reads_before = obj_state(w.obj(w.customers))->gets;
    w.run(first);
    uint32_t customer_reads = obj_state(w.obj(w.customers))->gets - reads_before;
    select_info_mode = 0;
    select_info_sink = nullptr;
    std::printf("plan of the SELECT:\n");
    for (auto& l : lines) std::printf("  %s\n", l.c_str());
    std::printf("reads of customers in one run: %u (for %d orders)\n", customer_reads, HIGH - LOW);

    std::string raw_file = w.dir.str() + "/data/bench.db";
    if (sqlite3_open_v2(raw_file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", raw_file.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    sqlite3_close(raw);

    bool same = engine_rows == raw_rows && !raw_rows.empty();
    std::printf("\ngroups: engine %zu, raw %zu, %s\n", engine_rows.size(), raw_rows.size(),
                same ? "the same" : "DIFFERENT");
    if (!same) {
        for (auto& r : engine_rows) std::printf("  engine %s %.0f %ld\n", r.region.c_str(), r.total, r.count);
        for (auto& r : raw_rows) std::printf("  raw    %s %.0f %ld\n", r.region.c_str(), r.total, r.count);
    }
    double e = best["engine"], r = best["raw"];
    std::printf("ratio (raw SQLite time / SELECT engine time, higher is better): %.3f  (raw %.3f s, engine %.3f s)\n",
                r / e, r, e);
    close_level_objects(1);
    for (int h = 0; h < RDBMS_SLOTS; ++h) rdbms_close(h, nullptr);
    ora_disconnect();
    benchmark::Shutdown();
    return same ? 0 : 1;
}
