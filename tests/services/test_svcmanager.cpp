// tvxsvcmanager against the tests' broker: the catalogue of compiled programs, the request
// handling, service processes it starts (real tvxservice processes that connect to the same
// broker), the pid file and the stop command, and many callers at once.
#include <netdb.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "services/api/net.h"
#include "tests/engine/engine_run.h"
#include "tests/services/broker.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;

namespace {

struct exchange {
    std::string request;
    std::string reply;  // the reply lines joined by "|"
};

class SvcManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The port must be the configured one: a services-database entry would replace it.
        if (getservbyname("tvxservice", "tcp")) GTEST_SKIP() << "the services database names tvxservice";
        for (const char* name : {"api_prog", "svc_prog"}) {
            fs::copy_file(std::string(TVX_TEST_DATA) + "/programs/" + name + ".spl", env.dir() + "/" + name + ".spl");
            ASSERT_EQ(env.compile(std::string(name) + ".spl"), 0) << name;
        }
        api_prog = env.dir() + "/api_prog";
        svc_prog = env.dir() + "/svc_prog";
    }

    // The configuration of dataset ds under root: the broker on loopback and the services.
    void write_conf(const std::string& root, const std::string& services, const std::string& dataset = "ds") {
        std::ofstream f(root + "/lib/tvxservice.conf");
        f << "[Dataset." << dataset << "]\n"
          << "broker=test, services=apis\n"
          << "[Broker.test]\n"
          << "Host=127.0.0.1, Port=" << broker.port() << "\n"
          << "[Services.apis]\n"
          << services;
    }
    std::string default_services() {
        return "program=\"" + api_prog + "\", max=2\n" + "program=\"" + svc_prog + " -q\", min=1, max=4\n";
    }

    // Starts the manager with args (TALVEX = root) and takes its connection.
    std::unique_ptr<service_process> manager(const std::vector<std::string>& args, const std::string& root = "") {
        auto p = std::make_unique<service_process>(env.root() + "/bin/tvxsvcmanager", args, env.dir(),
                                                   root.empty() ? env.root() : root);
        EXPECT_TRUE(broker.accept_client()) << p->error_output();
        return p;
    }

    // tvxsvcmanager run to its end with args: its exit status and output.
    int run_manager(const std::string& args, std::string* output, const std::string& root = "") {
        // Bounded: a manager that went on to serve would be stopped after a minute.
        return run_command("cd '" + env.dir() + "' && TALVEX='" + (root.empty() ? env.root() : root) + "' timeout 60 '" +
                               env.root() + "/bin/tvxsvcmanager' " + args + " 2>&1",
                           output);
    }

    std::string pid_file(const std::string& dataset = "ds") const {
        return env.root() + "/lib/tvxsvcmanager_" + dataset + ".pid";
    }

    engine_root env;
    test_broker broker;
    std::string api_prog, svc_prog;
};

template <class F> bool until(F done, int seconds = 20) { return wait_until(done, seconds, std::chrono::milliseconds(20)); }

std::string who_reply(const std::string& api_prog, const std::string& svc_prog) {
    char host[256] = "";
    api_host_name(host, sizeof host);
    std::string r = "status=0 (type=\"attach\", version=\"1.1\"";
    if (host[0]) r += ", host=\"" + std::string(host) + "\"";
    r += ", name=\"ds\", max-con=\"20\", api-timeout=\"300\", data-dir=\"work\", program[0]=\"" + api_prog +
         "\", max[0]=\"2\", program[1]=\"" + svc_prog + " -q\", min[1]=\"1\", max[1]=\"4\")";
    return r;
}

