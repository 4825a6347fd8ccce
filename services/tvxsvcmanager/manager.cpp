// The service manager process: options, configuration, catalogue, pid file, the broker
// connection with its request loop, the commands and the started service processes.
#include "services/tvxsvcmanager/manager.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/signals.h"
#include "platform/process/spawn.h"
#include "screen/state.h"
#include "services/api/args.h"
#include "services/api/conf.h"
#include "services/api/net.h"
#include "services/api/proto.h"
#include "services/tvxsvcmanager/catalogue.h"
#include "services/tvxsvcmanager/request.h"

namespace {

constexpr int kNameMax = 259;        // characters of a dataset name or directory
constexpr int kRequestMax = 8192;    // bytes of a request line with its terminator
constexpr int kRetries = 61;         // attempts of a read or write that cannot proceed
constexpr const char* kExeName = "tvxsvcmanager";

// --- program-wide state ----------------------------------------------------------------------

std::string prog = kExeName;
bool stop_mode = false, debug_mode = false, verbose = false;
std::string dataset;
std::string pid_path;
pid_t pid_written = 0;
std::string conf_path;
grow_array* conf_lines = nullptr;
dataset_conf* conf = nullptr;
std::string broker_host = "localhost";
int broker_port = 7000;
int max_connections = 20;
int timeout_seconds = 300;
std::string peer_version = "1.0";
std::string dataset_dir;
int sock = -1;
volatile int kill_flag = 0;
std::vector<service_node> services;
request_reader* reader = nullptr;
api_request* current = nullptr;

#define VLOG(...) \
    do {                          \
        if (verbose) mgr_log(__VA_ARGS__); \
    } while (0)

int number_of(const char* text) { return text ? std::atoi(text) : 0; }
bool filled(const char* text) { return text && text[0]; }

// --- stop requests ---------------------------------------------------------------------------

// Once a stop was asked for, the manager ends within 10 seconds at the latest: the waits below
// look at this deadline (the alarm of the stop request).
std::chrono::steady_clock::time_point kill_deadline;

void mgr_sigterm(int sig);

void end_on_signal(int sig) { svcmgr_tidy_up(sig); }

void mgr_sigterm(int sig) {
    if (kill_flag) svcmgr_tidy_up(sig);
    kill_flag = 1;
    VLOG("%s: pid (%d) kill signal received\n", prog.c_str(), int(getpid()));
    sig_catch(SIGTERM, end_on_signal);
    kill_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
}

// The close request of a parent (the window-close path).
void trap_close(int) {
    VLOG("%s: PID (%d) trap_close entered, kill flag = (%d)\n", prog.c_str(), int(getpid()), int(kill_flag));
    if (kill_flag) svcmgr_tidy_up(0);
    mgr_sigterm(0);
}

// Runs the handlers of the signals that arrived; ends the manager when its stop is overdue.
void run_signals() {
    sig_dispatch();
    if (kill_flag && std::chrono::steady_clock::now() >= kill_deadline) mgr_sigterm(0);
}

// Waits a second, or less when a signal arrives, and runs the signals' handlers.
void wait_one_second() {
    int fd = sig_pipe_fd();
    pollfd p{fd, POLLIN, 0};
    if (fd >= 0) poll(&p, 1, 1000);
    else ::sleep(1);
    run_signals();
}

// --- request reading and reply writing -------------------------------------------------------

// One request line: 0, -1 when the connection failed or closed, 15 when a stop was asked for.
int get_api_request(std::string* line) {
    if (kill_flag) {
        VLOG("%s: Exit get_api_request with kill signal\n", prog.c_str());
        return 15;
    }
    reader->begin_line();
    int failures = 0;
    for (;;) {
        if (reader->take_line(line)) return 0;
        int r = api_wait_readable(sock, sig_pipe_fd(), 3000);
        if (r < 0) return -1;
        if (r != 1) {
            // Quiet, or a signal waits: let its handler run.
            run_signals();
            if (kill_flag) return 15;
            continue;
        }
        int n = api_recv(sock, reader->recv_end(), reader->recv_room());
        if (n > 0) {
            reader->received(n);
            failures = 0;
            if (kill_flag) return 15;
            continue;
        }
        if (n == 0 || n == -1) return -1;
        if (++failures >= kRetries) return -1;
        wait_one_second();
        if (kill_flag) return 15;
    }
}

// Writes text: 0, or -1 when the connection is lost. Nothing is written once a stop was asked for.
int socket_write(const std::string& text) {
    if (kill_flag) return 0;
    return api_send(sock, text.data(), int(text.size()), wait_one_second);
}

int send_reply(const api_request* r) {
    if (!r) {
        VLOG("%s: Error - No ZUK command to write to socket\n", prog.c_str());
        return -1;
    }
    if (socket_write(format_reply(*r) + "\n") != 0) return -1;
    return 0;
}

// --- commands --------------------------------------------------------------------------------

void cmd_who(api_request* r) {
    kv_list* l = &r->reply;
    kv_list_add(l, "type", "attach");
    kv_list_add(l, "version", "1.1");
    char host[256];
    if (api_host_name(host, sizeof host) == 0 && host[0]) kv_list_add(l, "host", host);
    if (!dataset.empty()) kv_list_add(l, "name", dataset.c_str());
    if (max_connections > 0) kv_list_add_int(l, "max-con", max_connections);
    kv_list_add_int(l, "api-timeout", timeout_seconds);
    if (!dataset_dir.empty()) kv_list_add(l, "data-dir", dataset_dir.c_str());
    int i = 0;
    for (const service_node& s : services) {
        if (s.program.empty()) continue;
        kv_list_add_indexed(l, "program", i, s.program.c_str());
        if (!s.min.empty()) kv_list_add_indexed(l, "min", i, s.min.c_str());
        if (!s.max.empty()) kv_list_add_indexed(l, "max", i, s.max.c_str());
        ++i;
    }
}

// True when the pair's key without its index is name.
bool key_is(const kv_pair* p, const char* name) {
    str_buf* base = key_base_name(p->key.text);
    bool is = base && base->text && word_cmp(base->text, name) == 0;
    sbuf_free(base);
    return is;
}

void cmd_check_compatible(api_request* r) {
    bool named = false;
    for (int i = 0; i < kv_list_count(&r->request); ++i) {
        kv_pair* p = kv_list_at(&r->request, i);
        if (!key_is(p, "version")) continue;
        named = true;
        peer_version = p->value.text ? p->value.text : "";
    }
    if (!named) {
        r->status = -1;
        r->message = "No 'check-compatible' version specified";
    } else if (peer_version != "1.1") {
        r->status = -1;
        r->message = "Unsupported ZUK server version";
    }
}

// Starts one service process for the node: true when it started.
bool start_service_process(service_node* node) {
    std::string program_file = std::string(tvx_bin_dir()) + "tvxservice";
    char expanded[256];
    expand_path_vars(node->program.c_str(), expanded, sizeof expanded);
    VLOG("Initiating '%s'\n", node->program.c_str());
    // The argument vector: the program file, the configured parameters as words, the dataset
    // and the program. No shell sees any of it, so a quote in a value stays a character.
    std::vector<std::string> words{program_file};
    for (std::string& w : split_args(node->parameters.c_str())) words.push_back(std::move(w));
    if (!dataset.empty()) {
        words.push_back("-a");
        words.push_back(dataset);
    }
    words.push_back(expanded);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    argv.push_back(nullptr);
    pid_t pid = proc_spawn(program_file.c_str(), argv.data(), nullptr, true);
    if (pid < 0) {
        mgr_log("%s: Can't execute '%s' (errno=%d)\n", prog.c_str(), program_file.c_str(), errno);
        return false;
    }
    // The service lives on its own; it is reaped when it ends.
    proc_reap_in_background(pid, nullptr);
    if (debug_mode && verbose) {
        if (node->processes.empty()) mgr_log("New %s service attached to start of list\n", node->program.c_str());
        else
            mgr_log("New %s service attached to end of list. Last PID (%d)\n", node->program.c_str(),
                int(node->processes.back()));
    }
    node->processes.push_back(pid);
    VLOG("New %s service PID = (%d)\n", node->program.c_str(), int(pid));
    return true;
}

void cmd_launch_service(api_request* r) {
    int asked = 0, started = 0;
    for (int i = 0; i < kv_list_count(&r->request); ++i) {
        kv_pair* p = kv_list_at(&r->request, i);
        if (key_is(p, "program") && p->value.length > 0) {
            for (service_node& s : services) {
                if (word_cmp(s.program.c_str(), p->value.text) != 0) continue;
                ++asked;
                if (start_service_process(&s)) ++started;
                break;
            }
        } else {
            r->status = -1;
            r->message = "No 'program' key specified";
        }
    }
    // A start that failed is told to the broker, which would otherwise wait for a service.
    if (asked > 0 && started == 0 && r->status == 0) {
        r->status = -1;
        r->message = "Unable to start the API service";
    }
}

bool is(const std::string& word, const char* name) { return word_cmp(word.c_str(), name) == 0; }

// Serves one connection: 0 when reading fails or a reply cannot be sent.
int apimgr_request_loop() {
    sig_catch(SIGTERM, mgr_sigterm);
    std::string line;
    while (get_api_request(&line) == 0) {
        api_request* r = current;
        r->clear();
        if (reader->overflowed()) {
            r->status = -1;
            r->message = "Request command too long";
        } else if (kill_flag) {
            mgr_log("%s: API Manager shutting down\n", prog.c_str());
            svcmgr_tidy_up(-1);
        } else if (parse_request(r, line) != 0) {
            r->status = -1;
            r->message = "Unable to parse the request";
        } else if (!r->is_command) {
            r->status = -1;
            r->message = "Request is not a system command";
        } else if (is(r->command, "who")) {
            cmd_who(r);
        } else if (is(r->command, "check-compatible") || is(r->command, "check_compatible")) {
            cmd_check_compatible(r);
        } else if (is(r->command, "launch-service") || is(r->command, "launch_service")) {
            cmd_launch_service(r);
        } else if (is(r->command, "api-list") || is(r->command, "api_list")) {
            reply_api_list(services, &r->request, &r->status, &r->message, &r->reply);
        } else if (is(r->command, "api-params") || is(r->command, "api_params")) {
            reply_api_params(services, &r->request, &r->status, &r->message, &r->reply);
        } else if (is(r->command, "ping")) {
            r->status = 0;
        } else if (is(r->command, "terminate")) {
            svcmgr_tidy_up(0);
        } else {
            r->status = -1;
            r->message = "Unknown command";
        }
        int sent = send_reply(r);
        r->clear();
        if (sent < 0) break;
    }
    return 0;
}

// --- stop mode -------------------------------------------------------------------------------

std::string read_small(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The dataset that a manager's command line names ("" for none), as svcmgr_main reads it.
std::string dataset_of(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].empty() || args[i][0] != '-') return args[i].substr(0, size_t(kNameMax));
    return "";
}

