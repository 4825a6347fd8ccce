// Compiling small sources with the real tvxcompile and reading the table it wrote: entries by
// name, operations of a chain, and list nodes, through the shared record layouts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "format/op_codes.h"
#include "format/op_file.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "tests/compiler/compile_run.h"
#include "tests/compiler/table_reader.h"
#include "tests/support/lines_of.h"

// A small source (or the part of one a test puts in its place) and the diagnostics it gives,
// without file and line, in order.
struct diagnostic_case {
    const char* what;
    std::string source;
    std::vector<std::string> expect;
};
// The same where the source itself names the case.
struct source_case {
    std::string source;
    std::vector<std::string> expect;
};

class compiled_table : public ::testing::Test, protected table_reader {
protected:
    temp_dir dir;
    run_result result;

    // Compiles the source as prog.spl in line mode; true when a table was written and read.
    bool compile(const std::string& source, const std::string& options = "-l -n") {
        dir.write("prog.spl", source);
        std::remove((dir.str() + "/prog.op6").c_str());
        result = run_compiler(dir.str(), options + " prog.spl");
        image = op_table_image{};
        return op_file_read((dir.str() + "/prog.op6").c_str(), image) == OPFILE_OK;
    }
    uint32_t entry(const std::string& name) const { return find_in(header(OPH_PROCS), PROC_NEXT, PROC_NAME, name); }
    uint32_t field(const std::string& name) const { return find_in(header(OPH_FIELDS), FD_NEXT, FD_NAME, name); }
    uint32_t local(uint32_t e, const std::string& name) const { return find_in(be24(e, PROC_LOCALS), FD_NEXT, FD_NAME, name); }
    uint32_t mode(const std::string& name) const { return find_in(header(OPH_MODES), MODE_NEXT, MODE_NAME, name); }

    // Compiles the source as compile() does; it must give no diagnostic.
    bool compile_clean(const std::string& source) {
        bool ok = compile(source);
        EXPECT_EQ(diagnostics(), std::vector<std::string>{}) << result.output;
        return ok;
    }

    int opcode(uint32_t op) const { return at(op)[OPR_OPCODE]; }
    // The kind letter and text of a one-operation chain that pushes a text item, "?" otherwise.
    std::string item_text(uint32_t chain) const { return chain && be24(chain, OPR_NEXT) ? "?" : pushed_item(chain); }
    // The operations of the procedure's DETAIL chain.
    std::vector<uint32_t> detail(const std::string& name = "p") const { return chain(be24(entry(name), PROC_DETAIL)); }
    // Compiles the source and gives the operations of p's DETAIL chain; none, with the
    // compiler's output as a failure, when it did not compile.
    std::vector<uint32_t> detail_of(const std::string& source) {
        if (!compile(source)) {
            ADD_FAILURE() << result.output;
            return {};
        }
        return detail();
    }

    // The operations of a chain, in order.
    std::vector<uint32_t> chain(uint32_t first) const {
        std::vector<uint32_t> ops;
        for (uint32_t off = first; off && ops.size() < 10000; off = be24(off, OPR_NEXT)) ops.push_back(off);
        return ops;
    }
    // The operations of a chain with the given opcode, in order.
    std::vector<uint32_t> ops_in(uint32_t first, int code) const {
        std::vector<uint32_t> out;
        for (uint32_t op : chain(first))
            if (opcode(op) == code) out.push_back(op);
        return out;
    }
    std::vector<int> opcodes(uint32_t first) const {
        std::vector<int> codes;
        for (uint32_t off : chain(first)) codes.push_back(at(off)[OPR_OPCODE]);
        return codes;
    }
    // The nodes of a list linked through bytes 0-2.
    std::vector<uint32_t> nodes(uint32_t first) const {
        std::vector<uint32_t> out;
        for (uint32_t off = first; off && out.size() < 10000; off = be24(off, NODE_NEXT)) out.push_back(off);
        return out;
    }
    // The names of the modes of an entry's mode list.
    std::vector<std::string> mode_names(uint32_t e) const {
        std::vector<std::string> names;
        for (uint32_t n : nodes(be24(e, PROC_MODES))) names.push_back(text(be24(be24(n, MREF_MODE), MODE_NAME)));
        return names;
    }
    // The diagnostic lines of the last compile (without the file headings and summary).
    std::vector<std::string> diagnostics() const {
        std::vector<std::string> lines;
        std::string text;
        for (const std::string& line : lines_of(result.output))
            if (prog_diagnostic(line, &text)) lines.push_back(text);
        return lines;
    }
    // The diagnostics without the INFO lines (about unreferenced fields and routines).
    std::vector<std::string> significant() const {
        std::vector<std::string> lines;
        for (const std::string& l : diagnostics())
            if (l.rfind("INFO", 0) != 0) lines.push_back(l);
        return lines;
    }
    // Compiles each case (compile_one makes and compiles the whole source from the case's) and
    // compares the diagnostics with the case's, INFO lines left out unless with_info.
    template <class Cases, class F> void expect_diagnostics(const Cases& cases, F compile_one, bool with_info = true) {
        for (const auto& c : cases) {
            SCOPED_TRACE(case_name(c));
            compile_one(c.source);
            EXPECT_EQ(with_info ? diagnostics() : significant(), c.expect) << result.output;
        }
    }
    static std::string case_name(const diagnostic_case& c) { return c.what; }
    static std::string case_name(const source_case& c) { return c.source; }
};