TEST_F(SvcManagerTest, ConversationCatalogueAndServices) {
    write_conf(env.root(), default_services());
    auto m = manager({"-v", "ds"});
    const std::string svc = svc_prog + " -q";
    const std::string no_program = "status=-1,message=\"No 'program' key specified\"";
    const std::string price =
        "status=0 (param[0]=\"amount\", type[0]=\"numeric\", pic[0]=\"-7.2\", dir[0]=\"IN\", "
        "param[1]=\"title_text\", type[1]=\"alpha\", pic[1]=\"30\", dir[1]=\"IN\", "
        "param[2]=\"codes\", type[2]=\"alpha\", pic[2]=\"4\", occurs[2]=\"5\", dir[2]=\"IN\", "
        "param[3]=\"qty\", type[3]=\"numeric\", pic[3]=\"3.0\", dir[3]=\"IN\", "
        "param[4]=\"total_out\", type[4]=\"numeric\", pic[4]=\"-9.2\", dir[4]=\"OUT\", "
        "param[5]=\"note\", type[5]=\"alpha\", pic[5]=\"20\", dir[5]=\"OUT\")";
    const exchange script[] = {
        {"who", who_reply(api_prog, svc_prog)},
        {"WHO", who_reply(api_prog, svc_prog)},
        {"ping", "status=0"},
        {"ping\t", "status=0"},
        {"check-compatible (version=2.0)", "status=-1,message=\"Unsupported ZUK server version\""},
        {"check_compatible", "status=-1,message=\"No 'check-compatible' version specified\""},
        {"Check-Compatible (Version[0]=\"1.1\")", "status=0"},
        {"api-list (program=\"" + svc + "\")", "status=0 (api[0]=\"price\", api[1]=\"ping_me\")"},
        {"API_LIST (program=\"" + api_prog + "\")",
         "status=0 (api[0]=\"echo\", api[1]=\"status_of\", api[2]=\"long_text\", api[3]=\"open_txn\", "
         "api[4]=\"broken\", api[5]=\"wait_release\")"},
        {"api-list (program=/nowhere)", "status=0"},
        {"api-list", no_program},
        {"api-params (program=\"" + svc + "\", api=PRICE)", price},
        {"api-params (program=\"" + svc + "\", api=ping_me)", "status=0"},
        {"api-params (program=\"" + svc + "\", api=helper)", "status=0"},
        {"api-params (program[0]=\"" + svc + "\", api=price)", no_program},
        {"api-params (program=\"" + svc + "\")", "status=-1,message=\"No 'api' key specified\""},
        {"", "status=-1,message=\"Unable to parse the request\""},
        {"   ", "status=-1,message=\"Request is not a system command\""},
        {"call echo (code=1)", "status=-1,message=\"Request is not a system command\""},
        {"who are you", "status=-1,message=\"Unknown command\""},
        {"bogus", "status=-1,message=\"Unknown command\""},
        {"launch-service (other=1)", no_program},
        {"launch-service (program=/nowhere)", "status=0"},
    };
    for (const exchange& e : script) {
        broker.send_bytes(e.request + "\n");
        std::string line;
        ASSERT_TRUE(broker.read_line(&line)) << "request: " << e.request << "\n" << m->error_output();
        EXPECT_EQ(line, e.reply) << "request: " << e.request;
    }
    // A line longer than the request buffer is refused and the next one is read normally; two
    // requests in one packet are both served.
    broker.send_bytes(std::string(9000, 'x') + "\nping\napi-list (program=\"" + svc + "\")\n");
    std::string line;
    ASSERT_TRUE(broker.read_line(&line));
    EXPECT_EQ(line, "status=-1,message=\"Request command too long\"");
    ASSERT_TRUE(broker.read_line(&line));
    EXPECT_EQ(line, "status=0");
    ASSERT_TRUE(broker.read_line(&line));
    EXPECT_EQ(line, "status=0 (api[0]=\"price\", api[1]=\"ping_me\")");

    // A real service process, which connects to the broker and runs calls.
    EXPECT_EQ(broker.ask("launch-service (program=\"" + api_prog + "\")"), "status=0");
    auto service = broker.accept_link();
    ASSERT_TRUE(service) << m->error_output();
    EXPECT_NE(service->ask("who").find("type=\"service\",version=\"1.1\""), std::string::npos);
    EXPECT_EQ(service->ask("call echo (code=abc)"), "status=0 (out_code=\"abc\",out_amount=\"0\",init_state=\"yes\")|ready");
    EXPECT_NE(m->error_output().find("New " + api_prog + " service PID = ("), std::string::npos);

    // The broker closes the connection: the manager connects again and serves on.
    broker.close_client();
    ASSERT_TRUE(broker.accept_client()) << m->error_output();
    EXPECT_EQ(broker.ask("ping"), "status=0");
    EXPECT_TRUE(fs::exists(pid_file()));

    // terminate: no reply, the manager ends with 0, removes its pid file and closes the service.
    broker.send_bytes("terminate\n");
    EXPECT_TRUE(broker.peer_closes());
    EXPECT_EQ(m->wait(), 0);
    EXPECT_FALSE(fs::exists(pid_file()));
    EXPECT_TRUE(service->peer_closes()) << m->error_output();
}

