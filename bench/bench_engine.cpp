// The interpreter against Lua 5.4 on a suite of programs of different shapes, each side a whole
// program run (tvxcompile then tvxrun -b, beside Debian's lua5.4) giving the same results; the
// ratio of their times is printed for each program, then the geometric mean of the ratios.
// The programs (below, each beside its Lua twin): a FOR loop with a one-condition IF and a sum;
// IFs with AND, OR and NOT; a WHILE of arithmetic; Collatz steps (nested WHILEs with AND/OR); a
// matrix product and a bubble sort over array fields; text building with built-ins; DO calls with
// parameters and a result; money arithmetic with two decimals; a SWITCH; a GET by key over a
// memory file; and two extra programs of shapes the interpreter was not tuned on, measured but
// left out of the suite's geometric mean.
// The two sides of a program run in turn, ROUNDS rounds of one run each, all on the core this
// benchmark started on, and a program's ratio is the median of each run's ratio to the other
// side's run next to it: this machine's cores differ in speed and a core's speed changes over
// time, so figures of one side measured apart from the other's move by a third.
//
// History. Earlier rounds measured three programs (the sum, the calls, the matrix) and tuned the
// interpreter for them: value chains decoded once per table into trees of nodes specialised for
// their operands' kinds, flat whole-number programs for deeper trees (subscripts such as
// i * n + k + 1), the FOR step fused with its comparison, conditions of one comparison and
// f = f + v carried out in the walk on 64-bit integers, remainders by a constant as a multiply
// by its reciprocal (engine/const_divisor.h), decoded DO calls whose frames copy one prepared
// image, and a loop of its own for FOR bodies of conditions and sums. A batch run's start and end
// were cut from 119 shared libraries to 6 (about 2.3 million instructions, a few ms; lua5.4
// starts in about 3.4 ms). On the quiet machine those three programs ran at 0.4-1.4 times Lua.
// A program one step away from those shapes (an OR in the IF, a WHILE, a text) did not: it ran
// through the walk of the operations table.
//
// Figures of this suite (RelWithDebInfo build, as `make demo` ships it; the shared machine at
// load 26-45, so the medians move by a fifth from one round to the next), before this round's
// changes and after them:
//   program              before   after
//   FOR-loop sum          0.81x   1.07x  (the FOR loop of its own removed: callgrind 57 -> 123
//                                         instructions a pass, lua5.4 137)
//   AND/OR conditions    11.40x   1.73x  (callgrind 4,178 -> 511 a pass, lua5.4 359)
//   WHILE arithmetic      1.47x   1.35x
//   Collatz steps         6.67x   1.79x
//   matrix product        0.71x   0.69x
//   bubble sort           4.91x   1.76x
//   text building         1.20x   1.71x  (processor time, four runs each: 0.50-0.68 s -> 0.47-0.64 s
//                                         against lua5.4's 0.31-0.35 s, about 1.5x)
//   procedure calls       1.35x   1.47x
//   money arithmetic      5.88x   2.88x
//   SWITCH                3.60x   1.12x
//   memory-file GET      23.01x  18.60x
//   geometric mean        3.09    1.84
// What changed: a condition of comparisons joined by AND, OR and NOT is one node whose
// comparisons are compiled trees and whose walk between them (on true, on false, or the end) is
// found once from the table's links, so IF and WHILE with such conditions no longer go
// operation by operation; SWITCH on a number is a record with its CASE values read at load; an
// element copied into an element or a field of the same binary form is a numeric store (a
// subscripted SET was the walk of the table before); binary fields with decimals are read and
// stored in line (the general conversions' dispatch taken off), and the rounding rule no longer
// calls floor below 2^53. The loop of its own for FOR bodies of conditions and sums (run_tight)
// and the walk of the table (run_ops_general, TVX_GENERAL_PATH) are gone: every chain runs
// through its decoded records, and a record without a form of its own carries out its operation
// by opcode (run_op).
// Profile (perf, timer samples, this build): AND/OR: 54% the remainder nodes reading the
// six-byte counter just stored, 16% dec_run, 9% the walk between comparisons; bubble sort: 40%
// element reads, 17% dec_run, 8% the FOR step; money: about half the stores into fields with
// decimals (scaling and rounding), 15% dec_run; text building: 17% run_op and 16% dec_run (texts
// and built-ins still go operation by operation on the expression stack), 7% joins; memory-file
// GET: 29% the memory file's B-tree search (find_leaf) and 9% its record loads, about a fifth
// the interpreter. What remains for the goals (every program at most 1.5x, the mean at most 1.0):
// values kept in registers across statements instead of their fields, texts by reference and
// built-ins called directly from compiled chains, money as scaled integers, and the memory file's
// search; the whole-number programs and the FOR step stay as the earlier rounds made them.
//
// Next round (memory-file search), same build and machine (load 37-42), 7 rounds:
//   FOR-loop sum 1.14x, AND/OR conditions 1.74x, WHILE arithmetic 1.48x, Collatz steps 1.80x,
//   matrix product 0.63x, bubble sort 1.78x, text building 1.64x, procedure calls 1.40x,
//   money arithmetic 2.41x (runs 1.33-3.15), SWITCH 1.22x, memory-file GET 16.46x;
//   geometric mean 1.80 (was 1.84). Only the memory-file search changed; the other programs'
//   moves are the machine's noise.
// What changed: a search on a key of one binary integer part (the usual memory-file key) reads
// the searched value once and each comparison reads only the other side's integer, in place of
// the general per-part comparison; the records a search probes are read from their buffers
// without moving them to the head of the buffer list (only the record the read returns is).
// callgrind, the GET program at 200,000 lookups: 1,058 -> 773 million instructions (find_leaf
// with its comparisons 1,360 -> 850 a lookup).
// Profile after it (perf, timer samples): GET: 29% find_leaf with its comparisons (a descent of
// about eight low-key comparisons and a leaf search of six record probes), 9% dec_run, 6% run_op,
// and the rest spread thin over the GET path (obj_read_key, get_record, memfile_start,
// memfile_call, obj_begin, obj_state, choose_file_driver, the FILE-STATUS built-in: 1-3% each,
// about 3,800 instructions a lookup in all, against lua5.4's table index). money: 40% the stores
// into fields with decimals (store: the scaling, rounding and byte order of each value computed
// as a double), 16% dec_run, the rest the binary nodes. Still to do for the goals: the GET path
// (keys packed in the leaves so a search touches no record; the driver layers between GET and
// the memory file), money as scaled integers through the value chains, texts by reference.
//
// Third round (memory-file search again, built-in dispatch), same build; the shared machine at
// load 57-70, 7 rounds (medians move by a third at that load: the unchanged programs moved as
// much as the changed ones):
//   FOR-loop sum 1.21x, AND/OR conditions 1.72x, WHILE arithmetic 1.34x, Collatz steps 2.25x,
//   matrix product 0.58x, bubble sort 2.07x, text building 1.51x, procedure calls 1.67x,
//   money arithmetic 2.79x, SWITCH 1.07x, memory-file GET 18.72x (runs 9.62-28.49);
//   geometric mean 1.88 (goal 1.0 not met). Processor time of the previous build and this one
//   run in turn, least of 5 runs each: memory-file GET 0.52 -> 0.42 s (lua5.4 0.03 s), text
//   building 0.80 -> 0.71 s (0.50 s), the others equal within the noise.
// What changed: the leaves of a key of one binary integer part keep each entry's value beside
// its record number, so a search on such a key reads no record to compare (only the record it
// ends on, so that a record lost from the work file is still the same fatal error); a unique
// such key is searched by counting what lies below the key, in the branches and in the leaf,
// without branches that depend on the values (the descent's unpredictable branches were most of
// find_leaf's time); keys arriving in order compare with the kept value of the last entry. A
// built-in's routine is found once per code, not by asking the families in turn on every call.
// callgrind: the GET program at 200,000 lookups 773 -> 645 million instructions (the searches
// and their record probes about 970 -> 490 a lookup: a missing key is searched twice, by the
// read and by the positioning after it); text building at 100,000 passes 1,029 -> 983 million.
// Tried and not kept: money as scaled integers through a general walk of the tree (sums,
// differences and products by a whole number of binary fields with decimals and of constants of
// few places, exact below 2^44 units, stored without the scaling and rounding): 159 -> 176
// million instructions at 200,000 passes, because the nodes specialised for their operands on
// doubles cost less than a general walk on integers; of a pass's ~800 instructions the stores'
// scaling and rounding are ~240 and dec_run's dispatch of its six statements ~315. A gain there
// needs scaled node functions specialised like the whole-number ones (int_binary_fns).
// Profile after it (callgrind): GET: dec_run 13%, find_leaf 16% with its inlined parts, the rest
// the layers of the GET (get_record, obj_read_key, obj_start after a miss, memfile_call,
// memfile_read and memfile_start, obj_begin, obj_state: 2-4% each) and the IF on file_status()
// through the expression stack (run_op, expr_compare); text building: dec_run 29% and run_op 15%
// (texts and built-ins go operation by operation: each record by opcode takes the frame's areas
// again and checks that the table did not change, ~20 instructions), join 8%, str and its
// formatting 5%. Still to do for the goals: texts and built-ins in the compiled trees (a
// built-in node calling its routine), money's scaled node functions, the miss's second search.
//
// Fourth round (memory-file GET), same build; the shared machine at load 40-66, so figures are
// instruction counts (callgrind) and least-of-5 processor times of the previous build and this
// one run in turn. A keyed read that finds nothing leaves the instance where a positioning on its
// key puts it, and the GET positions there straight after (so that GET NEXT follows the missing
// key): the memory file now remembers the miss until its next call, and that positioning, from
// the same buffer with the same key bytes, takes the place found instead of searching again; the
// positioning after the miss also reuses the object state and driver the read chose. The GET
// program at 200,000 lookups (two in three miss): 645 -> 604 million instructions; processor
// time at 1,000,000 lookups 0.37 -> 0.33 s (lua5.4 0.02 s). Nothing else changed.
// Profile after it (callgrind, inclusive, per lookup): get_record ~1,540 instructions, of them the
// memory file's read ~580 (find_leaf ~390) and the driver layers between (obj_read_key,
// obj_driver_wait, memfile_call's signal hold, mf_find_handle, obj_io_flags, read_mode,
// obj_state) ~500, join_record ~80; the rest of the pass (~1,500) is the interpreter: the FOR body
// holding a GET with ON ERROR is not a plain body, so each pass runs through run_accepts and a
// nested dec_run, and the IF on file_status() goes through run_op and the expression stack
// (expr_compare, bi_dispatch). Not done this round: money's scaled node functions, hoisting the
// frame and table checks out of records run by opcode, a plain body for loops holding a GET.
//
// Fifth round (loop bodies by opcode, built-ins, whole quotients and conditions), same build; the
// shared machine at load 34-57, so the figures to trust are callgrind's instruction counts of
// both sides at the same arguments (sum 10^6, AND/OR 2*10^5, WHILE 3*10^5, Collatz 10^4, matrix
// 60, bubble 600, text 5*10^4, calls 5*10^5, money 2*10^5, SWITCH 3*10^5, GET 2*10^5; the
// extras 2*10^5 and 10^5), millions of instructions before -> after, then tvxrun over lua5.4:
//   FOR-loop sum       125 -> 123 (0.89x)      bubble sort        109 -> 108 (1.72x)
//   AND/OR conditions  105 ->  83 (1.14x)      text building      493 -> 433 (1.55x)
//   WHILE arithmetic   167 -> 159 (1.44x)      procedure calls    227 -> 225 (1.39x)
//   Collatz steps      433 -> 366 (1.33x)      money arithmetic   160 -> 149 (1.96x)
//   matrix product      70 ->  69 (0.73x)      SWITCH             107 -> 106 (1.11x)
//   memory-file GET    604 -> 433 (8.46x)
//   geometric mean of the instruction ratios 1.67 -> 1.52;
//   extras, not tuned on: built-ins in conditions 670 -> 180 (1.36x), digit sums 237 -> 222 (1.42x).
// This benchmark's run, 7 rounds (medians of the ratios of processor-bound whole runs, which move
// by half at this load): sum 1.01, AND/OR 1.67, WHILE 1.39, Collatz 1.78, matrix 0.60, bubble 1.97,
// text 1.68, calls 1.51, money 1.89, SWITCH 1.03, memory-file GET 12.78 (was 18.72); geometric
// mean 1.69 (1.88 last round; 1.61 with the two extras at 1.35 and 1.13). Goals not met: every
// program at most 1.5x and a mean of 1.0.
// What changed: a record run by opcode whose operation goes on in place (GET, INSERT, UPDATE,
// DELETE, SERIAL past their ON ERROR block; SET, POSITION and the like) no longer makes its loop
// body "not plain", so a FOR holding a GET runs in the one decoded walk instead of run_accepts
// and a nested dec_run each pass; every IF and WHILE is a decoded record (a condition with no
// compiled form runs on the expression stack), and the walk's IF and WHILE by opcode are gone;
// built-in functions with a numeric result are nodes of the compiled trees (their arguments,
// chains of their own, compiled too, pushed as the walk pushes them, the routine called on the
// stack), so IF file_status() = 0 and abs(...) < 30 are compiled conditions; a quotient is worked
// on 64-bit integers when it is whole (by zero, or with a fraction, the doubles decide as
// before, with the same rounding on store and the same division-by-zero handling); a condition
// joined by AND and OR is decided on whole numbers when every comparison's operands are whole;
// WHILE conditions of the in-line shapes go through their whole-number test; stores into fields
// with decimals skip the whole-number test (by form through one table); a record run by opcode
// whose operation cannot change the table or the frame (expressions, built-ins, SET) skips the
// re-check after it (about 20 instructions each: text building -9%). Tried and not kept: IFs of
// the in-line shapes through their whole-number test (the FOR-loop sum +27%, Collatz +5%).
// Profile after it (callgrind, self): GET: find_leaf 11%, dec_run 11%, memfile_start 6%,
// obj_read_key 4%, get_record 4%, then the GET path's layers at 1-2% each (read_mode, obj_state,
// obj_driver_wait, mf_find_handle, obj_io_flags) and join_field of the key field's SET; about
// 2,150 instructions a lookup, 1,540 of them the GET. Text building: dec_run 21% and run_op 11%
// (texts still go operation by operation on the expression stack, each chain a nested dec_run),
// join 9%. Money: dec_run 61% (the stores' scaling and rounding in line there), the double nodes
// specialised by operand kind. Bubble sort: dec_run 33%, element reads 25%. Collatz: dec_run 43%,
// the joined WHILE condition on whole numbers 31%. Still to do: money as scaled integers (nodes
// specialised by operand kind, bounded so that the doubles' rounding agrees), texts by reference
// through the compiled trees, the GET path below the interpreter (records/).
// The compiler, measured the same day (bench_compile, medians of 9 whole runs in turn, load 34-56):
// tvxcompile -l -n 113.4 ms (881,923 lines/s) against luac5.4 -p 78.8 ms (1.27 million): 0.69.
//
// Sixth round (money as scaled integers, the keyed read's layers), same build, callgrind at the
// fifth round's arguments, millions of instructions before -> after, then tvxrun over lua5.4:
//   FOR-loop sum       123 -> 123 (0.89x)      bubble sort        109 -> 109 (1.72x)
//   AND/OR conditions   83 ->  83 (1.14x)      text building      433 -> 425 (1.52x)
//   WHILE arithmetic   161 -> 161 (1.46x)      procedure calls    225 -> 226 (1.40x)
//   Collatz steps      368 -> 368 (1.34x)      money arithmetic   149 -> 124 (1.64x)
//   matrix product      70 ->  70 (0.74x)      SWITCH             107 -> 107 (1.12x)
//   memory-file GET    433 -> 415 (8.11x)
//   geometric mean of the instruction ratios 1.52 -> 1.49 (1.48 with the extras: built-ins in
//   conditions 181, 1.36x; digit sums 225, 1.44x). Goals not met: bubble, text building, money and the GET
//   above 1.5x, the mean above 1.0.
// What changed: a SET of a binary field with decimals whose tree is sums and differences of
// binary fields with decimals, whole operands (a whole tree without subscripts or built-ins),
// constants of up to four places and products of two of those, of no more decimals than the
// target's, is a flat program on whole numbers of the target's units (the whole-number programs'
// codes, one more: a bound), stored as a whole number of the field's form. Every operand and
// product is held below 2^40 units and a tree has at most 16 of them, so the exact result is a
// whole number of units and the doubles' evaluation lies within a twentieth of a unit of it: the
// rounding on store gives the same number; a value past the bound runs on the doubles as before
// (products of sums, quotients, more places than the target's also). The keyed read takes its
// driver mode and flags from the state it already holds, and the driver's search of the file
// types starts from the entry found last. The release of a statement's temporary texts no
// longer clears the expression stack's whole table of long texts when none was noted (about 200
// instructions a pass of the text program). Tried and not kept: subscripts of a plain field (plus a
// constant) read in place in the element's address (bubble sort 109 -> 118: the address
// computation no longer inlined), argument chains of built-ins run without dec_run's set-up
// (text building 433 -> 453: the records by opcode's calls cost more than the set-up saved), a
// compiled built-in calling its routine found at load (built-ins in conditions 181 -> 172, but
// the larger node cost the whole-number loops 3-10%: AND/OR 83 -> 92, Collatz 368 -> 395).
// Profile after it (callgrind, self): money: the money programs 48%, dec_run 40% (six statements
// and the FOR step a pass, ~250 instructions); memory-file GET: find_leaf 15% (~390 instructions
// a search: the descent, the leaf's values, the probe of the record it ends on), dec_run 11%, the
// memory file's start and read 10%, then the layers between GET and the driver at 1-4% each
// (obj_read_key, get_record, memfile_call, obj_driver_wait, mf_find_handle); text building:
// dec_run of the argument chains 22% (about 18 nested chains a pass, ~100 instructions each
// besides their records), run_op 16%, join 9%;
// bubble sort: dec_run 34%, element reads with their subscripts 30%, the FOR step 8%.
// The compiler was not changed this round (0.69 of luac5.4 -p, the fifth round's figure).
//
// Seventh round (element subscripts, arguments of one push), same build, callgrind at the fifth
// round's arguments, millions of instructions before -> after, then tvxrun over lua5.4:
//   FOR-loop sum       123 -> 123 (0.89x)      bubble sort        109 ->  99 (1.57x)
//   AND/OR conditions   83 ->  83 (1.14x)      text building      425 -> 392 (1.40x)
//   WHILE arithmetic   162 -> 161 (1.46x)      procedure calls    226 -> 226 (1.40x)
//   Collatz steps      369 -> 368 (1.34x)      money arithmetic   124 -> 124 (1.64x)
//   matrix product      70 ->  70 (0.74x)      SWITCH             107 -> 107 (1.12x)
//   memory-file GET    415 -> 414 (8.10x)
//   geometric mean of the instruction ratios 1.49 -> 1.47 (1.46 with the extras: built-ins in
//   conditions 181, 1.38x; digit sums 224, 1.44x). Goals not met: bubble, money and the GET above
//   1.5x, the mean above 1.0.
// What changed: a node that is a plain binary field of up to six bytes, alone or plus or minus a
// whole constant below 2^15, keeps that field's form, place and the constant, and an element's
// address reads such a subscript in line (the general evaluation of the subscript, by its
// whole-number function or on doubles, went out of line, as did the subscripting error), for
// every read and store of an element, in conditions, sources and targets; the node's size did
// not grow (the field's place is the add node's unused slot). A built-in's argument that is one
// push (a literal, a field) is pushed by run_op at once instead of a nested dec_run of a chain of
// one record (about 100 instructions each, nine of the text program's eighteen chains a pass).
// Profile after it (callgrind, self): bubble sort: dec_run 37% (the stores' element addresses in
// line there now), element reads 33% (~35 instructions each, the subscript's form chosen by a
// jump table), the FOR step 9% (its bound n - i a node); text building: run_op 21% (the pushes
// now), dec_run of the longer argument chains 15%, join 10%; money as the sixth round left it
// (the money programs 49%: ~21 steps a pass over four programs, a bound after each wider
// operand; run_code cannot be inlined, its labels being values, ~15 instructions a call).
//
// Memory-file GET (the keyed read below the interpreter), same build, callgrind at 2*10^5 lookups,
// millions of instructions:
//   memory-file GET    415 -> 340 (6.64x; lua5.4 51.1); bench_memfile (BM_memfile_lookup/1, 10^6
//   lookups on a key of one integer with duplicates): the driver's read 1,270 -> 785 a lookup.
// What changed: a keyed read that misses leaves the memory file where the positioning after it
// puts it and says so, so the GET makes one driver call instead of two (the miss the driver kept
// for the second call is gone); the searches on a key of one binary integer part, unique or with
// duplicates, compare with the values the leaves keep, in the descent too (a leaf's low key is its
// first entry's value), and the unique search checks that the record it ends on is there without
// loading it; the driver call and its lock-wait test are inline, the object's state is looked up
// once, and the file type chosen last is taken without a call.
// Profile after it (callgrind, per lookup): ~1,700 instructions, the GET ~1,075 of them (was
// 1,440): find_leaf ~255 with its inlined parts (was ~390), the memory file's call, read and
// start ~300, the layers from GET to the driver (get_record, obj_read_key, obj_begin) ~420, the
// joins of the record read ~80; dec_run and the statements around the GET the rest.
// Next round (the layers around the read), same build and measure: 339.5 -> 317.5 million
// instructions at 2*10^5 lookups (6.64x -> 6.21x lua5.4's 51.1; ~1,700 -> ~1,590 a lookup, the GET
// 1,075 -> 965). The layers from GET to the driver ~420 -> ~335: get_record looks the level up once
// for the object's state, record and counter (was three look-ups through obj_state, obj_record and
// proc_stat), obj_begin's steps for an open object whose field map stays as it is and the held-lock
// test before a read are in line (the open, the field-map update and the release stay out of line),
// and a miss the driver positioned sets the object's state without the positioning's frame and with
// the level the read looked up; the memory file's call ~550 -> ~520: its keyed read searches
// without repeating the positioning's checks of key number and tree, and the handle's instance
// takes one look-up of the level. Left: find_leaf ~255, the record loads of the hits (the cache
// keeps 400 of the 1,000 records, so every hit reads its record back from the work file, ~155
// each), the memory file's call, read and search ~215, the layers ~335, the joins ~80.
//
// Eighth round (element reads, money programs' bounds), same build, callgrind at the fifth round's
// arguments (lua5.4 measured again the same way), millions of instructions before -> after, then
// tvxrun over lua5.4:
//   FOR-loop sum       123 -> 123 (0.89x)      bubble sort         99 ->  93 (1.47x)
//   AND/OR conditions   83 ->  83 (1.14x)      text building      392 -> 392 (1.39x)
//   WHILE arithmetic   161 -> 161 (1.46x)      procedure calls    224 -> 224 (1.39x)
//   Collatz steps      368 -> 368 (1.34x)      money arithmetic   124 -> 122 (1.61x)
//   matrix product      70 ->  70 (0.74x)      SWITCH             107 -> 107 (1.12x)
//   memory-file GET    339 -> 339 (6.64x; lua5.4 51.1)
//   geometric mean of the instruction ratios 1.45 -> 1.43 (1.43 with the extras: built-ins in
//   conditions 181, 1.38x; digit sums 224, 1.44x). Goals not met: money and the GET above 1.5x,
//   the mean above 1.0.
// What changed: an element read on doubles or on whole numbers has its node function chosen for
// its own form and for its subscript's (a plain binary field, alone or plus a constant), so the
// subscript is read without the switch on its form each time (bubble sort -6.5%); a money
// program's load of a binary field that is then bounded (six and eight bytes) is one step that
// loads and checks the bound. Tried and not kept: a record form of its own for a plain money SET
// (straight to its program, the assign_pair and subscript tests skipped): money 124 -> 116
// (1.53x), but the extra label in dec_run changed its register allocation and cost the other
// loops 1-3% (the FOR-loop sum 123 -> 126, calls 224 -> 227, SWITCH 107 -> 108).
// Profile after it (callgrind, self): money: run_code 48% (~20 steps and four calls a pass, ~16
// instructions each call's entry and exit), dec_run 41% (the SET records' tests and put_scaled
// ~40 instructions a SET); bubble sort: dec_run 40%, element reads 28% (~48 instructions each,
// their calls included), the FOR step 10%.
//
// Ninth round (SETs whose programs store their values, money steps fused), same build, callgrind at
// the fifth round's arguments (lua5.4 measured again the same way), millions of instructions
// before -> after, then tvxrun over lua5.4:
//   FOR-loop sum       123 -> 123 (0.89x)      bubble sort         93 ->  90 (1.42x)
//   AND/OR conditions   83 ->  83 (1.14x)      text building      392 -> 393 (1.40x)
//   WHILE arithmetic   161 -> 137 (1.24x)      procedure calls    229 -> 229 (1.42x)
//   Collatz steps      368 -> 355 (1.29x)      money arithmetic   122 -> 106 (1.39x)
//   matrix product      70 ->  71 (0.75x)      SWITCH             107 -> 105 (1.10x)
//   memory-file GET    318 -> 317 (6.20x; lua5.4 51.1)
//   geometric mean of the instruction ratios 1.42 -> 1.37 (1.38 with the extras: built-ins in
//   conditions 180, 1.38x; digit sums 222, 1.42x). Goals not met: the GET above 1.5x, the mean
//   above 1.0.
// What changed: a SET of a plain binary field whose tree has a flat program (a money program on
// the target's units, or a whole tree that is neither f = f + v nor assign_pair's shape) gets a
// program of its own whose last step stores the value in the target's form, sets curr_sub and
// makes the joins (I_STORE), and the record calls it through assign_pair's slot: dec_run's code
// did not change, and the steps of assign_number (the accum, subscript and stack tests, the
// node's call, the store by pointer; ~40 instructions a SET) are gone. A value that leaves a
// bound still stores nothing and the SET runs as before (on the doubles). In a money program a
// plain field added or subtracted is read by the operation with its bound (I_ADDFB, I_SUBFB, as
// the whole programs' I_ADDF), and a product by a constant is bounded in the same step (I_MULKB):
// 18 -> 15 steps a pass of the money program.
// Profile after it (callgrind, self): money: run_code 62% (15 steps and four entries a pass, ~12
// instructions each entry and exit), dec_run 32% (the FOR step, the IF, the GOTO, and ~19 a SET
// to reach its program); WHILE: run_code 53%, dec_run 28%, the WHILE's condition on whole numbers
// 8%; bubble sort: dec_run 36%, element reads 18%, the FOR step 10%; text building: run_op 21%
// and dec_run 15% (texts still go operation by operation), join 10%; calls: dec_run 38%, the
// frame's making and leaving 45% (call_here::enter and leave).
//
// Tenth round (a call's frame), same build, callgrind at the fifth round's arguments, millions of
// instructions before -> after: procedure calls 229.3 -> 212.8 (1.42x -> 1.32x lua5.4's 161.6),
// text building 392.6 -> 392.1, every other program of the suite and both extras unchanged to the
// instruction (123.0, 83.4, 136.7, 354.5, 70.5, 89.9, 105.6, 105.4, 311.7; 180.2, 222.4); the
// geometric mean of the instruction ratios 1.37 -> 1.36. What changed: call_here::enter is
// inlined into dec_run (its out-of-line call saved and restored six registers and copied the
// caller's areas through memory, ~30 instructions a call), copy_bytes is always inlined (dec_run
// called it for the argument), and the general store of a call's results (not all plain copies)
// is a function of its own, so call_here::leave, still out of line, needs less stack. Tried and
// not kept: leave inlined too (calls 229 -> 201, but dec_run's register allocation changed and
// cost the loops without calls 1-2%: the FOR-loop sum 123 -> 125, Collatz 355 -> 358, digit sums
// 222 -> 226; the same with the general argument passing out of line).
// Profile after it (callgrind, per call, ~425 instructions a pass): the entry in dec_run ~120
// with the DO's tests (that the call may run here, the frame's fields, the local image copied,
// the counters), leave ~84 (the screen run time's statements_ended through its hook ~11, the
// frame's counters, the result copied, the storage kept for the next call); the FOR step and the
// two SETs the rest.
//
// Eleventh round (expression chains by steps, SETs of texts, whole quotients), same build,
// callgrind at the fifth round's arguments, both sides measured again on this build (the tenth
// round's figures had moved by up to 6% with the rest of the tree), millions of instructions
// before -> after, then tvxrun over lua5.4:
//   FOR-loop sum       124.3 -> 124.3 (0.90x)      bubble sort         89.1 ->  89.2 (1.41x)
//   AND/OR conditions   83.9 ->  84.0 (1.15x)      text building      386.6 -> 236.5 (0.84x; was 1.38x)
//   WHILE arithmetic   132.2 -> 131.1 (1.19x)      procedure calls    200.3 -> 200.3 (1.24x)
//   Collatz steps      339.0 -> 337.7 (1.23x)      money arithmetic   105.9 -> 106.2 (1.40x)
//   matrix product      70.2 ->  70.5 (0.75x)      SWITCH             105.3 -> 105.0 (1.10x)
//   memory-file GET    306.1 -> 305.7 (5.98x; lua5.4 51.1)
//   geometric mean of the instruction ratios 1.34 -> 1.28 (1.34 -> 1.29 with the extras: built-ins
//   in conditions 177.5 -> 177.5, 1.34x; digit sums 210.7 -> 201.5, 1.35x -> 1.29x). Goals not met:
//   the GET above 1.5x, the mean above 1.0.
// What changed: an expression chain without a compiled numeric form (texts, built-ins with text
// arguments, text comparisons) is decoded at load into steps run in one loop (run_steps): each
// EVAL's chain is flattened in its place (a compiled one as the push of its value), a plain field
// is pushed by reference with its size word and type letter found at load, a literal by its
// address, a built-in called by its code and argument count; every other expression operation
// (arithmetic, a comparison without a link, a subscripted or object field) is carried out by
// opcode as before, and a chain holding an operation of another kind (a linked comparison, CHOOSE,
// the queries' pushes) runs record by record as before. A text statement no longer runs a nested
// dec_run for each argument of its built-ins (nine a pass of the text program, ~170 instructions
// each with their records by opcode); run_op's one-push EVAL went. A SET of a plain text field,
// or of a numeric one whose chain has no compiled form, is a decoded record (K_ASSIGN without a
// tree) taking its value from the stack (assign_stacked, through assign_pair's slot: dec_run's
// code did not change) instead of run_op and assign's tests; a lone field of the same form is
// still copied as stored. A whole quotient is a step of the whole-number programs (I_DIV, I_DIVK:
// by zero or with a fraction the program fails and the doubles decide, as the quotient node
// does), so a SET such as v = (v - v % 10) / 10 has a flat program storing through I_STORE. The
// node functions' tables are made by one helper (by_index) in place of a row and a plane template
// each (59 lines less, the same tables: every count unchanged to the instruction); engine/
// 25,748 -> 25,761 lines.
// Tried and not kept: a joined condition as one flat program of compare-and-branch steps (I_CMP)
// in place of logic_on_wholes and its comparisons' functions (AND/OR 84 -> 96, Collatz 337 -> 358,
// and the two labels more cost run_code's other programs 1-4%: money 106 -> 111); the IF's and
// the WHILE's condition tests as one function (AND/OR 84 -> 92, Collatz 339 -> 356: dec_run's
// register allocation).
// Profile after it (callgrind, self): text building: join 16%, dec_run of the statements' chains
// 16% (four a pass, their steps in line), str's formatting (fmt_by_type, bi_str) 13%, bi_dispatch
// 4% (~42 instructions a call), expr_pop 3%; digit sums: dec_run 49%, run_code 32%, the remainder
// node of dsum += v % 10 8%, the WHILE's condition 8%; the others as the tenth round left them
// (calls: the frame's entry and leave; money: run_code, ~80 instructions a SET; bubble sort: the
// element reads and the FOR step, whose bound n - i is evaluated each pass, ~80 instructions).
//
// Twelfth round (the FOR step), same build, callgrind at the fifth round's arguments, millions of
// instructions before -> after, then tvxrun over lua5.4 (lua5.4 as measured in the memory-file
// GET's fourth round):
//   FOR-loop sum       124.3 -> 124.7 (0.90x)      bubble sort         89.2 ->  79.8 (1.26x)
//   AND/OR conditions   84.0 ->  84.0 (1.15x)      text building      236.4 -> 235.5 (0.84x)
//   WHILE arithmetic   131.1 -> 129.3 (1.17x)      procedure calls    200.3 -> 199.3 (1.23x)
//   Collatz steps      337.7 -> 333.3 (1.21x)      money arithmetic   106.2 -> 106.2 (1.40x)
//   matrix product      70.5 ->  59.6 (0.63x)      SWITCH             105.0 -> 104.8 (1.09x)
//   memory-file GET    272.3 -> 272.4 (5.33x)
//   geometric mean of the instruction ratios 1.27 -> 1.23 (1.28 -> 1.24 with the extras: built-ins
//   in conditions 177.5 -> 176.3, 1.35x; digit sums 201.5 -> 198.5, 1.29x -> 1.27x). Goals not
//   met: the GET above 1.5x, the mean above 1.0.
// What changed: every fused FOR step (the pass f = f + k, the bound with a whole-number
// evaluation) is the step in dec_run's own code; the out-of-line step (for_step, one function
// per counter form and bound kind, called from the loop's end) went, so a bound such as n - i or
// n - 1 no longer costs a call and the bound's call each pass. A bound of another shape than a
// constant or a plain field is evaluated in line by its whole-number function on every pass, as
// the FOR's rules say (the limit is evaluated again before every pass); when the body cannot
// change the counter (carry_finder, as before) and no store of the body nor the step reaches a
// field the bound reads (a tree of plain fields and constants: no subscripts, no built-ins), the
// value of its last evaluation is the one it would give again and is kept from one pass to the
// next, as a bound that is a plain field already was. A bound that reads the counter (for i = 1
// to 20 - i), or a field or element the body sets, is evaluated each pass. engine/ 25,756 ->
// 25,723 lines (dec_run 149 -> 141).
// Profile after it (callgrind, self): bubble sort: dec_run 48%, the element reads 27% (~45
// instructions each, three a pass on average), the IF's comparison of two elements 9%, the SETs'
// programs 9%; matrix: run_code 46% (the product's element reads by row and column), dec_run 44%;
// money as the ninth round left it (run_code 62%: ~80 instructions a SET, ~50 of them its entry,
// first dispatch, store and exit; dec_run 34%); calls: dec_run 88% (the frame's entry and leave
// in line there), the SET's assign_pair 9%.
//
// Later: money pairs and remainders (Release build of build/bench, callgrind at the fifth round's
// arguments; lua5.4 as measured in the memory-file GET's fourth round), millions of instructions
// before -> after, then tvxrun over lua5.4:
//   FOR-loop sum       125.0 -> 125.0 (0.91x)      bubble sort         81.0 ->  81.0 (1.28x)
//   AND/OR conditions   84.2 ->  84.2 (1.15x)      text building      235.7 -> 235.1 (0.84x)
//   WHILE arithmetic   128.7 -> 121.5 (1.10x)      procedure calls    203.3 -> 203.3 (1.26x)
//   Collatz steps      331.6 -> 331.6 (1.21x)      money arithmetic   106.2 ->  94.3 (1.24x; was 1.40x)
//   matrix product      59.8 ->  59.8 (0.63x)      SWITCH             104.9 -> 101.3 (1.06x)
//   memory-file GET    239.4 -> 237.0 (4.64x)
//   geometric mean of the instruction ratios 1.22 -> 1.20 (1.22 -> 1.20 with the extras: built-ins
//   in conditions 157.6 -> 157.6, 1.20x; digit sums 198.1 -> 192.3, 1.27x -> 1.23x). Goals not met:
//   the GET above 1.5x, the mean above 1.0.
// What changed: a SET of a binary field with decimals whose tree is a field of the target's
// decimals plus or minus another such field (of any binary width) or a constant of no more places
// (balance = balance + amount, fees = fees + 0.05) is carried out by assign_pair on the target's
// units, with the money program's bounds (each operand below 2^40 units; past them the doubles
// decide, as before) and its store, in place of a flat program (its entry, three steps and exit,
// ~70 instructions a SET against ~50); the whole-number pairs and the money pairs are one
// template (by the target's form, x's form and y's kind: a field added or subtracted, a constant
// added, money's units), the constant of a difference negated at load. A remainder step of the
// whole-number programs keeps its divisor's magnitude (C's remainder takes the dividend's sign;
// the divisor's absolute value was worked out on every step), and one whose dividend is never
// negative (unsigned fields, constants, their sums, products and remainders: (x * 75 + 74) %
// 65537, v % 10, i % 1000) skips the sign's handling (I_MODKU: 9 instructions a step, was 21). The
// IF's and the WHILE's condition tests share one body and their records one decode, and the unused
// put_plain went: engine/ 25,721 -> 25,719 lines.
// Tried and not measured to the end: run_code without the four registers its prologue saves (~10
// instructions a program: 0.8 million programs a money run, 0.6 a WHILE run): the registers are
// taken by the element and row-column steps, the remainders and the eight-byte bounds' two
// constants, so only splitting the steps into a second function would free them.
// Profile after it (callgrind, self): money: dec_run 38% (the FOR step, the IF, the GOTO and four
// SETs' dispatch), run_code 34% (price and amount, a product each: ~81 instructions a program),
// the two pairs 24% (~62 instructions balance +- amount, whose 6-byte right operand is read by a
// switch on its form, ~49 fees + 0.05); WHILE: run_code 53%, dec_run 34%; calls as before (dec_run
// 88%: the frame's entry and leave).
//
// Lua comes from Debian: `make bench` installs the package lua5.4 when it is missing
// (apt-get install lua5.4). Without it the Lua side is skipped.
//
// Memory-file GET, third round (records/ only: the memory file's search, its record loads and its
// keys), same build, callgrind at 2*10^5 lookups: 318.0 -> 312.5 million instructions (6.22x ->
// 6.11x lua5.4's 51.1; ~1,590 -> ~1,562 a lookup). Per lookup, inclusive, before -> after:
// get_record ~968 -> ~940 (the GET, its joins ~79 included), memfile_call ~522 -> ~494, find_leaf
// ~255 -> ~240 (the test that the record a search ends on is there, ~34 of it, now in line), the
// record load of a hit ~157 -> ~119 each (one in three lookups; the cache still keeps 400 of the
// 1,000 records, so every hit loads: the load now takes its slot directly and opens the work file
// only when it is closed). The searches on a key of one binary integer part, unique and with
// duplicates, are one template (it costs the unique search ~2 instructions: the test whether the
// key begins the next leaf, which the duplicates needed). Beyond the benchmark: the leaves of every
// other key of up to 32 bytes (texts, keys of several parts) keep each entry's key (a leaf grows by
// 64 times the key's length: the index stays in memory while the records spill), so a search, the
// append of keys in order, a split and a refresh of a low key read no record; a key of several
// parts reads the searched integer parts once. The same GET program on a unique key of two 6-digit
// parts: 655.1 -> 619.3 million (~3,275 -> ~3,097 a lookup); what remains there is the general
// search's comparisons (~20 a search, ~28 instructions each) and the descent's walk (~480). Tried
// and not kept: for a unique key of integer parts only, a descent and a leaf search that count what
// lies below the key, one comparison a step (619.3 -> 628.2 million: the general search stops at an
// equal key, and its comparisons are not cheap enough for a search without early exits to win).
// Left: the layers from GET to the driver (get_record, obj_read_key, obj_begin, positioned_state
// after a miss: ~367 a lookup, each step small and needed), the driver's call, handle and read
// (~254 besides the search and the load), an order-preserving image of integer keys of several
// parts so that their search compares whole words.
//
// Memory-file GET, fourth round (the layers of the keyed read), same build, callgrind at 2*10^5
// lookups: 306.1 -> 272.7 million instructions (5.99x -> 5.33x lua5.4's 51.1; ~1,531 -> ~1,364 a
// lookup; the third round's 312.5 had become 306.1 with the interpreter's rounds since). Per
// lookup, inclusive, before -> after: the GET from run_op ~974 (run_db_op) -> ~801 (run_get);
// get_record ~905 -> ~750, the object layer's keyed read now in its body (obj_read_key was ~669
// of it); the memory file's call ~495 -> ~409, its search ~240 -> ~182 (find_leaf, now
// mf_find_packed), the record loads of the hits ~40 (one lookup in three, ~119 each: the cache
// keeps its 400 of the 1,000 records); the joins of the record a hit read ~190 -> ~42 (~63 -> ~14
// a lookup); on_error_match after a miss ~48, as before.
// What changed: the joins of a record read whole (join_record, after every such read) are a
// list of copies worked out from the descriptors at the object's first join and kept in its
// state (the operations table is mapped read-only, and a level's states are made anew with its
// table), so a join no longer walks the record's members and each field's member chain; the
// memory file's driver call, handle look-up, read and keyed search are one body (the call and
// the record access in one file, the handle look-up in line), and find_leaf's choice of search
// and the packed search's entry are in line there (the general search out of line); get_record
// takes the object layer's keyed read in its own body (the same steps: obj_read_key_in_line);
// GET runs by a routine of its own from run_op, not through the database statements' switch.
// What a GET does (locks, joins, errors, positions, counters) did not change.
// Tried and not kept: the packed search forced in line in the driver's read (272.7 -> 277.1: the
// larger body spilled registers).
// The other programs at the fifth round's arguments, millions of instructions before -> after:
// FOR-loop sum 124.3, AND/OR 83.9, WHILE 132.2, Collatz 339.0, matrix 70.3, bubble 89.1, calls
// 200.3, money 105.9, SWITCH 105.4, extras 177.5 and 210.8, each unchanged within 150
// instructions; text building 386.6 -> 384.8. Geometric mean of the instruction ratios 1.34 ->
// 1.33 (lua5.4 at the same arguments: 138.1, 73.0, 110.2, 274.9, 94.4, 63.2, 281.3, 161.6, 75.8,
// 95.8, 51.1; extras 130.9, 156.3).
// Profile after it (callgrind, self, per lookup): get_record with the keyed read ~287, dec_run
// ~206, the packed search ~182, the driver's call with its read ~177, join_field of the SET of
// the key ~85, the SET's program ~80, the IF on file_status() ~90 (builtin_node, bi_dispatch),
// run_get ~51, run_op ~44, the record loads ~40, on_error_match ~32. Left: every layer of the GET
// is now a few tight steps (its ~800 a lookup: the search's ten probes, the object's state and
// counters, the driver's call and its signal hold, the operand's big-endian fields); 1.5x would be
// ~380 a pass, less than the interpreter's statements around the GET take alone (~560).
//
// Memory-file GET, fifth round (the interpreter's statements around the GET), same build,
// callgrind at the fifth round's arguments, millions of instructions before -> after, then
// tvxrun over lua5.4 (lua5.4 as the fourth round measured it):
//   FOR-loop sum       124.3 -> 125.0 (0.91x)      bubble sort         89.2 ->  90.5 (1.43x)
//   AND/OR conditions   84.0 ->  84.1 (1.15x)      text building      236.4 -> 235.9 (0.84x)
//   WHILE arithmetic   131.1 -> 131.1 (1.19x)      procedure calls    200.3 -> 200.3 (1.24x)
//   Collatz steps      337.7 -> 337.7 (1.23x)      money arithmetic   106.2 -> 106.2 (1.40x)
//   matrix product      70.5 ->  71.0 (0.75x)      SWITCH             105.0 -> 104.9 (1.09x)
//   memory-file GET    272.3 -> 239.4 (5.33x -> 4.68x; ~1,362 -> ~1,197 a lookup)
//   geometric mean of the instruction ratios 1.27 -> 1.26 (1.28 -> 1.26 with the extras: built-ins
//   in conditions 177.5 -> 159.2, 1.36x -> 1.22x; digit sums 201.5 -> 202.0, 1.29x). Goals not
//   met: the GET above 1.5x, the mean above 1.0.
// What changed: a decoded store into a field that other records hold copies by a list worked out
// at load (records/join.cpp plan_field_joins: each copy's offset in the level's data area, one
// list for every table that has the same), where join_field walked the field's members, their
// objects and positions on each store; a field that lives in its only record has no list, so the
// GET program's SET of the key no longer calls anything (join_field was ~85 a pass, copying
// nothing). A GET record of the decoded form calls run_get directly instead of run_op and its
// switch (~44 a pass). A built-in of a compiled tree calls its routine found at load
// (bi_routine, the table bi_dispatch keeps) instead of bi_dispatch (~35 a call: the IF on
// file_status(), and the built-ins of the first extra). The walk's SET and the database
// statements' cases of one shape share their code; engine/ 25,756 -> 25,754 lines.
// Tried and not kept: the join list as a pointer in the slot and the program step (the slot
// grew from 32 to 48 bytes: Collatz 338 -> 365, WHILE 131 -> 139, digit sums 202 -> 216); the
// stores calling the copy with its three operands (run_pass no longer in line in dec_run:
// Collatz 338 -> 356; now one call with the slot, or with the step at a program's end); the
// built-in's routine as a member of its own in the node (AND/OR 84 -> 92, Collatz 338 -> 358: the
// node grew; it shares X_LOGIC's leaves now). The small rises of the sum, the matrix and the
// bubble sort (0.5-1.5%, in dec_run and the FOR step) came with the slot's list index (its
// members reordered to keep 32 bytes); not found this round.
// Profile after it (callgrind, self, per lookup): get_record ~287, dec_run ~211, the packed
// search ~182, the driver's call ~177, the SET's program ~73, run_get ~51, the IF's comparison
// ~37, builtin_node ~32 and file_status ~23, on_error_match ~24 (with int_operand and errno ~13),
// the record loads ~36, join_record ~13. Left: the ON ERROR list matched at run time (its numbers
// could be resolved at load, ~30 a miss), the IF on file_status() on doubles (~90 with the call).
//
// Both the twelfth round and the GET's fifth, together in one build (Release, TVX_BENCH), callgrind
// at the fifth round's arguments, millions of instructions, then tvxrun over lua5.4 (lua5.4 as the
// GET's fourth round measured it); every program's results the same as before both rounds:
//   FOR-loop sum       125.0 (0.90x)      bubble sort         81.0 (1.28x)
//   AND/OR conditions   84.2 (1.15x)      text building      235.7 (0.84x)
//   WHILE arithmetic   128.6 (1.17x)      procedure calls    203.3 (1.26x)
//   Collatz steps      331.6 (1.21x)      money arithmetic   106.2 (1.40x)
//   matrix product      59.8 (0.63x)      SWITCH             104.9 (1.09x)
//   memory-file GET    239.4 (4.69x)
//   geometric mean of the instruction ratios 1.22 (with the extras 1.22: built-ins in conditions
//   157.6, 1.20x; digit sums 198.1, 1.27x). Goals not met: the GET above 1.5x, the mean above 1.0.
//
// Later: the memory-file GET's sixth round (the statements around the keyed read), same build
// (Release, TVX_BENCH), callgrind at the fifth round's arguments, millions of instructions before
// -> after (lua5.4 as the GET's fourth round measured it):
//   FOR-loop sum       125.0 -> 125.0 (0.90x)      bubble sort         81.0 ->  81.0 (1.28x)
//   AND/OR conditions   84.2 ->  84.2 (1.15x)      text building      235.7 -> 235.7 (0.84x)
//   WHILE arithmetic   128.7 -> 128.7 (1.17x)      procedure calls    203.3 -> 203.3 (1.26x)
//   Collatz steps      331.6 -> 331.6 (1.21x)      money arithmetic   106.2 -> 106.2 (1.40x)
//   matrix product      59.8 ->  59.8 (0.63x)      SWITCH             104.9 -> 104.9 (1.09x)
//   memory-file GET    239.4 -> 229.3 (4.69x -> 4.49x; ~1,197 -> ~1,147 a lookup)
//   geometric mean of the instruction ratios 1.22 -> 1.22 (1.217; with the extras 1.224 -> 1.220:
//   built-ins in conditions 157.6 -> 157.6, digit sums 198.1 -> 198.1); every other program within
//   1,000 instructions of its count before. Goals not met: the GET above 1.5x, the mean above 1.0.
// What changed: a decoded GET is steady (the record layer's reads, opens on demand and lock waits
// end in the level they began in, as plain_finder already assumed of it), so dec_run no longer
// checks the table and its form nor takes the frame's areas again after each GET (~27 a lookup);
// an IF or WHILE whose condition is a built-in compared with a constant (IF file_status() = 0)
// calls the routine and compares in one function instead of the comparison node calling the
// built-in's node on doubles (~13); on_error_match reads an error number given in place without
// int_operand (the compiler writes only those; a chain still goes through int_operand, ~8 a
// miss). engine/ stays at 25,721 lines (the database statements' cases packed).
// Tried and not kept: the before-image of the saved position taken only with a scroll list
// (nothing measurable); builtin_node's body inlined into the built-in's condition (-1 a lookup).
// Profile after it (callgrind, self, per lookup): get_record with the keyed read ~287 (each step a
// few instructions: the operand's big-endian fields ~35, the state bits, counters, driver choice,
// io flags, lock and scroll tests), the packed search ~178 (a descent of four or five steps through
// the children's first leaves and a leaf search of six), the memory file's call ~170 (its signal
// hold, two switches, the handle's level look-up, the read's checks), dec_run ~154, the SET's
// program ~66, run_get ~48, the IF on file_status() ~78 (builtin_node 32, the routine 23 on the
// expression stack), the record loads of the hits ~35 (the cache keeps 400 of the 1,000 records,
// as the memory file's buffer limit says), on_error_match ~19, join_record ~13. Left for 1.5x
// (~380 a lookup, less than the interpreter's own statements around the GET take, ~270): a keyed
// read without the driver interface's layers (the object's state, the driver's instance and the
// search's tree held together), branches that keep their children's low values for packed keys (the
// descent's pointer chases), and the operand's fields resolved at decode time.
// Later: both of that session's rounds (money pairs and remainders; the GET's sixth) measured
// together on the merged build (Release, TVX_BENCH; callgrind at the same arguments; millions of
// instructions, the build before both -> after, lua5.4's counts as before):
//   FOR-loop sum       125.0 -> 125.0 (0.91x)      bubble sort         81.0 ->  81.0 (1.28x)
//   AND/OR conditions   84.2 ->  84.2 (1.15x)      text building      235.7 -> 235.1 (0.84x)
//   WHILE arithmetic   128.7 -> 121.5 (1.10x)      procedure calls    203.3 -> 203.3 (1.26x)
//   Collatz steps      331.6 -> 331.6 (1.21x)      money arithmetic   106.2 ->  94.3 (1.24x)
//   matrix product      59.8 ->  59.8 (0.63x)      SWITCH             104.9 -> 101.3 (1.06x)
//   memory-file GET    239.4 -> 226.9 (4.69x -> 4.44x)
//   geometric mean 1.222 -> 1.192; extras: built-ins in conditions 157.6 -> 157.6 (1.20x), digit
//   sums 198.1 -> 192.3 (1.23x). Every program's results are the same as before.
// Later: calls and array elements (Release build of build/bench, callgrind at the fifth round's
// arguments; lua5.4 as the GET's fourth round measured it), millions of instructions before ->
// after, then tvxrun over lua5.4:
//   FOR-loop sum       125.0 -> 125.0 (0.91x)      bubble sort         81.0 ->  78.0 (1.23x)
//   AND/OR conditions   84.2 ->  84.2 (1.15x)      text building      235.0 -> 235.1 (0.84x)
//   WHILE arithmetic   121.5 -> 121.5 (1.10x)      procedure calls    203.3 -> 195.3 (1.21x)
//   Collatz steps      331.6 -> 331.6 (1.21x)      money arithmetic    94.3 ->  94.3 (1.24x)
//   matrix product      59.8 ->  59.8 (0.63x)      SWITCH             101.3 -> 101.0 (1.05x)
//   memory-file GET    226.9 -> 226.9 (4.44x)
//   geometric mean of the instruction ratios 1.192 -> 1.184; extras unchanged (built-ins in
//   conditions 157.6, digit sums 192.3); every other program within 3,000 instructions of its count
//   before, and every program's results the same.
// What changed: a FOR body holding a decoded DO keeps its counter (and a bound of fields) from the
// step to the body's reads and the next step, as bodies of conditions and stores already did, when
// the call's arguments are whole trees, its results reach neither, and the called procedure's
// statements are conditions, GOTOs and stores that reach neither (its local fields are storage of
// its own; a call that runs through run_procedure forgets the kept value); a store is taken to
// reach a field only in the same area (local storage or data area). The calls program's FOR step no
// longer reads the counter and the bound back (~16 instructions a pass, ~407 -> ~391). An element
// read by a node or a program step tests its subscript against the occurrences in one unsigned
// comparison (a subscript out of range goes to the general path and its error as before): ~6
// instructions a read. engine/ 25,702 -> 25,701 lines. Tried and not kept: the same single
// comparison in element_at, the element stores' address (sum 125.0 -> 129.3, Collatz 331.6 ->
// 335.1, digit sums +1.8%: dec_run's register allocation, assign_number being in line there);
// element_of itself on the fast path in place of a helper without the test (bubble 78.0 -> 80.0:
// the compiler kept the second test). Profile after it (callgrind, self): calls: dec_run 87% (the
// frame's entry ~75 and leave ~45 a call, the FOR step ~40, acc += r ~40), assign_pair of c = a + b
// 9%, the screen run time's statements_ended 2%; bubble sort: dec_run 50%, element reads 24% (~42
// instructions each), the IF's comparison of two elements 9%, the SETs' programs 9%; Collatz: the
// joined WHILE condition ~140 instructions a pass of ~390 (logic_on_wholes ~64 with its calls of
// the comparisons, ~29-40 each), dec_run 36%.
// Later: the memory-file GET's seventh round (the layers between the decoded GET and the memory
// file's search), same build (Release, TVX_BENCH), callgrind at the fifth round's arguments,
// millions of instructions before -> after (lua5.4 as the GET's fourth round measured it):
//   FOR-loop sum       125.0 -> 125.0 (0.91x)      bubble sort         81.0 ->  81.0 (1.28x)
//   AND/OR conditions   84.2 ->  84.2 (1.15x)      text building      235.0 -> 235.1 (0.84x)
//   WHILE arithmetic   121.5 -> 121.5 (1.10x)      procedure calls    203.3 -> 203.3 (1.26x)
//   Collatz steps      331.6 -> 331.6 (1.21x)      money arithmetic    94.3 ->  94.3 (1.24x)
//   matrix product      59.8 ->  59.8 (0.63x)      SWITCH             101.3 -> 101.3 (1.06x)
//   memory-file GET    226.9 -> 204.8 (4.44x -> 4.01x; ~1,135 -> ~1,024 a lookup)
//   geometric mean 1.192 -> 1.181 (with the extras 1.196 -> 1.187: built-ins in conditions 157.6
//   -> 157.6, digit sums 192.3 -> 192.3); every other program within 2,600 instructions of its
//   count before. Goals not met: the GET above 1.5x, the mean above 1.0.
// What changed: a decoded GET keeps its operation's error branch and ON ERROR list and its
// operand's object, field list, mode and key-values test, read once when the table is decoded
// (get_call; the walk's GET reads one at run time), in place of ~54 instructions a lookup of
// big-endian reads in run_get and get_record. The object layer's keyed read on a memory file
// calls the driver's read itself (memfile_read_in) in the level the GET looked up, in place of
// the driver call with its nine arguments, its switch on the operation, the second switch after
// the handle's look-up and a second look-up of the level (~49 a lookup); the driver's call now
// selects the handle in each record operation's own case (one switch), and its read tests for a
// keyed read first and searches with the index's key without looking it up again (~8). What a
// GET does (locks, joins, errors, positions, counters, messages) did not change. Tried and not
// kept: the state bits moved to the driver flags without a branch each (obj_io_flags_of: 1
// instruction a lookup).
// Profile after it (callgrind, per lookup, inclusive): the GET from dec_run ~680, get_record
// ~658, the memory file's read ~367 (the packed search ~182, the record loads of the hits ~40, the
// read's checks, signal hold and handle ~142), so the layers between ~290: get_record's own steps
// ~240 (the object's state, counters and stamp, the driver's choice and flags, the lock and
// scroll tests, the miss's positioned state), on_error_match ~24 (misses only), join_record ~14;
// dec_run ~152 self, the IF on file_status() ~78. Left for 1.5x (~380 a lookup): the descent's
// pointer chases (branches that keep their children's low values), on_error_match's list
// resolved at load, the built-in's condition without the expression stack.
// Later (both rounds above merged, no other change; the same build and arguments, every program
// run once under callgrind): FOR-loop sum 125.0 (0.91x), AND/OR 84.2 (1.15x), WHILE 121.5 (1.10x),
// Collatz 331.6 (1.21x), matrix 59.8 (0.63x), bubble sort 78.0 (1.23x), text building 235.1
// (0.84x), procedure calls 195.3 (1.21x), money 94.3 (1.24x), SWITCH 101.3 (1.06x), memory-file
// GET 204.8 (4.01x); geometric mean 1.173. Every program's results as before.
// Later: the IF on file_status() without the expression stack (same build, Release, TVX_BENCH;
// callgrind at the fifth round's arguments, millions of instructions before -> after, lua5.4 as
// the GET's fourth round measured it): memory-file GET 204.8 -> 193.8 (4.01x -> 3.79x; ~1,024 ->
// ~969 a lookup); every other program within 3,000 instructions of its count before (FOR-loop
// sum 125.0, AND/OR 84.2, WHILE 121.5, Collatz 331.6, matrix 59.8, bubble sort 78.0, text building
// 235.1, procedure calls 195.3, money 94.3, SWITCH 101.3; extras: built-ins in conditions 157.6,
// digit sums 192.3); geometric mean 1.173 -> 1.167. Every program's results as before.
// What changed: the built-ins of no arguments that give a whole number (file_status, exit_status,
// escape, batch, param_cnt, security_level, talvex_user_flags) are each one function of their
// value, which their routine puts on the stack; a comparison of one with a constant keeps that
// function when the table is decoded, and an IF or WHILE on it calls it and compares the value
// as a double, as the stack's value is compared (~55 instructions a lookup: builtin_node's pushes
// and checks, the routine's slot). Tried and not kept: the function held in a field of its own in
// the value nodes (the GET -11.1M, but AND/OR +9%, Collatz +6%, digit sums +3.6%: a larger node);
// it now shares the union of the comparison node. Not done: the decoded GET's ON ERROR list
// resolved at load (on_error_match ~24 on each of the 133,356 misses, ~1% of the program; the list
// reaches the hook through the records layer's GET by its offset). engine/ 25,701 -> 25,698 lines
// (the argument store of a called program's results shared with the parameters', the two copies
// of array results joined, the element reads' programs emitted by one case).
// Later: joined conditions decide their plain comparisons in line (same build and arguments,
// callgrind, millions of instructions before -> after): Collatz 331.6 -> 319.6 (1.21x -> 1.16x;
// ~14 fewer a step), AND/OR 84.2 -> 80.5 (1.15x -> 1.10x; ~19 fewer an iteration of its two IFs),
// built-ins in conditions 157.6 -> 157.8 (+0.09%), every other program within 2,000 instructions
// of its count before; geometric mean 1.173 -> 1.164. Results as before. What changed: a
// comparison of a joined condition whose sides are a plain binary field (or its remainder by a
// whole constant) and a whole constant keeps the field's slot, the divisor and the constant in
// its own leaf record, and logic_on_wholes decides it there (the field read by its form, the
// same range test) in place of the indirect call that read both operands through their nodes.
// Other leaves (a constant on the left, two fields, elements, built-ins) still call theirs.
// Later (the last two rounds merged, no other change; every program run once under callgrind):
// FOR-loop sum 125.0 (0.91x), AND/OR 80.5 (1.10x), WHILE 121.5 (1.10x), Collatz 319.6 (1.16x),
// matrix 59.8 (0.63x), bubble sort 78.0 (1.23x), text building 235.1 (0.84x), procedure calls
// 195.3 (1.21x), money 94.3 (1.24x), SWITCH 101.3 (1.06x), memory-file GET 193.8 (3.79x);
// geometric mean 1.158; built-ins in conditions 157.8, digit sums 192.3. Results as before.
// Later: the memory-file GET's eighth round (records/ and the decoded GET's hooks), same build
// (Release, TVX_BENCH), callgrind at the fifth round's arguments, millions of instructions before
// -> after (lua5.4 as the GET's fourth round measured it): memory-file GET 193.8 -> 173.8 (3.79x ->
// 3.40x; ~969 -> ~869 a lookup); every other program within 3,000 instructions of its count before
// (FOR-loop sum 125.0, AND/OR 80.5, WHILE 121.5, Collatz 319.6, matrix 59.8, bubble sort 78.0, text
// building 235.1, procedure calls 195.3, money 94.3, SWITCH 101.3; extras: built-ins in conditions
// 157.8, digit sums 192.3); geometric mean 1.158 -> 1.147 (with the extras 1.167 -> 1.157). Every
// program's results as before. Goals not met: the GET above 1.5x, the mean above 1.0.
// Profile before it (callgrind, per lookup, self unless said): get_record with the object layer's
// keyed read in line ~245 (prologue and epilogue ~19, the three counters ~14, the object's state
// and record from the descriptor's big-endian fields ~18, the driver's choice ~11 and flag bits
// ~16, the driver call's arguments ~13, the rest a few each), the packed search ~182 (four descent
// steps of ~12, each following the child and its leftmost-leaf link, six leaf steps of ~9, the test
// that the record it ends on is there ~20, entry and exit ~18), the memory file's read ~141 (signal
// hold ~14, the handle ~17, the key value ~11, checks), the hits' record loads ~36 (every hit took
// a buffer: 1,000 records cycle through the 400 buffers), on_error_match ~24 (~36 a miss, with its
// hook), run_get ~22, join_record ~13; dec_run ~152 and the SET's program ~60 are the interpreter.
// What changed: a read of a record that no buffer holds copies it from the mapped work file
// instead of taking a buffer (evicting, perhaps writing back, another record; a buffered record
// reads from its buffer as before); branches of a key of one binary integer part keep their
// children's low values (after the branch, kept from each changed branch, or from a leaf whose
// entry 0 changed, upward), so the descent reads no child, and a leaf is its own leftmost leaf;
// the packed search's steps index with unsigned lengths (~8 instructions a step, was ~9 and ~12),
// and the test of the record it ends on is made by find_leaf after it, so the search makes no call
// and saves no registers;
// a decoded GET keeps its ON ERROR list's numbers (up to four given in place; longer lists and
// computed numbers through on_error_match, whose walk of the list is now the records layer's one
// reader of it) and its object's number and record offset; the keyed read on a memory file no
// longer works out the object's driver flag bits (only the other drivers take them); the memory
// file's keyed read copies the record out as soon as its search stands on the entry; the joins of
// the record read use the state the GET looked up. engine/ 25,698 -> 25,693 lines.
// Profile after it (callgrind, per lookup): the GET from run_get ~580 (was ~680), get_record's own
// steps with the layers in line ~223, the packed search ~128 self (was ~182), the memory file's read
// ~160 self with the test of the record the search ends on (was ~141 without it), the hits' copies
// ~14 (was ~36), a miss's list matched in line (~5, was ~36). Not tried: run_get in line in dec_run's
// record by opcode (~8 a GET; dec_run's register allocation moved the other loops in earlier
// rounds). Left: each step of get_record and the driver's read is a few instructions (counters,
// state bits, saved position, stamp, signal hold, handle); 1.5x (~380 a lookup) is less than the
// interpreter's statements around the GET take (~290).
// Later: single conditions decided as joined ones, SWITCH by a map (same build, Release,
// TVX_BENCH; callgrind at the fifth round's arguments, lua5.4 measured again the same way;
// millions of instructions before -> after, then tvxrun over lua5.4): FOR-loop sum 125.0 ->
// 123.7 (0.90x), AND/OR 80.5 -> 80.6 (1.10x, +0.13%), WHILE 121.5 -> 113.7 (1.10x -> 1.03x),
// Collatz 319.6 -> 318.5 (1.16x), matrix 59.8 -> 59.0 (0.62x), bubble sort 78.0 -> 72.1 (1.23x ->
// 1.14x), text building 235.1 -> 234.6 (0.83x), procedure calls 195.3 -> 189.3 (1.21x -> 1.17x),
// money 94.3 -> 93.3 (1.23x), SWITCH 101.3 -> 88.1 (1.06x -> 0.92x), memory-file GET 193.8 ->
// 193.0 (3.77x); geometric mean 1.158 -> 1.121; extras: built-ins in conditions 157.8 -> 150.8
// (1.14x), digit sums 192.3 -> 177.1 (1.13x). Results as before. Profile before (self, a pass):
// WHILE's `i < n` ~52 (condition_holds ~14, the comparison's call 38), bubble sort's IF ~142
// (the call of the comparison and of each element's node, ~52 an element), SWITCH ~73 (the
// selector on doubles, then up to seven CASE values tried in turn). What changed: every
// comparison of an IF or WHILE compiles to the leaves joined conditions use; one choice of the
// leaf's whole evaluation serves both, a lone leaf's called on its comparison directly (no walk).
// Two elements of one form whose subscripts are plain fields plus constants are compared by one
// function (each subscript checked in one unsigned comparison; out of range the tree reports it
// as before). A WHILE whose lone comparison has a shape an IF decides in line (field against
// constant or field, field op constant against constant) gets the IF's code, the same macro made
// for both with the WHILE's safe point and its body as the way on (the pass now goes back by
// the record's code). A SWITCH whose selector has a whole evaluation and whose CASE values are
// whole and close together (a span under 8 per value + 8) looks its CASE up in a map by value,
// the first CASE of a value kept; a selector that is not whole tries the values in turn as before.
// Tried and not kept: the leaves' sides read by one general reader on the run-time form (a field,
// its remainder, an element, a constant): WHILE 121.5 -> 139.2, AND/OR +10%, bubble +6% (a
// branch on the form for every read and a larger frame in logic_on_wholes). Left: bubble sort's
// element comparison still ~94 a call (X lookups of both elements and both subscripts), the
// element SETs of its swap, the FOR bound `n - i` through its node. engine/ 25,698 -> 25,692
// lines (the field-op-constant comparison function gone, the test for joined chains folded into
// the leaves' compile).
// Later: money in units (Release build of build/bench, callgrind at the fifth round's arguments;
// lua5.4 as the GET's fourth round measured it), millions of instructions before -> after:
// money arithmetic 94.3 -> 81.1 (1.24x -> 1.07x; ~471 -> ~405 instructions a pass); every other
// program within 6,000 instructions of its count before (FOR-loop sum 125.0, AND/OR 80.5, WHILE
// 121.5, Collatz 319.6, matrix 59.8, bubble sort 78.0, text building 235.1, procedure calls 195.3,
// SWITCH 101.3, memory-file GET 193.8; extras: built-ins in conditions 157.8, digit sums 192.3);
// geometric mean 1.158 -> 1.143 (with the extras 1.167 -> 1.154). Results as before.
// What changed: a money f = f + v or f = f - v in units whose target and v are binary fields of up
// to six bytes (or v a constant below 2^40 units) is the whole-number f = f + v of the walk
// (fees = fees + 0.05: ~68 instructions -> ~22), since below 2^48 units the doubles' sum, scaled
// and rounded on store, is the whole sum; one with an eight-byte side is a pair function chosen
// for both units' forms that bounds only the eight-byte operand (balance = balance +- amount, v
// of six bytes: ~62 -> ~42, the switch on v's form gone); t = x + y shares it when x's units have
// the target's form, and the general pair keeps only whole numbers. In a money program a bounded
// product's constant term is added in the product's step (price * 3 - 1.10, i % 1000 + 0.25:
// one step less each, ~9 instructions). engine/ stays at 25,698 lines (load_form and
// load_scaled read through load_int, the field comparisons of a SET's shapes one helper).
// Tried and not kept: the eight-byte money accumulations in dec_run's own code too (money 84.7 ->
// 82.5 with a label per v's form, but calls +2.0%, AND/OR +1.0%, digit sums +0.6%; one label with
// v's form switched at run time: calls +3.6%): dec_run's register allocation again. Profile after
// it (callgrind, self): money: dec_run 50% (the FOR step, the IF, the GOTO, fees in line, three
// SETs' dispatch ~19 each), run_code 36% (price and amount, ~72 instructions a program, ~21 of
// them its entry and exit), the eight-byte pair 10%.
// Later: a DO's frame kept from one call to the next (Release build of build/bench, callgrind at
// the fifth round's arguments, lua5.4 as the GET's fourth round measured it), millions of
// instructions before -> after: procedure calls 195.3 -> 175.8 (1.21x -> 1.09x lua5.4's 161.6;
// ~390 -> ~352 a pass); every other program within 0.1% of its count before (FOR-loop sum 125.0,
// AND/OR 80.5, WHILE 121.5, Collatz 319.6, matrix 59.8, bubble sort 78.0, text building 235.1 ->
// 234.9, money 94.3, SWITCH 101.3, memory-file GET 193.8; extras 157.8 and 192.3); geometric mean
// of the instruction ratios 1.158 -> 1.147 (1.167 -> 1.158 with the extras). Results as before.
// The same loop with other calls, 500,000 passes: an argument i + 1 233.3 -> 217.8, two field
// arguments 211.3 -> 194.3, a result of another picture 243.8 -> 224.3.
// Profile before (callgrind per instruction, a pass of ~390): the entry ~138 (the tests that the
// call may run here ~25, the frame zeroed and filled ~30, its storage taken and the whole initial
// image copied ~20, the procedure's counters looked up ~16, the argument ~11, the areas and the
// dispatch to the body ~20), the callee's statement ~55 (its dispatch 19, assign_pair 36), the
// chain's end ~6, the exit ~81 (the screen run time's hook ~13, the result ~12, the storage kept
// back ~7, the counters, the frame's links), the FOR step ~49, acc += r ~45, the body's end ~16.
// What changed: the frame of a DO that runs in its caller's walk is kept in the call's record
// (previous set while it runs; a call of the same DO meanwhile, from signals' work, goes through
// run_procedure): its table, procedure, counters and local storage are set by the first call, and
// a later one fills in only the caller's links, window and origins. Its local storage keeps what
// the last call left, so a call gives back their initial values only to the bytes the procedure's
// statements may store into, found when the table is decoded (all of them when a statement marker
// or a safe point lets the debugger or signals' work in between the statements), less the
// parameters every call passes and the fields the first statements set before anything reads
// them (set c = a + b: nothing). Computed arguments are passed out of line (dec_run's register
// allocation kept the other loops' counts to the instruction). Profile after it (~352 a pass):
// the entry ~104, the callee's statement ~55, the exit ~74 (the hook ~13, the result ~8), the FOR
// step and acc += r ~93. engine/ 25,698 -> 25,694 lines (the local fields' initial values made by
// one fill each, the copies of one argument and one result in one record, smaller helpers of the
// program calls). Tried and not kept: the copies of a lone argument and result through the
// general lists (177.3 -> 188.3 at the time: the loops kept dec_run from keeping their operands in
// registers); the call's two halves as plain functions of the areas (calls 176.8 -> 177.8, the
// FOR-loop sum 126.0 -> 127.3).
// Later: the element comparison's subscripts checked before either element is read (Release
// build of build/bench, callgrind at the fifth round's arguments, millions of instructions
// before -> after): bubble sort 72.2 -> 69.8 (1.14x -> 1.10x lua5.4's 63.2); every other program
// to the instruction (FOR-loop sum 123.7, AND/OR 80.6, WHILE 113.7, Collatz 318.5, matrix 59.0,
// text building 234.4, procedure calls 172.8, money 80.1, SWITCH 88.1, memory-file GET 172.9;
// extras 150.8 and 177.1). Results as before. The comparison of two elements of one form whose
// subscripts are plain fields plus constants (179,700 calls) ~94 -> ~81 a call: both subscripts
// are read and checked against their own fields first, then both elements read in line; a
// subscript out of range hands the whole comparison to the elements' nodes, which report it as
// before, left side first, so the in-range path calls nothing and saves no registers. Tried and
// not kept: field-against-field comparisons of joined conditions decided in line, the leaf's
// second field read in the constant's place by one piece of code: AND/OR 80.6 -> 86.9, Collatz
// 318.5 -> 334.6 with both sides checked together, 80.6 -> 83.4 and 318.5 -> 326.6 with the
// second read only where there is one: the test costs every constant leaf (Collatz's inner
// WHILE runs ~850,000 times) and serves only `c > longest`, run 10,000 times (~20 instructions a
// call, 0.2 of 318.5). Left: the element comparison's four node indexes turned into addresses
// (~14 a call): preparing them at decode needs room in the comparison's node (its 128 bytes are
// full) or a change to the element read every element node shares. engine/ stays at 25,683 lines.
// Later: the GET's small costs (Release build of build/bench, callgrind at the fifth round's
// arguments, every program once, millions of instructions before -> after): memory-file GET
// 172.9 -> 171.4 (~865 -> ~857 a lookup; 3.38x -> 3.35x lua5.4's 51.1), procedure calls 172.8 ->
// 171.8; every other program's count the same (FOR-loop sum 123.7, AND/OR 80.6, WHILE 113.7,
// Collatz 318.5, matrix 59.0, bubble sort 72.2, text building 234.4, money 80.1, SWITCH 88.1;
// extras: built-ins in conditions 150.8, digit sums 177.1), every program's results as before.
// What changed: a level's counters point at an unread sink while no procedure's counters take
// them (a procedure without a screen record counts there too), so a count is a load and an add
// with no test for "none" (three a GET, one a procedure entry); the keyed read looks errno up once
// for its two clears (a miss called __errno_location twice). Not tried: run_get in line in
// dec_run (~8 a GET); get_record's per-GET tests (handle, field map, scroll list, audit, held
// lock, driver kind, join plan) are a load and a branch each, each below 1%.
// Later (this session's seven rounds merged, no other change; every program run once under
// callgrind, Release build of build/bench, millions of instructions, ratio to lua5.4):
// FOR-loop sum 123.7 (0.90x), AND/OR 80.6 (1.10x), WHILE 113.7 (1.03x), Collatz 318.5 (1.16x),
// matrix 59.0 (0.63x), bubble sort 69.8 (1.10x), text building 234.4 (0.83x), procedure calls
// 171.8 (1.06x), money 80.1 (1.06x), SWITCH 88.1 (0.92x), memory-file GET 171.4 (3.35x);
// geometric mean 1.158 -> 1.081; built-ins in conditions 150.8, digit sums 177.1. Results as
// before. engine/ 25,698 -> 25,683 lines; dec_run under 150 lines.
// Later: the memory-file GET's ninth round (the keyed read below the GET; Release build of
// build/bench, callgrind at the fifth round's arguments, every program once, millions of
// instructions before -> after): memory-file GET 171.4 -> 143.5 (~857 -> ~718 a lookup; 3.35x ->
// 2.81x lua5.4's 51.1); every other program within 1,000 instructions of its count (FOR-loop sum
// 123.7, AND/OR 80.6, WHILE 113.7, Collatz 318.5, matrix 59.0, bubble sort 69.8, text building
// 234.4, procedure calls 171.8, money 80.1, SWITCH 88.1; extras: built-ins in conditions 150.8,
// digit sums 177.1); geometric mean 1.081 -> 1.064. Results as before. Variants, 200,000
// lookups each, results the same before and after: 100,000 records (keys (i * 7919) % 300007,
// scattered inserts) probed at (i * 13) % 300007, two in three missing: 345.5 -> 308.7 (~184
// fewer a lookup); the same with GET NEXT after each miss: 434.1 -> 438.5 (+1.0%); the
// benchmark's 1,000 records with GET NEXT after each miss: 264.2 -> 266.9 (+1.0%).
// What changed: a unique key of one binary integer part keeps a table from each entry's value
// to its record number beside the tree (open addressing, at most half full), made from the
// leaves by the first keyed read that looks in it and then kept by the tree's insert and entry
// removal (write, rewrite, delete, the take-back of a refused write), emptied with the file. A
// keyed read looks the value up there (~35 instructions in place of the descent's ~205) and
// leaves the instance's leaf and place to be found by the search when an operation needs them:
// any other operation of the instance finds its own place first, and one that changes the trees
// (write, rewrite, delete) first places every instance of the file, so the tree's upkeep of the
// instances' places sees them all placed and NEXT, PREVIOUS, CURRENT, saved positions and key
// changes go on as the search would have left them. A miss followed by GET NEXT pays the probe
// and then the search (the +1.0% above); a record lost from the work file is found so (fatally)
// when the place is needed rather than at the miss. Tried: the table kept from the first insert
// (the 100,000-record load +13.8M in its growth; made by the first keyed read instead); every
// instance of the file placed before any operation (NEXT after a miss +5.4M on 1,000 records:
// reads need only their own). Left: get_record's own steps (~215 a lookup: counters, stamp,
// state bits, driver choice ~16, saved position), the driver call's entry and handle (~40), the
// interpreter around the GET (~290).
// Later: loops of whole SETs by constants, SWITCH bodies, the GET's statements (Release build of
// build/bench, callgrind at the fifth round's arguments, every program once, millions of
// instructions before -> after, ratio to lua5.4): SWITCH 88.1 -> 74.3 (0.92x -> 0.78x), Collatz
// 318.5 -> 302.6 (1.16x -> 1.10x), memory-file GET 171.4 -> 162.6 (3.35x -> 3.18x; ~857 -> ~813 a
// lookup), text building 234.4 -> 232.9; every other program within 6,000 instructions (FOR-loop
// sum 123.7, AND/OR 80.6, WHILE 113.7, matrix 59.0, bubble sort 69.8, calls 171.9, money 80.1;
// extras 150.8 and 177.1); geometric mean 1.081 -> 1.054. Results as before.
// What changed: a SET of a plain binary field from another times, modulo or divided by a whole
// constant (d = i % 9, item_no = i % 3001, v = v / 2) is assign_pair's, as sums were: the load,
// the product (past 2^53 the doubles decide), the remainder by the constant's reciprocal (the
// unsigned forms' without the sign's handling) or the whole quotient (one with a fraction goes to
// the doubles), the store; ~40 instructions where the flat program's entry, three steps and exit
// took ~66. A FOR body holding a SWITCH whose CASEs are plain records keeps the counter and the
// bound its step stored (carry_finder follows each CASE and the no-match jump as an IF's two
// ways): the switch loop's step no longer reads both fields again (~18 a pass). A whole built-in
// against a whole constant (IF file_status() = 0) is compared on integers while it is below
// 2^53, without the doubles' tolerance (~6); a constant with a fraction keeps it. run_get is in
// line in the walk (the LOOKUP out of line), so a GET calls the record layer's keyed read
// directly (~11). engine/ 25,683 -> 25,680 lines (the chain compiler's operation check is
// opcode_at's, the decoded form's last passes joined).
// Left: carrying a FOR counter across a GET or a whole built-in (the lookup loop's step reads its
// counter and bound, ~18 a pass): a GET's stores and its ON ERROR block would need the same
// analysis as the SETs'; run_code's entry and exit (~12 a program) in WHILE, Collatz and money.
// Later: joined conditions' field leaves walked without a call (Release build of build/bench,
// callgrind at the fifth round's arguments, every program once, millions of instructions before
// -> after, lua5.4's counts as before): Collatz steps 318.5 -> 288.8 (1.16x -> 1.05x), AND/OR
// 80.6 -> 69.5 (1.10x -> 0.95x), built-ins in conditions 150.8 -> 150.6; every other program
// within 3,000 instructions of its count (FOR-loop sum 123.7, WHILE 113.7, matrix 59.0, bubble
// sort 69.8, text building 234.4, procedure calls 171.9, money 80.1, SWITCH 88.1, memory-file GET
// 171.4; digit sums 177.1); geometric mean 1.081 -> 1.057. Every program's results as before.
// Profile before (callgrind per instruction): logic_on_wholes ~20 instructions a call saving and
// restoring six registers (its loop keeps X, the node and the bases across the call of a leaf of
// another shape) and ~50 a leaf `field cmp k` or `field % d cmp k` (the comparison's node read
// for its flags and last_plain, the field through its slot pointer); 870,000 calls with 2.0
// million leaves a Collatz run, 400,000 calls with 0.7 million leaves an AND/OR run. What
// changed: such a leaf keeps the field's form, area and offset and the comparison's flags in
// itself; a condition whose first leaf is of that shape is walked by a function that calls
// nothing up to a leaf of another shape, from which the general walk (noinline) goes on, so it
// saves one register (~15 instructions a call's entry and exit, ~33 a leaf of eight bytes); the
// walk on doubles (logic_node) is the same loop. Tried and not kept: the leaf's code written
// into the walk's loop instead of a helper (Collatz 296.6, AND/OR 75.2: the loop's constants
// went to saved registers again); one reader for every binary form in place of load_small and
// load_any (AND/OR +1.0%, bubble +0.5%). Profile after it (callgrind, self): Collatz: dec_run 49%
// (~166 a step: the WHILE's safe point and body entry, the IF v % 2 = 0 in line, the SET's
// program through assign_pair's slot, c += 1, the body's end), the joined WHILE condition 28% (~92
// a test), run_code 21% (~72 a SET of v / 2 or v * 3 + 1, its entry and exit ~20); AND/OR:
// dec_run 49%, the two conditions 48%. Left: the FOR counter kept by the step (carried) is not
// seen by the leaves (they read the field: ~6 a leaf), the comparison's relation as a mask of
// three bits (~2 a leaf), the element comparison's node indexes (bubble sort). engine/ 25,683 ->
// 25,682 lines.
// Later: the GET's repeated steps (Release build of build/bench, callgrind at the fifth round's
// arguments, every program once, millions of instructions before -> after): memory-file GET
// 134.8 -> 132.0 (2.64x -> 2.58x lua5.4; ~674 -> ~660 a lookup), every other program within
// 2,500 instructions of its count; geometric mean of the eleven 1.013 -> 1.011. Results as
// before. What changed: join_record_in is in line for an object whose copies are planned for
// this table and are none (its call's six saved registers ~30 a hit), the GET's operand is copied
// only for FIRST and LAST (which change its mode), the saved position kept only for an object
// with a scroll list. Left: the current level through engine_calls (~7 a GET), the memory file's
// signal hold and handle check (~20).
// Later: an element SET's subscript (a plain field plus a constant) taken within the occurrences
// in one unsigned comparison, the int32 and element_of checks left to the rest (callgrind, Release
// build/bench, /work/cg/run.sh arguments, millions before -> after): bubble sort 69.83 -> 68.92
// (-1.3%); every other program within 0.3% (calls 171.85 -> 172.35), results the same. The loop
// pass (run_pass) is always inlined: a shorter element_at let it leave dec_run (WHILE +5%).
// Tried and not kept: the out-of-range subscript sent to element_by_node (dec_run's registers:
// sum_to +1.4%, calls +1.5%); run_code's entry (four saved registers, ~8 instructions a program)
// is set by its modk/divk and element steps; exact()'s constants cost as many as a shift test.
// Later: a decoded DO reaches its procedure's first record through the DO's own record (no
// index into the table's records) and reads cur_prog once at its entry: calls 171.85 -> 170.35
// million instructions (~3 a call of ~343); the other twelve programs within 0.15%. What is left
// of a call (~95 its entry, ~70 its exit) is the frame's checks and copies, one each.
// Later (this session's seven rounds merged, no other change; Release build of build/bench,
// callgrind at the fifth round's arguments, every program run once, results identical): in
// millions of instructions against lua5.4's, before this session -> after: sum 123.7 (0.90),
// AND/OR 80.6 -> 69.4 (1.10 -> 0.95), WHILE 113.7 (1.03), Collatz 318.5 -> 273.0 (1.16 -> 0.99),
// matrix 59.0 (0.63), bubble 69.8 -> 68.9 (1.10 -> 1.09), text building 234.4 -> 233.3 (0.83),
// calls 171.8 -> 170.4 (1.06 -> 1.05), money 80.1 (1.06), SWITCH 88.1 -> 74.3 (0.92 -> 0.78),
// memory-file GET 171.4 -> 132.1 (3.35 -> 2.59; ~857 -> ~660 a lookup, of which the
// interpreter's statements ~250, get_record's own steps ~200, the rest the driver's call, the
// value table and a miss's positioning). Geometric mean 1.081 -> 1.009; extras: built-ins in
// conditions 150.8 -> 150.5, digit sums 177.1. Goals not met: the GET above 1.5, the mean
// above 1.0.
// Later: six-byte fields and FOR bodies holding a GET (Release build of build/bench, callgrind at
// the fifth round's arguments, every program once, millions of instructions before -> after, ratio
// to lua5.4's counts as before; results identical): FOR-loop sum 123.7 (0.90), AND/OR 69.4 -> 65.3
// (0.95 -> 0.89), WHILE 113.7 -> 104.4 (1.03 -> 0.95), Collatz 273.0 -> 272.7 (0.99), matrix 59.0
// (0.63), bubble sort 68.9 -> 64.5 (1.09 -> 1.02), text building 233.3 -> 232.2 (0.83), procedure
// calls 170.4 -> 165.9 (1.05 -> 1.03), money 80.1 -> 74.9 (1.06 -> 0.99), SWITCH 74.3 -> 71.9 (0.78
// -> 0.75), memory-file GET 132.1 -> 127.5 (2.58 -> 2.49); geometric mean 1.009 -> 0.974 (goal
// met; the GET alone above 1.5); extras: built-ins in conditions 150.5 -> 143.8, digit sums 177.1
// -> 162.9. What changed: a binary field of six bytes (nine to thirteen digits, the usual 9(9)) is
// read as eight bytes with the two after it shifted out (arithmetically for a signed one), one
// load, a byte swap and a shift where the two loads, swaps and the join took eight to ten
// instructions: the data area and every frame's local storage are allocated eight bytes longer
// than their fields. The element comparison of the bubble sort ~81 -> ~68 instructions, WHILE's
// run_code ~215 -> ~200 an iteration. A FOR body holding a GET keeps its counter and bound (~16
// a lookup) when the GET runs no code: key fields (no key values), not a lookup, ON ERROR numbers
// given in place, its object opened without a name chain; the engine's own signal handlers, which
// its driver's signal release may run, end the program or store no field, and a lock wait only
// asks; the GET stores into its record and the fields' copies, all in the data area, so the
// counter and the bound's fields must be local. An IF on a built-in of no arguments that reads the
// run's state (file_status() = 0) no longer counts as a call that lets signals' work in. The plain
// and kept-counter finders walk their chains with one walker; engine/ stays at 25,722 lines.
// Profile after it (callgrind, self): calls: dec_run 88% (the frame's entry and leave, ~290 a
// pass), c = a + b 27; WHILE: run_code 57% (two programs, ~200 an iteration), dec_run 39%; bubble
// sort: dec_run 57%, the element comparison 19% (~68 a test); money: dec_run 51%, run_code 36%.
// Left: a six-byte store still writes four and two bytes; the call's frame; run_code's entry.
// Later: the keyed read's own steps (Release build of build/bench, callgrind at the fifth round's
// arguments, every program once, millions of instructions before -> after): memory-file GET
// 132.09 -> 126.22 (2.59x -> 2.47x lua5.4's 51.1; ~660 -> ~631 a lookup); every other program
// within 1,000 instructions of its count (FOR-loop sum 123.7, AND/OR 69.4, WHILE 113.7, Collatz
// 273.0, matrix 59.0, bubble sort 68.9, text building 233.3, calls 170.4, money 80.1, SWITCH 74.3;
// extras 150.5 and 177.1); geometric mean 1.009 -> 1.005. Variants, 200,000 lookups each, results
// the same before and after: 100,000 records (keys (i * 7919) % 300007, probed at (i * 13) %
// 300007) 300.3 -> 293.6; the same with GET NEXT after each miss 424.0 -> 425.2 (+0.3%); the
// benchmark's 1,000 records with GET NEXT after each miss 245.2 -> 247.3 (+0.8%: a GET NEXT now
// reaches its body through one call more in each layer, ~15 instructions). What changed: the
// keyed GET of an open object on its index, without key values, the nearest form or a scroll
// list (tested at entry, each a load and a branch) runs in get_record's own body, and every other
// form in a function of its own (get_any), so the keyed read saves and spills less; it opens
// nothing, so the open failures' report is set only by the other forms. The memory file's read
// takes the look-up in the table of a hashed key in line when the read is by key on the index in
// use and the table is made and has entries, and every other read in memfile_read_any (out of
// line). An object keeps the file type entry chosen for its kind, so the driver's choice is one
// test for every kind (was the first entry's test, then the last one chosen). Self per lookup:
// get_record ~220 -> ~199, the memory file's read ~152 -> ~144. Tried and not kept: the current
// level passed down by the engine's GET (-1 a lookup: the load in dec_run and the test cost what
// the call saved); the memory file's read split into by-key and moving reads, each inlined with
// its search (+7 a lookup: the search's registers). Left: the counters (info and procedure, gets
// and reads: ~15 a lookup; the statistics that read them are the engine's), the signal hold and
// release (~14), the handle's look-up (~20), errno and the miss's state bits and list match.
// Later: the memory file's signal hold and handle check (Release build of build/bench, callgrind
// at the fifth round's arguments, every program once, results identical): memory-file GET 121.60
// -> 120.26 million instructions (~608 -> ~601 a lookup); every other program within 200
// instructions. A hold is two adjacent stores (nothing is deferred outside a section, so it has
// nothing to clear); the handle is checked by one unsigned comparison and the missing handle's
// report is cold (one saved register less). Left: the counters, errno, the current level's call.
// Later (this session's four engine rounds merged, no other change; Release build of build/bench,
// callgrind at the fifth round's arguments, every program once, results identical): in millions
// of instructions against lua5.4's, before this session -> after: FOR-loop sum 123.7 (0.90),
// AND/OR 69.4 -> 65.3 (0.95 -> 0.89), WHILE 113.7 -> 104.4 (1.03 -> 0.95), Collatz 273.0 -> 272.7
// (0.99), matrix 59.0 (0.63), bubble sort 68.9 -> 64.5 (1.09 -> 1.02), text building 233.3 -> 232.2
// (0.83), calls 170.4 -> 165.9 (1.05 -> 1.03), money 80.1 -> 74.9 (1.06 -> 0.99), SWITCH 74.3 ->
// 71.9 (0.78 -> 0.75), memory-file GET 132.1 -> 120.3 (2.59 -> 2.35; ~660 -> ~601 a lookup).
// Geometric mean 1.009 -> 0.969 (goal met); extras: built-ins in conditions 150.5 -> 143.8, digit
// sums 177.1 -> 162.9. Goal not met: the GET above 1.5 (~255 a lookup would have to go; the
// interpreter's own statements around it are ~235 of the ~601).
#include <benchmark/benchmark.h>

