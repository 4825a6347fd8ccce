// Calls per second of one small API procedure: through a service process that tvxsvcmanager
// started on a broker's request (one caller on loopback, each call a request line and its two
// reply lines), beside the same procedure called by the 4GL program itself in a loop run by
// `tvxrun -b` (the interpreter's own call, no process boundary). The ratio printed says what a
// call costs on the wire and in the service's request handling against the bare call. The loop
// side's time includes tvxrun's start and end (a few milliseconds of 200,000 calls).
// Measured on the shared build machine at load 72 (RelWithDebInfo): through the service 17,900
// calls per second (56 us a call: a request line and two reply lines on loopback), in the
// tvxrun -b loop 5.97 million (333x).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

#include "tests/support/support.h"
#include "bench/bench_programs.h"

extern char** environ;

namespace {

const char* const program_4gl =
    "procedure calls\n"
    "parameters n pic 9(9)\n"
    "returning acc pic 9(15)\n"
    "local field i pic 9(9)\n"
    "local field r pic 9(15)\n"
    "  set acc = 0\n"
    "  for i = 1 to n\n"
    "    do add_two parameters i 3 returning r\n"
    "    set acc += r\n"
    "  end-for\n"
    "end-procedure\n"
    "\n"
    "api add_two\n"
    "parameters a pic 9(9) b pic 9(9)\n"
    "returning c pic 9(15)\n"
    "  set c = a + b\n"
    "end-api\n";

constexpr long kLoopCalls = 200000;

// A broker of one listening socket on loopback; each connection reads lines.
struct link {
    int fd = -1;
    std::string pending;
    bool line(std::string* out) {
        for (;;) {
            size_t lf = pending.find('\n');
            if (lf != std::string::npos) {
                *out = pending.substr(0, lf);
                pending.erase(0, lf + 1);
                return true;
            }
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20000) != 1) return false;
            char buf[4096];
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            pending.append(buf, size_t(n));
        }
    }
    bool send_line(const std::string& text) {
        std::string t = text + "\n";
        return send(fd, t.data(), t.size(), MSG_NOSIGNAL) == ssize_t(t.size());
    }
};

int listener(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) return -1;
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    *port = ntohs(a.sin_port);
    return fd;
}

bool take(int listen_fd, link* l) {
    pollfd p{listen_fd, POLLIN, 0};
    if (poll(&p, 1, 20000) != 1) return false;
    l->fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    int on = 1;
    setsockopt(l->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return l->fd >= 0;
}

program_root& env() {
    static program_root r(std::vector<std::pair<const char*, const char*>>{{"svc_calls.spl", program_4gl}});
    return r;
}

double service_rate = 0, loop_rate = 0;

void BM_calls_through_service(benchmark::State& state) {
    if (!env().ok()) {
        state.SkipWithError("tvxcompile failed");
        return;
    }
    int port = 0;
    int lfd = listener(&port);
    std::string program = env().dir() + "/svc_calls";
    std::ofstream(env().talvex() + "/lib/tvxservice.conf")
        << "[Dataset.bench]\nbroker=b, services=s\n[Broker.b]\nHost=127.0.0.1, Port=" << port
        << "\n[Services.s]\nprogram=\"" << program << "\"\n";
    std::string exe = env().talvex() + "/bin/tvxsvcmanager";
    std::vector<std::string> envs{"TALVEX=" + env().talvex(), "TVXPATH="};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TALVEX=", 7) != 0 && std::strncmp(*e, "TVXPATH=", 8) != 0) envs.push_back(*e);
    std::vector<char*> ev;
    for (std::string& e : envs) ev.push_back(e.data());
    ev.push_back(nullptr);
    std::string dataset = "bench";
    char* argv[] = {exe.data(), dataset.data(), nullptr};
    pid_t manager = -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&fa, env().dir().c_str());
    int spawned = posix_spawn(&manager, exe.c_str(), &fa, nullptr, argv, ev.data());
    posix_spawn_file_actions_destroy(&fa);
    link m, s;
    std::string line;
    if (spawned != 0 || !take(lfd, &m) || !m.send_line("launch-service (program=\"" + program + "\")") ||
        !m.line(&line) || line != "status=0" || !take(lfd, &s)) {
        state.SkipWithError("the manager or its service did not answer");
    } else {
        long i = 0;
        for (auto _ : state) {
            ++i;
            std::string ready;
            if (!s.send_line("call add_two (a=" + std::to_string(i) + ", b=3)") || !s.line(&line) || !s.line(&ready) ||
                line != "status=0 (c=\"" + std::to_string(i + 3) + "\")" || ready != "ready") {
                state.SkipWithError(("unexpected reply: " + line).c_str());
                break;
            }
        }
        state.SetItemsProcessed(int64_t(state.iterations()));
        m.send_line("terminate");
    }
    if (manager > 0) waitpid(manager, nullptr, 0);
    for (int fd : {m.fd, s.fd, lfd})
        if (fd >= 0) close(fd);
}

void BM_calls_in_tvxrun_loop(benchmark::State& state) {
    if (!env().ok()) {
        state.SkipWithError("tvxcompile failed");
        return;
    }
    long n = kLoopCalls;
    std::string expected = std::to_string(n * (n + 1) / 2 + 3 * n);
    double seconds = 0;
    run_timed(state, env(), env().tvxrun("svc_calls", std::to_string(n), "loop.txt"), "loop.txt",
              [&](const std::string& text) { return text.substr(0, text.find('\n')) == expected; }, &seconds);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    if (seconds > 0) loop_rate = double(n) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    install_test_hooks();
    install_test_key_commands();
    benchmark::Initialize(&argc, argv);
    // The service side runs for a fixed time; its rate is read from the run's report.
    struct reporter : benchmark::ConsoleReporter {
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& r : runs)
                if (r.run_name.function_name == "BM_calls_through_service" && r.real_accumulated_time > 0)
                    service_rate = double(r.iterations) / r.real_accumulated_time;
            ConsoleReporter::ReportRuns(runs);
        }
    } rep;
    benchmark::RegisterBenchmark("BM_calls_through_service", BM_calls_through_service)->MinTime(2.0)->UseRealTime();
    benchmark::RegisterBenchmark("BM_calls_in_tvxrun_loop", BM_calls_in_tvxrun_loop)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&rep);
    benchmark::Shutdown();
    if (service_rate > 0 && loop_rate > 0)
        std::printf("calls per second: through the service %.0f, in a tvxrun -b loop %.0f (%.1fx)\n", service_rate,
                    loop_rate, loop_rate / service_rate);
    return 0;
}
