// Compiler tests that compile in this process, without a dictionary, and read the records the
// run built from its operation area (no table is written).
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "compiler/program.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "tests/frontend/front_fixture.h"

class in_process_compile : public front_test {
protected:
    void SetUp() override {
        front_test::SetUp();
        saved_ = copts;
        copts = compile_options{};
        copts.line_mode = copts.no_dict = true;
    }
    void TearDown() override {
        copts = saved_;
        front_test::TearDown();
    }
    // Compiles the source: its diagnostic lines, without the file name and line.
    std::vector<std::string> compile(const std::string& text) {
        source(text);
        compile_program();
        std::vector<std::string> out;
        for (const std::string& l : diag_lines()) {
            size_t at = l.find(": ");  // after the file name and line
            if (at == std::string::npos) at = l.find(", ");  // after the file name alone
            out.push_back(at == std::string::npos ? l : l.substr(at + 2));
        }
        return out;
    }
    // Compiles the source, which must give the diagnostics expected: the operations of p's DETAIL.
    std::vector<uint32_t> detail_of(const std::string& text, const std::vector<std::string>& expected = {}) {
        EXPECT_EQ(compile(text), expected);
        return detail("p");
    }
    static uint32_t be24(uint32_t off, int pos) { return get_be24(op_addr(off) + pos); }
    static uint16_t be16(uint32_t off, int pos) { return static_cast<uint16_t>(get_be16(op_addr(off) + pos)); }
    static int opcode(uint32_t off) { return op_addr(off)[OPR_OPCODE]; }
    // The record of a chain (first, link at next_pos) whose name (at name_pos) is name; 0 when none.
    static uint32_t named(uint32_t first, int next_pos, int name_pos, const char* name) {
        for (uint32_t off = first; off; off = be24(off, next_pos))
            if (be24(off, name_pos) && std::strcmp(reinterpret_cast<const char*>(op_addr(be24(off, name_pos))), name) == 0)
                return off;
        return 0;
    }
    // The operations of a chain, in order (at most 1000).
    static std::vector<uint32_t> chain(uint32_t first) {
        std::vector<uint32_t> ops;
        for (uint32_t off = first; off && ops.size() < 1000; off = be24(off, OPR_NEXT)) ops.push_back(off);
        return ops;
    }
    // The detail operations of the procedure entry.
    static std::vector<uint32_t> detail(const char* entry) {
        return chain(be24(named(get_be24(op_area() + OPH_PROCS), PROC_NEXT, PROC_NAME, entry), PROC_DETAIL));
    }

private:
    compile_options saved_;
};
