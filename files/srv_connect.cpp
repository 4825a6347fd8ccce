// Connections to file servers: the handshake, the level check, file names naming a server,
// the server's view of paths, transactions over every server and the program's end.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <strings.h>
#include <unistd.h>

#include "files/io.h"
#include "files/lib_services.h"
#include "files/local_io.h"
#include "files/sock.h"
#include "files/srv_state.h"
#include "files/srv_wire.h"
#include "files/work_files.h"
#include "format/bigendian.h"
#include "foundation/error_text.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"

namespace {

// The resolver's canonical name of a host, or the host itself.
void canonical_name(const char* host, char* out, int size) {
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const char* name = host;
    if (getaddrinfo(host, nullptr, &hints, &res) == 0 && res && res->ai_canonname && *res->ai_canonname)
        name = res->ai_canonname;
    size_t n = strnlen(name, size_t(size) - 1);
    memcpy(out, name, n);
    out[n] = '\0';
    if (res) freeaddrinfo(res);
}

void put_text(unsigned char* msg, int& n, const char* text, int len) {
    put_be16(msg + n, len);
    memcpy(msg + n + 2, text, len);
    n += 2 + len;
}

// The words the client sends right after connecting, and the server's answer (0 accepts).
int handshake(int slot) {
    // The raw transfers run in one signal-protected section that ends here.
    sig_section hold;
    unsigned char msg[512];
    int n = 0;
    put_be16(msg, (slot == 0 && remote_mode != 0) ? 6996 : 6997);
    n = 2;
    const char* user = srv_user_name();
    if (!user || !*user) user = "guest";
    int ulen = int(strnlen(user, 200));
    put_text(msg, n, user, ulen);
    put_text(msg, n, "talvex", 6);
    char host[200];
    if (local_host_name(host, sizeof host) != 0) host[0] = '\0';
    put_text(msg, n, host, int(strlen(host)));
    srv_send(slot, msg, n);
    unsigned char status[2];
    srv_recv(slot, status, 2);
    return get_be16(status) & 0xFFFF;
}

// err is a status of the server or the file layer, or, for a failed connect, a system error
// number (system set).
[[noreturn]] void connect_failed(int slot, const char* host, const char* step, int err, bool disconnect,
                                 bool system = false) {
    if (disconnect && srv_sockets[slot] >= 0) {
        unsigned char msg[SRVQ_SIZE] = {0};
        put_be16(msg + SRVQ_OP, IO_DISCONNECT);
        sock_send_all(srv_sockets[slot], msg, sizeof msg);
    }
    if (srv_sockets[slot] >= 0) close(srv_sockets[slot]);
    srv_sockets[slot] = -2;
    srv_set_remote_mode(0);
    char text[200];
    snprintf(text, sizeof text, "SERVER %s CONNECTION (%s)", host, step);
    errno = err;
    iserrno = err;
    io_error(text, nullptr, system ? system_error_status(err) : err, 0);
}

int slot_of_host(const char* host) {
    for (int s = 0; s < SRV_SLOTS; s++)
        if (srv_sockets[s] >= 0 && strcasecmp(srv_hosts[s], host) == 0) return s;
    return -1;
}

}  // namespace

