// The interpreter against Lua 5.4, each side a whole program run (tvxcompile then tvxrun -b,
// beside Debian's lua5.4), and the ratio of their times printed:
//   - a FOR loop summing 1 to 10,000,000 with a condition;
//   - 1,000,000 DO calls of a procedure with two parameters and one result;
//   - a matrix product on array fields indexed as row times n plus column, with nested FOR loops.
// The two sides of a case run in turn, seven rounds of one run each, all on the core this program
// started on, and the ratio printed is the median of each run's ratio to the other side's run next
// to it: this machine's cores differ in speed and a core's speed changes over time (the same run
// takes 0.07 s or 0.12 s), which made the means of three runs of each side, one side after the
// other, move by a third between runs of this benchmark.
//
// Measured on the shared build machine (Release, 10,000,000 passes, mean of 3 runs):
//   before the conversion shortcuts and the plain value chains: tvxrun 3.23 s, lua5.4 0.136 s (23.6x)
//   after:                                                      tvxrun 2.08 s, lua5.4 0.17 s (12x)
// (the machine was busier for the second figure; callgrind at 100,000 passes: 251 million
// instructions before, 177 million after).
// Value chains decoded once per table, callgrind instructions per loop pass (the program's start
// taken off), against lua5.4's:
//   sum     1,636 before, 1,347 after; lua5.4 137 (11.9x -> 9.8x)
//   calls   3,445 before, 3,208 after; lua5.4 321 (10.7x -> 10.0x)
//   matrix  3,412 before, 3,111 after; lua5.4 446 per inner pass (7.6x -> 7.0x)
// What remains is mostly the statement walk itself (WHILE, IF, SET and their operands read from
// the table on every pass), subscripted fields through the expression stack, and the calls.
// The decoded form of each table (operation records made at load, numeric chains compiled into
// trees of nodes specialised for their operands' kinds, SET f = f + v chosen whole, a threaded
// dispatch, a procedure's initial locals copied from one image). Time ratios, before (machine
// quiet, load 2) and after (machine shared, load 27-45, several runs):
//   sum     11.4x -> 3.4-4.7x   (tvxrun 1.347 s -> 0.32-0.59 s)
//   calls   11.5x -> 4.3-6.0x   (tvxrun 0.373 s -> 0.12-0.21 s)
//   matrix   7.8x -> 2.2-2.5x   (tvxrun 0.280 s -> 0.05-0.08 s)
// callgrind, the program's start taken off, per loop pass against lua5.4's: sum 484 (1,347
// before) against 137 (3.5x); calls 1,733 (3,208 before) against 321 (5.4x); matrix at n = 40
// 693 per inner pass against 438 (1.6x). What remains: a call per tree node and per statement,
// each stored binary field converted to a double and back, the FOR body's run through the
// screen run time's run_accepts on every pass, and for calls the frame set-up of run_procedure.
// Loop bodies of numeric statements run in the interpreter's own walk (no run_accepts per
// pass), and comparisons, remainders and f = f + v on whole binary values run on 64-bit
// integers: callgrind per pass, measured as the difference of two run lengths, sum 451 -> 353,
// matrix (n 20 -> 40, per inner pass) 688 -> 571, calls 1,733 -> 1,727 (the calls' cost is the
// frame set-up and the parameter copies, untouched). Time ratios on a machine at load 20-26:
// sum 2.7x, calls 5.8x, matrix 1.9x.
// Measured again once the screen run time had moved (each call through set_screen_modes and
// run_screen), callgrind per pass against lua5.4's: sum 320 (137), calls 2,712 (321), matrix
// 570 (434); time ratios at load 8-10: sum 2.6x, calls 6.5x, matrix 2.9x. Then calls of
// procedures of plain numeric statements that call nothing carried out by the decoded form
// itself (arguments, frame, statements and results, the procedure's local storage kept by its
// call), the FOR step and its comparison fused on whole numbers, whole-number evaluation of
// operators on fields and constants, the frame's areas taken once per run and the safe point's
// flag tested in line: sum 281, calls 684, matrix 524; time ratios at load 45-50: sum 2.1x,
// calls 2.7x, matrix 2.5x. About 43 million instructions of every run are tvxrun's start (35
// million of them the dynamic linking of its libraries), a tenth of the matrix run.
// Then tvxrun's start: it had come to load 119 shared libraries (the shell's toolkit, with its
// web view, among them), about 100 million instructions before the program's first statement
// (92 million of them the dynamic linking). The shell and the terminal window became a module
// loaded only by a run that may show windows, the mail, print queue and database libraries are
// loaded with their first use, and the program links with --as-needed: a batch run loads 6
// libraries, its start and end take 4.8 million instructions (about 8 ms of processor time,
// 107 ms -> 16 ms of wall time on the shared machine; lua5.4 starts in 4 ms). The end of a run
// also no longer logs on to the database only to disconnect. In the interpreter: the fused FOR
// step, the conditions on whole numbers (`f op k1 cmp k2` in one step) and the whole-number
// stores chosen per form and kind, the temporary arena's reset tested in line, a jump to a
// chain's end ending it at once, and a decoded call running its procedure's statements in the
// caller's walk. callgrind per pass against lua5.4's: sum 281 -> 216 (136, 1.59x), calls 684 ->
// 628 (321, 1.96x), matrix 524 -> 482 (434, 1.11x). Time ratios, main's tvxrun and this one
// run in turn beside lua5.4 (medians of 7) on the shared machine at load 55-80: wall sum 4.7-5.0x
// -> 1.9-2.5x, calls 4.6-8.3x -> 2.2-3.6x, matrix 3.7-8.3x -> 1.2-1.4x; processor time sum 3.1x
// -> 1.9x, calls 5.4-5.8x -> 2.1x, matrix 4.2-6.7x -> 1.5-1.8x. At load 24, before the mail,
// print and database libraries were loaded on use: wall sum 1.43x, calls 2.89x, matrix 1.87x.
// The matrices stay 90 by 90: a 150 by 150 matrix of two-byte elements does not fit one field.
// Then deeper whole-number trees (element subscripts such as i * n + k + 1 and the product of two
// elements) as flat programs on 64-bit integers with the top value in a register; the FOR step,
// conditions on a field and constants or on two fields, and f = f + v carried out in the
// interpreter's own walk by code chosen for their fields' forms (no call, no switch on the form),
// values the target's form holds stored as they are; records linked by address and dispatched
// through their own code address; a FOR step in line keeping its loop open. callgrind per pass
// (the difference of two run lengths) against lua5.4's: sum 216 -> 131 (137; 0.96x), matrix at
// n 40 -> 80 472 -> 358 per inner pass (424; 0.84x). Whole runs: sum 1,315 million instructions
// against 1,371 million, matrix at n 90 267 million against 311 million. Wall ratios on the
// shared machine at load 60 (medians of 7-9 runs, RelWithDebInfo build): sum 0.95-1.22x, matrix
// at n 90 1.27-1.37x, at n 120 1.19x (tvxrun's start, 16 ms against lua5.4's 11 ms at that load,
// is a third of the n 90 run). The matrices are now 120 by 120 (14,400 two-byte elements,
// 28,800 bytes: the largest round size one field holds). In the Release build: sum 129 per pass,
// matrix 357 (n 40 -> 80) and 353 (n 60 -> 120, lua5.4 421; whole runs at n 120 618 million
// instructions against 731 million). This benchmark at load 34-40, two runs: sum 1.18-1.50x,
// matrix 0.81-0.90x; processor time (perf stat, five runs each, three rounds) sum 0.72-1.42x,
// matrix 0.75-1.08x: on the shared machine the times move by half from one round to the next,
// so the instruction counts are the measure that holds. After the merges, four runs at load 31:
// sum 1.00-1.23x, matrix 0.67-1.23x.
// On the quiet machine (load 1.6-1.8), five runs of the Release build with every change merged:
// sum 1.03-1.30x, calls 1.08-1.49x, matrix 0.94-1.10x. With fewer instructions a pass than
// lua5.4, the sum and the matrix still take more cycles a pass.
// Where the sum's cycles went (a profile by timer samples, the machine code and callgrind): the
// remainder i % 3 was a 64-bit hardware divide each pass, a quarter of the loop's samples; it is
// now a multiply by the divisor's reciprocal made at load (engine/const_divisor.h), in
// conditions, sums and the whole-number programs alike. The counter went through the data area
// each pass, stored by the step and read back and converted by the condition, the sum and the
// next step: a FOR whose body is only conditions and stores that cannot reach its counter (no
// call, loop, jump, statement marker or general operation, no join copies) keeps the value its
// step stored for the body's reads of the counter and for the next step, and its bound too when
// no store reaches that; every store still reaches the data area. Branches (cachegrind's model):
// 0.7 mispredicted a pass, all of them the i % 3 condition, none of the dispatch's indirect ones;
// the six-byte fields are stored and read back in the same two pieces, so their loads are
// forwarded. callgrind per pass 130 -> 122 (lua5.4 136). Wall, Release build at load 10: medians
// of 15 whole runs in turn, tvxrun 88.5 ms -> 67.2 ms against lua5.4's 75.4 ms (1.17x -> 0.89x);
// this benchmark, nine runs of main's tvxrun and of this one in turn, 1.03-1.62x (median 1.18) ->
// 0.78-1.26x (median 0.93).
// With everything merged, seven runs on the quiet machine (load 1.1): sum 0.99-1.31x (median
// 1.07), calls 1.34-1.44x, matrix (150 by 150) 0.75-0.99x (median 0.79). Of a run's time about
// 8 ms is tvxrun's start and end against lua5.4's 3.4 ms (perf stat, 20 runs at n = 1): most of
// its 4.9 million instructions are the dynamic loader's symbol look-ups, 2.6 million of them
// for libcrypto (needed only for database passwords); the loop alone is about 1.04x. With
// libcrypto loaded by the first password derivation instead: 2.3 million instructions, 6.4 ms;
// five runs at load 10-11, sum 0.77-1.11x (median 1.05).
// Then a FOR whose body holds only conditions carried out in line, GOTOs (an ELSE) and sums
// f = f + v of binary fields (v a constant, a field or a whole-number tree) runs its passes in a
// routine of its own (run_tight): each record of the body a step chosen for its shape, its
// comparison branching directly, the counter and one sum (a target no other sum's overlaps)
// kept in registers from their own stores, every store still made into its field; no
// per-statement curr_sub store or stack test (the loop starts with both clear and nothing in it
// changes them), no return through the walk's loop stack at the body's end. A step that meets a
// value it does not take (not whole, outside what its field holds, a signal noted) hands the
// pass to the walk at its record unstored. callgrind per pass (the difference of runs at
// 100,000 and 1,100,000): sum 122 -> 57 (lua5.4 136); calls 407 -> 408, matrix unchanged (their
// loops' bodies hold a call, or a bound n - 1 that is a tree). Wall, whole runs pinned to one
// core, both tvxruns in turn beside lua5.4 (medians of 11): at load 3 tvxrun 134.0 ms -> 56.4 ms
// against lua5.4's 130 ms (1.02x -> 0.44x, the core's slow state); at load 11 on a core in its
// fast state 68.1 ms -> 32.5 ms against 78 ms (0.88x -> 0.42x), in its slow state 137.5 ms ->
// 61.1 ms against 130 ms (1.04x -> 0.47x); at load 26 1.03x -> 0.44x and 0.92x -> 0.51x. This
// benchmark at load 13: sum 0.36x (0.27-0.62), calls 0.90x, matrix 0.61x. With main merged, at
// load 27, main's tvxrun, this one and lua5.4 in turn on one core (medians of 9-11): sum 1.22x ->
// 0.47x on one core, 1.01x -> 0.48x on another; calls 1.39x -> 1.38x; matrix 0.82x -> 0.80x.
//
// Lua comes from Debian: `make bench` installs the package lua5.4 when it is missing
// (apt-get install lua5.4). Without it the Lua side is skipped.
#include <benchmark/benchmark.h>

