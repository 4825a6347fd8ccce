// The planner's SELECT information for a compiled SELECT: the program runs in a child of the test
// with the information switched on (what the debugger's ";is" does), its lines caught by the sink.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/start.h"
#include "records/select.h"
#include "tests/engine/engine_run.h"
#include "tests/support/support.h"
#include "tests/support/lines_of.h"

namespace {

FILE* trace_file = nullptr;

void to_file(const char* line) {
    std::fprintf(trace_file, "%s\n", line);
    std::fflush(trace_file);
}

// Runs the compiled program in a child with the SELECT information on; the lines it showed.
std::vector<std::string> traced_run(engine_root& root, const std::string& program, int mode) {
    std::string trace = root.dir() + "/trace.txt";
    std::string root_dir = root.dir() + "/../root";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(root.dir().c_str()) != 0) _exit(120);
        if (FILE* out = std::freopen("child.out", "w", stdout)) dup2(fileno(out), 2);
        setenv("TALVEX", root_dir.c_str(), 1);
        setenv("TVXPATH", "", 1);
        trace_file = std::fopen(trace.c_str(), "w");
        if (!trace_file) _exit(121);
        select_info_mode = mode;
        select_info_sink = to_file;
        std::string name = program;
        char arg0[] = "tvxrun", arg1[] = "-b";
        char* argv[] = {arg0, arg1, name.data(), nullptr};
        // The test program's end of a program is an exception: its code is the exit status.
        int rc = 0;
        try {
            rc = engine_main(3, argv);
        } catch (const tidy_up_exit& e) {
            rc = e.code;
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream out(root.dir() + "/child.out");
    std::stringstream said;
    said << out.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << said.str();
    return lines_of(read_file(trace));
}

}  // namespace

TEST(select_trace, ACompiledSelectShowsItsJoinOrderKeysAndRanges) {
    engine_root root;
    std::ofstream(root.dir() + "/trace.spl") <<
               ("object t type memory\n  record a pic 9(4) b pic 9(4) end-record\n  key is a unique\n"
               "object u type memory\n  record k pic 9(4) v pic 9(4) end-record\n  key is k unique\n"
               "procedure main\n  open t create\n  open u create\n"
               "  set a = 3\n  set b = 7\n  insert t\n  set k = 7\n  set v = 1\n  insert u\n"
               "  select a v from t u where a >= 2 and a <= 5 and b = k\n  detail\n  end-select\n"
               "end-procedure\n");
    ASSERT_EQ(root.compile("trace.spl"), 0);
    std::vector<std::string> lines = traced_run(root, "trace", 1);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    // t is read first over its key with the range on a; u by its key, joined to t's b.
    size_t t = all.find("  t - index 1\n    a - range\n");
    size_t u = all.find("  u - index 1\n    u.k joined to t.b\n");
    EXPECT_NE(t, std::string::npos) << all;
    EXPECT_NE(u, std::string::npos) << all;
    EXPECT_LT(t, u) << all;
    EXPECT_EQ(all.find("Object/Index combinations tried:"), std::string::npos) << all;
    lines = traced_run(root, "trace", -1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Object/Index combinations tried:"), lines.end());
}
