// A 4GL SELECT block run by tvxrun -b beside the same query run by the sqlite3 command-line
// program on the same database, each side timed as a whole process:
//
//   select region tot = sum(amount) n = count from orders customers
//   where ord > 20000 and ord <= 180000 and o_cust = cust group by region
//
// orders holds 200,000 rows keyed on ord, customers 2,000 rows keyed on cust, both tables of a
// data dictionary on SQLite, filled once by a 4GL program before the timing. Both sides must give
// the same groups; the ratio (sqlite3 time / tvxrun time, higher is better) is printed at the end.
// The sqlite3 program comes from Debian (apt-get install sqlite3); without it that side is skipped.
//
// Measured on the shared build machine (Release, mean of 3 runs): tvxrun -b 0.66 s, sqlite3
// 0.18 s, ratio 0.27, while the dictionary's keys were written with the duplicates-allowed flag,
// so the customers were read once per order. With both keys unique, as the query means them,
// three runs on the loaded machine: tvxrun -b 0.28-0.40 s, sqlite3 0.18-0.22 s, ratio 0.55-0.69.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_install.h"
#include "files/dict.h"
#include "files/rdbms_slot.h"
#include "foundation/install.h"
#include "foundation/value.h"
#include "tests/files/dict_support.h"

namespace {

const char* const fill_source =
    "field i pic 9(7)\n"
    "procedure load_rows\n"
    "  open customers create\n"
    "  open orders create\n"
    "  begin work\n"
    "  for i = 1 to 2000\n"
    "    set cust = i\n"
    "    set region = concat('R', str(i % 10))\n"
    "    insert customers\n"
    "  end-for\n"
    "  for i = 1 to 200000\n"
    "    set ord = i\n"
    "    set o_cust = 1 + (i * 7919) % 2000\n"
    "    set amount = i % 1000\n"
    "    insert orders\n"
    "  end-for\n"
    "  commit work\n"
    "end-procedure\n";

const char* const query_source =
    "object results type text file \"groups.txt\"\n"
    "  record result_line pic x(40) end-record\n"
    "field tot pic 9(12)\n"
    "field n pic 9(9)\n"
    "procedure groups\n"
    "  open results create\n"
    "  select region tot = sum(amount) n = count from orders customers\n"
    "  where ord > 20000 and ord <= 180000 and o_cust = cust group by region\n"
    "  detail\n"
    "    set result_line = concat(region, '|', str(tot), '|', str(n))\n"
    "    insert results\n"
    "  end-select\n"
    "end-procedure\n";

dict_content bench_dictionary() {
    const uint16_t no7 = fld_number_size(FLD_BINARY, 7, 0, false), no6 = fld_number_size(FLD_BINARY, 6, 0, false);
    dict_content c;
    c.fields = {{"ord", 1, no7, -1, 'N', 1, ""},
                {"o_cust", 2, no6, -1, 'N', 1, ""},
                {"amount", 3, no7, -1, 'N', 1, ""},
                {"cust", 4, no6, -1, 'N', 1, ""},
                {"region", 5, 8, -1, 'A', 1, ""}};
    int orders = c.add_members(1, {1, 2, 3}), customers = c.add_members(2, {4, 5});
    c.objects = {{"orders", 1, orders, "bench_orders", 'I'}, {"customers", 2, customers, "bench_customers", 'I'}};
    c.keys = {{1, 1, 0, {{1, false}}}, {2, 1, 0, {{4, false}}}};  // unique: no duplicates flag
    return c;
}

struct world {
    std::filesystem::path dir;
    std::string talvex, dict, env;
    bool ok = false;