#include "bench/bench_programs.h"

#include "bench/bench_install.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const source_4gl =
    "procedure sum_to\n"
    "parameters n pic 9(9)\n"
    "returning acc pic 9(15)\n"
    "local field i pic 9(9)\n"
    "  set acc = 0\n"
    "  for i = 1 to n\n"
    "    if i % 3 <> 1 then\n"
    "      set acc += i\n"
    "    end-if\n"
    "  end-for\n"
    "end-procedure\n";

const char* const source_lua =
    "local n = tonumber(arg[1])\n"
    "local acc = 0\n"
    "for i = 1, n do\n"
    "  if i % 3 ~= 1 then\n"
    "    acc = acc + i\n"
    "  end\n"
    "end\n"
    "print(string.format('%d', acc))\n";

const char* const count = "10000000";
const char* const expected = "33333333333333";

// 1,000,000 calls of a procedure with two parameters and one result.
// The calls: constant arguments stored once, at load, into the call's own copy of the
// procedure's initial local storage; that storage copied in two moves; the caller's areas kept
// across the call instead of taken again; arguments and results that are copies moved in
// loops of their own (a single one without a loop); the call record reached by its address;
// SET of a binary field to the sum or difference of two fields of one form (or of a field and
// a whole constant) carried out whole by a routine chosen for the forms. With the loops' work
// of the same time (records linked by address, the FOR step and f = f + v in the walk),
// callgrind per call 636 -> 379 against lua5.4's 321 (1.96x -> 1.18x). Processor time of whole
// runs (medians of 15, taken in turn) at load 45-60: 1.16x at 1,000,000 calls, 1.18x at
// 5,000,000; this benchmark's wall ratios at the same load 0.9-1.7x (median 1.46), at load 35-47
// 0.7-1.6x (median 0.92).
const char* const calls_4gl =
    "procedure calls\n"
    "parameters n pic 9(9)\n"
    "returning acc pic 9(15)\n"
    "local field i pic 9(9)\n"
    "local field r pic 9(15)\n"
    "  set acc = 0\n"
    "  for i = 1 to n\n"
    "    do add_two parameters i 3 returning r\n"
    "    set acc += r\n"
    "  end-for\n"
    "end-procedure\n"
    "\n"
    "procedure add_two\n"
    "parameters a pic 9(9) b pic 9(9)\n"
    "returning c pic 9(15)\n"
    "  set c = a + b\n"
    "end-procedure\n"
