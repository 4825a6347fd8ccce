// The decoded form of a loaded operations table: made once when the table is loaded and
// checked, kept beside the read-only image. Each checked operation becomes one fixed-size
// record (what to do, the index of the next record, its operands resolved into field slots,
// constants and branch targets, its offset in the table); a dense map leads from an
// operation's offset to its record, so every caller that runs a chain by offset keeps working.
// Numeric value chains are compiled into trees evaluated on doubles under the rules of
// foundation/num_rules.h, conditions joined by AND and OR into branches between compiled
// comparisons, other expression chains (texts) into steps run in one loop. A record without a
// form of its own carries out its operation by opcode (run_op). Stores go to the fields' areas.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct prog_ctx;
struct dec_table;

// Builds the decoded form of a checked table: operations lists every checked operation with
// the procedure whose frame holds its local fields (0xFFFFFFFF none). Replaces any earlier form.
void dec_build(prog_ctx* t, const std::vector<std::pair<uint32_t, uint32_t>>& operations);
void dec_free(prog_ctx* t);

// Runs from a record: the same result as run_ops.
int dec_run(dec_table* d, uint32_t index);
// Runs a chain from its record when the current table's decoded form has one (true, with
// run_ops's result), else false.
bool dec_run_chain(uint32_t chain, int* result);

// The one number a value chain leaves when it is a compiled numeric chain and the expression
// stack is empty; false (nothing done) otherwise.
bool dec_number(uint32_t chain, double* out);

// The initial local storage of a procedure of the current table (its local size and 8 bytes
// more), or null when the decoded form has none.
const unsigned char* dec_local_image(uint32_t proc);

