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

// A program of tests/engine/listing compiled with -d, changed by `patch`, and loaded.
class listed_program {
public:
    explicit listed_program(const std::string& file, const std::function<void(table_image&)>& patch = nullptr) {
        std::string source = root.copy_program(std::string(TVX_TEST_DATA) + "/listing/" + file);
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

// The operation that follows statement n's marker, and the first operation with the opcode in
// that operation's chain A.
uint32_t statement_op(const table_image& t, int n) {
    return t.be24(markers(t, t.proc("main"))[n - 1] + OPR_NEXT);
}
uint32_t in_chain_a(const table_image& t, int n, int opcode) {
    return t.find_op(t.be24(statement_op(t, n) + OPR_A), opcode);
}

}  // namespace

TEST(listing, the_forms_of_a_procedure_list_in_infix) {
    listed_program p("forms.spl");
    const char* expected[] = {
        "main+1: set a = 1",
        "main+2: set b = ((- a) + 2.5)",
        "main+3: set b = (- a)",
        "main+4: set b = -2",
        "main+5: set t[(a + 1)] = (((t[2] * 3) % 4) - (a / 2))",
        "main+6: set c = 'it is'",
        "main+7: set c = concat(c ' and ' str(a ) )",
        "main+8: set a = today()",
        "main+9: if (((a = 1) and (b > 2)) or (c <> 'x'))",
        "main+10: set a = 2",
        "main+11: end_if",
        "main+12: if ((a >= 1) and (a <= 5))",
        "main+13: end_if",
        "main+14: if a between 1 and 5",
        "main+15: end_if",
        "main+16: if a not between 1 and 5",
        "main+17: end_if",
        "main+18: if a in {1, 2, 3} ",
        "main+19: end_if",
        "main+20: if a not in {1, 2} ",
        "main+21: end_if",
        "main+22: if (c = 'a%')",
        "main+23: end_if",
        "main+24: if (a <> 1)",
        "main+25: end_if",
        "main+26: while (a < 10)",
        "main+27: set a = (a + 1)",
        "main+28: end_while",
        "main+29: switch on c",
        "main+30: case 'a' 'b'",
        "main+31: set a = 1",
        "main+32: end_switch",
        "main+33: message 'Done '",
        "main+34: do sub",
        "main+35: abort 'Stopped'",
    };
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(p.list("main", static_cast<int>(i + 1)), expected[i]);
    EXPECT_EQ(p.list("sub", 1), "sub+1: exit");
    const char* files[] = {
        "files+1: open pets",   "files+2: insert pets", "files+3: get pets",       "files+4: position pets",
        "files+5: update pets", "files+6: delete pets", "files+7: initialise pets", "files+8: unlock pets",
        "files+9: unlock all",  "files+10: close pets and remove", "files+11: close all", "files+12: extract pets",
        "files+13: set a = pet_age", "files+14: end_extract",
    };
    for (size_t i = 0; i < std::size(files); ++i) EXPECT_EQ(p.list("files", static_cast<int>(i + 1)), files[i]);
    EXPECT_EQ(expr_stack.top, -1);  // the text stack's slots are given back
}

TEST(listing, a_comparison_lists_its_relation) {
    struct {
        int relation;
        const char* line;
    } cases[] = {
        {REL_EQUAL, "main+1: if (a = 1)"},
        {REL_LESS | REL_GREATER, "main+1: if (a <> 1)"},
        {REL_LESS | REL_EQUAL, "main+1: if (a <= 1)"},
        {REL_GREATER | REL_EQUAL, "main+1: if (a >= 1)"},
        {REL_LESS, "main+1: if (a < 1)"},
    };
    for (const auto& c : cases) {
        listed_program p("twelve.spl", [&](table_image& t) { t.put16(in_chain_a(t, 1, OP_COMPARE) + OPR_W, c.relation); });
        EXPECT_EQ(p.list("main", 1), c.line);
    }
}

TEST(listing, conditions_fields_literals_and_calls) {
    listed_program p("twelve.spl");
    EXPECT_EQ(p.list("main", 3), "main+3: if ((a = 1) and (b > 2))");
    EXPECT_EQ(p.list("main", 5), "main+5: set a = t[b]");
    EXPECT_EQ(p.list("main", 6), "main+6: set c = 'x'");
    EXPECT_EQ(p.list("main", 7), "main+7: set a = today()");
    EXPECT_EQ(p.list("main", 9), "main+9: set a = 5");
}

TEST(listing, a_call_without_its_name_lists_question_marks) {
    listed_program p("twelve.spl", [](table_image& t) { t.put24(in_chain_a(t, 7, OP_BUILTIN) + OPR_B, 0); });
    EXPECT_EQ(p.list("main", 7), "main+7: set a = ?\?\?\?()");
}

TEST(listing, an_unknown_keyword_lists_its_code) {
    listed_program p("twelve.spl", [](table_image& t) {
        uint32_t code = t.be24(markers(t, t.proc("main"))[0] + OPR_C);
        t.put16(code, 0x1234);
        t.put16(code + 2, 0x7ABC);
    });
    EXPECT_EQ(keyword_name(0x12347ABC), nullptr);
    // With no keyword there is no statement form either: the operands are not listed.
    EXPECT_EQ(p.list("main", 1), "main+1: wordid=12347abc");
}

TEST(listing, statements_are_numbered_and_reached_by_number) {
    listed_program p("twelve.spl");
    table_image t = p.image();
    std::vector<uint32_t> ms = markers(t, t.proc("main"));
    ASSERT_EQ(ms.size(), 12u);
    displayed_proc = t.proc("main");
    // A marker is numbered by its place in the procedure.
    EXPECT_EQ(list_statement(ms[4], 0), LIST_DONE);
    EXPECT_EQ(displayed_number, 5);
    EXPECT_EQ(display_cursor, ms[4]);
    EXPECT_EQ(listing_note, nullptr);
    EXPECT_EQ(list_statement(display_cursor, 3), LIST_DONE);
    EXPECT_EQ(display_cursor, ms[2]);
    EXPECT_STREQ(listing_line, "main+3: if ((a = 1) and (b > 2))");
    // The same number again: nothing moves.
    EXPECT_EQ(list_statement(display_cursor, 3), LIST_DONE);
    EXPECT_EQ(display_cursor, ms[2]);
    // Beyond the last statement: "(end)", and the last statement is listed.
    EXPECT_EQ(list_statement(display_cursor, 50), LIST_PAST_END);
    EXPECT_STREQ(listing_note, "(end)");
    EXPECT_EQ(display_cursor, ms[11]);
    EXPECT_EQ(displayed_number, 12);
    EXPECT_STREQ(listing_line, "main+12: set b = 0");
    // After the last marker there is none to list.
    uint32_t last_op = t.be24(ms[11] + OPR_NEXT);
    EXPECT_EQ(list_statement(last_op, 0), LIST_AT_END);
    EXPECT_STREQ(listing_note, "At end of procedure");
    EXPECT_STREQ(listing_line, "");
    EXPECT_EQ(display_cursor, ms[11]);
}

TEST(listing, an_operation_before_a_marker_lists_the_statement_after_it) {
    listed_program p("twelve.spl");
    table_image t = p.image();
    std::vector<uint32_t> ms = markers(t, t.proc("main"));
    displayed_proc = t.proc("main");
    // The assignment of statement 5 is followed by statement 6's marker.
    EXPECT_EQ(list_statement(t.be24(ms[4] + OPR_NEXT), 0), LIST_DONE);
    EXPECT_EQ(display_cursor, ms[5]);
    EXPECT_STREQ(listing_line, "main+6: set c = 'x'");
}

TEST(listing, an_expression_longer_than_its_buffer_is_cut) {
    listed_program p("twelve.spl");
    std::string line = p.list("main", 8);
    const std::string prefix = "main+8: set a = ";
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    EXPECT_EQ(line.size() - prefix.size(), static_cast<size_t>(LISTING_TEXT_MAX));
    EXPECT_EQ(line.substr(prefix.size(), 8), "((((((((");
}

TEST(listing, only_the_remove_flag_of_a_close_lists_and_remove) {
    // The LOCAL flag shares the word: it is no REMOVE.
    listed_program p("forms.spl", [](table_image& t) {
        uint32_t close = t.be24(markers(t, t.proc("files"))[9] + OPR_NEXT);
        t.put16(close + OPR_W, CLOSEF_LOCAL);
    });
    EXPECT_EQ(p.list("files", 10), "files+10: close pets");
}