int srv_connect(const char* text) {
    if (!text || !*text) {
        text = getenv("TVXSERVER");
        if (!text || !*text) {
            srv_set_remote_mode(0);
            errno = iserrno = SRV_NO_SERVER;
            return -1;
        }
    }
    int slot = 0;
    while (slot < SRV_SLOTS && srv_sockets[slot] >= 0) slot++;
    if (slot == SRV_SLOTS) {
        errno = iserrno = SRV_NO_SLOT;
        return -1;
    }
    char host[40];
    const char* colon = strchr(text, ':');
    int hlen = colon ? int(colon - text) : int(strlen(text));
    snprintf(host, sizeof host, "%.*s", hlen > 39 ? 39 : hlen, text);
    char dir[260] = "";
    if (colon) snprintf(dir, sizeof dir, "%s", colon + 1);
    canonical_name(host, srv_hosts[slot], sizeof srv_hosts[slot]);
    if (slot == 0) memcpy(srv_default_host, srv_hosts[0], sizeof srv_default_host);
    const char* name = srv_hosts[slot];

    int fd = sock_connect(name, SRV_PORT, "tvxserver");
    if (fd < 0) connect_failed(slot, name, "connect", errno ? errno : ECONNREFUSED, false, true);
    srv_sockets[slot] = fd;

    int status = handshake(slot);
    if (status != 0) connect_failed(slot, name, "user validation", status, false);

    int flags = (slot + 1) << 28;
    if (*dir && srv_call(0, IO_CHDIR, flags, 0, dir, 0, nullptr, 0, nullptr, 0) < 0)
        connect_failed(slot, name, "CHDIR", iserrno, true);

    int level = srv_call(0, IO_SERVER_LEVEL, flags | 3, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    if (level >= 0) srv_level = level & 0xFFFF;
    if (level >= 0 && (level & ~3) == 0) {
        if (remote_mode == -1) srv_set_remote_mode(1);
        return slot;
    }
    if (level >= 0 && (level & 4)) srv_local_db_set = 1;
    connect_failed(slot, name, "CHECK SERVER LEVEL", SRV_NO_SERVER, level >= 0);
}

const char* srv_resolve_path(const char* path, int* slot) {
    if (remote_mode == -1) srv_connect(nullptr);
    if (!path) return nullptr;
    const char* colon = strchr(path, ':');
    if (!colon) return nullptr;
    int hlen = int(colon - path);
    if (hlen <= 1) return nullptr;  // empty, or a drive letter
    // A host name holds no separator: "/srv/data/report:2024.T" is a local path.
    if (memchr(path, '/', size_t(hlen)) || memchr(path, '\\', size_t(hlen))) return nullptr;
    char host[260];
    snprintf(host, sizeof host, "%.*s", hlen > 259 ? 259 : hlen, path);
    int s = slot_of_host(host);
    if (s < 0) {
        char canon[260];
        canonical_name(host, canon, sizeof canon);
        s = slot_of_host(canon);
    }
    if (s < 0) s = srv_connect(host);
    if (s < 0) return nullptr;
    if (slot) *slot = s;
    return colon + 1;
}

void srv_path_map(char* destination, const char* path) {
    char out[1024];
    snprintf(out, sizeof out, "%s", path);
    install_root_once();
    size_t rl = strlen(tvx_root());
    bool match = rl > 0;
    for (size_t i = 0; match && i < rl; i++) {
        char a = tvx_root()[i], b = path[i];
        if (a == '\\') a = '/';
        if (b == '\\') b = '/';
        if (a != b) match = false;
    }
    // The match must end at a separator: the root ends in one, or the path continues with one.
    if (match) {
        char last = tvx_root()[rl - 1];
        char next = path[rl];
        match = last == '/' || last == '\\' || next == '/' || next == '\\' || next == '\0';
    }
    if (match && srv_cur_slot >= 0 && srv_sockets[srv_cur_slot] >= 0) {
        char value[261];
        memset(value, 0, sizeof value);
        strcpy(value, "TALVEX");
        int r = srv_exchange(srv_cur_slot, 0, IO_SERVER_VAR, (srv_cur_slot + 1) << 28, 0, value, sizeof value - 1,
                             nullptr, 0, nullptr, 0);
        if (r >= 0 && value[0]) {
            const char* rest = path + rl;
            while (*rest == '/' || *rest == '\\') rest++;
            size_t vl = strlen(value);
            while (vl > 0 && (value[vl - 1] == '/' || value[vl - 1] == '\\')) value[--vl] = '\0';
            snprintf(out, sizeof out, "%s/%s", value, rest);
        }
    }
    for (char* p = out; *p; p++)
        if (*p == '\\') *p = '/';
    strcpy(destination, out);
}

static bool txn_slot(int s) { return srv_sockets[s] >= 0 && !(s == 0 && remote_mode == 1); }

int srv_begin_all() {
    for (int s = 0; s < SRV_SLOTS; s++) {
        if (!txn_slot(s)) continue;
        int r = srv_call(0, IO_BEGIN, (s + 1) << 28, 0, nullptr, 0, nullptr, 0, nullptr, 0);
        if (r < 0) {
            int err = iserrno;
            for (int b = 0; b < s; b++)
                if (txn_slot(b)) srv_call(0, IO_ROLLBACK, (b + 1) << 28, 0, nullptr, 0, nullptr, 0, nullptr, 0);
            iserrno = err;
            return r;
        }
    }
    return 0;
}

static int on_every_slot(int op) {
    int result = 0, err = 0;
    for (int s = 0; s < SRV_SLOTS; s++) {
        if (!txn_slot(s)) continue;
        int r = srv_call(0, op, (s + 1) << 28, 0, nullptr, 0, nullptr, 0, nullptr, 0);
        if (r < 0) {
            result = r;
            err = iserrno;
        }
    }
    if (result < 0) iserrno = err;
    return result;
}

int srv_commit_all() { return on_every_slot(IO_COMMIT); }
int srv_rollback_all() { return on_every_slot(IO_ROLLBACK); }

void io_shutdown() {
    io_rdbms(IO_FINISH, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    io_rdbms(IO_DISCONNECT, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    srv_call(0, IO_DISCONNECT, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    // Servers on other slots go too, even when slot 0 never connected.
    for (int s = 1; s < SRV_SLOTS; s++)
        if (srv_sockets[s] >= 0) srv_call(0, IO_DISCONNECT, (s + 1) << 28, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    // Work files whose owners never went (a program ended without its final close).
    work_files_erase_all();
}

const char* srv_slot_host(int slot) { return slot >= 0 && slot < SRV_SLOTS ? srv_hosts[slot] : ""; }
int srv_slot_socket(int slot) { return slot >= 0 && slot < SRV_SLOTS ? srv_sockets[slot] : -1; }

void srv_reset() {
    for (int s = 0; s < SRV_SLOTS; s++) {
        if (srv_sockets[s] >= 0) close(srv_sockets[s]);
        srv_sockets[s] = -1;
        srv_hosts[s][0] = '\0';
    }
    srv_default_host[0] = '\0';
    srv_set_remote_mode(-1);
    srv_level = 0;
    srv_local_db_set = 0;
    srv_cur_slot = 0;
}