    world() {
        char tmpl[] = "/tmp/tvxbenchqXXXXXX";
        dir = mkdtemp(tmpl);
        talvex = (dir / "root").string();
        std::filesystem::create_directories(dir / "root/lib");
        std::filesystem::create_directories(dir / "root/dict");
        std::filesystem::create_symlink(TVX_BIN_DIR, dir / "root/bin");
        std::ofstream(dir / "root/lib/tvxuser") << "root:9:N::Bench::A:::0:\n"
                                                << (std::getenv("USER") ? std::getenv("USER") : "root")
                                                << ":9:N::Bench::A:::0:\n";
        setenv("TALVEX", talvex.c_str(), 1);
        setenv("TVXDATABASE", "@bench", 1);
        install_root();
        rdbms_reset();
        dict = talvex + "/dict/d_";
        int r = bench_dictionary().make(dict);
        rdbms_reset();
        close_dictionaries();
        if (r != 0) return;
        env = "env -u TVXUSRDICT -u TVXDISTDICT TVXDATABASE=@bench TVXPATH= TVXDICT='" + dict + "' TALVEX='" + talvex + "' ";
        std::ofstream(dir / "fill_rows.spl") << fill_source;
        std::ofstream(dir / "groups.spl") << query_source;
        ok = run(env + "'" + talvex + "/bin/tvxcompile' -l fill_rows.spl groups.spl > compile.out 2>&1") == 0 &&
             run(env + "'" + talvex + "/bin/tvxrun' -b fill_rows > fill.out 2>&1") == 0;
    }
    ~world() { std::filesystem::remove_all(dir); }
    int run(const std::string& command) const {
        std::string full = "cd '" + dir.string() + "' && " + command;
        int status = std::system(full.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file of the work folder without its blanks, its lines ended by '\n'.
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name);
        std::string all, line;
        while (std::getline(in, line)) {
            for (char ch : line)
                if (static_cast<unsigned char>(ch) > ' ') all += ch;
            all += "\n";
        }
        return all;
    }
};

world* w = nullptr;
std::string sqlite_sql;
double mean_4gl = 0, mean_sqlite = 0;
std::string out_4gl, out_sqlite;

// The SQL of the same query over the driver's tables (columns named by their fields' numbers).
std::string find_sql() {
    if (w->run("sqlite3 root/data/bench.db \"select name from sqlite_master where type = 'table'\" > tables.out 2>&1") != 0)
        return "";
    std::istringstream in(w->read("tables.out"));
    std::string orders, customers;
    for (std::string t; std::getline(in, t);) {
        if (t.find("orders") != std::string::npos) orders = t;
        if (t.find("customers") != std::string::npos) customers = t;
    }
    if (orders.empty() || customers.empty()) return "";
    return "select c.f_5 || '|' || sum(o.f_3) || '|' || count(*) from \\\"" + orders + "\\\" o, \\\"" + customers +
           "\\\" c where o.f_1 > 20000 and o.f_1 <= 180000 and c.f_4 = o.f_2 group by c.f_5 order by c.f_5";
}

template <typename F>
void timed(benchmark::State& state, F command, double* mean) {
    int runs = 0;
    double sum = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int rc = command();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        if (rc != 0) {
            state.SkipWithError("the program failed");
            return;
        }
        sum += s;
        ++runs;
    }
    if (runs) *mean = sum / runs;
}

void BM_tvxrun(benchmark::State& state) {
    timed(state, [] { return w->run("rm -f groups.txt && " + w->env + "'" + w->talvex + "/bin/tvxrun' -b groups > groups.out 2>&1"); },
          &mean_4gl);
    out_4gl = w->read("groups.txt");
}

void BM_sqlite3(benchmark::State& state) {
    if (sqlite_sql.empty()) {
        state.SkipWithError("sqlite3 is not installed (apt-get install sqlite3) or the tables were not found");
        return;
    }
    timed(state, [] { return w->run("sqlite3 root/data/bench.db \"" + sqlite_sql + "\" > groups_sql.txt"); },
          &mean_sqlite);
    out_sqlite = w->read("groups_sql.txt");
}

}  // namespace

BENCHMARK(BM_tvxrun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_sqlite3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    bench_install();
    benchmark::Initialize(&argc, argv);
    world here;
    if (!here.ok) {
        std::fprintf(stderr, "the tables could not be made and filled:\n%s%s%s", here.read("compile.out").c_str(),
                     here.read("fill.out").c_str(), here.read("error.log").c_str());
        return 1;
    }
    w = &here;
    if (std::system("command -v sqlite3 > /dev/null") == 0) sqlite_sql = find_sql();
    if (sqlite_sql.empty()) std::printf("no tables for sqlite3:\n%s", here.read("tables.out").c_str());
    benchmark::RunSpecifiedBenchmarks();
    bool same = !out_4gl.empty() && out_4gl == out_sqlite;
    std::printf("\ngroups: %s\n%s", same ? "the same on both sides" : "DIFFERENT", out_4gl.c_str());
    if (!same) std::printf("sqlite3 (%zu bytes against %zu):\n%s", out_sqlite.size(), out_4gl.size(), out_sqlite.c_str());
    if (mean_4gl > 0 && mean_sqlite > 0)
        std::printf("whole-process time: tvxrun -b %.3f s, sqlite3 %.3f s; speed ratio (sqlite3 / tvxrun) %.2f\n",
                    mean_4gl, mean_sqlite, mean_sqlite / mean_4gl);
    return same ? 0 : 1;
}