#include "bench/bench_programs.h"

#include "bench/bench_install.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// A FOR loop whose IF has one condition and a sum (i % 3 <> 1).
const char* const sum_to_4gl = R"tvx(procedure sum_to
parameters n pic 9(9)
returning acc pic 9(15)
local field i pic 9(9)
  set acc = 0
  for i = 1 to n
    if i % 3 <> 1 then
      set acc += i
    end-if
  end-for
end-procedure
)tvx";
const char* const sum_to_lua = R"lua(local n = tonumber(arg[1])
local acc = 0
for i = 1, n do
  if i % 3 ~= 1 then
    acc = acc + i
  end
end
print(string.format('%d', acc))
)lua";

// A FOR loop whose IFs have OR, AND and NOT.
const char* const andor_4gl = R"tvx(procedure andor
parameters n pic 9(9)
returning hits pic 9(9) acc pic 9(15)
local field i pic 9(9)
  set hits = 0
  set acc = 0
  for i = 1 to n
    if i % 3 = 0 or i % 5 = 0 then
      set hits += 1
    end-if
    if i % 7 <> 0 and not (i % 11 = 0) then
      set acc += i
    end-if
  end-for
end-procedure
)tvx";
const char* const andor_lua = R"lua(local n = tonumber(arg[1])
local hits, acc = 0, 0
for i = 1, n do
  if i % 3 == 0 or i % 5 == 0 then
    hits = hits + 1
  end
  if i % 7 ~= 0 and not (i % 11 == 0) then
    acc = acc + i
  end
