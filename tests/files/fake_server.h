// A small file server for the client's tests: listens on a loopback address on the protocol's
// port, takes the handshake, and answers each request through a handler, recording what came
// over the wire byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "files/io.h"
#include "files/srv.h"
#include "files/srv_wire.h"
#include "format/bigendian.h"
#include "tests/support/support.h"

using bytes = std::vector<uint8_t>;

struct wire_request {
    int op = 0, handle = 0, word = 0, key_no = 0, length = 0;  // the header's five words
    bytes payload;                                             // unpacked
    bytes packed;                                              // as sent when packed
};

struct wire_reply {
    int result = 0;
    int err = 0;
    bytes payload;
    bool pack = false;     // pack the payload the way the protocol packs
    bool raw = false;      // send `payload` as the whole reply, header included
    bool hang_up = false;  // close the connection after sending
};

struct handshake_seen {
    int word = 0;
    std::string user, product, host;
};

// The protocol's packing, written independently of the client's.
inline bytes wire_pack(const bytes& in) {
    bytes out;
    for (size_t i = 0; i < in.size();) {
        size_t run = 1;
        while (i + run < in.size() && run < 255 && in[i + run] == in[i]) run++;
        if (run >= 4) {
            out.insert(out.end(), {0x80, uint8_t(run), in[i]});
            i += run;
        } else {
            if (in[i] == 0x80)
                out.insert(out.end(), {0x80, 0x00});
            else
                out.push_back(in[i]);
            i++;
        }
    }
    return out;
}

inline bytes wire_unpack(const bytes& in) {
    bytes out;
    for (size_t i = 0; i < in.size();) {
        if (in[i] != 0x80) {
            out.push_back(in[i++]);
        } else if (i + 1 < in.size() && in[i + 1] == 0) {
            out.push_back(0x80);
            i += 2;
        } else if (i + 2 < in.size()) {
            out.insert(out.end(), in[i + 1], in[i + 2]);
            i += 3;
        } else {
            break;
        }
    }
    return out;
}

inline void be16(bytes& b, int v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void be32(bytes& b, int32_t v) {
    be16(b, int(uint32_t(v) >> 16));
    be16(b, v & 0xFFFF);
}

class fake_server {
public:
    using handler = std::function<bool(const wire_request&, wire_reply&)>;

    explicit fake_server(handler h = {}, int status = 0, int level = 3)
        : handler_(std::move(h)), status_(status), level_(level) {
        std::random_device rd;
        std::mt19937 gen(rd());
        for (int attempt = 0; attempt < 200 && listen_ < 0; attempt++) {
            // Each server takes its own loopback address so that tests may run side by side.
            char addr[32];
            snprintf(addr, sizeof addr, "127.%u.%u.%u", unsigned(gen() % 200 + 20), unsigned(gen() % 250 + 1),
                     unsigned(gen() % 250 + 2));
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            int on = 1;
            setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in sa{};
            sa.sin_family = AF_INET;
            sa.sin_port = htons(SRV_PORT);
            inet_pton(AF_INET, addr, &sa.sin_addr);
            if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(fd, 4) == 0) {
                listen_ = fd;
                host_ = addr;
            } else {
                close(fd);
            }
        }
        if (pipe(stop_) == 0) thread_ = std::thread([this] { run(); });
    }

    ~fake_server() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (conn_ >= 0) shutdown(conn_, SHUT_RDWR);
            closing_ = true;
        }
        if (stop_[1] >= 0 && write(stop_[1], "x", 1) < 0) {
        }
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) close(listen_);
        close(stop_[0]);
        close(stop_[1]);
    }

    const std::string& host() const { return host_; }
    // Whether requests are kept for requests() (a long run keeps none).
    void keep_requests(bool keep) {
        std::lock_guard<std::mutex> lock(mutex_);
        keep_ = keep;
    }

    // Waits until n requests arrived (the client is strictly request-reply; this covers the
    // disconnect, which has no reply), then returns them.
    std::vector<wire_request> requests(size_t n = 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        seen_.wait_for(lock, std::chrono::seconds(20), [&] { return requests_.size() >= n; });
        return requests_;
    }
    std::vector<handshake_seen> handshakes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return handshakes_;
    }
    // The requests with this op.
    std::vector<wire_request> with_op(int op) {
        std::vector<wire_request> out;
        for (auto& r : requests())
            if (r.op == op) out.push_back(r);
        return out;
    }

