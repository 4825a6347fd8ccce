// The background job launcher: its command line and the argument vector of the job (a table of
// cases), the refusal of a command line too long to hold, and the real tvxjobs running a
// command and a 4GL program in mail mode, with the log mailed to a fake SMTP server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/foundation/fake_mail.h"
#include "tests/support/command_line.h"
#include "tests/tools/child.h"
#include "utilities/tvxjobs/jobs.h"

namespace fs = std::filesystem;

namespace {

struct jobs_case {
    std::vector<std::string> args;  // the launcher's words after its name
    bool batch_log;                 // TVXJOBSLOG set
    jobs_request::action_kind action;
    std::vector<std::string> argv;  // the job's argument vector (RUN only)
    bool wait = false;
    std::string words_text = "";
};

void PrintTo(const jobs_case& c, std::ostream* os) { print_words(c.args, os); }

class jobs_vector : public ::testing::TestWithParam<jobs_case> {};

TEST_P(jobs_vector, ParsesAndBuilds) {
    const jobs_case& c = GetParam();
    command_line line("tvxjobs", c.args);
    jobs_request rq = jobs_parse(line.argc(), line.data());
    ASSERT_EQ(rq.action, c.action);
    if (rq.action != jobs_request::RUN) return;
    jobs_plan plan;
    ASSERT_TRUE(jobs_build(rq, "/r/bin/", c.batch_log, plan, nullptr));
    EXPECT_EQ(plan.argv, c.argv);
    EXPECT_EQ(plan.program, c.argv[0]);
    EXPECT_EQ(rq.wait, c.wait);
    if (!c.words_text.empty()) {
        EXPECT_EQ(plan.words_text, c.words_text);
    }
}

using A = jobs_request;
INSTANTIATE_TEST_SUITE_P(
    cases, jobs_vector,
    ::testing::Values(
        // Without a batch log the launcher starts itself in mail mode and ends.
        jobs_case{{"-q", "s", "prog"}, false, A::RUN, {"/r/bin/tvxjobs", "-q", "s", "-m", "prog"}},
        // The query runner in batch mode, waited for.
        jobs_case{{"-q", "Q", "-w", "report"}, false, A::RUN, {"/r/bin/tvxquery", "-b", "report"}, true},
        jobs_case{{"-w", "-q", "s", "prog"}, false, A::USAGE, {}},
        // A command gets its words unchanged.
        jobs_case{{"-q", "c", "notepad", "a.txt"}, false, A::RUN, {"notepad", "a.txt"}, false, "notepad a.txt "},
        // A word with a blank stays one word; the mail shows it quoted.
        jobs_case{{"-q", "s", "-w", "my file", "say \"hi\""}, false, A::RUN,
                  {"/r/bin/tvxrun", "-b", "my file", "say \"hi\""}, true, "\"my file\" \"say \"\"hi\"\"\" "},
        jobs_case{{"-q", "s", "-w", "", "x"}, false, A::RUN, {"/r/bin/tvxrun", "-b", "", "x"}, true, "\"\" x "},
        jobs_case{{"-c", "anything"}, false, A::END_NOW, {}},
        jobs_case{{"-q", "s", "-r", "x"}, false, A::END_NOW, {}},
        jobs_case{{"-b", "1", "prog"}, false, A::END_NOW, {}},
        // 'p' counts as the engine; a batch log set by the caller starts the job directly.
        jobs_case{{"-q", "p", "prog"}, true, A::RUN, {"/r/bin/tvxrun", "-b", "prog"}},
        jobs_case{{"-q", "s", "-o", "job.log", "prog"}, false, A::RUN, {"/r/bin/tvxjobs", "-q", "s", "-m", "prog"}},
        jobs_case{{"-q", "s", "-m", "prog"}, false, A::RUN, {"/r/bin/tvxrun", "-b", "prog"}, true},
        jobs_case{{"-q", "s", "-h", "/tmp", "-n", "1", "-t", "0930", "-b", "2", "prog"}, true, A::RUN,
                  {"/r/bin/tvxrun", "-b", "prog"}},
        // -z ends the options; words that look like options reach a second launcher as job words.
        jobs_case{{"-q", "q", "-b", "1", "-z", "-x", "-f", "q.enq"}, false, A::RUN,
                  {"/r/bin/tvxjobs", "-q", "q", "-m", "-z", "-x", "-f", "q.enq"}},
        jobs_case{{"-q", "q", "-m", "-z", "-x", "q.enq"}, false, A::RUN, {"/r/bin/tvxquery", "-b", "-x", "q.enq"}, true},
        jobs_case{{"-h", "/tmp", "-q", "s", "prog"}, false, A::USAGE, {}},
        jobs_case{{"-q", "s", "-h", "/a", "-h", "/b", "prog"}, false, A::USAGE, {}},
        jobs_case{{"-o", "log", "-q", "s", "prog"}, false, A::USAGE, {}},
        jobs_case{{"-n", "1", "-q", "s", "prog"}, false, A::USAGE, {}},
        jobs_case{{"-q", "s", "-wm", "prog"}, false, A::USAGE, {}},
        jobs_case{{"-q", "s", "-x", "prog"}, false, A::USAGE, {}},
        jobs_case{{"-q", "x", "prog"}, false, A::USAGE, {}},
        jobs_case{{"-q", "s"}, false, A::USAGE, {}},
        jobs_case{{"-q"}, false, A::USAGE, {}},
        jobs_case{{"-q", "s", "-t"}, false, A::USAGE, {}},
        jobs_case{{"-q", "s", "-q", "c", "prog"}, false, A::USAGE, {}},
        jobs_case{{"prog"}, false, A::USAGE, {}}));

// The job's command line is held to 1024 characters with its NUL: one that would be longer is
// refused as a whole, never cut to a different command.
TEST(jobs_limits, LongCommandLineIsRefusedNotCut) {
    const char* base[] = {"tvxjobs", "-q", "s", "-w", nullptr};
    // "\"/r/bin/tvxrun\" -b " is 19 characters; the word and its blank must leave room for the NUL.
    for (size_t n : {size_t(1003), size_t(1004), size_t(5000)}) {
        std::string word(n, 'a');
        const char* argv[] = {base[0], base[1], base[2], base[3], word.c_str()};
        jobs_request rq = jobs_parse(5, argv);
        jobs_plan plan;
        std::string why;
        bool ok = jobs_build(rq, "/r/bin/", false, plan, &why);
        EXPECT_EQ(ok, n == 1003) << n;
        if (ok) {
            EXPECT_EQ(plan.argv.back(), word);
        } else {
            EXPECT_EQ(why, "Command line too long");
        }
    }
    std::string name(80, 'p');
    const char* cmd[] = {"tvxjobs", "-q", "c", name.c_str()};
    jobs_plan plan;
    std::string why;
    EXPECT_FALSE(jobs_build(jobs_parse(4, cmd), "/r/bin/", false, plan, &why));
    EXPECT_EQ(why, "Program name too long");
}

// A private install root (the real programs through bin/), a temporary folder for the logs and
// a fake SMTP server for the mail.
class jobs_run_test : public ::testing::Test {
protected:
    engine_root root;
    std::string tmp = root.dir() + "/tmp";
    fake_mail::fake_server smtp{fake_mail::smtp_talk};
    std::string port = std::to_string(smtp.port());
    scoped_env talvex{"TALVEX", root.root().c_str()};
    scoped_env net{"NETTALVEX", nullptr};
    scoped_env tmpdir{"TMPDIR", tmp.c_str()};
    scoped_env log{"TVXJOBSLOG", nullptr};
    scoped_env host{"TVXMAILSERVER", "127.0.0.1"};
    scoped_env mail_port{"TVXMAILPORT", port.c_str()};
    scoped_env from{"TVXMAILFROM", "jobs@example.com"};
    scoped_env to{"TVXJOBSMAIL", "boss@example.com"};
    scoped_env path{"TVXPATH", ""};

