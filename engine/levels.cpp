// The current table context and level, and the switch between tables.
#include "engine/prog_ctx.h"
#include "files/desc_base.h"
#include "foundation/op_image.h"

namespace {
// The process's first program level: current from the start, so that the object layer always
// has a level; the engine's start-up fills it.
prog_ctx start_level;
}  // namespace

prog_ctx* first_level = &start_level;
prog_ctx* current_level = &start_level;
prog_ctx* cur_prog = &start_level;
proc_frame* cur_frame = nullptr;
const char* stmt_name = nullptr;
int opt_no_index_check = 0;

void set_level(prog_ctx* ctx) {
    current_level = ctx;
    if (!ctx) {
        cur_prog = nullptr;
        cur_frame = nullptr;
        return;
    }
    cur_prog = ctx->level ? ctx->level : ctx;
    op_table_base = ctx->ops;
    data_base = ctx->data;
    cur_frame = cur_prog->stack;
}