private:
    static bool read_all(int fd, void* p, size_t n) {
        auto* c = static_cast<char*>(p);
        while (n > 0) {
            ssize_t r = recv(fd, c, n, 0);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            c += r;
            n -= size_t(r);
        }
        return true;
    }
    static bool read16(int fd, int& v) {
        uint8_t b[2];
        if (!read_all(fd, b, 2)) return false;
        v = int16_t((b[0] << 8) | b[1]);
        return true;
    }
    static bool read_text(int fd, std::string& s) {
        int n;
        if (!read16(fd, n) || n < 0) return false;
        s.resize(size_t(n));
        return n == 0 || read_all(fd, s.data(), size_t(n));
    }
    static void send_all(int fd, const bytes& b) {
        size_t at = 0;
        while (at < b.size()) {
            ssize_t w = send(fd, b.data() + at, b.size() - at, MSG_NOSIGNAL);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return;
            at += size_t(w);
        }
    }

    void serve(int fd) {
        handshake_seen hs;
        if (!read16(fd, hs.word) || !read_text(fd, hs.user) || !read_text(fd, hs.product) || !read_text(fd, hs.host))
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handshakes_.push_back(hs);
        }
        bytes st;
        be16(st, status_);
        send_all(fd, st);
        for (;;) {
            uint8_t h[SRVQ_SIZE];
            if (!read_all(fd, h, SRVQ_SIZE)) return;
            wire_request rq;
            rq.op = get_be16(h + SRVQ_OP) & 0xFFFF;
            rq.handle = get_be16(h + SRVQ_HANDLE);
            rq.word = get_be16(h + SRVQ_WORD) & 0xFFFF;
            rq.key_no = get_be16(h + SRVQ_KEY);
            rq.length = get_be16(h + SRVQ_LENGTH);
            bytes body(size_t(rq.length < 0 ? -rq.length : rq.length));
            if (!body.empty() && !read_all(fd, body.data(), body.size())) return;
            if (rq.length < 0) {
                rq.packed = body;
                rq.payload = wire_unpack(body);
            } else {
                rq.payload = body;
            }
            wire_reply rp;
            if (rq.op == IO_SERVER_LEVEL) rp.result = level_;
            bool handled = handler_ && handler_(rq, rp);
            (void)handled;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (keep_) requests_.push_back(rq);
            }
            seen_.notify_all();
            if (rq.op == IO_DISCONNECT) return;  // no reply
            bytes out;
            if (rp.raw) {
                out = rp.payload;
            } else {
                bytes body2 = rp.payload;
                int len = int(body2.size());
                if (rp.pack) {
                    body2 = wire_pack(rp.payload);
                    len = -int(body2.size());
                }
                out.resize(SRVR_SIZE);
                put_be16(out.data() + SRVR_RESULT, rp.result);
                put_be16(out.data() + SRVR_ERROR, rp.err);
                put_be16(out.data() + SRVR_LENGTH, len);
                out.insert(out.end(), body2.begin(), body2.end());
            }
            send_all(fd, out);
            if (rp.hang_up) return;
        }
    }

    void run() {
        for (;;) {
            pollfd p[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (p[1].revents) return;
            if (p[0].revents & POLLIN) {
                int fd = accept(listen_, nullptr, nullptr);
                if (fd < 0) continue;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (closing_) {
                        close(fd);
                        return;
                    }
                    conn_ = fd;
                }
                serve(fd);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    conn_ = -1;
                }
                close(fd);
            }
        }
    }

    handler handler_;
    int status_, level_;
    int listen_ = -1;
    int conn_ = -1;
    bool closing_ = false;
    bool keep_ = true;
    int stop_[2] = {-1, -1};
    std::string host_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable seen_;
    std::vector<wire_request> requests_;
    std::vector<handshake_seen> handshakes_;
};

// The remote client's state forgotten before and after each test, and the hooks' record reset.
class srv_client_test : public ::testing::Test {
protected:
    void SetUp() override {
        srv_reset();
        reset_hooks();
    }
    void TearDown() override { srv_reset(); }
};
