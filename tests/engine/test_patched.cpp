// Compiled tables changed after compilation, run by the real engine: arrays that do not fit
// their parameters, and operations that this engine does not serve.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "format/op_codes.h"
#include "format/op_layout.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"

namespace {

struct patch_case {
    const char* what;
    std::function<void(table_image&)> patch;
    int status;
    const char* params;  // the -p file
    std::string logged;  // what error.log must hold; empty: nothing
    std::string shown = "";  // what the output must hold
};

// Applies each patch to a copy of the compiled table base.op6 and runs the copy.
void run_cases(engine_root& root, const std::string& base, const std::vector<patch_case>& cases) {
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
        EXPECT_NE(r.output.find(c.shown), std::string::npos) << c.what << "\n" << r.output;
        for (const char* sign : {"AddressSanitizer", "runtime error:"})
            EXPECT_EQ(r.output.find(sign), std::string::npos) << c.what << "\n" << r.output;
    }
}

// Compiles the program, applies each patch to a copy of its table and runs the copy.
void run_patched(const char* source, const std::vector<patch_case>& cases) {
    engine_root root;
    std::string name = root.copy_test_program(std::string("programs/") + source);
    ASSERT_EQ(root.compile(name), 0);
    run_cases(root, name.substr(0, name.size() - 4), cases);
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

// A whole array filled with one value, and IF_THEN_ELSE alone and above another value. Its
// value chains damaged so that they leave nothing on the stack: the program ends with the
// operations-table error instead of reading below the stack or taking the value under it.
TEST(interpreter, ValueChainsThatLeaveNothingEndTheProgram) {
    engine_root root;
    std::ofstream(root.dir() + "/chosen.spl") << "procedure main\n"
                                                 "returning head pic 9(3) tail pic 9(3) pick pic 9(3) added pic 9(3)\n"
                                                 "local field arr pic 9(3) occurs 3 times\n"
                                                 "  set arr = 7\n"
                                                 "  set head = arr[1]\n"
                                                 "  set tail = arr[3]\n"
                                                 "  set pick = if_then_else(arr[2] = 7 5 6)\n"
                                                 "  set added = 100 + if_then_else(arr[2] = 8 5 6)\n"
                                                 "end-procedure\n";
    ASSERT_EQ(root.compile("chosen.spl"), 0);
    auto statement = [](table_image& t, size_t i) { return t.chain(t.be24(t.proc("main") + PROC_DETAIL)).at(i); };
    // The IF_THEN_ELSE of the i-th statement.
    auto choose = [&](table_image& t, size_t i) { return t.find_op(t.be24(statement(t, i) + OPR_A), OP_CHOOSE); };
    const char* ended = "Internal error in operations table - aborting";
    run_cases(root, "chosen",
              {
                  {"as compiled", [](table_image&) {}, 0, "7\n7\n5\n106\n", ""},
                  {"array filled from no chain", [&](table_image& t) { t.put24(statement(t, 0) + OPR_A, 0); }, 255,
                   "", "", ended},
                  {"array filled from a chain of no value",
                   [&](table_image& t) { t.byte(t.be24(statement(t, 0) + OPR_A) + OPR_OPCODE) = OP_NOP; }, 255, "", "",
                   ended},
                  {"choice without a condition", [&](table_image& t) { t.put24(choose(t, 3) + OPR_A, 0); }, 255, "", "",
                   ended},
                  {"choice above a value, without a condition",
                   [&](table_image& t) { t.put24(choose(t, 4) + OPR_A, 0); }, 255, "", "", ended},
              });
}

}  // namespace
