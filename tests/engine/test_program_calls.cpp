// Programs that run other programs: CALL in the same process and as a child engine, the values
// that come back, ON ERROR when the program is missing, COMMAND through the shell, and the run
// statistics file. Real tvxcompile, real tvxrun -b.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"

namespace fs = std::filesystem;

namespace {

// The caller and its callee, compiled in a fresh install root.
struct call_root {
    engine_root root;
    std::string tmp;
    call_root() {
        for (const char* p : {"call_callee.spl", "call_caller.spl", "call_broken.spl"}) {
            std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/" + p);
            EXPECT_EQ(root.compile(name), 0) << read_file(root.dir() + "/" + name.substr(0, name.size() - 4) + ".err");
        }
        tmp = root.dir() + "/tmp";
        fs::create_directories(tmp);
    }
    bool tmp_empty() const { return fs::is_empty(tmp); }
};

struct call_case {
    const char* how;     // the caller's parameter: which statement it runs
    const char* params;  // what the caller returns: added, naming, flag, the three of trio
};

void PrintTo(const call_case& c, std::ostream* os) { *os << c.how; }

class program_calls : public ::testing::TestWithParam<call_case> {};

// same, external, lfo, batch: the callee adds its parameters and names the result, run in this
// process, as a child engine, as a child that leaves the files open, and as a batch run that
// the caller waits for before it reads the returned values. max: MAXIMUM-
// PARAMETERS 2 passes 7 and 8 of 7, 8, 9. missing, xmissing: the ON ERROR block of a CALL of a
// program that does not exist runs. command: the command's exit code becomes exit_status.
// exit5, spaces, dollar: parameters reach the command as its arguments, each one whole and
// never read by the shell. broken: the called program ends with a run-time error; the caller
// goes on in its ON ERROR block and after it.
TEST_P(program_calls, RunsAndReturns) {
    const call_case& c = GetParam();
    call_root r;
    scoped_env tmp("TMP", r.tmp.c_str());
    scoped_env temp("TEMP", nullptr);
    run_result out = r.root.run("call_caller", {c.how});
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.params, c.params) << out.output;
    EXPECT_TRUE(r.tmp_empty()) << "a return values file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    calls, program_calls,
    ::testing::Values(call_case{"same", "7\nsum\n0\n0\n0\n0\n"}, call_case{"external", "42\nsum\n0\n0\n0\n0\n"},
                      call_case{"lfo", "11\nsum\n0\n0\n0\n0\n"}, call_case{"batch", "42\nsum\n0\n0\n0\n0\n"}, call_case{"max", "15\nsum\n0\n0\n0\n0\n"},
                      call_case{"missing", "0\n\n1\n0\n0\n0\n"}, call_case{"xmissing", "0\n\n2\n0\n0\n0\n"},
                      call_case{"command", "0\n\n3\n0\n0\n0\n"}, call_case{"exit5", "0\n\n5\n0\n0\n0\n"},
                      call_case{"spaces", "0\n\n0\n0\n0\n0\n"}, call_case{"dollar", "0\n\n1\n0\n0\n0\n"},
                      call_case{"broken", "1\n\n4\n0\n0\n0\n"}),
    [](const ::testing::TestParamInfo<call_case>& info) { return std::string(info.param.how); });

// HOME: the called program is found in and runs in that folder, in the same process and as a
// child; the caller is back in its own folder afterwards, where the program is missing.
TEST(program_calls_home, CalledProgramRunsInItsHomeFolder) {
    struct home_case {
        const char* how;
        const char* params;
    };
    for (home_case c : {home_case{"home", "5\nsum\n5\n0\n0\n0\n"}, home_case{"xhome", "8\nsum\n6\n0\n0\n0\n"}}) {
        call_root r;
        fs::create_directories(r.root.dir() + "/sub");
        fs::rename(r.root.dir() + "/call_callee.op6", r.root.dir() + "/sub/call_callee.op6");
        run_result out = r.root.run("call_caller", {c.how});
        EXPECT_EQ(out.status, 0) << c.how << ": " << out.output;
        EXPECT_EQ(out.params, c.params) << c.how << ": " << out.output;
    }
}

// Three RETURNING elements for the two values the callee returns end the caller, in the same
// process and through a child, and the return values file does not stay.
TEST(program_calls_fail, ThreeValuesForTwoEndTheCaller) {
    for (const char* how : {"three", "xthree"}) {
        call_root r;
        scoped_env tmp("TMP", r.tmp.c_str());
        scoped_env temp("TEMP", nullptr);
        run_result out = r.root.run("call_caller", {how});
        EXPECT_EQ(out.status, 255) << how;
        EXPECT_NE(out.output.find("Insufficient number of return values received from child program"), std::string::npos)
            << how << ": " << out.output;
        EXPECT_EQ(out.params, "") << how;
        EXPECT_TRUE(r.tmp_empty()) << how;
    }
}

