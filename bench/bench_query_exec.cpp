// The query runner's executor beside one raw SQLite statement doing the same work: orders (2,000
// rows) joined to their items (200,000 rows) by order number and grouped by customer. The runner
// is tvxquery -e from the install tree, its rows to /dev/null; the raw statement runs in process
// on the same database file. The runner should reach at least half the raw statement's speed.
// Measured at load 25 to 55 (RelWithDebInfo): runner 183 ms against 28 ms raw (0.15); one run is
// 648 million instructions before and 591 million after taking a joined part's partner value once
// per loop and deciding a WHERE of two numeric fields without the expression stack. Of those,
// about 1,750 a row go to the table driver's read (the SQLite step and the value conversions)
// and 48,000 to each of the 2,000 positionings of the items (a new statement each); the runner's
// own work is under 450 a row. The fixed part (runner_start_only) is about 14 ms of processor
// time: the process and the preprocessor's, the database log-on (password derivation, loading
// the SQLite and crypto libraries) and the dictionary.
// Later (callgrind, one run): 591 -> 557 million instructions for the join, 20.9 -> 10.9 million
// for runner_start_only; processor time of ten runs (user + system) 90 -> 81 ms a run for the
// join and 13 -> 10 ms for the start, raw SQLite 16 ms at best: 0.18 -> 0.20 of it by processor
// time; wall times at load 40 to 45 (0.11 to 0.15 of raw) move with the load more than with the
// change. The positionings were no new statements: each finds its kept cursor and SQLite's
// kept statement, and costs about 50,000 instructions mostly for the rows its first fetch
// converts into the row buffer and the widened restart when the key's rows run out. What went:
// integer columns through the general value path into the row buffer and back through the
// expression stack (about 20,000 a positioning), the account password derived for the
// embedded engine that checks none (HMAC, loading libcrypto: 9 million at start), and a format
// call for every key bind name. What stays: the SQLite step itself is about 1,100 instructions a
// row here, 40 % of the run; the record layer and the runner about 900 a row. A start that
// fetches only its own row (reads on then come straight into the record) saves another 16
// million, but a position restored by key (a FOR UPDATE grid's replay) finds its row only among
// the rows of the start's array, so it was left out.
// Later (no change to the runner or the driver; the figures and where they go, checked again):
// the program prints its ratios at the end, by the best wall time and by the mean processor
// time of a run (a runner process and its children: getrusage), since the wall figures follow
// the load. At load 33 to 62: runner 92 to 161 ms wall at best, 91 to 106 ms processor; raw
// statement 15 to 28 ms wall, 17 to 22 ms processor; the fixed part (runner_start_only) 13 to
// 16 ms wall, 12 to 13 ms processor: 0.13 to 0.17 of raw by wall time, 0.18 to 0.24 by
// processor time. Callgrind, one run of the join: 558 million instructions, of which the
// SQLite step 223 million (1,100 a row; the items' scan reads their key's index alone, which
// covers the columns it selects: "SEARCH USING COVERING INDEX (f_4=? AND f_6>?)"; only the
// 2,000 orders are found by row id after their index), the positionings of the items 100 million
// (2,000 x 50,000: the start's array of up to 19 rows converted into the row buffer, 36,000,
// and the widened restart when an order's rows run out, 7,000), the runner's own loop, key
// check, WHERE and grouping about 600 a row. The SQLite step alone (about 40 ms of processor
// time at this machine's rate) is more than the whole budget the goal leaves the runner (twice
// the raw statement's time, 33 to 44 ms): positioned one order at a time and stepped one row at
// a time through the driver, the runner cannot reach half the speed of one statement that
// joins and counts inside SQLite, whatever the record layer and the runner save.
// Later (a grouped query that one select answers whole runs as that select on the driver's
// session; TVXQUERYPUSH=no keeps the nested loop, which gives the "before" of the same build):
// at load 38 to 75, before: runner 96 to 99 ms wall at best, 117 to 130 ms processor against
// raw 15.8 to 16.0 and 20.8 to 23.0 ms (0.16 to 0.17 by wall time, 0.18 by processor time);
// after: runner 30 to 40 ms wall at best, 32 to 43 ms processor against raw 15.5 to 16.3 and
// 18.5 to 22.0 ms: 0.41 to 0.51 by wall time, 0.51 to 0.65 by processor time. Callgrind, one
// run of the join: 558 -> 141 million instructions, of which the runner's fixed part is 11
// million; the sqlite3 program running the same statement in a fresh process takes 133 million. The statement the runner
// sends is the raw one ("select a1.f_1, count(*) from data.orders a1, data.item a2 where
// a2.f_4 = a1.f_4 group by a1.f_1 order by a1.f_1", the same plan: the orders by their custno
// index, the items' covering index searched by ordno). What stays between the two is a new
// process's: the start (10 to 14 ms wall and processor, with the preprocessor's child) and
// SQLite's cold page cache (the raw statement runs again and again on one open connection);
// by wall time the goal is met only when the machine's load leaves the runner's start alone.
// Later (the start of every run, and the database open): what a start is made of, by strace,
// perf and callgrind (-e none): the process and the dynamic loader (binding libstdc++, 1.7
// million instructions, and 80 of the start's 573 page faults), opening libsqlite3 (1.4
// million, mostly the loader binding its symbols), the log-on (the WAL and shared-memory files
// made again: the last connection to close removes them), the dictionary (17 statements
// prepared, 2.7 million; 3.4 million with their reads) and compiling the query; then the
// preprocessor, which stays a program of its own (started by posix_spawn, no copy of the
// runner): 2.0 million instructions, 1.6 million of them its loader's. The runner, the
// preprocessor and the formatters now carry the C++ run-time in themselves (they load C
// libraries only), and a SQLite connection reads its file through a map of up to 1 GB
// (read-only; writes, WAL and locking as before; another process's rows and a VACUUM that
// shrinks the file are seen as through a read): the join read 784 pages by pread into a page
// cache of 2 MB, now it reads them in place from the system's file cache. Callgrind (the runner
// and its preprocessor): runner_start_only 12.8 -> 9.4 million instructions (tvxmacro 2.0 ->
// 0.4), the join 142.9 -> 139.8 million; page faults of a start 573 -> 492. Before and after
// run in turn (60 to 80 runs each, load 29 to 58): runner_start_only 9.3 to 10.9 -> 8.3 to 8.9
// ms wall at best, 10.1 to 13.3 -> 8.4 to 11.4 ms processor; the join 28.4 to 30.5 -> 26.6 to
// 27.5 ms wall at best, 33.6 to 37.4 -> 28.3 to 33.9 ms processor. This program, before and
// after in turn at load 30 to 58: before 0.13 to 0.55 of raw by wall time, 0.41 to 0.67 by
// processor time; after 0.50 to 0.63 by wall time, 0.45 to 0.66 by processor time (runner 24.8
// to 31.9 ms wall at best, raw 15.3 to 15.8). What stays of a start: the dictionary's
// statements (parsed by SQLite anew in every process), libsqlite3's binding, the process itself.
// Then the runner and the formatters went back to the shared C++ run-time: an XML report's
// preview loads the report viewer's library (C++, Qt) into them by name, and two copies of the
// run-time in one process are not safe. Only the preprocessor, which loads no library, keeps its
// own. The figures above were measured with the runner's own copy; its start now binds libstdc++
// again, the 1.7 million instructions measured above (about half a millisecond).
// Measured so (this program, three runs on the quiet machine, load 1.2): runner 23.5 to 25.1 ms
// wall at best, 24.9 to 33.8 ms processor; raw statement 14.5 to 15.1 and 15.0 to 15.4 ms; the
// fixed part 6.7 to 7.9 ms wall: 0.59 to 0.64 of raw by wall time, 0.45 to 0.61 by processor time.
// A grouped query outside the forms that are pushed (a sum of a field with decimals, a group
// not in read order, an OPTIONAL object) still runs the nested loop, at the figures above it.
// Later (sums and averages of decimals, and groups the runner sorts, run as one select too):
// two shapes beside the first, each beside its raw statement: the same join to 200,000 ledger
// entries (an amount of 2 decimals, binary) with SUM and AVG of it by customer, and the same
// join grouped by a text of the entries that no key reads in order (20 groups). The amount is
// summed in SQL as whole cents ("sum(round(a2.f_13 * 100))") with the sum of magnitudes
// ("sum(abs(a2.f_13))") that bounds the runner's own double sum; the text groups come unordered
// and are sorted by the sort stage's comparison. Callgrind, one run (the runner, nested loop
// -> one select; the raw statement in the sqlite3 program, a fresh process): decimals 801 ->
// 381 million instructions, raw 298 million; not in read order 1,536 -> 1,154 million, raw
// 1,024 million (a sort of 200,000 rows by text inside SQLite, for both); the first shape
// unchanged, 141 million. The round and the magnitudes cost the select 42 and 55 million (about
// 480 instructions a row) over a plain sum. This program, before (TVXQUERYPUSH=no) and after
// in turn, at load 8 to 17: decimals 0.35 to 0.38 -> 0.69 to 0.70 of raw by wall time, 0.36 to
// 0.39 -> 0.64 to 0.72 by processor time (runner 218 to 229 -> 125 to 135 ms wall at best, raw
// 75 to 94 ms); not in read order 0.23 to 0.24 -> 0.75 to 0.85 by wall time, 0.23 to 0.24 ->
// 0.71 to 0.84 by processor time (runner 801 to 920 -> 243 to 253 ms, raw 182 to 218 ms); the
// first shape 0.47 to 0.86 by wall time, 0.60 to 0.75 by processor time, as before. A
// condition comparing such a field with a constant ("amount > 5") goes into the select too, on
// the field's whole units: no figures of its own here.
// An OPTIONAL object still runs the nested loop: its blank row stands in only where no
// combination passed the whole condition, which one select with a left join does not give
// without a test per row of the objects before it.
// Later (a text field compared with a text constant runs in the select too): a fourth shape,
// the decimals' join by customer of the entries of one tag ("ledger.grp = \"T07\"", 10,000 of
// the 200,000). The select takes the equality as the runner's padded comparison does: the
// value itself, else a longer one starting with the text whose rest is all at or below the
// blank ("rtrim(x, ' \x01..\x1f')" on every value cost SQLite 430 ms against 135 ms for plain
// equality in the same statement; the value first, 189 ms). At load 2 to 13, TVXQUERYPUSH=no
// (the nested loop) then the select, twice each: runner 258 to 271 -> 223 to 224 ms wall at
// best, 262 to 272 -> 227 to 228 ms processor; raw statement 29 to 34 ms: 0.11 to 0.12 -> 0.15
// of raw by wall and by processor time. The raw statement filters in its WHERE; the runner's
// select must count every combination its key positioning reads (the records tested), so the
// condition stands in each aggregate's CASE and is evaluated three times for each of the
// 200,000 rows (the count, the sum in cents, the sum of magnitudes). Far from the goal: what
// would reach it is the condition in the WHERE with the combinations counted apart.
// Later (no change; the final build of that session on a quiet machine, load 0.3 to 0.6, two
// runs): ratio of raw by wall / processor time: the count by customer 0.68 / 0.68 and 0.61 /
// 0.63; the decimals' sums and averages 0.63 / 0.63 and 0.62 / 0.62; the text groups not in read
// order 0.91 / 0.84 and 0.73 / 0.72; the text constant 0.14 / 0.15 and 0.15 / 0.15. The runner's
// fixed part 8.6 ms wall at best, 12.1 ms processor.
// Later (the rest of the condition in the select's WHERE, the records tested counted by a second
// select over the key positioning alone, the objects cross joined in the executor's order so
// that the count reads the keys' indexes only; a text equal to a constant decided by two
// bytewise comparisons before any function call): callgrind, one run of the text constant's
// runner 651 -> 374 million instructions; the same statements in the sqlite3 program, a fresh
// process: the filtered select 285 million, the count 80 million, the raw statement 156
// million. This program, before and after one after the other at load 3 to 4: the text
// constant 0.12 / 0.15 -> 0.31 / 0.32 of raw by wall / processor time (runner 283 -> 110 ms
// wall at best, raw 34 ms); the other three shapes send the same select as before (no
// condition beyond the positioning): 0.61 to 0.68, 0.59 to 0.60 and 0.71 to 0.77 by wall
// time, both builds. What stays between the select and the raw statement is SQLite's plan:
// the raw statement's plain equality counts as selective, so SQLite scans the entries once
// and finds the 10,000 orders by key (35 ms); the padded equality, however written, counts as
// unselective, so SQLite reads the orders by customer and each entry by row id after its
// index (76 ms; the same plan with a plain equality 62 ms). Told the selectivity of an
// equality (SQLite's likelihood(), which PostgreSQL does not have) it takes the raw plan, 51
// ms; with the count and the start, still short of half the raw statement's speed.
// Later (an OPTIONAL object read last as a left join; MIN and MAX of texts in the select): three
// shapes more, each beside its raw statement. The first join to the entries with the entries
// OPTIONAL, count and sum of the amount by customer ("left join ... on a2.f_4 = a1.f_4": no
// condition, so the records tested are the groups' own rows and no second statement runs; the
// sums pass over the row without a partner's null, as the blank record's zero adds nothing);
// the same with a condition on the entries' key ("entno > 10", 180,000 rows: the condition
// stands in the left join's ON, the row without a partner is kept where the condition holds for
// the blank record, and the count statement counts the positioned rows and, by NOT EXISTS, the
// orders whose blank record is tested); MIN and MAX of the entries' tag by customer. Before is
// TVXQUERYPUSH=no, the nested loop of the same build; processor time of a run (mean), load 12
// to 16: optional 238 -> 134 to 137 ms (raw 72 to 74 ms): 0.31 -> 0.53 to 0.55 of raw by
// processor time, 0.54 to 0.56 by wall time; optional with the condition 195 -> 83 to 84 ms
// (raw 29 to 31 ms): 0.15 -> 0.35 to 0.36 (the select and the count each read the 180,000
// positioned rows: twice the raw statement's work, and the start); text MIN and MAX 240 ->
// 175 to 179 ms (raw 95 to 108 ms): 0.45 -> 0.54 to 0.61 by processor time, 0.47 to 0.57 by
// wall time. A first way of telling text values held otherwise (a sum of "rtrim(x) <>
// rtrim(x, ' \x01..\x1f')" over every row) cost SQLite 150 ms of the 200,000 rows and made
// the select slower than the nested loop (300 ms); a second aggregate per text (min(x || '!'),
// max(rtrim(x))) still 60 to 80 ms each. What runs now is a count after the groups over the
// rows in the narrow byte ranges of the values found (from the value's core to the core with
// '!'), 40 to 50 ms, and only rows inside a range reach a function. The other shapes as before,
// by wall / processor time: the count by customer 0.69 to 0.72 / 0.67 to 0.69, the decimals
// 0.64 to 0.75 / 0.65 to 0.74, not in read order 0.60 to 0.76 / 0.79 to 0.80, the text
// constant 0.23 to 0.28 / 0.31 to 0.32.
// Later (calculated group columns and sums of calculated values, and EXISTS and IN sub-queries
// of the condition, run in the select too): two shapes more, each beside its raw statement. The
// first join to the entries grouped by "c = orders.custno * 2" with "sum(ledger.cash * 2 +
// ledger.entno)": grouped on the units in SQL ("(coalesce(a1.f_1, 0) * 2)"), the sum taken in
// cents with a sum of the operands' magnitudes in cents that bounds the runner's own doubles;
// and the same join of the entries that an item of the same number has ("exists (select
// item.seq from item where item.ordno = ledger.ordno and item.seq = ledger.entno)"), which the
// nested loop answers by running the sub-query for each of the 200,000 combinations, and the
// select as "exists (select 1 from data.item b1 where ...)" beside the rest of the condition
// (the records tested are still the positioning's count).
// Before is TVXQUERYPUSH=no, the nested loop of the same build; this program, twice each in
// turn, at load 26 to 32 (shared machine): calculated 0.24 to 0.26 -> 0.64 by wall time, 0.24 to
// 0.28 -> 0.67 to 0.70 by processor time (runner 1,006 to 1,064 -> 391 to 393 ms wall at best,
// raw 250 to 261 ms; the raw statement computes in doubles, 3 times the decimals shape's);
// EXISTS 0.03 -> 0.77 to 0.86 by wall time (one outlier of 0.10 under the load), 0.03 -> 0.65 to
// 0.85 by processor time (runner 6,196 to 6,615 -> 259 to 280 ms wall at best, 257 to 310 ms
// processor; raw 196 to 223 ms).
// Later (a null read as zero in the select, and the two shapes below half of the raw statement):
// a null column of a whole number or of decimals is taken as the zero the executor reads in
// comparisons and on either side of IN; a comparison with a constant stays plain where zero
// fails it, so the shapes here send the same conditions. A joined key's partner keeps its plain
// equality ("a2.f_4 = coalesce(a1.f_4, 0)" kept SQLite from finding the orders by their key
// from the entries: 43 -> 69 ms for the text constant's select); a count of the partner's nulls
// decides instead ("select count(*) from data.orders a1 where a1.f_4 is null", by the key's
// index), a null keeping the nested loop. The text constant: the range of the values starting
// with the text is told to SQLite as selective as a plain equality ("likelihood(a2.f_15 >= :2,
// 0.25)", the share SQLite takes for one; PostgreSQL gets the range as it is), and SQLite takes
// the raw statement's plan (the entries scanned, each order found by key): the select 66 -> 43
// ms; the count of the records tested stays a second statement (17 ms, the keys' indexes only).
// The optional object with a condition: a test that the key range positioning holds ("entno >
// 10") is left out of the condition, and a condition of the blank record that names no column
// is decided once (false here: an inner join; true: the left join without a WHERE); the records
// tested are then the groups' rows with a partner ("count(a2.f_4)") and the blank records a
// count of the orders without one (2,000 probes): no second pass over the 180,000 rows.
// Callgrind, one run of the runner, main's build -> this one: the text constant 374 -> 284
// million instructions, the optional object with a condition 286 -> 184 million. This
// program, main's build, this build and TVXQUERYPUSH=no of this build in turn (load 13 to 19),
// by wall / processor time: the text constant 0.30 / 0.31 and 0.14 (an outlier) / 0.32 -> 0.43
// / 0.43 and 0.45 / 0.47 (runner 93 -> 73 ms wall at best, raw 28 to 33 ms), the nested loop
// 0.15 / 0.15; the optional object with a condition 0.35 / 0.35 and 0.37 / 0.36 -> 0.45 / 0.46
// and 0.52 / 0.52 (runner 74 to 79 -> 54 ms, raw 24 to 28 ms), the nested loop 0.15 / 0.16. The
// other shapes within the load's spread of main's: the count by customer 0.65 to 0.69, the
// decimals 0.65 to 0.69, not in read order 0.75 to 0.76, the optional object 0.41 to 0.55, the
// text extremes 0.56 to 0.58, calculated 0.56 to 0.65, EXISTS 0.70 to 0.76 by wall time. What
// keeps the text constant below half: the count (17 ms) and the start (9 to 12 ms) beside a
// select now as fast as the raw statement give or take the padded comparison's second bound.
// Later (no change; where a start goes, for the next cut): callgrind of one "tvxquery -e" of a
// four-row query over one object in a test's install root: 10.5 million instructions in the
// runner, 0.43 million in its preprocessor. Of the runner's: the dynamic loader 1.8 million;
// opening the dictionary 4.0 million, of which the log-on 2.3 (loading libsqlite3 1.5, the two
// pragmas 0.6) and a probe of each of its five tables opened (a select prepared and run, 0.3
// million a table); compiling 3.7 million, 1.5 of it the object's record description read
// from the dictionary beside the compiler's own reads of its fields; the session's close at
// exit 0.4 million. 17 statements are prepared in all, 4.7 million: the rewrite into SQLite's
// dialect 87,000 each, SQLite's own parse 190,000 each. By strace the rest is small: the
// user's name (nsswitch, /etc/passwd), the user file, one spawn. What would cut it: the
// rewritten texts kept between processes, fewer statements at open, the compiler taking the
// fields from the record description it builds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>

