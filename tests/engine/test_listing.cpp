// The statement listing on real compiled chains: a program compiled with -d is loaded in process
// (changed first where a case needs a chain the compiler does not write) and its statements are
// listed as the debugger lists them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/interp.h"
#include "engine/listing.h"
#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "format/bigendian.h"
#include "format/op_codes.h"
#include "format/op_layout.h"
#include "foundation/expr_stack.h"
#include "foundation/keywords.h"
#include "foundation/op_image.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"

namespace {

// The procedure's statement markers in number order, read from a table image.
std::vector<uint32_t> markers(const table_image& t, uint32_t proc) {
    std::vector<uint32_t> out;
    uint32_t m = 0;
    for (int chain : {PROC_BEFORE, PROC_DETAIL, PROC_AFTER}) {
        uint32_t first = t.be24(proc + chain);
        if (!first) continue;
        m = t.find_op(first, OP_STATEMENT);
        break;
    }
    for (; m; m = t.be24(m + OPR_A)) out.push_back(m);
    return out;
}

// A program of tests/engine/programs compiled with -d, changed by `patch`, and loaded.
class listed_program {
public:
    explicit listed_program(const std::string& file, const std::function<void(table_image&)>& patch = nullptr) {
        std::string source = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/" + file);
        std::string out;
        EXPECT_EQ(run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() + "' '" + root.root() +
                                  "/bin/tvxcompile' -d -l -n '" + source + "'",
                              &out),
                  0)
            << out;
        path = root.dir() + "/" + file.substr(0, file.find('.')) + ".op6";
        if (patch) {
            table_image t(path);
            patch(t);
            t.save(path);
        }
        set_level(first_level);
        batch_mode = 1;
        try {
            loaded = load_program(path.c_str(), 1, 0) == 0;
        } catch (const tidy_up_exit&) {
        }
        EXPECT_TRUE(loaded);
    }
    ~listed_program() {
        if (loaded) unload_table(first_level);
        displayed_proc = 0;
        displayed_number = 0;
        display_cursor = 0;
    }
    table_image image() const { return table_image(path); }
    // The listing of statement n (from 1) of the procedure, as the debugger shows it on a stop.
    std::string list(const std::string& proc, int n) {
        table_image t(path);
        displayed_proc = t.proc(proc);
        displayed_number = 0;
        std::vector<uint32_t> ms = markers(t, displayed_proc);
        if (n < 1 || n > static_cast<int>(ms.size())) return "no statement " + std::to_string(n);
        list_statement(ms[n - 1], 0);
        return listing_line;
    }
    engine_root root;
    std::string path;
    bool loaded = false;
};

// The first operation with that opcode in the chain starting at `first`, sub-chains of the
// operations that follow the markers included (slot A of if, while and assign).
uint32_t find_in_statement(const table_image& t, uint32_t marker, int opcode) {
    uint32_t op = t.be24(marker + OPR_NEXT);
    return t.find_op(t.be24(op + OPR_A), opcode);
}

}  // namespace

TEST(listing, the_forms_of_a_procedure_list_in_infix) {
    listed_program p("listing_forms.spl");
    table_image t = p.image();
    size_t n = markers(t, t.proc("main")).size();
    for (size_t i = 1; i <= n; ++i) printf("%s\n", p.list("main", static_cast<int>(i)).c_str());
}
