#include "services/api/net.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int api_connect(const char* host, int port, const char* service) {
    if (service && *service) {
        if (const servent* se = getservbyname(service, "tcp")) port = ntohs(uint16_t(se->s_port));
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) return -2;
    int fd = -1, err = ECONNREFUSED;
    for (addrinfo* ai = res; ai && fd < 0; ai = ai->ai_next) {
        sockaddr_storage addr{};
        std::memcpy(&addr, ai->ai_addr, ai->ai_addrlen);
        if (addr.ss_family == AF_INET) reinterpret_cast<sockaddr_in*>(&addr)->sin_port = htons(uint16_t(port));
        else if (addr.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port = htons(uint16_t(port));
        else continue;
        fd = socket(ai->ai_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0) {
            err = errno;
            continue;
        }
        int r;
        do r = connect(fd, reinterpret_cast<sockaddr*>(&addr), ai->ai_addrlen);
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            err = errno;
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(res);
    if (fd < 0) {
        errno = err;
        return -1;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

int api_host_name(char* buffer, int size) {
    if (!buffer || size < 1) return -1;
    char name[256];
    if (gethostname(name, sizeof name) != 0) return -1;
    name[sizeof name - 1] = 0;
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    addrinfo* res = nullptr;
    const char* chosen = name;
    if (getaddrinfo(name, nullptr, &hints, &res) == 0 && res && res->ai_canonname && *res->ai_canonname)
        chosen = res->ai_canonname;
    std::strncpy(buffer, chosen, size_t(size) - 1);
    buffer[size - 1] = 0;
    if (res) freeaddrinfo(res);
    return 0;
}

int api_wait_readable(int fd, int watch, int ms) {
    pollfd p[2] = {{fd, POLLIN, 0}, {watch, POLLIN, 0}};
    int n = poll(p, watch >= 0 ? 2 : 1, ms);
    if (n < 0) return errno == EINTR ? 0 : -1;
    if (n == 0) return 0;
    if (p[0].revents) return 1;
    return 2;
}

int api_send(int fd, const char* text, int length, void (*wait_second)()) {
    int failed = 0;
    while (length > 0) {
        pollfd p{fd, POLLOUT, 0};
        int n = poll(&p, 1, -1);
        if (n < 0 && errno != EINTR) return -1;
        ssize_t w = n > 0 ? send(fd, text, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT) : -1;
        if (w >= 0) {
            text += w;
            length -= int(w);
            continue;
        }
        if (n > 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
        if (++failed >= 61) return -1;
        if (wait_second) wait_second();
    }
    return 0;
}

int api_recv(int fd, char* buffer, int size) {
    ssize_t n = recv(fd, buffer, size_t(size), MSG_DONTWAIT);
    if (n >= 0) return int(n);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -2 : -1;
}