;

const char* const calls_lua =
    "local n = tonumber(arg[1])\n"
    "local function add_two(a, b) return a + b end\n"
    "local acc = 0\n"
    "for i = 1, n do\n"
    "  acc = acc + add_two(i, 3)\n"
    "end\n"
    "print(string.format('%d', acc))\n"
;

const char* const calls_count = "1000000";
const char* const calls_expected = "500003500000";

// A 150 by 150 matrix product on array fields indexed as row times n plus column. An array field
// holds at most 32,767 bytes, so the elements are one byte each: one-digit zoned numbers (the only
// numeric form of one byte; a binary field takes two, a decimal or packed one at least two; 22,500
// one-byte elements fit a field, 22,500 two-byte ones do not), the values 0-9 ((i + j) % 10 and
// (i * 2 + j) % 10, the same in the Lua program), the sums in a binary field of 18 digits.
// Until then the matrices were 120 by 120 of two-byte binary elements: callgrind 353 per inner
// pass against lua5.4's 421, wall ratio 0.94-1.10x on the quiet machine.
// At 150 by 150 on zoned elements read through the general conversion: 576 per inner pass
// against 421 (1.37x; callgrind, the difference of the runs at n 75 and 150). The whole-number
// programs now read whole zoned elements (up to 15 digits, as the general conversion reads them;
// one unsigned digit in a step of its own), a subscript of row times width plus column
// (f * g + h + k, three binary fields of one form) is one step of them, and so is such a
// subscript with the one-digit element it chooses: 379 -> 322 -> 304 -> 296 per inner pass
// (0.70x). Of those, 124 are the product with its two subscripts, 83 the interpreter's walk and
// the SET, 87 the FOR step with its bound n - 1 (a tree, evaluated again each pass, so the step
// runs through for_step and the tree's own evaluation rather than in line).
// Wall times of whole runs at n 150 on the shared machine, the tvxrun before these changes and
// after them run in turn beside lua5.4, medians of 11-15 runs of each (at 304 per pass): load 9
// before 1.79x, after 0.99x; load 8 1.62x, 0.83x; load 7.5 1.55x, 0.78x; load 15 1.49x, 0.79x;
// this benchmark (means of 3) at load 15: 0.74x, 0.75x, 1.12x. At 296 per pass: load 4.6 1.78x,
// 0.89x; load 5 1.86x, 1.07x (fastest runs 67.5 ms against lua5.4's 73.3 ms, 0.92x); this
// benchmark at load 5: 0.97x, 1.21x, 0.60x. The runs of either side fall into two groups (about
// 70 ms and 90-140 ms) on this machine, so a median moves by a quarter from one round to the
// next; with 0.70 times lua5.4's instructions the ratio is at about 0.9 (0.8-1.07 in medians).
// With the FOR counter kept from its step merged: 297 per pass; at load 15 medians of 15 before
// 1.57x, after 0.82x; this benchmark 0.74x, 0.83x, 0.77x.
const char* const matrix_4gl =
    "procedure matrix\n"
    "parameters n pic 9(4)\n"
    "returning grand pic 9(18)\n"
    "local field a pic 9 type zoned occurs 22500 times\n"
    "local field b pic 9 type zoned occurs 22500 times\n"
    "local field i pic 9(4)\n"
    "local field j pic 9(4)\n"
    "local field k pic 9(4)\n"
    "local field s pic 9(18)\n"
    "  for i = 0 to n - 1\n"
    "    for j = 0 to n - 1\n"
    "      set a[i * n + j + 1] = (i + j) % 10\n"
    "      set b[i * n + j + 1] = (i * 2 + j) % 10\n"
    "    end-for\n"
    "  end-for\n"
    "  set grand = 0\n"
    "  for i = 0 to n - 1\n"
    "    for j = 0 to n - 1\n"
    "      set s = 0\n"
    "      for k = 0 to n - 1\n"
    "        set s += a[i * n + k + 1] * b[k * n + j + 1]\n"
    "      end-for\n"
    "      set grand += s\n"
    "    end-for\n"
    "  end-for\n"
    "end-procedure\n"