namespace {
// The install tree's bin/ beside this program's folder (build/bench and build/tree/bin).
const char* bench_bin_dir() {
    static std::string dir = [] {
        char self[4096] = {};
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::filesystem::path p = std::string(self, n > 0 ? static_cast<size_t>(n) : 0);
        return (p.parent_path().parent_path() / "tree" / "bin").string();
    }();
    return dir.c_str();
}
}  // namespace
#define TVX_BIN_DIR bench_bin_dir()

#include "bench/bench_sqlite.h"
#include "tests/support/support.h"
#include "files/init.h"
#include "foundation/init.h"
#include "tests/tools/tvxquery/query_dict.h"

namespace {

constexpr int ORDERS = 2000, ITEMS_PER_ORDER = 100, CUSTOMERS = 50, TAGS = 20;

// The shapes measured, each a query of the runner beside its raw statement (tables named by
// the objects' names, joined to their f_ columns).
struct shape {
    const char* name;
    const char* query;
    const char* raw;  // "{orders}" and "{ledger}" / "{items}" stand for the table names
    const char* first_row;
    long rows;
};
const shape shapes[] = {
    // Orders joined to their items, counted by customer.
    {"join_group", "select orders.custno, n = count(*) from orders item\nwhere orders.ordno = item.ordno\ngroup by custno\n",
     "select o.f_1, count(*) from {orders} o join {items} i on i.f_4 = o.f_4 group by o.f_1 order by o.f_1", "1|4000\r\n",
     CUSTOMERS},
    // The same join to entries of an amount with decimals (binary at 2 decimals): its sum and
    // average by customer.
    {"join_group_decimals",
     "select orders.custno, s = sum(ledger.cash), a = avg(ledger.cash) from orders ledger\n"
     "where orders.ordno = ledger.ordno\ngroup by custno\n",
     "select o.f_1, sum(i.f_13), avg(i.f_13) from {orders} o join {ledger} i on i.f_4 = o.f_4 group by o.f_1 order by o.f_1",
     "1|", CUSTOMERS},
    // The same join grouped by a text of the entries that no key reads in order.
    {"join_group_not_in_read_order",
     "select ledger.grp, n = count(*), s = sum(ledger.cash) from orders ledger\n"
     "where orders.ordno = ledger.ordno\ngroup by grp\n",
     "select i.f_15, count(*), sum(i.f_13) from {orders} o join {ledger} i on i.f_4 = o.f_4 group by i.f_15 order by i.f_15",
     "T00|10000|", TAGS},
    // The first join to the entries, by customer, of the entries of one text.
    {"join_group_text_constant",
     "select orders.custno, n = count(*), s = sum(ledger.cash) from orders ledger\n"
     "where orders.ordno = ledger.ordno and ledger.grp = \"T07\"\ngroup by custno\n",
     "select o.f_1, count(*), sum(i.f_13) from {orders} o join {ledger} i on i.f_4 = o.f_4 where i.f_15 = 'T07' "
     "group by o.f_1 order by o.f_1",
     "1|", CUSTOMERS},
    // The first join to the entries with the entries OPTIONAL: a left join.
    {"join_group_optional",
     "select orders.custno, n = count(*), s = sum(ledger.cash) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno\ngroup by custno\n",
     "select o.f_1, count(*), sum(i.f_13) from {orders} o left join {ledger} i on i.f_4 = o.f_4 group by o.f_1 order by o.f_1",
     "1|4000|", CUSTOMERS},
    // The same with a condition on the optional entries (their key's second part).
    {"join_group_optional_condition",
     "select orders.custno, n = count(*) from orders optional ledger\n"
     "where orders.ordno = ledger.ordno and ledger.entno > 10\ngroup by custno\n",
     "select o.f_1, count(*) from {orders} o left join {ledger} i on i.f_4 = o.f_4 and i.f_12 > 10 "
     "group by o.f_1 order by o.f_1",
     "1|3600\r\n", CUSTOMERS},
    // The least and largest text of the entries by customer.
    {"join_group_text_extremes",
     "select orders.custno, lo = min(ledger.grp), hi = max(ledger.grp) from orders ledger\n"
     "where orders.ordno = ledger.ordno\ngroup by custno\n",
     "select o.f_1, min(i.f_15), max(i.f_15) from {orders} o join {ledger} i on i.f_4 = o.f_4 group by o.f_1 order by o.f_1",
     "1|T", CUSTOMERS},
    // The first join to the entries grouped by a calculated value of the order, with a sum of a
    // calculated value of the entries.
    {"join_group_calculated",
     "select c = orders.custno * 2, n = count(*), s = sum(ledger.cash * 2 + ledger.entno) from orders ledger\n"
     "where orders.ordno = ledger.ordno\ngroup by c\n",
     "select o.f_1 * 2, count(*), sum(i.f_13 * 2 + i.f_12) from {orders} o join {ledger} i on i.f_4 = o.f_4 "
     "group by o.f_1 * 2 order by o.f_1 * 2",
     "2|4000|", CUSTOMERS},
    // The first join to the entries, of the entries that an item of the same number has.
    {"join_group_exists",
     "select orders.custno, n = count(*) from orders ledger\n"
     "where orders.ordno = ledger.ordno and exists (select item.seq from item where item.ordno = ledger.ordno and "
     "item.seq = ledger.entno)\ngroup by custno\n",
     "select o.f_1, count(*) from {orders} o join {ledger} i on i.f_4 = o.f_4 where exists (select 1 from {items} t "
     "where t.f_4 = i.f_4 and t.f_6 = i.f_12) group by o.f_1 order by o.f_1",
     "1|4000\r\n", CUSTOMERS},
};
constexpr size_t SHAPES = sizeof shapes / sizeof shapes[0];

struct plain_base {
    virtual ~plain_base() = default;
    virtual void SetUp() {}
    virtual void TearDown() {}
};

struct bench_data : query_runner_base<plain_base> {
    using query_runner_base<plain_base>::work;
    bool ready = false;
    void make() {
        ledger_dict = true;
        SetUp();
        std::vector<query_row> orders, items, entries;
        for (int o = 1; o <= ORDERS; ++o) {
            orders.push_back({{"ordno", std::to_string(o)}, {"custno", std::to_string(o % CUSTOMERS + 1)}});
            for (int s = 1; s <= ITEMS_PER_ORDER; ++s) {
                items.push_back({{"ordno", std::to_string(o)}, {"seq", std::to_string(s)}, {"partno", "P"}});
                // Amounts of -20.00 to 79.99, tags T00 to T19.
                int cents = (o * 7 + s * 13) % 10000 - 2000;
                char cash[32], tag[8];
                std::snprintf(cash, sizeof cash, "%s%d.%02d", cents < 0 ? "-" : "", std::abs(cents) / 100, std::abs(cents) % 100);
                std::snprintf(tag, sizeof tag, "T%02d", (o + s) % TAGS);
                entries.push_back({{"ordno", std::to_string(o)}, {"entno", std::to_string(s)}, {"cash", cash}, {"grp", tag}});
            }
        }
        ready = fill_query_object("orders", orders) == 0 && fill_query_object("item", items) == 0 &&
                fill_query_object("ledger", entries) == 0;
        for (const shape& s : shapes) write_query(std::string(s.name) + ".enq", s.query);
        // The same objects, positioned by a key range that holds no order: no row is read.
        write_query("none.enq", "select orders.custno from orders item\n"
                                "where orders.ordno = item.ordno and orders.ordno < 0\n");
    }
    std::string database() const {
        for (auto& e : std::filesystem::recursive_directory_iterator(root.path()))
            if (e.path().extension() == ".db") return e.path().string();
        return {};
    }
};

bench_data& data() {
    static bench_data d;
    if (!d.ready) d.make();
    return d;
}

// The figures of a run (seconds): the best wall time of one runner process and of one raw
// statement, and the mean processor time (user and system, a process's children included) of
// each. Printed as ratios at the end: the wall figures move with the machine's load far more
// than the processor times do. (The processor times are means: the kernel may count them by
// clock ticks, and the least of such counts would come out too low.)
struct timing {
    double wall = std::numeric_limits<double>::max(), cpu = 0;
    long runs = 0;
    double mean_cpu() const { return runs ? cpu / double(runs) : 0; }
    bool got() const { return runs > 0; }
};
struct best_times {
    timing runner[SHAPES], raw[SHAPES], start;
} best;

double children_cpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double own_cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double wall_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the command once and counts its times: false when it fails.
bool timed_run(const std::string& cmd, timing& t) {
    double w0 = wall_now(), c0 = children_cpu();
    if (std::system(cmd.c_str()) != 0) return false;
    t.wall = std::min(t.wall, wall_now() - w0);
    t.cpu += children_cpu() - c0;
    ++t.runs;
    return true;
}

void runner_shape(benchmark::State& state, size_t n) {
    const shape& sh = shapes[n];
    bench_data& d = data();
    if (!d.ready) {
        state.SkipWithError("fixture rows not written");
        return;
    }
    std::string err = (d.work / "bench.err").string();
    std::string out = (d.work / "bench.out").string();
    std::string cmd = std::string("cd ") + d.work.string() + " && " + bench_bin_dir() + "/tvxquery -e " + sh.name + " > " +
                      out + " 2> " + err;
    for (auto _ : state)
        if (!timed_run(cmd, best.runner[n])) {
            state.SkipWithError(("tvxquery failed: " + read_file(err)).c_str());
            break;
        }
    std::string rows = read_file(out);
    if (rows.find(sh.first_row) != 0 || std::count(rows.begin(), rows.end(), '\n') != sh.rows)
        state.SkipWithError(("unexpected rows: " + rows.substr(0, 200)).c_str());
    state.SetItemsProcessed(state.iterations() * ORDERS * ITEMS_PER_ORDER);
}

// The runner's fixed part of the same run (-e): start, preprocessing, dictionary, compiling,
// planning, opening the objects and writing, on a query over the same objects whose key range
// holds no row. What the join itself costs is the difference to runner_join_group.
void runner_start_only(benchmark::State& state) {
    bench_data& d = data();
    if (!d.ready) {
        state.SkipWithError("fixture rows not written");
        return;
    }
    std::string cmd = std::string("cd ") + d.work.string() + " && " + bench_bin_dir() + "/tvxquery -e none > /dev/null 2>&1";
    for (auto _ : state)
        if (!timed_run(cmd, best.start)) {
            state.SkipWithError("tvxquery -e none failed");
            break;
        }
}
BENCHMARK(runner_start_only)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same join and grouping as one statement over the tables the runner reads.
void raw_sqlite_shape(benchmark::State& state, size_t n) {
    const shape& sh = shapes[n];
    bench_data& d = data();
    sqlite3* db = nullptr;
    if (!d.ready || sqlite3_open(d.database().c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("no database");
        return;
    }
    std::string sql = sh.raw;
    for (const std::string& table : sqlite_table_names(db))
        for (const auto& [object, mark] : {std::pair{"orders", "{orders}"}, {"item", "{items}"}, {"ledger", "{ledger}"}})
            if (table.find(object) != std::string::npos)
                for (size_t at; (at = sql.find(mark)) != std::string::npos;) sql.replace(at, std::strlen(mark), "\"" + table + "\"");
    sqlite3_stmt* st = prepare_or_skip(state, db, sql, "");
    if (!st) return;
    for (auto _ : state) {
        double w0 = wall_now(), c0 = own_cpu();
        long rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) ++rows;
        sqlite3_reset(st);
        best.raw[n].wall = std::min(best.raw[n].wall, wall_now() - w0);
        best.raw[n].cpu += own_cpu() - c0;
        ++best.raw[n].runs;
        benchmark::DoNotOptimize(rows);
        if (rows != sh.rows) state.SkipWithError("unexpected row count");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * ORDERS * ITEMS_PER_ORDER);
}

}  // namespace