TEST_F(SvcManagerTest, StartFailsOnAProgramThatCannotBeServed) {
    fs::copy_file(std::string(TVX_TEST_DATA) + "/programs/no_api.spl", env.dir() + "/no_api.spl");
    ASSERT_EQ(env.compile("no_api.spl"), 0);
    struct start_case {
        std::string services;
        std::string says;
    };
    const start_case cases[] = {
        {default_services() + "program=\"" + env.dir() + "/no_api\"\n", "Error - No API procedures found in the '" + env.dir() + "/no_api'"},
        {default_services() + "program=/nowhere/at_all\n", "Cannot locate the operations table for '/nowhere/at_all'"},
        {"   \n", "No API services were found"},
    };
    for (const start_case& c : cases) {
        write_conf(env.root(), c.services);
        std::string output;
        EXPECT_EQ(run_manager("ds", &output), 255) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        EXPECT_NE(output.find("Error in parsing the configuration file"), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(pid_file()));
    }
    std::string output;
    EXPECT_EQ(run_manager("-q ds", &output), 255);
    EXPECT_NE(output.find("Usage: "), std::string::npos) << output;
}

TEST_F(SvcManagerTest, PidFileAndStopCommand) {
    std::string output;
    // No manager, no pid file.
    EXPECT_EQ(run_manager("-s ds", &output), 255);
    EXPECT_NE(output.find("Can't open '" + pid_file() + "'"), std::string::npos) << output;

    write_conf(env.root(), default_services());
    auto m = manager({"ds"});
    ASSERT_TRUE(until([&] { return fs::exists(pid_file()); }));
    std::string text = read_file(pid_file());
    ASSERT_EQ(text.size(), 11u) << text;
    int pid = std::atoi(text.c_str());
    EXPECT_GT(pid, 1);
    EXPECT_EQ(text, std::string(10 - std::to_string(pid).size(), ' ') + std::to_string(pid) + "\n");
    struct stat st{};
    ASSERT_EQ(stat(pid_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A pid file of another dataset that names this manager signals nothing.
    fs::copy_file(pid_file(), pid_file("other"));
    EXPECT_NE(run_manager("-s other", &output), 0);
    EXPECT_NE(output.find("nothing signalled"), std::string::npos) << output;
    EXPECT_EQ(broker.ask("ping"), "status=0");

    // A stale pid file that names another program signals nothing either.
    pid_t sleeper = fork();
    if (sleeper == 0) {
        execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(sleeper, 0);
    {
        std::ofstream f(pid_file("stale"));
        f << std::string(10 - std::to_string(sleeper).size(), ' ') << sleeper << "\n";
    }
    EXPECT_NE(run_manager("-s stale", &output), 0);
    EXPECT_NE(output.find("nothing signalled"), std::string::npos) << output;
    int status = 0;
    EXPECT_EQ(waitpid(sleeper, &status, WNOHANG), 0) << "the other program was signalled";
    kill(sleeper, SIGKILL);
    waitpid(sleeper, &status, 0);

    // The manager of the dataset stops and removes its pid file.
    EXPECT_EQ(run_manager("-s ds", &output), 0) << output;
    EXPECT_NE(output.find("server (pid " + std::to_string(pid) + ") terminated"), std::string::npos) << output;
    EXPECT_EQ(m->wait(), 255) << m->error_output();
    EXPECT_FALSE(fs::exists(pid_file()));
    EXPECT_NE(m->error_output().find("API Manager shutting down"), std::string::npos) << m->error_output();
}

// A private install root whose bin/ holds the manager and, as tvxservice, what the case puts there.
class FakeServiceRoot {
public:
    FakeServiceRoot(const engine_root& env) {
        root = tmp.str() + "/root";
        fs::create_directories(root + "/lib");
        fs::create_directories(root + "/bin");
        fs::create_symlink(env.root() + "/bin/tvxsvcmanager", root + "/bin/tvxsvcmanager");
    }
    temp_dir tmp;
    std::string root;
};

TEST_F(SvcManagerTest, LaunchThatStartsNothingIsAnError) {
    FakeServiceRoot fake(env);  // no tvxservice in its bin/
    write_conf(fake.root, default_services());
    auto m = manager({"ds"}, fake.root);
    EXPECT_EQ(broker.ask("launch-service (program=\"" + api_prog + "\")"),
              "status=-1,message=\"Unable to start the API service\"");
    EXPECT_NE(m->error_output().find("Can't execute '" + fake.root + "/bin/tvxservice'"), std::string::npos)
        << m->error_output();
    EXPECT_EQ(broker.ask("ping"), "status=0");
}

TEST_F(SvcManagerTest, ServiceArgumentsAreWordsNotACommandLine) {
    FakeServiceRoot fake(env);
    // A stand-in service that writes the arguments it was given, one a line.
    {
        std::ofstream f(fake.root + "/bin/tvxservice");
        f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$TALVEX/args.new\"\n"
          << "mv \"$TALVEX/args.new\" \"$TALVEX/args.txt\"\n";
    }
    fs::permissions(fake.root + "/bin/tvxservice", fs::perms::owner_all);
    // A program in a directory whose name holds a quote.
    std::string dir = env.dir() + "/q\"-x";
    fs::create_directories(dir);
    fs::copy_file(api_prog + ".op6", dir + "/api_prog.op6");
    write_conf(fake.root, "program='" + dir + "/api_prog', parameters='-v \"two words\" -e'\n");
    auto m = manager({"ds"}, fake.root);
    EXPECT_EQ(broker.ask("launch-service (program='" + dir + "/api_prog')"), "status=0") << m->error_output();
    ASSERT_TRUE(until([&] { return fs::exists(fake.root + "/args.txt"); })) << m->error_output();
    EXPECT_EQ(read_file(fake.root + "/args.txt"), "-v\ntwo words\n-e\n-a\nds\n" + dir + "/api_prog\n");
}

// 16 callers at once, each with its own service process started through the manager, each
// running 1,000 calls whose replies carry the caller's own values back.
TEST_F(SvcManagerTest, SixteenCallersThroughStartedServices) {
    constexpr int kCallers = 16, kCalls = 1000;
    write_conf(env.root(), default_services());
    auto m = manager({"ds"});
    std::string launch = "launch-service (";
    for (int i = 0; i < kCallers; ++i) launch += (i ? ", program[" : "program[") + std::to_string(i) + "]=\"" + api_prog + "\"";
    EXPECT_EQ(broker.ask(launch + ")"), "status=0");
    std::vector<std::unique_ptr<broker_link>> links;
    for (int i = 0; i < kCallers; ++i) {
        links.push_back(broker.accept_link(60));
        ASSERT_TRUE(links.back()) << "service " << i << " did not connect\n" << m->error_output();
    }
    std::atomic<int> good{0}, bad{0};
    std::vector<std::string> first_bad(kCallers);
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c)
        callers.emplace_back([&, c] {
            for (int i = 0; i < kCalls; ++i) {
                std::string code = "c" + std::to_string(c) + "n" + std::to_string(i);
                std::string got = links[size_t(c)]->ask("call echo (code=" + code + ", amount=" + std::to_string(i) + ")");
                std::string want = "status=0 (out_code=\"" + code + "\",out_amount=\"" + std::to_string(2 * i) +
                                   "\",init_state=\"yes\")|ready";
                if (got == want) {
                    ++good;
                } else {
                    ++bad;
                    first_bad[size_t(c)] = got + " (wanted " + want + ")";
                    if (got.find("(no") != std::string::npos) return;  // the link is lost: stop
                }
            }
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(good.load(), kCallers * kCalls);
    EXPECT_EQ(bad.load(), 0);
    for (int c = 0; c < kCallers; ++c) EXPECT_EQ(first_bad[size_t(c)], "") << "caller " << c;
    broker.send_bytes("terminate\n");
    EXPECT_EQ(m->wait(), 0);
    for (auto& l : links) EXPECT_TRUE(l->peer_closes());
}

}  // namespace