end
print(string.format('%d', hits))
print(string.format('%d', acc))
)lua";

// A WHILE loop of arithmetic on whole numbers (a congruential generator).
const char* const while_arith_4gl = R"tvx(procedure while_arith
parameters n pic 9(9)
returning x pic 9(9) acc pic 9(15)
local field i pic 9(9)
  set x = 1
  set acc = 0
  set i = 0
  while i < n
    set x = (x * 75 + 74) % 65537
    set acc = acc + x * 3 - x % 7
    set i = i + 1
  end-while
end-procedure
)tvx";
const char* const while_arith_lua = R"lua(local n = tonumber(arg[1])
local x, acc, i = 1, 0, 0
while i < n do
  x = (x * 75 + 74) % 65537
  acc = acc + x * 3 - x % 7
  i = i + 1
end
print(string.format('%d', x))
print(string.format('%d', acc))
)lua";

// Collatz steps: nested WHILE loops whose conditions have AND and OR, an IF and ELSE.
const char* const collatz_4gl = R"tvx(procedure collatz
parameters n pic 9(9)
returning steps pic 9(12) longest pic 9(6)
local field i pic 9(9) v pic 9(15) c pic 9(6)
  set steps = 0
  set longest = 0
  set i = 1
  while i <= n
    set v = i
    set c = 0
    while v <> 1 and (v % 2 = 0 or v > 1)
      if v % 2 = 0 then
        set v = v / 2
      else
        set v = v * 3 + 1
      end-if
      set c += 1
    end-while
    set steps += c
    if c > longest or c = 0 and longest = 0 then
      set longest = c
    end-if
    set i += 1
  end-while
