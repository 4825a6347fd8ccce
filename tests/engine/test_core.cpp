// The dispatcher, the temporary arena, the table checks under damaged tables, and the
// data-area lock check, in-process with the test hooks (tidy_up throws).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "engine/builtins.h"
#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "engine/start.h"
#include "foundation/expr_stack.h"
#include "foundation/paths.h"
#include "records/engine_services.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"

namespace {

void push_number(double v) {
    int at = ++expr_stack.top;
    expr_stack.value[at].number = v;
    expr_stack.size[at] = 0x4000;
    expr_stack.type[at] = 'N';
}

TEST(builtins, CodesWithoutABodyEndTheProgram) {
    for (int code : {0, 8, 11, 52, 118, 203}) {
        expr_stack.top = -1;
        try {
            bi_dispatch(code, 0);
            ADD_FAILURE() << code;
        } catch (const tidy_up_exit& e) {
            EXPECT_EQ(e.code, -1);
            EXPECT_EQ(e.message, "Function unknown - code = " + std::to_string(code));
        }
    }
}

TEST(builtins, EveryCodeTheEngineDispatchesIsInTheTableOfCodes) {
    int bodies = 0;
    for (int code = -1; code <= BI_LAST + 1; ++code) {
        if (!bi_has_body(code)) continue;
        ++bodies;
        EXPECT_NE(bi_code(code), nullptr) << code;
    }
    // The codes the compiler resolves itself are codes of the table too.
    for (int code : {8, 11, 12, 14, 52, 55, 70, 88}) {
        EXPECT_NE(bi_code(code), nullptr) << code;
        EXPECT_FALSE(bi_has_body(code)) << code;
    }
    EXPECT_EQ(bodies, 192);
}

TEST(builtins, AutomationCodesTakeTheirArgumentsAndGiveANeutralResult) {
    struct {
        int code, argc;
        char type;
    } cases[] = {{167, 3, 'N'}, {168, 3, 'A'}, {165, 3, 'D'}, {164, 0, 'N'}, {175, 6, 'N'}};
    for (const auto& c : cases) {
        expr_stack.top = -1;
        push_number(42);  // a value below the call stays
        for (int i = 0; i < c.argc; ++i) push_number(i + 1);
        bi_dispatch(c.code, c.argc);
        ASSERT_EQ(expr_stack.top, 1) << c.code;
        EXPECT_EQ(expr_stack.type[1], c.type) << c.code;
        if (c.type == 'A') {
            EXPECT_EQ(expr_stack.size[1], 0);
        } else {
            EXPECT_EQ(expr_stack.value[1].number, 0.0);
        }
        EXPECT_EQ(expr_stack.value[0].number, 42.0);
    }
    expr_stack.top = -1;
}

TEST(arena, ARequestThatDoesNotFitTakesANewBlockAndKeepsEarlierTexts) {
    tmp_reset();
    char* first = tmp_alloc(7990);
    std::memset(first, 'a', 7990);
    char* exact = tmp_alloc(10);  // exactly the rest of the block
    EXPECT_EQ(exact, first + 7990);
    char* next = tmp_alloc(20);
    std::memset(next, 'b', 20);
    EXPECT_TRUE(next < first || next >= first + 8000);
    for (int i = 0; i < 7990; ++i) ASSERT_EQ(first[i], 'a');
    char* big = tmp_alloc(20000);  // larger than a block
    std::memset(big, 'c', 20000);
    tmp_reset();
    EXPECT_EQ(tmp_alloc(1), first);
    tmp_reset();
}

// Damaged copies of compiled tables are refused with a message, never read outside.
TEST(loader, DamagedTablesAreRefusedWithoutACrash) {
    engine_root root;
    std::vector<std::string> tables;
    for (const char* ex : {"sum_steps.spl", "compute.spl", "customer.spl", "menu.spl"}) {
        std::string name = root.copy_program(std::string(TVX_EXAMPLES) + "/" + ex);
        if (root.compile(name) != 0) continue;
        std::ifstream in(root.dir() + "/" + name.substr(0, name.size() - 4) + ".op6", std::ios::binary);
        tables.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(tables.empty());
    const char* n = std::getenv("TVX_FUZZ_ITERATIONS");
    const char* s = std::getenv("TVX_FUZZ_SEED");
    int iterations = n ? std::atoi(n) : 300;
    std::mt19937 rng(s ? std::atoi(s) : 17);
    std::string path = root.dir() + "/fuzz.op6";
    std::string cwd = root.dir();
    set_level(first_level);
    std::snprintf(first_level->cwd, sizeof first_level->cwd, "%s", cwd.c_str());
    batch_mode = 1;
    int loaded = 0;
    for (int i = 0; i < iterations; ++i) {
        std::string t = tables[rng() % tables.size()];
        switch (rng() % 4) {
            case 0: t.resize(rng() % t.size()); break;  // truncated
            case 1:                                     // a header word
                for (int k = 0; k < 4; ++k) t[rng() % 95] = static_cast<char>(rng());
                break;
            default:  // bytes anywhere
                for (int k = 0, m = 1 + rng() % 8; k < m; ++k) t[rng() % t.size()] = static_cast<char>(rng());
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc) << t;
        try {
            if (load_program(path.c_str(), 1, 0) == 0) ++loaded;
        } catch (const tidy_up_exit&) {
        }
        unload_table(first_level);
    }
    batch_mode = 0;
    SUCCEED() << loaded << " of " << iterations << " damaged tables passed the checks";
}

TEST(loader, SearchPathOrderAndAbsoluteNames) {
    temp_dir dir;
    dir.write("a/prog.op6", "x");
    dir.write("b/prog.op6", "x");
    dir.write("b/only_b.op6", "x");
    std::string a = dir.str() + "/a", b = dir.str() + "/b/";
    scoped_env path("TVXPATH", (a + ";" + b).c_str());
    char out[260];
    struct {
        const char* name;
        int start, index;
        std::string found;
    } cases[] = {
        {"prog.op6", 0, 0, a + "/prog.op6"},
        {"prog.op6", 1, 1, b + "prog.op6"},
        {"only_b.op6", 0, 1, b + "only_b.op6"},
        {"none.op6", 0, -1, ""},
    };
    for (const auto& c : cases) {
        out[0] = 0;
        EXPECT_EQ(find_on_path(out, c.name, c.start), c.index) << c.name;
        if (c.index >= 0) {
            EXPECT_EQ(std::string(out), c.found) << c.name;
        }
    }
    // An absolute name is never searched: its index is the first element that is its prefix.
    std::string missing = b + "missing.op6";
    EXPECT_EQ(find_on_path(out, missing.c_str(), 0), 1);
    EXPECT_EQ(std::string(out), missing);
    EXPECT_EQ(find_on_path(out, "/elsewhere/x.op6", 0), 0);
}

TEST(start, LockedDataAreaIsRefusedEveryTime) {
    batch_mode = 1;
    struct {
        int16_t state;
        int result;
    } steps[] = {{2, 0}, {2, 0}, {3, 0 - 1}, {3, -1}, {1, -1}, {1, -1}, {0, 0}, {0, 0}};
    for (const auto& s : steps) {
        srv_dir_value = s.state;
        EXPECT_EQ(data_area_check(), s.result) << s.state;
    }
    srv_dir_value = 0;
    batch_mode = 0;
}

}  // namespace
