// The API service process: configuration, data directory, broker connection, stop signals,
// the request loop with its commands, and the execution of procedure calls.
#include "services/tvxservice/service.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/exit.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/start.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/alarm.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "foundation/signals.h"
#include "records/obj_close.h"
#include "records/obj_locks.h"
#include "screen/wait.h"
#include "services/api/call_args.h"
#include "services/api/conf.h"
#include "services/api/net.h"
#include "services/api/proto.h"
#include "services/api/text.h"

namespace {


constexpr const char* kProgram = "tvxservice";
constexpr int kResponseMax = 32786;  // characters of one reply
constexpr int kRequestMax = 16384;   // bytes of one request line with its terminator
constexpr int kOutTextMax = 1122;    // characters of a returned text value
constexpr int kOutQuotedMax = 1120;  // characters of a returned value once its quotes are doubled

// --- program-wide state ----------------------------------------------------------------------

int sock = -1;
volatile int kill_flag = 0;
int call_flag = 0;
int16_t request_phase = 0;
bool recovery_armed = false;  // a handler below has a recovery point
bool verbose = false;         // option -v
bool close_hook_on = true;    // without -x, or -x 0
std::string broker_host = "localhost";
int32_t broker_port = 6800;
int32_t timeout_seconds = 300;
std::string peer_version = "1.0";
std::string dataset_name;
std::string served_program;
std::string dataset_dir;

std::string response;
bool overflow = false;
request_reader* reader = nullptr;

// The API procedures of the loaded program, most recently called first.
struct api_proc_entry {
    uint32_t entry;    // its proc_entry
    std::string name;  // the first 30 characters of its name
};
std::vector<api_proc_entry> api_procs;

// Diagnostics: always for a failed start, else only with -v.
void log_line(bool always, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void log_line(bool always, const char* fmt, ...) {
    if (!always && !verbose) return;
    std::fprintf(stderr, "%s: ", kProgram);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fflush(stderr);
}

// --- replies ---------------------------------------------------------------------------------

void resp_clear() {
    response.clear();
    overflow = false;
}

void resp_append(const std::string& text) {
    size_t room = size_t(kResponseMax) - response.size();
    if (text.size() > room) {
        response.append(text, 0, room);
        overflow = true;
    } else {
        response += text;
    }
}

void wait_one_second() { gui_wait_seconds(1); }

int send_response(const std::string& text) {
    return api_send(sock, text.data(), int(text.size()), wait_one_second);
}

// Sends or ends the process: a reply that cannot be written loses the connection.
void send_or_end(const std::string& text) {
    if (send_response(text) != 0) {
        log_line(false, "Reply could not be sent\n");
        tidy_up(-1);
    }
}

// The response as built, with the overflow and empty rules.
void send_built_response() {
    if (overflow) send_or_end(reply_message(-1, "Return buffer overflow"));
    else if (response.empty()) send_or_end(reply_status(prog_exit_status));
    else send_or_end(response);
}

// --- stop requests ---------------------------------------------------------------------------

int api_sigterm_alarm(int) ;

void api_sigterm(int sig) {
    if (kill_flag || !call_flag) {
        kill_flag = 1;
        // Outside a call a stop ends the process, also while the program is being loaded or
        // started: a service that is told to stop never goes on serving.
        if (!call_flag) recovery_armed = false;
        tidy_up(sig);
    }
    // During a call: the call goes on and is answered; the alarm or a second stop ends it.
    log_line(false, "stop requested during a call\n");
    kill_flag = 1;
    sig_catch(SIGTERM, api_sigterm);
    alarm_handler(api_sigterm_alarm);
    alarm_seconds(60);
}

int api_sigterm_alarm(int) {
    api_sigterm(0);
    return 0;
}

// The service manager's close request: the window-close path.
void api_close_signal(int) {
    if (kill_flag) tidy_up(0);
    api_sigterm(0);
}

void close_without_hook(int) { tidy_up(0); }

// --- after a fatal end of the program inside a handler ---------------------------------------

void after_unwind() {
    expr_stack.top = -1;
    if (cur_prog) set_level(cur_prog);
}

// --- calls -----------------------------------------------------------------------------------

void build_api_proc_list() {
    const unsigned char* ops = cur_prog->ops;
    for (uint32_t e = get_be24(ops + OPH_PROCS); e; e = get_be24(ops + e + PROC_NEXT)) {
        uint16_t flags = get_u16(ops + e + PROC_FLAGS_A);
        if ((flags & PROC_KIND_MASK) != PROC_KIND_PROCEDURE || !(flags & PROCA_API)) continue;
        const char* name = reinterpret_cast<const char*>(ops + get_be24(ops + e + PROC_NAME));
        api_procs.push_back({e, std::string(name).substr(0, API_NAME_MAX)});
    }
}

int occurs_of(const unsigned char* f) { return get_u16(f + FD_OCCURS) ? get_u16(f + FD_OCCURS) : 1; }

// The values of the call's parameters, which the level's argument vector points into until the
// reply has been sent.
std::vector<std::string> call_values;
std::vector<char*> call_vector;
const char empty_text[] = "";

// Takes the parameter list into a new argument vector of the level: 0, or -1 with the reply.
int parse_call_params(uint32_t entry, const std::string& text) {
    const unsigned char* ops = cur_prog->ops;
    struct in_param {
        const unsigned char* field;
        int slot;
    };
    std::vector<in_param> params;
    int n = 0;
    for (uint32_t p = get_be24(ops + entry + PROC_PARAMS); p; p = get_be24(ops + p + PARAM_NEXT)) {
        const unsigned char* f = ops + get_be24(ops + p + PARAM_FIELD);
        params.push_back({f, n + 1});
        n += occurs_of(f);
    }
    call_values.assign(size_t(n), std::string());
    call_vector.assign(size_t(n) + 2, nullptr);
    call_vector[0] = cur_prog->argv ? cur_prog->argv[0] : nullptr;
    for (int i = 1; i <= n; ++i) call_vector[size_t(i)] = const_cast<char*>(empty_text);
    cur_prog->argv = call_vector.data();
    cur_prog->argc = int16_t(n);
    std::vector<call_arg> args;
    if (!parse_call_args(text, &args)) {
        resp_append(reply_message(-1, "Incorrect parameters list passed"));
        return -1;
    }
    for (const call_arg& a : args) {
        const in_param* found = nullptr;
        for (const in_param& p : params) {
            uint32_t column = get_be24(p.field + FD_COLUMN);
            if (column && a.name == reinterpret_cast<const char*>(ops + column)) {
                found = &p;
                break;
            }
        }
        for (const in_param& p : params) {
            if (found) break;
            if (a.name == reinterpret_cast<const char*>(ops + get_be24(p.field + FD_NAME))) found = &p;
        }
        if (!found) {
            resp_append(reply_message(-1, "Unknown parameter field: " + a.name));
            return -1;
        }
        if (a.index >= occurs_of(found->field)) {
            resp_append(reply_message(-1, "Subscript out of range for field: " + a.name));
            return -1;
        }
        size_t slot = size_t(found->slot + a.index);
        call_values[slot - 1] = a.value;
        call_vector[slot] = call_values[slot - 1].data();
    }
    return 0;
}

// The OUT values of a finished call, written into the reply.
void returned_values(const engine_out_value* values, int count) {
    resp_append("status=" + std::to_string(prog_exit_status));
    if (prog_exit_status < 0 || count == 0) {
        resp_append("\n");
        return;
    }
    resp_append(" (");
    bool first = true;
    for (int i = 0; i < count; ++i) {
        const engine_out_value& v = values[i];
        std::string text = v.text;
        if (text.size() > size_t(kOutTextMax)) {
            log_line(true, "OUT value %s[%d] cut from %zu to %d characters\n", v.name, v.index, text.size(),
                     kOutTextMax);
            text.resize(size_t(kOutTextMax));
        }
        std::string quoted;
        size_t taken = 0;
        for (char c : text) {
            size_t need = c == '"' ? 2 : 1;
            if (quoted.size() + need > size_t(kOutQuotedMax)) break;
            quoted += c;
            if (c == '"') quoted += '"';
            ++taken;
        }
        if (taken < text.size()) {
            log_line(true, "OUT value %s[%d] cut from %zu to %zu characters\n", v.name, v.index, text.size(), taken);
        }
        while (!quoted.empty() && static_cast<unsigned char>(quoted.back()) <= 32) quoted.pop_back();
        if (quoted.empty()) continue;
        std::string item = first ? "" : ",";
        item += v.name;
        if (v.occurs > 1) item += "[" + std::to_string(v.index) + "]";
        item += "=\"" + quoted + "\"";
        resp_append(item);
        first = false;
    }
    resp_append(")\n");
}

void api_call(const std::string& text) {
    std::string name, rest;
    split_call(text, &name, &rest);
    size_t hit = api_procs.size();
    for (size_t i = 0; i < api_procs.size(); ++i)
        if (api_procs[i].name == name) {
            hit = i;
            break;
        }
    resp_clear();
    if (hit == api_procs.size()) {
        send_or_end(reply_message(-1, "Called function not found"));
        return;
    }
    if (hit != 0) {
        api_proc_entry e = api_procs[hit];
        api_procs.erase(api_procs.begin() + long(hit));
        api_procs.insert(api_procs.begin(), e);
    }
    uint32_t entry = api_procs[0].entry;
    int16_t saved_argc = cur_prog->argc;
    char** saved_argv = cur_prog->argv;
    call_flag = 1;
    request_phase = 1;
    recovery_armed = true;
    try {
        if (parse_call_params(entry, rest) == 0) {
            run_procedure(entry, 0, 0, 0, 0, 0, nullptr);
            if (in_transaction()) {
                rollback_trans();
                resp_clear();
                resp_append(reply_message(-1, "Transaction not comitted"));
            }
            unlock_levels();
        }
    } catch (const server_unwind&) {
        recovery_armed = false;
        after_unwind();
        // Nothing of the failed request is kept: its transaction and its locks are released.
        if (in_transaction()) rollback_trans();
        unlock_levels();
        resp_clear();
        resp_append(reply_message(-1, "Fatal application error"));
    }
    recovery_armed = false;
    request_phase = 0;
    call_flag = 0;
    send_built_response();
    send_or_end("ready\n");
    cur_prog->argc = saved_argc;
    cur_prog->argv = saved_argv;
    call_values.clear();
    call_vector.clear();
}

// --- the other commands ----------------------------------------------------------------------

void api_who() {
    resp_clear();
    request_phase = 1;
    recovery_armed = true;
    try {
        resp_append("status=0 (type=\"service\",version=\"1.1\"");
        char host[256];
        if (api_host_name(host, sizeof host) == 0 && host[0]) resp_append(",host=" + quote_value(host));
        if (!dataset_name.empty()) resp_append(",name=" + quote_value(dataset_name));
        if (!dataset_dir.empty()) resp_append(",data-dir=" + quote_value(dataset_dir));
        if (!served_program.empty()) resp_append(",program=" + quote_value(served_program));
        resp_append(")\n");
    } catch (const server_unwind&) {
        after_unwind();
        resp_clear();
        resp_append(reply_message(-1, "Fatal application error"));
    }
    recovery_armed = false;
    request_phase = 0;
    send_built_response();
}

void api_check_compatible(const std::string& text) {
    static const char* invalid = "Invalid 'check-compatible' command";
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos || text[i] != '(') {
        send_or_end(reply_message(-1, invalid));
        return;
    }
    text_scan* s = scan_new(text.c_str() + i);
    if (!s) tidy_up(-1);
    scan_next(s);
    bool closed = scan_match(s, ')') == 1;
    std::string inner = closed ? text.substr(i + 1, size_t(s->pos) - 1) : "";
    scan_free(s);
    if (!closed) {
        send_or_end(reply_message(-1, invalid));
        return;
    }
    kv_list* list = kv_list_new();
    if (!list) tidy_up(-1);
    if (!inner.empty()) parse_kv_list(list, inner.c_str());
    bool found = false;
    for (int k = 0; k < kv_list_count(list) && !found; ++k) {
        kv_pair* p = kv_list_at(list, k);
        str_buf* base = key_base_name(p->key.text);
        if (base && word_cmp(base->text, "version") == 0 && p->value.length > 0) {
            found = true;
            peer_version = std::string(p->value.text).substr(0, 263);
        }
        sbuf_free(base);
    }
    kv_list_free(list);
    // Empty parentheses, or a list without the key, name no version: the broker is told so.
    if (!found) send_or_end(reply_message(-1, "No 'check-compatible' version specified"));
    else if (peer_version == "1.1" || peer_version == "1.0") send_or_end(reply_status(0));
    else send_or_end(reply_message(-1, "Unsupported ZUK server version"));
}

// --- the request loop ------------------------------------------------------------------------

// One request line into *line: 0, or -1 when the connection failed or closed.
int read_request_line(std::string* line) {
    reader->begin_line();
    int waited = 0;
    for (;;) {
        if (kill_flag && waited >= timeout_seconds) return -1;
        if (reader->take_line(line)) return 0;
        int r = api_wait_readable(sock, sig_pipe_fd(), 1000);
        if (r < 0) return -1;
        if (r != 1) {
            // Signals, alarms and posted events run while the broker is quiet.
            gui_idle();
            if (r == 0 && kill_flag) ++waited;
            continue;
        }
        if (reader->recv_room() <= 0) return -1;
        int n = api_recv(sock, reader->recv_end(), reader->recv_room());
        if (n > 0) {
            reader->received(int(n));
            waited = 0;
            continue;
        }
        if (n == 0) return -1;
        if (n == -1) return -1;
        waited += 3;
    }
}

bool is_word(const std::string& word, const char* name) { return word_cmp(word.c_str(), name) == 0; }

int api_request_loop() {
    int result = 0, failure = 0;
    request_phase = 1;
    recovery_armed = true;
    try {
        if (engine_load(cur_prog->argv[0]) < 0) {
            failure = 1;
        } else {
            build_api_proc_list();
            request_phase = 2;
            const unsigned char* ops = cur_prog->ops;
            for (uint32_t e = get_be24(ops + OPH_PROCS); e; e = get_be24(ops + e + PROC_NEXT)) {
                const char* name = reinterpret_cast<const char*>(ops + get_be24(ops + e + PROC_NAME));
                if (std::strncmp(name, "api-server-init", API_NAME_MAX) != 0) continue;
                run_procedure(e, 0, 0, 0, 0, 0, nullptr);
                if (prog_exit_status < 0) failure = 2;
                close_all_objects(0);
                break;
            }
        }
    } catch (const server_unwind&) {
        after_unwind();
        failure = request_phase ? request_phase : 1;
    }
    recovery_armed = false;
    request_phase = 0;
    if (failure) log_line(true, "%s\n", failure == 1 ? "Could not load API program" : "api-server-init failed");
    std::string line;
    while (read_request_line(&line) == 0) {
        if (failure) {
            send_or_end(reply_message(-1, failure == 1 ? "Could not load API program" : "api-server-init failed"));
            gui_wait_seconds(10);
            result = -1;
        } else if (reader->overflowed()) {
            send_or_end(reply_message(-1, "Request too long"));
            continue;
        } else if (kill_flag) {
            send_or_end(reply_message(-1, "API service shutting down"));
            result = 15;
            break;
        }
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) start = line.size();
        size_t space = line.find(' ', start);
        std::string word = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        std::string args = space == std::string::npos ? "" : line.substr(space + 1);
        log_line(false, "request: %s\n", line.c_str());
        // An empty command word is taken as a call without a procedure name.
        if (word.empty() || is_word(word, "call")) {
            api_call(args);
        } else if (is_word(word, "who")) {
            api_who();
        } else if (is_word(word, "check-compatible") || is_word(word, "check_compatible")) {
            api_check_compatible(args);
        } else if (is_word(word, "terminate")) {
            if (peer_version == "1.0") break;
            send_or_end(reply_status(0));
            gui_wait_seconds(3);
            break;
        } else if (is_word(word, "ping")) {
            send_or_end(reply_status(0));
        } else {
            send_or_end(reply_message(-1, "Unknown command"));
        }
    }
    close(sock);
    sock = -1;
    return result;
}