;

const char* const matrix_lua =
    "local n = tonumber(arg[1])\n"
    "local a, b = {}, {}\n"
    "for i = 0, n - 1 do\n"
    "  for j = 0, n - 1 do\n"
    "    a[i * n + j + 1] = (i + j) % 10\n"
    "    b[i * n + j + 1] = (i * 2 + j) % 10\n"
    "  end\n"
    "end\n"
    "local sum = 0\n"
    "for i = 0, n - 1 do\n"
    "  for j = 0, n - 1 do\n"
    "    local s = 0\n"
    "    for k = 0, n - 1 do\n"
    "      s = s + a[i * n + k + 1] * b[k * n + j + 1]\n"
    "    end\n"
    "    sum = sum + s\n"
    "  end\n"
    "end\n"
    "print(string.format('%d', sum))\n"
;

const char* const matrix_count = "150";
const char* const matrix_expected = "68343750";

program_root& env() {
    static program_root r({{"sum_to.spl", source_4gl}, {"sum_to.lua", source_lua},
                           {"calls.spl", calls_4gl}, {"calls.lua", calls_lua},
                           {"matrix.spl", matrix_4gl}, {"matrix.lua", matrix_lua}});
    return r;
}

// Each run's seconds of each side: the sum, the calls, the matrix.
std::vector<double> seconds_4gl[3], seconds_lua[3];