end-procedure
)tvx";
const char* const collatz_lua = R"lua(local n = tonumber(arg[1])
local steps, longest = 0, 0
local i = 1
while i <= n do
  local v = i
  local c = 0
  while v ~= 1 and (v % 2 == 0 or v > 1) do
    if v % 2 == 0 then
      v = v // 2
    else
      v = v * 3 + 1
    end
    c = c + 1
  end
  steps = steps + c
  if c > longest or c == 0 and longest == 0 then
    longest = c
  end
  i = i + 1
end
print(string.format('%d', steps))
print(string.format('%d', longest))
)lua";

// A matrix product on array fields of one-digit elements, three nested FOR loops.
const char* const matrix_4gl = R"tvx(procedure matrix
parameters n pic 9(4)
returning grand pic 9(18)
local field a pic 9 type zoned occurs 22500 times
local field b pic 9 type zoned occurs 22500 times
local field i pic 9(4)
local field j pic 9(4)
local field k pic 9(4)
local field s pic 9(18)
  for i = 0 to n - 1
    for j = 0 to n - 1
      set a[i * n + j + 1] = (i + j) % 10
      set b[i * n + j + 1] = (i * 2 + j) % 10
    end-for
  end-for
  set grand = 0
  for i = 0 to n - 1
    for j = 0 to n - 1
      set s = 0
      for k = 0 to n - 1
        set s += a[i * n + k + 1] * b[k * n + j + 1]
      end-for
      set grand += s
    end-for
  end-for