// --- start ----------------------------------------------------------------------------------

std::string cut(const char* text, size_t n) { return std::string(text ? text : "").substr(0, n); }

int leading_number(const char* text) { return text ? std::atoi(text) : 0; }

bool same_program(const char* configured, const char* given) {
    char a[260], b[260];
    expand_path_vars(configured, a, sizeof a);
    expand_path_vars(given, b, sizeof b);
    return word_cmp(a, b) == 0 || word_cmp(a, given) == 0;
}

[[noreturn]] void api_server_main() {
    set_signals();
    sig_catch(SIGTERM, api_sigterm);
    signal(SIGINT, SIG_IGN);
    sig_catch(SIGUSR1, close_hook_on ? api_close_signal : close_without_hook);
    response.reserve(size_t(kResponseMax) + 1);
    reader = new (std::nothrow) request_reader(kRequestMax);
    if (!reader) {
        log_line(true, "Can't create request and response buffers (errno=%d)\n", errno);
        tidy_up(-1);
    }
    const char* root = std::getenv("TALVEX");
    if (!root) {
        log_line(true, "'TALVEX' environment variable not set\n");
        tidy_up(-1);
    }
    std::string conf_path = std::string(root) + "/lib/tvxservice.conf";
    grow_array* lines = read_conf_lines(conf_path.c_str());
    if (!lines) {
        log_line(true, "'%s' file not found\n", conf_path.c_str());
        tidy_up(-1);
    }
    dataset_conf* conf = load_dataset_conf(lines, dataset_name.c_str());
    if (!conf) {
        free_conf_lines(lines);
        log_line(true, "Unable to read the configuration from the '%s' file\n", conf_path.c_str());
        tidy_up(-1);
    }
    if (conf->host) broker_host = conf->host[0] ? cut(conf->host, 259) : "localhost";
    if (conf->port) broker_port = leading_number(conf->port) < 1 ? 6800 : leading_number(conf->port);
    if (conf->timeout) timeout_seconds = leading_number(conf->timeout) < 1 ? 300 : leading_number(conf->timeout);
    std::string data_dir = cut(conf->data_dir ? conf->data_dir : std::getenv("DATADIR"), 259);
    bool failed = false;
    if (!data_dir.empty()) {
        // A data directory that is configured but cannot be entered stops the start: the
        // programs would otherwise work on the files of whatever directory the process is in.
        if (access(data_dir.c_str(), F_OK) != 0) {
            log_line(true, "The data set directory path '%s' does not exist.\n", data_dir.c_str());
            failed = true;
        } else if (chdir(data_dir.c_str()) != 0) {
            log_line(true, "The data set directory path '%s' is invalid.\n", data_dir.c_str());
            failed = true;
        } else if (!getcwd(cur_prog->cwd, sizeof cur_prog->cwd)) {
            cur_prog->cwd[0] = 0;
        }
    }
    const char* given = cur_prog->argv ? cur_prog->argv[0] : nullptr;
    for (int32_t i = 0; !failed && given && conf->services && i < conf->services->count; ++i) {
        auto* s = static_cast<service_conf*>(array_item(conf->services, i));
        if (!s->program || !same_program(s->program, given)) continue;
        served_program = cut(s->program, 259);
        break;
    }
    free_dataset_conf(conf);
    free_conf_lines(lines);
    if (failed) tidy_up(-1);
    if (served_program.empty()) {
        log_line(true, "Unable to locate (%s) in the configuration from the '%s' file\n", given ? given : "",
                 conf_path.c_str());
        tidy_up(-1);
    }
    char here[4096];
    if (getcwd(here, sizeof here)) {
        dataset_dir = path_last_part(here);
        for (char& c : dataset_dir)
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    for (int attempt = 1;; ++attempt) {
        sock = api_connect(broker_host.c_str(), broker_port, kProgram);
        if (sock >= 0) break;
        log_line(true, "Server '%s:%d' connection error (%d)\n", broker_host.c_str(), int(broker_port), errno);
        if (attempt == 11) {
            log_line(true, "aborting\n");
            tidy_up(-1);
        }
        gui_wait_seconds(1);
    }
    int result = api_request_loop();
    tidy_up(result);
}

// --- the engine's side -----------------------------------------------------------------------

int service_option(int letter, int argc, char** argv, int* i) {
    switch (letter) {
        case 'a':
            // -a as the last argument names no dataset.
            if (*i + 1 < argc) dataset_name = cut(argv[++*i], 259);
            return 1;
        case 'v': verbose = true; return 1;
        case 'x':
            if (*i + 1 >= argc) return 0;
            close_hook_on = std::atoi(argv[++*i]) == 0;
            return 1;
        default: return 0;
    }
}

bool service_recovering() { return recovery_armed && request_phase != 0; }

const engine_server service = {
    service_option,
    "       [-a dataset] - Run as ZUK server daemon\n",
    api_server_main,
    service_recovering,
    returned_values,
};

}  // namespace

void service_install() {
    engine_as_server = &service;
    opt_batch = 1;
}
