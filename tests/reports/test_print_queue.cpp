// Printing to a print queue: each printer record keeps one raw job open on a private CUPS
// scheduler until its report ends, and the bytes that reach the queue's device file are those
// a file device gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/install.h"
#include "reports/printer.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/support/cups_server.h"
#include "tests/support/need_cups.h"
#include "tests/reports/printer_fixture.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

class print_queue : public printer_root_test {
protected:
    int setup(const char* name) { return printer_setup(name, 0, 80, nullptr, 0, 0, 0, "", nullptr, nullptr); }
    int chunk(const std::string& bytes) {
        return printer_attr(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    }

};

// The escapes, repeats and line drawing of the file-device test, through the queue.
const std::string esc_chunks[] = {std::string("AB\x01\x02" "C\x00\x85-\x19\x1a\x10\n", 12),
                                  std::string("\x02\x03\x01\x00x\x03\x85\n", 8)};
const std::string esc_bytes = "\x1b@\x1b" "0\x1bu\x1b" "b"
                              "AB\x1b" "0\x1b" "BC\x1b" "0\x1b" "b"
                              "-----!=+\r\n"
                              "\x1b" "F3x\x85\r\n"
                              "\f\x1b" "0\x1b" "E";

}  // namespace

TEST_F(print_queue, JobReachesDevice) {
    NEED_CUPS(server);
    server->clear("q1");
    ASSERT_EQ(setup("queue1"), 0);
    EXPECT_STREQ(printer_current->path, "");
    for (auto& c : esc_chunks) EXPECT_EQ(chunk(c), 0);
    EXPECT_EQ(printer_close(1), 0);
    ASSERT_TRUE(server->idle());
    EXPECT_EQ(read_file(server->device("q1")), esc_bytes);
}

// Two records printing in turns each keep their own queue job open; each job is finished when
// its report ends, and neither record is ever reopened by a path.
TEST_F(print_queue, TwoJobsTakingTurns) {
    NEED_CUPS(server);
    server->clear("q1");
    server->clear("q2");
    int before1 = server->ended_jobs("q1"), before2 = server->ended_jobs("q2");
    ASSERT_EQ(setup("queue1"), 0);
    printer_entry* first = printer_save();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(chunk(esc_chunks[0]), 0);
    ASSERT_EQ(setup("queue2"), 0);
    printer_entry* second = printer_save();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(chunk("b1\n"), 0);
    ASSERT_EQ(printer_select(first), 0);
    EXPECT_EQ(chunk(esc_chunks[1]), 0);
    ASSERT_EQ(printer_select(second), 0);
    EXPECT_EQ(chunk("b2\n"), 0);
    ASSERT_EQ(printer_select(first), 0);
    EXPECT_EQ(printer_close(1), 0);
    printer_free(first);
    ASSERT_EQ(printer_select(second), 0);
    EXPECT_EQ(printer_close(1), 0);
    printer_free(second);
    ASSERT_TRUE(server->idle());
    EXPECT_EQ(read_file(server->device("q1")), esc_bytes);
    EXPECT_EQ(read_file(server->device("q2")), "b1\r\nb2\r\n\f");
    EXPECT_EQ(server->ended_jobs("q1"), before1 + 1);
    EXPECT_EQ(server->ended_jobs("q2"), before2 + 1);
}

// A queue the scheduler does not know: set-up fails with the queue's status.
TEST_F(print_queue, UnknownQueueRefused) {
    NEED_CUPS(server);
    testing::internal::CaptureStdout();
    EXPECT_EQ(setup("noqueue"), -1);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printer_current, nullptr);
    EXPECT_NE(shown.find("Can't print to 'nosuch' (error="), std::string::npos) << shown;
}

// A record given up while its report is open ends its job: the scheduler has no job left.
TEST_F(print_queue, FreedRecordEndsJob) {
    NEED_CUPS(server);
    server->clear("q2");
    ASSERT_EQ(setup("queue2"), 0);
    printer_entry* rec = printer_save();
    EXPECT_EQ(chunk("part\n"), 0);
    EXPECT_EQ(printer_attr(nullptr, 0), 0);  // flushed to the job
    printer_free(rec);
    ASSERT_TRUE(server->idle());
    EXPECT_EQ(read_file(server->device("q2")), "part\r\n");
}

// DIRECT reports of a program run by the real tvxrun -b, on two queues taking turns.
TEST(print_queue_programs, TwoQueuesTakingTurns) {
    NEED_CUPS(server);
    server->clear("q1");
    server->clear("q2");
    engine_root root;
    scoped_env no_dir{"REPORTDIR", nullptr};
    scoped_env net{"NETTALVEX", nullptr};
    std::string lib = root.dir() + "/../root/lib/";
    std::ofstream(lib + "printers", std::ios::binary) << printers_for(root.dir());
    std::ofstream(lib + "printcap", std::ios::binary) << fixture("printcap");
    std::string file = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/two_queues.spl");
    ASSERT_EQ(root.compile(file), 0);
    run_result r = root.run("two_queues", {});
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    ASSERT_TRUE(server->idle());
    EXPECT_EQ(read_file(server->device("q2")), "a1\r\na2\r\na3\r\n\r\n");
    EXPECT_EQ(read_file(server->device("q1")), "\x1b@\x1b" "0\x1bu\x1b" "b" "b1\r\n\f\x1b" "0\x1b" "E");
}