end-procedure
)tvx";
const char* const matrix_lua = R"lua(local n = tonumber(arg[1])
local a, b = {}, {}
for i = 0, n - 1 do
  for j = 0, n - 1 do
    a[i * n + j + 1] = (i + j) % 10
    b[i * n + j + 1] = (i * 2 + j) % 10
  end
end
local sum = 0
for i = 0, n - 1 do
  for j = 0, n - 1 do
    local s = 0
    for k = 0, n - 1 do
      s = s + a[i * n + k + 1] * b[k * n + j + 1]
    end
    sum = sum + s
  end
end
print(string.format('%d', sum))
)lua";

// A bubble sort over an array field: subscripted reads and stores in nested FOR loops.
const char* const bubble_4gl = R"tvx(procedure bubble
parameters n pic 9(5)
returning sum_all pic 9(15) swaps pic 9(12)
local field a pic 9(9) occurs 3000 times
local field i pic 9(5) j pic 9(5) t pic 9(9) x pic 9(9)
  set x = 12345
  for i = 1 to n
    set x = (x * 1103 + 12345) % 1000003
    set a[i] = x
  end-for
  set swaps = 0
  for i = 1 to n - 1
    for j = 1 to n - i
      if a[j] > a[j + 1] then
        set t = a[j]
        set a[j] = a[j + 1]
        set a[j + 1] = t
        set swaps += 1
      end-if
    end-for
  end-for
  set sum_all = 0
  for i = 1 to n
    set sum_all = sum_all + a[i] * (i % 10)
  end-for