    void SetUp() override { fs::create_directories(tmp); }
    child_result jobs(const std::vector<std::string>& args) {
        return run_child(root.root() + "/bin/tvxjobs", "tvxjobs", root.dir(), args);
    }
    // The temporary logs made in TMPDIR.
    std::vector<fs::path> logs() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(tmp))
            if (e.path().filename().string().rfind("BL", 0) == 0) found.push_back(e.path());
        return found;
    }
    // The mail received, once the client has said QUIT (a launcher that ended at once sends it later).
    std::string mail() {
        for (int i = 0; i < 3000 && smtp.log().find("QUIT") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return smtp.log().find("QUIT") == std::string::npos ? "" : smtp.data;
    }
};

// Mail mode runs the job with a log of its own, made with mkstemp as "BL" and six characters in
// TMPDIR (owner only), and mails the log to TVXJOBSMAIL.
TEST_F(jobs_run_test, MailModeLogsToPrivateTempFileAndMailsIt) {
    child_result r = jobs({"-q", "c", "-m", "sh", "-c", "echo logged line > \"$TVXJOBSLOG\""});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<fs::path> found = logs();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].filename().string().size(), 8u);
    struct stat st{};
    ASSERT_EQ(stat(found[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(found[0].string()), "logged line\n");
    std::string m = mail();
    EXPECT_NE(smtp.log().find("RCPT TO:<boss@example.com>"), std::string::npos) << smtp.log();
    for (const char* part : {"Output of background job", "Program:", "sh -c echo logged line", "Start time: ",
                             "logged line", "End time: "})
        EXPECT_NE(m.find(part), std::string::npos) << part << "\n" << m;
}

// A command line that would not fit is refused with exit code 1 and nothing runs.
TEST_F(jobs_run_test, TooLongCommandIsNotStarted) {
    std::string mark = tmp + "/ran";
    std::string script = "touch '" + mark + "' #" + std::string(1100, 'x');
    child_result r = jobs({"-q", "c", "-w", "sh", "-c", script});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Command line too long"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(mark));
}

TEST_F(jobs_run_test, UsageAndFailedStart) {
    child_result u = jobs({"-w", "-q", "s", "prog"});
    EXPECT_EQ(u.code, 1);
    EXPECT_NE(u.err.find("Incorrect TVXJOBS parameters passed"), std::string::npos) << u.err;
    EXPECT_EQ(jobs({"-c", "anything"}).code, 0);
    child_result f = jobs({"-q", "c", "-w", "no-such-program-here"});
    EXPECT_EQ(f.code, 1);
    EXPECT_NE(f.err.find("Can't run program (error=2)\nProgram : no-such-program-here"), std::string::npos) << f.err;
}

// A 4GL program hands a job to tvxjobs; without a batch log the launcher starts itself in mail
// mode, which runs the job in the engine's batch mode with its log in TMPDIR and mails it.
TEST_F(jobs_run_test, ProgramSubmitsJobThatRunsAndIsMailed) {
    for (const char* p : {"submit.spl", "jobbed.spl"}) {
        ASSERT_TRUE(root.compiled_test_program(std::string("programs/") + p));
    }
    run_result r = root.run("submit", {root.root() + "/bin/tvxjobs"});
    ASSERT_EQ(r.status, 0) << r.output;
    std::string m = mail();
    ASSERT_FALSE(m.empty()) << smtp.log();
    EXPECT_NE(m.find("job ran in the background"), std::string::npos) << m;
    EXPECT_NE(m.find("jobbed"), std::string::npos) << m;
    std::vector<fs::path> found = logs();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(read_file(found[0].string()).find("job ran in the background"), std::string::npos);
}

}  // namespace