// True when pid is a running service manager of this dataset (not in stop mode itself).
bool is_our_manager(pid_t pid) {
    std::string proc = "/proc/" + std::to_string(pid);
    char exe[4096];
    ssize_t n = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
    std::string name;
    if (n > 0) {
        exe[n] = 0;
        std::string e = exe;
        const std::string deleted = " (deleted)";
        if (e.size() > deleted.size() && e.compare(e.size() - deleted.size(), deleted.size(), deleted) == 0)
            e.resize(e.size() - deleted.size());
        name = e.substr(e.find_last_of('/') + 1);
    } else {
        name = read_small(proc + "/comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
    }
    if (name != kExeName) return false;
    std::string cmdline = read_small(proc + "/cmdline");
    std::vector<std::string> args;
    size_t start = 0;
    while (start < cmdline.size()) {
        size_t end = cmdline.find('\0', start);
        if (end == std::string::npos) end = cmdline.size();
        args.push_back(cmdline.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i] == "-s") return false;
    return dataset_of(args) == dataset;
}

[[noreturn]] void stop_running_manager() {
    FILE* f = std::fopen(pid_path.c_str(), "r");
    if (!f) {
        mgr_log("%s: Can't open '%s' (errno=%d)\n", prog.c_str(), pid_path.c_str(), errno);
        svcmgr_tidy_up(-1);
    }
    char line[20];
    if (!std::fgets(line, sizeof line - 1, f)) {
        int e = errno;
        std::fclose(f);
        mgr_log("%s: Can't read '%s' (errno=%d)\n", prog.c_str(), pid_path.c_str(), e);
        svcmgr_tidy_up(-1);
    }
    std::fclose(f);
    long pid = 0;
    for (const char* p = line; static_cast<unsigned char>(*p) >= 32; ++p)
        if (*p >= '0' && *p <= '9' && pid < 100000000L) pid = pid * 10 + (*p - '0');
    if (pid <= 1) {
        mgr_log("%s: don't know pid of server daemon\n", prog.c_str());
        svcmgr_tidy_up(0);
    }
    // A pid file left by a manager that has ended may name any process by now: only a manager
    // of this dataset is signalled.
    if (!is_our_manager(pid_t(pid))) {
        mgr_log("%s: pid %ld in '%s' is not a running %s of this dataset; nothing signalled\n", prog.c_str(), pid,
            pid_path.c_str(), kExeName);
        svcmgr_tidy_up(-1);
    }
    // The manager leads its own process group (the services it started belong to it).
    pid_t target = getpgid(pid_t(pid)) == pid_t(pid) ? -pid_t(pid) : pid_t(pid);
    if (kill(target, SIGTERM) != 0) {
        mgr_log("%s: error %d encountered killing group %ld\n", prog.c_str(), errno, pid);
        svcmgr_tidy_up(-1);
    }
    mgr_log("%s: server (pid %ld) terminated\n", prog.c_str(), pid);
    svcmgr_tidy_up(0);
}

// --- start -----------------------------------------------------------------------------------

[[noreturn]] void print_usage() {
    mgr_log("Usage: %s [-v][-x] [dataset]\n", prog.c_str());
    mgr_log("Usage: %s -s [dataset]\n", prog.c_str());
    svcmgr_tidy_up(-1);
}

// The pid file, written beside itself and renamed over the old one: a reader never sees half.
bool write_pid_file() {
    std::string temp = pid_path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) {
        pid_written = -1;
        return false;
    }
    char text[32];
    int n = std::snprintf(text, sizeof text, "%10d\n", int(getpid()));
    bool ok = fchmod(fd, 0644) == 0 && write(fd, text, size_t(n)) == n;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(name.data(), pid_path.c_str()) != 0) {
        unlink(name.data());
        pid_written = -1;
        return false;
    }
    pid_written = getpid();
    return true;
}

}  // namespace