end-procedure
)tvx";
const char* const bubble_lua = R"lua(local n = tonumber(arg[1])
local a = {}
local x = 12345
for i = 1, n do
  x = (x * 1103 + 12345) % 1000003
  a[i] = x
end
local swaps = 0
for i = 1, n - 1 do
  for j = 1, n - i do
    if a[j] > a[j + 1] then
      local t = a[j]
      a[j] = a[j + 1]
      a[j + 1] = t
      swaps = swaps + 1
    end
  end
end
local sum_all = 0
for i = 1, n do
  sum_all = sum_all + a[i] * (i % 10)
end
print(string.format('%d', sum_all))
print(string.format('%d', swaps))
)lua";

// Texts built with concat, str_concat, str, sub_string and str_len.
const char* const texts_4gl = R"tvx(procedure texts
parameters n pic 9(9)
returning length_sum pic 9(12) hits pic 9(9)
local field i pic 9(9) k pic 9(4) t pic x(30) w pic x(30)
  alphabet pic x(26)
  set alphabet = "abcdefghijklmnopqrstuvwxyz"
  set length_sum = 0
  set hits = 0
  for i = 1 to n
    set k = i % 20
    set t = concat("n", str(i % 1000), "-", sub_string(alphabet, k + 1, k + 5))
    set w = str_concat(t, t)
    set length_sum += str_len(w)
    if sub_string(t, 1, 2) = "n1" then
      set hits += 1
    end-if
  end-for
