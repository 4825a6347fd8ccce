// Operations tables loaded by the engine in this process: the load check for tests that damage
// tables, and a program of the test folder compiled and loaded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "tests/engine/engine_run.h"
#include "tests/support/support.h"

// Writes the table to path and loads it as a first level would, then unloads it again: whether
// the load check accepted it (a fatal end of the load counts as refused).
inline bool passes_load_check(const std::string& path, const std::string& table) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << table;
    int accepted = -1;
    try {
        accepted = load_program(path.c_str(), 1, 0);
    } catch (const tidy_up_exit&) {
    }
    unload_table(first_level);
    return accepted == 0;
}

// Compiles the program (a path under this test folder) in the root and loads its table in this
// process at the first level: the table's path, or empty (with a failure) when either failed.
inline std::string load_in_process(engine_root& root, const std::string& source) {
    if (!root.compiled_test_program(source)) return "";
    std::string path = root.dir() + "/" + std::filesystem::path(source).stem().string() + ".op6";
    set_level(first_level);
    if (load_program(path.c_str(), 1, 0) != 0) {
        ADD_FAILURE() << path << " does not load";
        return "";
    }
    return path;
}

// The operations of a chain of the loaded table, in order.
inline std::vector<uint32_t> loaded_chain(uint32_t first) {
    std::vector<uint32_t> ops;
    for (uint32_t o = first; o; o = get_be24(op_table_base + o + OPR_NEXT)) ops.push_back(o);
    return ops;
}
