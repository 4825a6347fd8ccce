// Compiled tables changed after compilation, run by the real engine: arrays that do not fit
// their parameters, and operations that this engine does not serve.
#include <gtest/gtest.h>

#include <functional>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"

namespace {

std::string program_file(const std::string& name) { return std::string(TVX_TEST_DATA) + "/programs/" + name; }

struct patch_case {
    const char* what;
    std::function<void(table_image&)> patch;
    int status;
    const char* params;  // the -p file
    std::string logged;  // what error.log must hold; empty: nothing
};

// Compiles the program, applies each patch to a copy of its table and runs the copy.
void run_patched(const char* source, const std::vector<patch_case>& cases) {
    engine_root root;
    std::string name = root.copy_program(program_file(source));
    ASSERT_EQ(root.compile(name), 0);
    std::string base = name.substr(0, name.size() - 4);
    for (const patch_case& c : cases) {
        table_image t(root.dir() + "/" + base + ".op6");
        c.patch(t);
        t.save(root.dir() + "/patched.op6");
        std::string before = root.error_log();
        run_result r = root.run("patched", {});
        std::string log = root.error_log().substr(before.size());
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.output;
        EXPECT_EQ(r.params, c.params) << c.what;
        if (!c.logged.empty()) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
        } else {
            EXPECT_EQ(log, "") << c.what;
        }
    }
}

// The occurrence count of a local field.
std::function<void(table_image&)> occurs(const char* proc, const char* field, int n) {
    return [=](table_image& t) { t.put16(t.local_field(t.proc(proc), field) + FD_OCCURS, n); };
}

TEST(array_parameters, ArraysThatDoNotFitEndWithTheInternalErrors) {
    run_patched("triple.spl",
                {
                    {"as compiled", [](table_image&) {}, 0, "12\n", ""},
                    {"argument of another length", occurs("main", "v", 2), 255, "",
                     "***  MISCELLANEOUS ERROR  ***\nInternal error 2 in load_params\n"},
                    {"argument that is no plain field",
                     [](table_image& t) {
                         uint32_t arg = t.be24(t.be24(t.detail_op("main", OP_DO_PARAMS) + OPR_D) + ARGN_CHAIN);
                         t.byte(arg + OPR_OPCODE) = OP_EVAL;
                         t.put24(arg + OPR_A, 0);
                     },
                     255, "", "***  MISCELLANEOUS ERROR  ***\nInternal error 1 in load_params\n"},
                    {"result into an array of another length", occurs("main", "w", 2), 255, "",
                     "***  MISCELLANEOUS ERROR  ***\nInternal error 1 in return_params\n"},
                    {"single result into a whole array", occurs("triple", "y", 1), 255, "",
                     "***  MISCELLANEOUS ERROR  ***\nInternal error 2 in return_params\n"},
                });
}

// Replaces the middle statement of placeholder.spl by an operation with these operands; its
// successor stays.
std::function<void(table_image&)> replace_middle(int opcode, uint32_t a = 0, uint32_t w = 0, uint32_t b = 0,
                                                 uint32_t c = 0) {
    return [=](table_image& t) {
        std::vector<uint32_t> ops = t.chain(t.be24(t.proc("main") + PROC_DETAIL));
        uint32_t op = ops.at(1);
        for (int i = OPR_A; i < OPR_D + 3; ++i) t.byte(op + i) = 0;
        t.byte(op + OPR_OPCODE) = static_cast<unsigned char>(opcode);
        t.put24(op + OPR_A, a);
        t.put16(op + OPR_W, w);
        t.put24(op + OPR_B, b);
        t.put24(op + OPR_C, c);
    };
}

// Each operation of the screen run time either does its work or, where that work is not
// built yet, ends the program: none is passed over.
TEST(interpreter, ScreenOperationsAreServedOrEndTheProgram) {
    auto third = [](table_image& t) { return t.chain(t.be24(t.proc("main") + PROC_DETAIL)).at(2); };
    run_patched("placeholder.spl",
                {
                    {"as compiled", [](table_image&) {}, 0, "1\n1\n", ""},
                    {"pause", replace_middle(OP_PAUSE), 0, "1\n1\n", ""},
                    {"box round the window", replace_middle(OP_BOX, 0, 1), 0, "1\n1\n", ""},
                    {"box character", replace_middle(OP_BOX_CHAR, 1, 0, 2, 3), 0, "1\n1\n", ""},
                    // Its operands are evaluated: a character computed by the last statement's chain.
                    {"box character evaluated",
                     [&](table_image& t) { replace_middle(OP_BOX_CHAR, 1, 0, 2, NUM_CHAIN_BIT | third(t))(t); }, 0,
                     "1\n2\n", ""},
                    {"reselect without a query", replace_middle(OP_RESELECT), 0, "1\n1\n", ""},
                    // CLEAR DATA (no operands) empties the screen's fields and goes on.
                    {"clear data", replace_middle(OP_CLEAR), 0, "1\n1\n", ""},
                    // REFRESH of the whole screen shows it again: its data pass runs the chain's
                    // statements once more.
                    {"refresh", replace_middle(OP_REFRESH), 0, "1\n2\n", ""},
                    // A picture without a position shows nothing and goes on.
                    {"image", replace_middle(OP_IMAGE), 0, "1\n1\n", ""},
                    // RE-ENTER is served: execution goes on after the operation it names (here
                    // itself), at the statement after it.
                    {"re-enter",
                     [&](table_image& t) {
                         uint32_t middle = t.chain(t.be24(t.proc("main") + PROC_DETAIL)).at(1);
                         replace_middle(OP_RE_ENTER, 0, 0, middle)(t);
                     },
                     0, "1\n1\n", ""},
                });
}

}  // namespace