end-procedure
)tvx";
const char* const texts_lua = R"lua(local n = tonumber(arg[1])
local alphabet = 'abcdefghijklmnopqrstuvwxyz'
local length_sum, hits = 0, 0
for i = 1, n do
  local k = i % 20
  local t = 'n' .. tostring(i % 1000) .. '-' .. alphabet:sub(k + 1, k + 5)
  local w = t .. t
  length_sum = length_sum + #w
  if t:sub(1, 2) == 'n1' then
    hits = hits + 1
  end
end
print(string.format('%d', length_sum))
print(string.format('%d', hits))
)lua";

// DO of a procedure with two parameters and one result.
const char* const calls_4gl = R"tvx(procedure calls
parameters n pic 9(9)
returning acc pic 9(15)
local field i pic 9(9)
local field r pic 9(15)
  set acc = 0
  for i = 1 to n
    do add_two parameters i 3 returning r
    set acc += r
  end-for
end-procedure

procedure add_two
parameters a pic 9(9) b pic 9(9)
returning c pic 9(15)
  set c = a + b
end-procedure
)tvx";
const char* const calls_lua = R"lua(local n = tonumber(arg[1])
local function add_two(a, b) return a + b end
local acc = 0
for i = 1, n do
  acc = acc + add_two(i, 3)
