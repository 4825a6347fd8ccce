// An expression item of a SELECT whose value is one of its aggregates, for tests and benchmarks
// that build SELECT descriptions by hand and play the compiled chains with functions.
#pragma once

#include "records/select.h"
#include "tests/support/select_builder.h"

#include <cstdint>
#include <functional>
#include <string>

// The item `field` of select sd, value of aggregate `function` (of `size`) over the selected
// field argument_entry (none when 0). chain gives a chain offset that runs a function.
inline uint32_t aggregate_item(select_builder& sb, uint32_t sd, const std::string& field, int function,
                               uint16_t size, uint32_t argument_entry,
                               const std::function<uint32_t(std::function<int()>)>& chain) {
    uint32_t arg = argument_entry ? chain([argument_entry] {
        push_sel_field(argument_entry, 0);
        return 0;
    })
                                  : 0;
    uint32_t a = sb.aggregate(sd, function, size, arg);
    uint32_t e = sb.field(sd, field, 0, 0x0001 | 0x0004);
    sb.expression(e, chain([a] {
        push_aggr(a);
        return 0;
    }));
    return e;
}
