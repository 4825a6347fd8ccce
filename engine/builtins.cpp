// The built-in dispatcher and the temporary text arena.
#include "engine/builtins.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/expr_stack.h"
#include "foundation/hooks.h"

namespace {

constexpr size_t ARENA_BLOCK = 8000;

struct arena_block {
    char* bytes;
    size_t size;
};

char first_block[ARENA_BLOCK];
// Blocks taken when a request did not fit: a text still in use is never overwritten before
// the next reset.
std::vector<arena_block> extra_blocks;
char* block = first_block;
size_t block_size = ARENA_BLOCK;
size_t position = 0;

const char empty_text[1] = "";

bool is_ole(int code) { return code >= BI_OLE_FIRST && code <= BI_OLE_LAST; }

// Codes in the table that never reach the engine as a call.
constexpr int no_body[] = {8, 11, 12, 14, 52, 55, 70, 88};  // average char col_no count max min row_no sum

// The routine of every code that has one, found once through the families.
inline bi_fn routine_of(int code) {
    static const auto routes = [] {
        std::array<bi_fn, BI_LAST + 1> fn{};
        for (int c = 1; c <= BI_LAST; ++c) fn[c] = bi_has_body(c) && !is_ole(c) ? bi_family(c) : nullptr;
        return fn;
    }();
    return code >= 1 && code <= BI_LAST ? routes[code] : nullptr;
}

}  // namespace

bi_fn bi_routine(int code) { return routine_of(code); }

char* tmp_alloc(size_t length) {
    if (position + length > block_size) {
        size_t size = length > ARENA_BLOCK ? length : ARENA_BLOCK;
        char* bytes = static_cast<char*>(std::malloc(size));
        if (!bytes) fatal_error("Could not allocate memory");
        extra_blocks.push_back({bytes, size});
        block = bytes;
        block_size = size;
        position = 0;
    }
    char* p = block + position;
    position += length;
    tmp_served += length;
    return p;
}

size_t tmp_served = 0;

void tmp_release() {
    expr_forget_long_texts();  // their bytes are about to be used again
    for (arena_block& b : extra_blocks) std::free(b.bytes);
    extra_blocks.clear();
    block = first_block;
    block_size = ARENA_BLOCK;
    position = 0;
    tmp_served = 0;
}

size_t tmp_in_use() { return tmp_served; }

bool bi_has_body(int code) {
    if (!bi_code(code)) return false;
    for (int c : no_body)
        if (c == code) return false;
    return true;
}

void bi_neutral_result(int code, int argc) {
    const bi_entry& e = builtin_codes[code];
    expr_stack.top -= argc;
    if (expr_stack.top + 1 >= EXPR_STACK_SIZE) ops_stack_overflow();
    int at = ++expr_stack.top;
    if (e.result == 'A' || e.result == 'S') {
        expr_stack.value[at].text = empty_text;
        expr_stack.size[at] = 0;
        expr_stack.type[at] = static_cast<uint16_t>(e.result);
    } else {
        expr_stack.value[at].number = 0.0;
        expr_stack.size[at] = 0x4000;
        expr_stack.type[at] = static_cast<uint16_t>(e.result ? e.result : 'N');
    }
}

void bi_dispatch(int code, int argc) {
    bi_fn f = routine_of(code);
    // A code without a body ends the program, and so does one of a family whose routines are not
    // built yet: a made-up 0 or empty text would be taken for the function's answer.
    if (!f && !(bi_has_body(code) && is_ole(code))) fatal_error("Function unknown - code = %d", code);
    if (argc > expr_stack.top + 1) argc = expr_stack.top + 1;
    if (f) f(code, argc);
    else bi_neutral_result(code, argc);  // nothing is automated in this engine: a neutral result stands in
}
