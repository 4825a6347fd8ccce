// The engine's side of a request server: the loader entry and the OUT values of a procedure.
#include "engine/server.h"

#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/operands.h"
#include "engine/prog_ctx.h"
#include "engine/start.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/op_image.h"
#include "foundation/value.h"

// Turns the result fields of a finished procedure into text and hands them to the installed
// server. server_return_params collects the texts that each_result_text yields element by element,
// then passes them on as one array. The walk empties the shared expression stack and switches the
// current frame, so it must not run in the middle of evaluating an expression.
const engine_server* engine_as_server = nullptr;

int engine_load(const char* program) { return load_program(program, 0, 1); }

void each_result_text(uint32_t proc, proc_frame* frame, bool whole,
                      const std::function<bool(const unsigned char* f, int element, int occurs, const char* text)>& fn) {
    const unsigned char* ops = op_table_base;
    proc_frame* saved = cur_frame;
    cur_frame = frame;
    bool more = true;
    for (uint32_t n = get_be24(ops + proc + PROC_RETURNS); n && more; n = get_be24(ops + n + PARAM_NEXT)) {
        uint32_t fld = get_be24(ops + n + PARAM_FIELD);
        const unsigned char* f = ops + fld;
        int occurs = get_u16(f + FD_OCCURS);
        if (occurs < 1) occurs = 1;
        uint16_t size = get_u16(f + FD_SIZEWORD) & 0x7FFF;
        // Whole: room for all of the value, so that the server sees how long it is.
        std::vector<char> text(size_t(whole ? get_u16(f + FD_ELEMENT) : 0) + 1124);
        for (int i = 0; i < occurs && more; ++i) {
            // Subscripts count from 1, and 0 stands for a field without occurrences: with occurs 3
            // the elements 0, 1 and 2 are fetched as 1, 2 and 3, a single field as 0.
            unsigned char* src = field_addr_sub(nullptr, fld, nullptr, 0, occurs > 1 ? i + 1 : 0);
            expr_stack.top = -1;
            expr_push(src, size, f[FD_TYPE]);
            stack_to_text(text.data(), text.size(), fld_is_number(size) ? fld_decimals(size) : -1);
            more = fn(f, i, occurs, text.data());
        }
    }
    curr_sub = 0;
    cur_frame = saved;
}

void server_return_params(uint32_t proc, proc_frame* frame) {
    std::vector<std::string> texts;
    std::vector<engine_out_value> values;
    each_result_text(proc, frame, true, [&](const unsigned char* f, int element, int occurs, const char* text) {
        uint32_t column = get_be24(f + FD_COLUMN);
        const char* name = reinterpret_cast<const char*>(op_table_base + (column ? column : get_be24(f + FD_NAME)));
        texts.emplace_back(text);
        values.push_back({name, element, occurs, nullptr});
        return true;
    });
    // The pointers are taken after the walk, because a growing texts vector moves its strings, and
    // a short string may keep its characters inside the object that moves.
    for (size_t i = 0; i < values.size(); ++i) values[i].text = texts[i].c_str();
    engine_as_server->returned(values.data(), int(values.size()));
}
