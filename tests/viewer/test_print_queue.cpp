// The print queue between writers and the queue program in separate processes, under the
// queue lock and the queue program's presence lock.
#include "tests/support/pipe_pair.h"
#include "viewer/common/print_queue.h"
#include "platform/registry/keystore.h"
#include "viewer/common/cmdline.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
const ks_root u = ks_root::current_user;

class viewer_queue : public ::testing::Test {
protected:
    temp_dir dir;
    scoped_env run{"XDG_RUNTIME_DIR", nullptr};
    queue_waits quick{200, 50};
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
        ks_set_root_dir(u, dir.str() + "/cfg");
    }
    void TearDown() override { ks_set_root_dir(u, ""); }
    std::string job(const char* name) { return cmdline_print("/u", std::string(name) + ".xml", "s.xsl", 1, 1, "", 1, 0); }
    std::string missing_program() { return dir.str() + "/no-such-spoolkeeper"; }
};

// A child holding a named lock until told to let go.
struct holder {
    pipe_pair ready, go;
    pid_t pid = -1;
    explicit holder(const char* name) {
        pid = fork();
        if (pid == 0) {
            named_mutex m(name);
            ready.put(m.lock(0) == nm_wait::obtained ? 'y' : 'n');
            go.take();
            _exit(0);
        }
    }
    bool holding() { return ready.take() == 'y'; }
    ~holder() {
        go.put('x');
        waitpid(pid, nullptr, 0);
    }
};
}  // namespace

TEST_F(viewer_queue, jobs_of_one_second_get_the_next_names_and_keep_their_order) {
    std::string error;
    ASSERT_EQ(add_to_print_queue(job("first"), 1000, error), 0);
    ASSERT_EQ(add_to_print_queue(job("second"), 1000, error), 0);
    ASSERT_EQ(add_to_print_queue(job("third"), 1000, error), 0);
    ASSERT_EQ(add_to_print_queue(job("early"), 999, error), 0);
    std::vector<std::pair<std::string, std::string>> jobs;
    ASSERT_TRUE(list_print_queue(jobs, error));
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[0].first, "999");
    EXPECT_EQ(jobs[1].first, "1000");
    EXPECT_EQ(jobs[2].first, "1001");
    EXPECT_EQ(jobs[3].first, "1002");
    EXPECT_EQ(cmdline_value(jobs[3].second, "xml"), "third.xml");
}

TEST_F(viewer_queue, add_take_and_count_between_writer_and_queue_program) {
    std::string error;
    ks_set(u, queue_key, "5", "");  // a value without data is never a job
    {
        // A running queue program holds the presence lock: a writer only adds its job, and
        // starts no program (the missing program would fail to start).
        holder program(queue_presence_name);
        ASSERT_TRUE(program.holding());
        ASSERT_EQ(queue_print_job(job("a"), missing_program(), error, quick), 0) << error;
        ASSERT_EQ(queue_print_job(job("b"), missing_program(), error, quick), 0) << error;
    }
    // The queue program in another process: takes the jobs oldest first, counts, and lets its
    // presence lock go once the queue is empty.
    pipe_pair result;
    pid_t qp = fork();
    if (qp == 0) {
        named_mutex presence(queue_presence_name);
        std::string err, taken, line;
        if (presence.lock(0) != nm_wait::obtained) _exit(1);
        for (;;) {
            int r = take_from_print_queue(line, err);
            if (r < 0) _exit(2);
            if (r == 1) taken += cmdline_value(line, "xml") + ",";
            int n = count_print_queue(presence, err);
            if (n < 0) _exit(3);
            if (n == 0) break;
        }
        for (char c : taken) result.put(c);
        result.put('\n');
        _exit(presence.held() ? 4 : 0);
    }
    std::string taken;
    for (char c; (c = result.take()) != '\n' && c;) taken += c;
    int st = -1;
    waitpid(qp, &st, 0);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(taken, "a.xml,b.xml,");
    // The empty value is still there, never taken.
    EXPECT_EQ(ks_value_names(u, queue_key), std::vector<std::string>{"5"});
    // With no queue program left, a writer starts one.
    named_mutex presence(queue_presence_name);
    EXPECT_EQ(presence.lock(0), nm_wait::obtained);
    presence.unlock();
    EXPECT_EQ(queue_print_job(job("c"), missing_program(), error, quick), -1);
    EXPECT_EQ(error.rfind("Can't create process \"" + missing_program() + "\", errno = ", 0), 0u) << error;
}

TEST_F(viewer_queue, starting_the_queue_program_keeps_leftover_jobs) {
    std::string error, marker = dir.str() + "/started";
    std::string program = dir.write("spoolkeeper", "#!/bin/sh\ntouch '" + marker + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_EQ(add_to_print_queue(job("left"), 100, error), 0);  // queued before a crash
    ASSERT_EQ(queue_print_job(job("new"), program, error, quick), 0) << error;
    for (int i = 0; i < 30000 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(std::filesystem::exists(marker));
    std::string line;
    ASSERT_EQ(take_from_print_queue(line, error), 1);
    EXPECT_EQ(cmdline_value(line, "xml"), "left.xml");
    ASSERT_EQ(take_from_print_queue(line, error), 1);
    EXPECT_EQ(cmdline_value(line, "xml"), "new.xml");
}

TEST_F(viewer_queue, no_change_without_the_queue_lock) {
    std::string error, line;
    ASSERT_EQ(add_to_print_queue(job("waiting"), 100, error), 0);
    {
        holder other(queue_lock_name);
        ASSERT_TRUE(other.holding());
        EXPECT_EQ(queue_print_job(job("x"), missing_program(), error, quick), -1);
        EXPECT_EQ(take_from_print_queue(line, error, quick), -1);
        named_mutex presence(queue_presence_name);
        EXPECT_EQ(count_print_queue(presence, error, quick), -1);
    }
    // A lock that cannot be made is treated like a time-out, with its reason.
    std::string not_a_folder = dir.write("file", "");
    setenv("XDG_RUNTIME_DIR", not_a_folder.c_str(), 1);
    error.clear();
    EXPECT_EQ(queue_print_job(job("y"), missing_program(), error, quick), -1);
    EXPECT_NE(error.find(queue_lock_name), std::string::npos) << error;
    EXPECT_EQ(take_from_print_queue(line, error, quick), -1);
    EXPECT_EQ(ks_value_names(u, queue_key), std::vector<std::string>{"100"});
}

TEST_F(viewer_queue, print_decision_and_cancel) {
    const char* setting = "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTERSETTING";
    EXPECT_FALSE(print_directly());
    struct { const char* flag; bool direct; } cases[] = {{"0", true}, {"00", false}, {"false", false}, {"", false}};
    for (auto& c : cases) {
        ks_set(u, setting, "ReportQueueFlag", c.flag);
        EXPECT_EQ(print_directly(), c.direct) << c.flag;
    }
    std::string xml = dir.write("r.xml", ""), xsl = dir.write("r.xsl", ""), error;
    ks_set(u, queue_key, "200", cmdline_print("/u", xml, xsl, 1, 1, "", 1, 0));
    cancel_print_job("200");
    EXPECT_TRUE(ks_value_names(u, queue_key).empty());
    EXPECT_FALSE(std::filesystem::exists(xml));
    EXPECT_FALSE(std::filesystem::exists(xsl));
}