end
print(string.format('%d', acc))
)lua";

// Money arithmetic on fields with two decimals (Lua: whole cents).
const char* const amounts_4gl = R"tvx(procedure amounts
parameters n pic 9(9)
returning balance_cents pic s9(15) fee_cents pic 9(15)
local field i pic 9(9) price pic 9(7).99 amount pic s9(11).99
local field balance pic s9(13).99 fees pic 9(11).99
  set balance = 0
  set fees = 0
  for i = 1 to n
    set price = i % 1000 + 0.25
    set amount = price * 3 - 1.10
    if i % 4 = 0 then
      set balance = balance - amount
    else
      set balance = balance + amount
    end-if
    set fees = fees + 0.05
  end-for
  set balance_cents = balance * 100
  set fee_cents = fees * 100
end-procedure
)tvx";
const char* const amounts_lua = R"lua(-- the amounts held as whole cents
local n = tonumber(arg[1])
local balance, fees = 0, 0
for i = 1, n do
  local price = (i % 1000) * 100 + 25
  local amount = price * 3 - 110
  if i % 4 == 0 then
    balance = balance - amount
  else
    balance = balance + amount
  end
  fees = fees + 5
end
print(string.format('%d', balance))
print(string.format('%d', fees))
)lua";

// A SWITCH with single and listed CASEs and an ELSE.
const char* const switch_4gl = R"tvx(procedure switch_days
parameters n pic 9(9)
returning acc pic 9(15) odd pic 9(9)
local field i pic 9(9) d pic 9(2)
  set acc = 0
  set odd = 0
  for i = 1 to n
    set d = i % 9
    switch d
      case 0
        set acc += 7
      case 1 2
        set acc += i % 13
      case 3
        set acc += 2
        set odd += 1
      case 4 5 6
        set acc += d * 3
      else
        set odd += 1
    end-switch
  end-for
end-procedure
)tvx";
const char* const switch_lua = R"lua(local n = tonumber(arg[1])
local acc, odd = 0, 0
for i = 1, n do
  local d = i % 9
  if d == 0 then
    acc = acc + 7
  elseif d == 1 or d == 2 then
    acc = acc + i % 13
  elseif d == 3 then
    acc = acc + 2
    odd = odd + 1
  elseif d == 4 or d == 5 or d == 6 then
    acc = acc + d * 3
  else
    odd = odd + 1
  end
end
print(string.format('%d', acc))
print(string.format('%d', odd))
)lua";

// A GET by key over a memory file of 1,000 records (Lua: a table).
const char* const lookups_4gl = R"tvx(object stock type memory
  record item_no pic 9(6) item_qty pic 9(6) end-record
  key is item_no unique
procedure lookups
parameters n pic 9(9)
returning found pic 9(9) qty_sum pic 9(15)
local field i pic 9(9)
  open stock create
  for i = 1 to 1000
    set item_no = i * 3
    set item_qty = i % 17
    insert stock
  end-for
  set found = 0
  set qty_sum = 0
  for i = 1 to n
    set item_no = i % 3001
    get stock on error 111
    end-on
    if file_status() = 0 then
      set found += 1
      set qty_sum += item_qty
    end-if
  end-for
end-procedure
)tvx";
const char* const lookups_lua = R"lua(local n = tonumber(arg[1])
local stock = {}
for i = 1, 1000 do
  stock[i * 3] = i % 17
end
local found, qty_sum = 0, 0
for i = 1, n do
  local q = stock[i % 3001]
  if q then
    found = found + 1
    qty_sum = qty_sum + q
  end
end
print(string.format('%d', found))
print(string.format('%d', qty_sum))
)lua";

// Two programs of shapes the interpreter was not tuned on, to check that a change serves
// programs beyond the suite's: built-in functions with arguments in an IF and a SET inside a
// WHILE, and digit sums (a WHILE nested in a FOR, a whole division).
const char* const builtins_4gl = R"tvx(procedure bconds
parameters n pic 9(9)
returning hits pic 9(9) acc pic 9(15)
local field i pic 9(9)
  set hits = 0
  set acc = 0
  set i = 0
  while i < n
    set i += 1
    if abs(i % 200 - 100) < 30 or a_and(i, 15) = 3 then
      set hits += 1
    end-if
    set acc += integer(i / 7)
  end-while
end-procedure
)tvx";
const char* const builtins_lua = R"lua(local n = tonumber(arg[1])
local hits, acc = 0, 0
local i = 0
while i < n do
  i = i + 1
  if math.abs(i % 200 - 100) < 30 or (i & 15) == 3 then
    hits = hits + 1
  end
  acc = acc + i // 7
end
print(string.format('%d', hits))
print(string.format('%d', acc))
)lua";
const char* const digits_4gl = R"tvx(procedure digits
parameters n pic 9(9)
returning dsum pic 9(15) steps pic 9(12)
local field i pic 9(9) v pic 9(9)
  set dsum = 0
  set steps = 0
  for i = 1 to n
    set v = i
    while v > 0
      set dsum += v % 10
      set v = (v - v % 10) / 10
      set steps += 1
    end-while
  end-for
end-procedure
)tvx";
const char* const digits_lua = R"lua(local n = tonumber(arg[1])
local dsum, steps = 0, 0
for i = 1, n do
  local v = i
  while v > 0 do
    dsum = dsum + v % 10
    v = (v - v % 10) // 10
    steps = steps + 1
  end
end
print(string.format('%d', dsum))
print(string.format('%d', steps))
)lua";

struct program_case {
    const char* file;   // the ".spl" and ".lua" files' name
    const char* title;
    const char* source_4gl;
    const char* source_lua;
    const char* arg;    // the one parameter both sides take
    bool extra = false; // a check of an unseen shape, left out of the suite's mean
};

const program_case cases[] = {
    {"sum_to", "FOR-loop sum", sum_to_4gl, sum_to_lua, "10000000"},
    {"andor", "AND/OR conditions", andor_4gl, andor_lua, "2000000"},
    {"while_arith", "WHILE arithmetic", while_arith_4gl, while_arith_lua, "3000000"},
    {"collatz", "Collatz steps", collatz_4gl, collatz_lua, "100000"},
    {"matrix", "matrix product", matrix_4gl, matrix_lua, "150"},
    {"bubble", "bubble sort", bubble_4gl, bubble_lua, "2000"},
    {"texts", "text building", texts_4gl, texts_lua, "500000"},
    {"calls", "procedure calls", calls_4gl, calls_lua, "5000000"},
    {"amounts", "money arithmetic", amounts_4gl, amounts_lua, "2000000"},
    {"switch", "SWITCH", switch_4gl, switch_lua, "3000000"},
    {"lookups", "memory-file GET", lookups_4gl, lookups_lua, "1000000"},
    {"bconds", "built-ins (extra)", builtins_4gl, builtins_lua, "2000000", true},
    {"digits", "digit sums (extra)", digits_4gl, digits_lua, "1000000", true}
};
constexpr int CASES = sizeof cases / sizeof cases[0];

program_root& env() {
    static program_root r([] {
        static std::vector<std::string> names;
        std::vector<std::pair<const char*, const char*>> files;
        for (const program_case& c : cases) {
            names.push_back(std::string(c.file) + ".spl");
            names.push_back(std::string(c.file) + ".lua");
        }
        for (int i = 0; i < CASES; ++i) {
            files.emplace_back(names[2 * i].c_str(), cases[i].source_4gl);
            files.emplace_back(names[2 * i + 1].c_str(), cases[i].source_lua);
        }
        return files;
    }());
    return r;
}

// Per program and side: each run's seconds and the results of its last run.
struct side_runs {
    std::vector<double> seconds;
    std::string results;
};
side_runs runs_4gl[CASES], runs_lua[CASES];

// A run's results are kept for the comparison of both sides at the end; they may not be empty.
std::function<bool(const std::string&)> keep(std::string* results) {
    return [results](const std::string& text) {
        *results = text;
        return !text.empty();
    };
}

void run_side(benchmark::State& state, int c, bool lua) {
    const program_case& p = cases[c];
    side_runs& r = lua ? runs_lua[c] : runs_4gl[c];
    std::string command;
    const char* out = lua ? "outlua.txt" : "out4gl.txt";
    if (lua) {
        if (!have_lua(state)) return;
        command = std::string("lua5.4 ") + p.file + ".lua " + p.arg + " > " + out;
    } else {
        if (!env().ok()) {
            state.SkipWithError("tvxcompile failed");
            return;
        }
        command = env().tvxrun(p.file, p.arg, out);
    }
    double s = 0;
    run_timed(state, env(), command, out, keep(&r.results), &s);
    if (s > 0) r.seconds.push_back(s);
}

// The two sides of a program run in turn, one run each, this many times.
constexpr int ROUNDS = 7;

void register_rounds() {
    for (int c = 0; c < CASES; ++c)
        for (int r = 0; r < ROUNDS; ++r)
            for (int lua = 0; lua < 2; ++lua)
                benchmark::RegisterBenchmark((std::string(lua ? "BM_lua_" : "BM_tvxrun_") + cases[c].file).c_str(),
                                             [c, lua](benchmark::State& state) { run_side(state, c, lua); })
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
    int failed = 0, measured = 0, extras = 0;
    double log_sum = 0, extra_log_sum = 0;
    for (int c = 0; c < CASES; ++c) {
        const side_runs &a = runs_4gl[c], &b = runs_lua[c];
        if (a.seconds.empty() || b.seconds.empty()) continue;
        if (a.results != b.results) {
            std::printf("%s: the two programs disagree: tvxrun\n%slua5.4\n%s", cases[c].title, a.results.c_str(),
                        b.results.c_str());
            ++failed;
            continue;
        }
        // Each run's ratio to the other side's run next to it, so that a core's change of speed
        // between rounds does not weigh on one side only; the median of those.
        std::vector<double> q;
        for (size_t r = 0; r < a.seconds.size() && r < b.seconds.size(); ++r) q.push_back(a.seconds[r] / b.seconds[r]);
        auto [lo, hi] = std::minmax_element(q.begin(), q.end());
        double m = median(q);
        if (cases[c].extra) {
            extra_log_sum += std::log(m);
            ++extras;
        } else {
            log_sum += std::log(m);
            ++measured;
        }
        std::printf("%-18s tvxrun / lua5.4 %5.2f (%zu runs in turn, %.2f-%.2f; median times tvxrun %.3f s, "
                    "lua5.4 %.3f s)\n",
                    cases[c].title, m, q.size(), *lo, *hi, median(a.seconds), median(b.seconds));
    }
    if (measured) std::printf("geometric mean of %d ratios: %.2f\n", measured, std::exp(log_sum / measured));
    if (extras)
        std::printf("with the %d extra programs: %.2f\n", extras,
                    std::exp((log_sum + extra_log_sum) / (measured + extras)));
    return failed ? 1 : 0;
}