// The first line of the results must be the expected value.
std::function<bool(const std::string&)> first_line_is(const char* want) {
    return [want](const std::string& text) { return text.substr(0, text.find('\n')) == want; };
}

void run_4gl(benchmark::State& state, const char* program, const char* arg, const char* expected,
             std::vector<double>* runs) {
    if (!env().ok()) {
        state.SkipWithError("tvxcompile failed");
        return;
    }
    double s = 0;
    run_timed(state, env(), env().tvxrun(program, arg, "out4gl.txt"), "out4gl.txt", first_line_is(expected), &s);
    if (s > 0) runs->push_back(s);
}

void run_lua(benchmark::State& state, const char* script, const char* arg, const char* expected,
             std::vector<double>* runs) {
    if (!have_lua(state)) return;
    double s = 0;
    run_timed(state, env(), std::string("lua5.4 ") + script + " " + arg + " > outlua.txt", "outlua.txt",
              first_line_is(expected), &s);
    if (s > 0) runs->push_back(s);
}

void BM_tvxrun_sum(benchmark::State& state) { run_4gl(state, "sum_to", count, expected, &seconds_4gl[0]); }
void BM_lua_sum(benchmark::State& state) { run_lua(state, "sum_to.lua", count, expected, &seconds_lua[0]); }
void BM_tvxrun_calls(benchmark::State& state) {
    run_4gl(state, "calls", calls_count, calls_expected, &seconds_4gl[1]);
}
void BM_lua_calls(benchmark::State& state) {
    run_lua(state, "calls.lua", calls_count, calls_expected, &seconds_lua[1]);
}
void BM_tvxrun_matrix(benchmark::State& state) {
    run_4gl(state, "matrix", matrix_count, matrix_expected, &seconds_4gl[2]);
}
void BM_lua_matrix(benchmark::State& state) {
    run_lua(state, "matrix.lua", matrix_count, matrix_expected, &seconds_lua[2]);
}