// The report of a run-time error in a CALLed program lists that program's parameters, and
// names its caller; the caller goes on in its ON ERROR block.
TEST(program_calls_fail, ACalledProgramsReportListsItsOwnParameters) {
    call_root r;
    run_result out = r.root.run("call_caller", {"broken1"});
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.params, "0\n\n7\n0\n0\n0\n") << out.output;
    std::string log = r.root.error_log();
    EXPECT_NE(log.find("Insufficient number of parameters passed to program\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nPARAMETERS:  1) 7\nCALLING PROGRAM: call_caller.op6\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("broken1"), std::string::npos) << log;
}

std::vector<std::vector<std::string>> records(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            size_t bar = line.find('|', start);
            fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        rows.push_back(fields);
    }
    return rows;
}

// The statistics file: owner-only, start and end records of both tables, from one process for
// an in-process CALL and from two for an external one; each table's procedure with the count of
// its entries; no password in the environment records.
TEST(program_calls_stats, RecordsModeAndNoPassword) {
    struct stats_case {
        const char* how;
        bool same_process;
    };
    for (stats_case c : {stats_case{"same", true}, stats_case{"external", false}}) {
        call_root r;
        std::string file = r.root.dir() + "/stats.txt";
        scoped_env f("TVXRUNSTATS", file.c_str());
        scoped_env l("TVXRUNSTATSLEVEL", "3");
        scoped_env db("TVXDATABASE", "sales/s3cr3t-db@orders");
        scoped_env pw("MAIL_PASSWORD", "s3cr3t-mail");
        run_result out = r.root.run("call_caller", {c.how});
        ASSERT_EQ(out.status, 0) << out.output;
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.how;
        std::string text = read_file(file);
        EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << c.how;
        std::set<std::string> start_pids, end_tables;
        std::vector<std::string> starts, procedures;
        bool masked_db = false, masked_pw = false;
        for (const auto& rec : records(text)) {
            ASSERT_GE(rec.size(), 3u) << c.how;
            if (rec[1] == "S") {
                ASSERT_EQ(rec.size(), 10u) << c.how;
                EXPECT_EQ(rec[4], "P") << "each table starts in the newest level";
                EXPECT_EQ(rec[5], "B");
                starts.push_back(rec[7]);
                start_pids.insert(rec[0]);
            } else if (rec[1] == "E") {
                ASSERT_GE(rec.size(), 18u) << c.how;
                end_tables.insert(rec[7]);
                EXPECT_EQ(rec[10] + rec[11], "00") << "CPU times";
            } else if (rec[1] == "2") {
                ASSERT_EQ(rec.size(), 10u) << "name and seven counters";
                procedures.push_back(rec[2] + " entered " + rec[3]);
            } else if (rec[1] == "3") {
                ASSERT_EQ(rec.size(), 4u) << "name and value";
                if (rec[2] == "TVXDATABASE") masked_db = rec[3] == "********";
                if (rec[2] == "MAIL_PASSWORD") masked_pw = rec[3] == "********";
            }
        }
        EXPECT_EQ(starts, (std::vector<std::string>{"call_caller.op6", "call_callee.op6"})) << c.how;
        EXPECT_EQ(end_tables, (std::set<std::string>{"call_caller.op6", "call_callee.op6"})) << c.how;
        EXPECT_EQ(procedures, (std::vector<std::string>{"main entered 1", "main entered 1"})) << c.how;
        EXPECT_EQ(start_pids.size(), c.same_process ? 1u : 2u) << c.how;
        EXPECT_TRUE(masked_db) << c.how;
        EXPECT_TRUE(masked_pw) << c.how;
    }
}

}  // namespace

namespace {

// Summary mode: one record per table when it ends, without process ids or start records.
TEST(program_calls_stats, SummaryModeWritesOneRecordPerTable) {
    call_root r;
    std::string file = r.root.dir() + "/cpu.txt";
    scoped_env none("TVXRUNSTATS", nullptr);
    scoped_env f("TVXCPUSTATS", file.c_str());
    run_result out = r.root.run("call_caller", {"same"});
    ASSERT_EQ(out.status, 0) << out.output;
    std::vector<std::vector<std::string>> rows = records(read_file(file));
    ASSERT_EQ(rows.size(), 2u) << read_file(file);
    EXPECT_EQ(rows[0][5], "call_callee.op6");
    EXPECT_EQ(rows[1][5], "call_caller.op6");
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 30u);
        EXPECT_EQ(row[3], "B");
        EXPECT_EQ(row[8] + row[9] + row[10], "000") << "CPU times";
        for (int i = 15; i < 29; ++i) EXPECT_EQ(row[i], "") << "empty field " << i;
    }
    EXPECT_EQ(rows[1][29], "1");
    EXPECT_EQ(rows[1][30], "same");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
