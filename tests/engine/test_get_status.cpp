// Keyed GETs on a memory file and what follows them: ON ERROR lists of one or several codes
// (the block runs, or the GET's error ends the run), file_status() compared with constants in
// IF and WHILE after hits and misses, other built-ins of no arguments compared the same way,
// and GETs in a loop of a called procedure whose local fields count what was found.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"

namespace {

// LIST stands for the ON ERROR list; id 3 is the only record (qty 7).
const char* const listed =
    "object m type memory\n"
    "  record id pic 9(6) qty pic 9(6) end-record\n"
    "  key is id unique\n"
    "procedure main\n"
    "parameters want pic 9(6)\n"
    "returning status pic 9(3) in_block pic 9 seen pic 9(6)\n"
    "  open m create\n"
    "  set id = 3\n"
    "  set qty = 7\n"
    "  insert m\n"
    "  set qty = 0\n"
    "  set in_block = 0\n"
    "  set id = want\n"
    "  get m on error LIST\n"
    "    set in_block = 1\n"
    "  end-on\n"
    "  set status = file_status()\n"
    "  set seen = qty\n"
    "end-procedure\n";

TEST(get_status, OnErrorListsOfSeveralCodes) {
    engine_root root(5);
    struct list_case {
        const char* list;
        bool takes_miss;  // the list holds 111 (or is empty): a miss runs the block
    };
    const list_case cases[] = {{"", true},          {"111", true},        {"100 111", true}, {"111 100", true},
                               {"100 107 111", true}, {"100", false},     {"100 107", false}, {"110 112", false},
                               // four codes are kept when the GET is decoded; longer lists are matched as run
                               {"100 101 102 111", true}, {"100 101 102 103", false},
                               {"100 101 102 103 111", true}, {"111 100 101 102 103", true},
                               {"100 101 102 103 104", false}};
    int n = 0;
    for (const list_case& c : cases) {
        std::string text = listed;
        text.replace(text.find("LIST"), 4, c.list);
        std::string name = "listed" + std::to_string(n++);
        ASSERT_EQ(root.compile_text(name, text), 0) << c.list;
        run_result hit = root.run(name, {"3"});
        ASSERT_EQ(hit.status, 0) << c.list << hit.output;
        EXPECT_EQ(hit.params, "0\n0\n7\n") << c.list;
        run_result miss = root.run(name, {"4"});
        if (c.takes_miss) {
            ASSERT_EQ(miss.status, 0) << c.list << miss.output;
            EXPECT_EQ(miss.params, "111\n1\n0\n") << c.list;
        } else {
            EXPECT_NE(miss.status, 0) << c.list;
            EXPECT_NE((miss.output + root.error_log()).find("GET"), std::string::npos) << c.list << miss.output;
        }
    }
}

// The records are ids 3, 6, ..., 30; each probe's status decides the six relations with each
// constant, one digit each, and a WHILE looks for the next id that is there.
const char* const compared =
    "object m type memory\n"
    "  record id pic 9(6) end-record\n"
    "  key is id unique\n"
    "procedure main\n"
    "parameters lo pic 9(6) hi pic 9(6)\n"
    "returning trace pic x(1000) tries pic 9(6)\n"
    "local field p pic 9(6)\n"
    "  open m create\n"
    "  for p = 1 to 10\n"
    "    set id = p * 3\n"
    "    insert m\n"
    "  end-for\n"
    "  for p = lo to hi\n"
    "    set id = p\n"
    "    get m on error 111\n"
    "    end-on\n"
    "RELATIONS"
    "    set trace = str_concat(trace, \";\")\n"
    "  end-for\n"
    "  set tries = 0\n"
    "  set id = lo\n"
    "  get m on error\n"
    "  end-on\n"
    "  while file_status() <> 0\n"
    "    set tries += 1\n"
    "    set id = id + 1\n"
    "    get m on error\n"
    "    end-on\n"
    "  end-while\n"
    "end-procedure\n";

TEST(get_status, FileStatusComparedWithConstantsAfterHitsAndMisses) {
    const char* const relations[] = {"=", "<>", "<", ">", "<=", ">="};
    const char* const constants[] = {"0", "111", "50", "110.5", "111.000000001"};
    std::string tests;
    for (const char* k : constants)
        for (const char* r : relations)
            tests += std::string("    if file_status() ") + r + " " + k +
                     " then\n      set trace = str_concat(trace, \"1\")\n    else\n"
                     "      set trace = str_concat(trace, \"0\")\n    end-if\n";
    std::string text = compared;
    text.replace(text.find("RELATIONS"), 9, tests);
    engine_root root(5);
    ASSERT_EQ(root.compile_text("compared", text), 0);
    for (int lo : {1, 8, 29}) {
        int hi = lo + 4;
        std::string expected;
        for (int p = lo; p <= hi; ++p) {
            double s = (p % 3 == 0 && p <= 30) ? 0 : 111;
            for (double k : {0.0, 111.0, 50.0, 110.5, 111.000000001}) {
                // values within 2e-8 of each other compare equal
                double d = s - k;
                int c = d < -2e-8 ? -1 : d > 2e-8 ? 1 : 0;
                for (bool holds : {c == 0, c != 0, c < 0, c > 0, c <= 0, c >= 0}) expected += holds ? "1" : "0";
            }
            expected += ";";
        }
        int tries = 0;
        while (lo + tries > 30 || (lo + tries) % 3 != 0) ++tries;
        run_result r = root.run("compared", {std::to_string(lo), std::to_string(hi)});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.params, expected + "\n" + std::to_string(tries) + "\n") << lo;
    }
}