// The two sides of a case run in turn, one run each, this many times.
constexpr int ROUNDS = 7;

void register_rounds() {
    using fn = void (*)(benchmark::State&);
    const struct {
        const char* name;
        fn run;
    } sides[] = {{"BM_tvxrun_sum", BM_tvxrun_sum},       {"BM_lua_sum", BM_lua_sum},
                 {"BM_tvxrun_calls", BM_tvxrun_calls},   {"BM_lua_calls", BM_lua_calls},
                 {"BM_tvxrun_matrix", BM_tvxrun_matrix}, {"BM_lua_matrix", BM_lua_matrix}};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < ROUNDS; ++r)
            for (int k = 0; k < 2; ++k)
                benchmark::RegisterBenchmark(sides[2 * c + k].name, sides[2 * c + k].run)
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
}

// The machine's cores do not run at one speed, and a core's speed changes over time: both sides
// run on the core this program started on (the child processes inherit the mask), in turn.
void pin_to_this_cpu() {
    int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0) std::printf("both sides run on cpu %d\n", cpu);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    bench_install();
    pin_to_this_cpu();
    register_rounds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char* const names[3] = {"FOR-loop sum", "procedure calls", "matrix product"};
    for (int i = 0; i < 3; ++i) {
        const std::vector<double>&a = seconds_4gl[i], &b = seconds_lua[i];
        if (a.empty() || b.empty()) continue;
        // Each run's ratio to the other side's run next to it, so that a core's change of speed
        // between rounds does not weigh on one side only; the median of those.
        std::vector<double> q;
        for (size_t r = 0; r < a.size() && r < b.size(); ++r) q.push_back(a[r] / b[r]);
        auto [lo, hi] = std::minmax_element(q.begin(), q.end());
        std::printf("%s: tvxrun / lua5.4 time ratio %.2f (median of %zu runs in turn, %.2f-%.2f; median times "
                    "tvxrun %.3f s, lua5.4 %.3f s)\n",
                    names[i], median(q), q.size(), *lo, *hi, median(a), median(b));
    }
    return 0;
}
