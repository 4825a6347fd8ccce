// The spreadsheet road of FORMAT IS EXCEL against a recording DDE peer: the command strings, the
// cell items and the start of the spreadsheet program from its registry class; and the real
// runner, which finds no spreadsheet program and runs the query without output.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/tvxquery/query_dict.h"
#include "tools/tvxquery/excel.h"
#include "tools/tvxquery/run.h"

namespace {

// A DDE peer that records every call as a line; the spreadsheet answers once it "runs".
struct recording_peer {
    std::vector<std::string> calls;
    bool running = false;
    // Stays -1 when no start is expected: rec_wait counts down only from a positive value, so the
    // peer then never begins to run by itself.
    int starts_after_waits = -1;  // the program answers after this many waits once started
    // Matched against the whole command text, so an entry must repeat the command exactly,
    // brackets and quotes included.
    std::vector<std::string> failing;  // commands that fail
    std::string xls_class, open_command;
};
// The replacement services are plain functions without a context argument, so they reach the
// current test's record through this pointer. It is valid only between SetUp and TearDown.
recording_peer* peer = nullptr;

// Returns 0 while the program is not running, 1 for the System topic and 2 for any other topic.
// These numbers return in the recorded lines, so "execute 1" went to the System conversation and
// "execute 2" to the sheet.
int rec_initiate(const char* service, const char* topic) {
    peer->calls.push_back(std::string("initiate ") + service + " " + topic);
    if (!peer->running) return 0;
    return std::strcmp(topic, "System") == 0 ? 1 : 2;
}
int rec_execute(int c, const char* command) {
    peer->calls.push_back("execute " + std::to_string(c) + " " + command);
    for (const std::string& f : peer->failing)
        if (f == command) return 0;
    return 1;
}
int rec_poke(int c, const char* item, const char* data, int length) {
    // The data is cut by the given length, not at a terminator, so the record shows exactly how
    // many characters were sent.
    peer->calls.push_back("poke " + std::to_string(c) + " " + item + " " + std::string(data, static_cast<size_t>(length)));
    return 1;
}
void rec_terminate(int c) { peer->calls.push_back("terminate " + std::to_string(c)); }
// Answers two keys: the class of .xls, and the open command under that class. An unset value gives
// -1, as an unknown key does. Lookups are not recorded in calls.
int rec_registry(const char* path, char* buffer, int length) {
    std::string p = path, v;
    if (p == "/hkey_classes_root/.xls") v = peer->xls_class;
    else if (!peer->xls_class.empty() && p == "/hkey_classes_root/" + peer->xls_class + "/shell/open/command")
        v = peer->open_command;
    if (v.empty()) return -1;
    std::snprintf(buffer, static_cast<size_t>(length), "%s", v.c_str());
    return static_cast<int>(v.size());
}
// The argument list ends with a null pointer; each argument is put in brackets so that its limits
// show in the record.
int rec_start(const char* program, const char* const* args) {
    std::string line = std::string("start ") + program;
    for (const char* const* a = args; *a; ++a) line += std::string(" [") + *a + "]";
    peer->calls.push_back(line);
    return 1;
}
void rec_wait(int seconds) {
    peer->calls.push_back("wait " + std::to_string(seconds));
    // No time passes here. From 2, the first wait leaves 1 and the second reaches 0 and sets
    // running, so the next initiate succeeds.
    if (peer->starts_after_waits > 0 && --peer->starts_after_waits == 0) peer->running = true;
}

class excel_road : public ::testing::Test {
protected:
    recording_peer p;
    // Copied when the fixture is constructed, before SetUp replaces the table, so TearDown can put
    // the original services back.
    excel_services saved = excel_calls;
    void SetUp() override {
        peer = &p;
        excel_calls = {rec_initiate, rec_execute, rec_poke, rec_terminate, rec_registry, rec_start, rec_wait};
        qrun.output_mode = OUT_BARS;  // messages on standard error
    }
    void TearDown() override {
        excel_calls = saved;
        peer = nullptr;
    }
};

TEST_F(excel_road, RunningSpreadsheetOpensTheBookAndTakesTheCells) {
    p.running = true;
    // With the activation refused, the book is not open yet, and the road must go on to OPEN with
    // the full path; ACTIVATE takes only the file name.
    p.failing = {"[ACTIVATE(\"book.xls\")]"};
    excel_open("C:\\data\\book.xls");
    ASSERT_TRUE(excel_sheet_open());
    // The trailing blanks must not reach the cell: the expected poke carries "Able".
    excel_poke_cell(1, 1, "Able  ");
    excel_poke_cell(1, 2, "12.50");
    excel_end();
    std::vector<std::string> want = {"initiate Excel System",
                                     "execute 1 [ACTIVATE(\"book.xls\")]",
                                     "execute 1 [OPEN?(\"C:\\data\\book.xls\")]",
                                     "initiate Excel Sheet1",
                                     "execute 2 [app.minimize()]",
                                     "poke 2 r1c1 Able",
                                     "poke 2 r1c2 12.50",
                                     "execute 2 [APP.MAXIMIZE()]",
                                     "terminate 2",
                                     "terminate 1"};
    // Comparing the whole list also fixes the order and rules out extra calls; the sheet
    // conversation ends before the System one.
    EXPECT_EQ(p.calls, want);
}

TEST_F(excel_road, WithoutBookANewSheet) {
    p.running = true;
    excel_open("");
    EXPECT_TRUE(excel_sheet_open());
    excel_end();
    // Stops the test before the indexing below could run past the end of a short list.
    ASSERT_GE(p.calls.size(), 3u);
    EXPECT_EQ(p.calls[1], "execute 1 [NEW(5)]");
    EXPECT_EQ(p.calls[2], "initiate Excel Sheet1");
}

TEST_F(excel_road, StartedFromItsRegistryClass) {
    p.xls_class = "Excel.Sheet.8";
    // The leading blanks, the quotes and the /e switch must all be gone from the recorded start,
    // where the book name follows the program.
    p.open_command = "  \"C:\\Office\\EXCEL.EXE\" /e";
    p.starts_after_waits = 2;
    excel_open("book.xls");
    EXPECT_TRUE(excel_sheet_open());
    excel_end();
    // The book goes in as a start argument, so neither ACTIVATE nor OPEN follows once the System
    // conversation is there.
    std::vector<std::string> want = {"initiate Excel System",
                                     "start C:\\Office\\EXCEL.EXE [C:\\Office\\EXCEL.EXE] [book.xls]",
                                     "wait 2",
                                     "initiate Excel System",
                                     "wait 2",
                                     "initiate Excel System",
                                     "initiate Excel Sheet1",
                                     "execute 2 [app.minimize()]",
                                     "execute 2 [APP.MAXIMIZE()]",
                                     "terminate 2",
                                     "terminate 1"};
    EXPECT_EQ(p.calls, want);
}

// The registry class is empty, so no open command is found and nothing is started.
TEST_F(excel_road, NoProgramCannotStart) {
    testing::internal::CaptureStderr();
    excel_open("book.xls");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(excel_sheet_open());
    EXPECT_NE(err.find("Can not start Excel"), std::string::npos) << err;
    excel_poke_cell(1, 1, "x");
    excel_end();
    // The poke and the end leave no trace: without an open sheet they make no calls to the peer.
    EXPECT_EQ(p.calls, std::vector<std::string>{"initiate Excel System"});
}

// The real runner on this platform: no spreadsheet program answers, so the query runs, says so
// and writes no rows anywhere (no extraction file for a formatter, no text lines).
class excel_runner : public query_runner {};

TEST_F(excel_runner, NoSpreadsheetRunsWithoutOutput) {
    ASSERT_EQ(fill_query_object("cust", {{{"custno", "1"}, {"cname", "Able"}}, {{"custno", "2"}, {"cname", "Baker"}}}),
              0);
    write_query("q.enq", "select cname custno from cust\nformat is excel\n");
    child_result r = run({"-e", "q"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Can not start Excel"), std::string::npos) << r.err;
    // The count shows that the rows were still read, although none were written.
    EXPECT_NE(r.err.find("2 records extracted"), std::string::npos) << r.err;
}

}  // namespace