int main(int argc, char** argv) {
    install_test_hooks();
    install_test_key_commands();
    foundation_init();
    files_init();
    // Each shape's runner and raw statement (after the runner's fixed part).
    for (size_t n = 0; n < SHAPES; ++n)
        for (const char* side : {"runner_", "raw_sqlite_"})
            benchmark::RegisterBenchmark((side + std::string(shapes[n].name)).c_str(),
                                         side[1] == 'u' ? runner_shape : raw_sqlite_shape, n)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (size_t n = 0; n < SHAPES; ++n) {
        const timing &runner = best.runner[n], &raw = best.raw[n];
        if (!runner.got() || !raw.got()) continue;
        std::printf("%s: runner %.1f ms wall at best, %.1f ms processor; raw statement %.1f ms wall at best, "
                    "%.1f ms processor\n",
                    shapes[n].name, runner.wall * 1e3, runner.mean_cpu() * 1e3, raw.wall * 1e3, raw.mean_cpu() * 1e3);
        std::printf("%s: ratio (raw time / runner time): %.3f by wall time, %.3f by processor time (goal 0.5)\n",
                    shapes[n].name, raw.wall / runner.wall, raw.mean_cpu() / runner.mean_cpu());
    }
    if (best.start.got())
        std::printf("runner's fixed part: %.1f ms wall at best, %.1f ms processor\n", best.start.wall * 1e3,
                    best.start.mean_cpu() * 1e3);
    return 0;
}
