/*
 * Opens TCP connections and moves exact byte counts over them. sock_connect resolves the host
 * once, then has try_connect make a fresh socket for each attempt until one connects or the
 * attempts run out. The descriptor it returns belongs to the caller, who passes it to the send and
 * receive loops. Those loops hide partial transfers and interruptions, so a caller sees either the
 * full count or a failure.
 */
#include "files/sock.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "files/lib_services.h"
#include "platform/fd/unique_fd.h"

namespace {

int try_connect(const addrinfo* ai, int port) {
    // Owns the descriptor until release() at the end, so each early return closes it.
    unique_fd sock(socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!sock) return -1;
    int fd = sock.get();
    sockaddr_storage addr{};
    // The port goes into a copy, leaving the resolver's result unchanged for the next attempt.
    memcpy(&addr, ai->ai_addr, ai->ai_addrlen);
    if (addr.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(uint16_t(port));
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_addr.s_addr = htonl(INADDR_ANY);
        if (bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) return -1;
    } else {
        reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port = htons(uint16_t(port));
    }
    int r;
    do r = connect(fd, reinterpret_cast<sockaddr*>(&addr), ai->ai_addrlen);
    while (r != 0 && errno == EINTR);
    if (r != 0) return -1;  // the handle's close keeps errno
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return sock.release();
}

}  // namespace

int sock_connect(const char* host, int port, const char* service) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return -2;
    if (service && *service) {
        // s_port is in network byte order, while try_connect expects host order and converts it
        // itself.
        if (const servent* se = getservbyname(service, "tcp")) port = ntohs(uint16_t(se->s_port));
    }
    int fd = -1;
    for (int counter = 20;;) {
        fd = try_connect(res, port);
        if (fd >= 0) break;
        if (--counter < 0) break;
        // Waits come in groups of four: after failures with counter at 19 to 16, 11 to 8 and 3 to
        // 0, twelve one-second waits in all. The attempts between them follow at once.
        if (!(counter & 4)) gui_wait_seconds(1);
    }
    freeaddrinfo(res);
    return fd < 0 ? -1 : fd;
}

int local_host_name(char* buffer, int size) {
    if (size < 1) return -1;
    char name[256];
    if (gethostname(name, sizeof name) != 0) return -1;
    // gethostname need not terminate a name that it had to cut.
    name[sizeof name - 1] = '\0';
    if (char* dot = strchr(name, '.')) *dot = '\0';
    strncpy(buffer, name, size - 1);
    buffer[size - 1] = '\0';
    return 0;
}

int sock_send_all(int fd, const void* bytes, int n) {
    auto* p = static_cast<const char*>(bytes);
    while (n > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that could end the process.
        ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return -1;
        p += w;
        n -= int(w);
    }
    return 0;
}

int sock_recv_all(int fd, void* bytes, int n) {
    auto* p = static_cast<char*>(bytes);
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR) continue;
        // An orderly close by the peer sets no errno, so one is supplied for the caller to report.
        if (r == 0) errno = ECONNRESET;
        if (r <= 0) return -1;
        p += r;
        n -= int(r);
    }
    return 0;
}

void sock_cleanup() {}