// Other built-ins of no arguments that give a whole number, each compared with constants around
// its value in the six relations, and its value returned as a SET reads it.
TEST(get_status, WholeBuiltinsComparedWithConstants) {
    struct builtin_case {
        const char* call;
        int value;  // with the arguments "7 8 9", run in batch by a user of level 5
    };
    const builtin_case cases[] = {{"param_cnt()", 3},      {"batch()", 1},       {"security_level()", 5},
                                  {"exit_status()", 0},    {"escape()", 0},      {"file_status()", 0}};
    const char* const relations[] = {"=", "<>", "<", ">", "<=", ">="};
    engine_root root(5);
    int n = 0;
    for (const builtin_case& b : cases) {
        const double constants[] = {double(b.value), b.value - 1.0, b.value + 1.0, b.value + 0.5, b.value - 0.5,
                                    b.value + 1e-9, b.value - 3e-8};
        std::string text = "procedure main\nparameters x pic 9 y pic 9 z pic 9\n"
                           "returning trace pic x(200) v pic s9(6)\n  set v = ";
        text += std::string(b.call) + "\n";
        std::string expected;
        for (double k : constants) {
            char constant[40];
            std::snprintf(constant, sizeof constant, "%.9f", k);
            for (const char* r : relations)
                text += std::string("  if ") + b.call + " " + r + " " + constant +
                        " then\n    set trace = str_concat(trace, \"1\")\n  else\n"
                        "    set trace = str_concat(trace, \"0\")\n  end-if\n";
            double d = b.value - k;
            int c = d < -2e-8 ? -1 : d > 2e-8 ? 1 : 0;
            for (bool holds : {c == 0, c != 0, c < 0, c > 0, c <= 0, c >= 0}) expected += holds ? "1" : "0";
        }
        text += "end-procedure\n";
        std::string name = "whole" + std::to_string(n++);
        ASSERT_EQ(root.compile_text(name, text), 0) << b.call;
        run_result r = root.run(name, {"7", "8", "9"});
        ASSERT_EQ(r.status, 0) << b.call << r.output;
        EXPECT_EQ(r.params, expected + "\n" + std::to_string(b.value) + "\n") << b.call;
    }
}

// GETs in the loop of a called procedure, its counts in local fields and returned, the procedure
// called from a loop of its caller: every call counts its own probes.
const char* const called =
    "object m type memory\n"
    "  record id pic 9(6) qty pic 9(6) end-record\n"
    "  key is id unique\n"
    "procedure main\n"
    "parameters rounds pic 9(3)\n"
    "returning trace pic x(500)\n"
    "local field r pic 9(3) f pic 9(6) q pic 9(9)\n"
    "  open m create\n"
    "  for r = 1 to 40\n"
    "    set id = r * 5\n"
    "    set qty = r\n"
    "    insert m\n"
    "  end-for\n"
    "  for r = 1 to rounds\n"
    "    do look parameters r * 7 returning f q\n"
    "    set trace = str_concat(trace, str(f), \"/\", str(q), \";\")\n"
    "  end-for\n"
    "end-procedure\n"
    "procedure look\n"
    "parameters first_id pic 9(6)\n"
    "returning found pic 9(6) qty_sum pic 9(9)\n"
    "local field i pic 9(6)\n"
    "  set found = 0\n"
    "  set qty_sum = 0\n"
    "  for i = first_id to first_id + 30\n"
    "    set id = i\n"
    "    get m on error 111\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set found += 1\n"
    "      set qty_sum += qty\n"
    "    end-if\n"
    "  end-for\n"
    "end-procedure\n";

TEST(get_status, GetsInACalledProcedureCountInItsLocals) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("called", called), 0);
    std::string expected;
    for (int r = 1; r <= 12; ++r) {
        int found = 0, sum = 0;
        for (int i = r * 7; i <= r * 7 + 30; ++i)
            if (i % 5 == 0 && i <= 200) {
                ++found;
                sum += i / 5;
            }
        expected += std::to_string(found) + "/" + std::to_string(sum) + ";";
    }
    run_result r = root.run("called", {"12"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, expected + "\n");
}

}  // namespace