void svcmgr_tidy_up(int code) {
    end_program_once(code, [](int) {
        signal(SIGUSR1, SIG_IGN);
        // The started services are asked to close, as a window would be.
        for (const service_node& s : services)
            for (pid_t pid : s.processes) {
                int ended = 0;
                if (proc_wait(pid, 0, &ended) == 0) kill(pid, SIGUSR1);
            }
        services.clear();
        if (conf) free_dataset_conf(conf);
        if (conf_lines) free_conf_lines(conf_lines);
        conf = nullptr;
        conf_lines = nullptr;
        if (current) current->clear();
        if (sock >= 0) close(sock);
        sock = -1;
        if (pid_written == getpid()) unlink(pid_path.c_str());
        VLOG("%s: pid (%d) terminating\n", prog.c_str(), int(getpid()));
    });
}

void svcmgr_main(int argc, char** argv) {
    if (argc > 0 && argv[0]) prog = argv[0];
    batch_mode = 1;
    install_root();
    {
        char here[4096];
        if (getcwd(here, sizeof here)) set_cur_dir(here);
    }
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!a.empty() && a[0] == '-') {
            if (a == "-s") stop_mode = true;
            else if (a == "-x") debug_mode = true;
            else if (a == "-v") verbose = true;
            else print_usage();
        } else if (!named) {
            dataset = a.substr(0, size_t(kNameMax));
            named = true;
        }
    }
    pid_path = std::string(tvx_lib_dir()) + (dataset.empty() ? "tvxsvcmanager.pid" : "tvxsvcmanager_" + dataset + ".pid");
    if (stop_mode) stop_running_manager();

    const char* root = std::getenv("TALVEX");
    if (!root) {
        mgr_log("%s: 'TALVEX' environment variable not set. Aborting !!!\n", prog.c_str());
        svcmgr_tidy_up(-1);
    }
    conf_path = std::string(root) + "/lib/tvxservice.conf";
    conf_lines = read_conf_lines(conf_path.c_str());
    if (!conf_lines) {
        mgr_log("%s: '%s' file not found. Aborting !!!\n", prog.c_str(), conf_path.c_str());
        svcmgr_tidy_up(-1);
    }
    conf = load_dataset_conf(conf_lines, dataset.c_str());
    if (!conf) {
        mgr_log("%s: Unable to read the configuration from the '%s' file. Aborting !!!\n", prog.c_str(),
                conf_path.c_str());
        svcmgr_tidy_up(-1);
    }
    VLOG("%s: Now parsing the configuration file (%s)\n", prog.c_str(), conf_path.c_str());
    catalogue_ctx ctx{prog.c_str(), conf_path.c_str(), dataset.c_str(), verbose};
    if (load_services(ctx, conf->services, &services) != 0) {
        mgr_log("%s: Error in parsing the configuration file (%s)\n", prog.c_str(), conf_path.c_str());
        svcmgr_tidy_up(-1);
    }
    VLOG("%s: Successfully parsed the configuration file (%s)\n", prog.c_str(), conf_path.c_str());

    if (filled(conf->host)) broker_host = std::string(conf->host).substr(0, size_t(kNameMax));
    else VLOG("%s: No broker name provided, defaulting to (%s)\n", prog.c_str(), broker_host.c_str());
    if (filled(conf->port)) broker_port = number_of(conf->port) < 1 ? 7000 : number_of(conf->port);
    else VLOG("%s: No port number provided, defaulting to (%d)\n", prog.c_str(), broker_port);

    std::string data_dir = std::string(filled(conf->data_dir) ? conf->data_dir : (std::getenv("DATADIR") ? std::getenv("DATADIR") : ""))
                               .substr(0, size_t(kNameMax));
    if (!data_dir.empty()) {
        if (access(data_dir.c_str(), F_OK) != 0) VLOG("%s: The data set directory path '%s' does not exist.\n", prog.c_str(), data_dir.c_str());
        else if (chdir(data_dir.c_str()) != 0) VLOG("%s: The data set directory path '%s' is invalid.\n", prog.c_str(), data_dir.c_str());
    }
    char here[4096] = "";
    if (!getcwd(here, sizeof here)) here[0] = 0;
    if (data_dir.empty()) data_dir = here;

    if (filled(conf->max_connections)) max_connections = number_of(conf->max_connections) < 1 ? 20 : number_of(conf->max_connections);
    else VLOG("%s: No maximum connections provided, defaulting to (%d)\n", prog.c_str(), max_connections);
    if (filled(conf->timeout)) timeout_seconds = number_of(conf->timeout) < 1 ? 300 : number_of(conf->timeout);

    int configured = conf->services ? conf->services->count : 0;
    VLOG("%s: ZUK server host name is (%s)\n", prog.c_str(), broker_host.c_str());
    VLOG("%s: ZUK server port number is (%d)\n", prog.c_str(), broker_port);
    for (int i = 0; i < configured; ++i) {
        auto* s = static_cast<const service_conf*>(array_item(conf->services, i));
        if (s->program) VLOG("%s: ZUK service application (%d) is '%s'\n", prog.c_str(), i, s->program);
    }
    VLOG("%s: ZUK data set current directory is (%s)\n", prog.c_str(), data_dir.c_str());
    VLOG("%s: ZUK data set maximum connections is (%d)\n", prog.c_str(), max_connections);
    VLOG("%s: ZUK data set API timeout is (%d seconds)\n", prog.c_str(), timeout_seconds);
    if (configured > max_connections)
        mgr_log("%s: WARNING: Number of API services greater than allowed socket connections!\n", prog.c_str());

    {
        std::string cwd = here;
        dataset_dir = cwd.substr(cwd.find_last_of("/\\") + 1).substr(0, size_t(kNameMax));
        for (char& c : dataset_dir)
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }

    // The manager leads a process group of its own: "-s" signals it with the services it started.
    setpgid(0, 0);
    if (!debug_mode) signal(SIGINT, SIG_IGN);
    sig_catch(SIGTERM, mgr_sigterm);
    sig_catch(SIGUSR1, trap_close);
    if (!write_pid_file()) {
        mgr_log("%s: Error creating the '%s' file. Aborting !!!\n", prog.c_str(), pid_path.c_str());
        svcmgr_tidy_up(-1);
    }
    mgr_log("%s: ZUK API manager started (pid=%d)\n", prog.c_str(), int(getpid()));

    reader = new request_reader(kRequestMax);
    current = new api_request;
    for (;;) {
        if (kill_flag) {
            mgr_log("%s: API Manager shutting down\n", prog.c_str());
            svcmgr_tidy_up(-1);
        }
        mgr_log("%s: Attempting connection to '%s:%d'\n", prog.c_str(), broker_host.c_str(), broker_port);
        while ((sock = api_connect(broker_host.c_str(), broker_port, "tvxservice")) < 0) {
            VLOG("%s: Server '%s:%d' connection error (%d)\n", prog.c_str(), broker_host.c_str(), broker_port, errno);
            if (kill_flag) {
                mgr_log("%s: API Manager shutting down\n", prog.c_str());
                svcmgr_tidy_up(-1);
            }
            wait_one_second();
        }
        mgr_log("%s: Successful connection to '%s:%d'\n", prog.c_str(), broker_host.c_str(), broker_port);
        apimgr_request_loop();
        current->clear();
        close(sock);
        sock = -1;
        // What was received of the old connection is not served on the next.
        delete reader;
        reader = new request_reader(kRequestMax);
    }
}
