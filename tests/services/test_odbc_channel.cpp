// The shared-memory channel in one process: its copying and the order of its semaphores, the
// refusal of a payload length outside 0 to 4096, and the end of a wait once the client is gone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "format/bigendian.h"
#include "services/tvxdatasrv/shm_channel.h"

namespace {

// One channel over eventfds and a memfd, with the client's ends kept.
struct channel_rig {
    int fds[3];
    int area_fd;
    unsigned char* area = nullptr;
    bool alive = true;
    int alive_asked = 0;
    std::unique_ptr<shm_channel> channel;

    explicit channel_rig(int area_size = OM_AREA_SIZE) {
        for (int& f : fds) f = eventfd(0, EFD_SEMAPHORE | EFD_CLOEXEC);
        area_fd = memfd_create("rig", MFD_CLOEXEC);
        EXPECT_EQ(ftruncate(area_fd, area_size), 0);
        area = static_cast<unsigned char*>(mmap(nullptr, OM_AREA_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, area_fd, 0));
        auto mapped = std::make_unique<shm_area>();
        EXPECT_EQ(mapped->map_fd(dup(area_fd)), 0);
        channel = std::make_unique<shm_channel>(event_sem_adopt(dup(fds[0])), event_sem_adopt(dup(fds[1])),
                                                event_sem_adopt(dup(fds[2])), std::move(mapped),
                                                [this] {
                                                    ++alive_asked;
                                                    return alive;
                                                },
                                                20);
    }
    ~channel_rig() {
        channel.reset();
        munmap(area, OM_AREA_SIZE);
        close(area_fd);
        for (int f : fds) close(f);
    }
    void post(int i) {
        uint64_t one = 1;
        ASSERT_EQ(write(fds[i], &one, sizeof one), 8);
    }
    // The semaphore's count (taken out of it).
    int drain(int i) {
        int n = 0;
        pollfd p{fds[i], POLLIN, 0};
        uint64_t v;
        while (poll(&p, 1, 0) > 0 && read(fds[i], &v, sizeof v) == 8) ++n;
        return n;
    }
    void request(int op, int id, int length, const void* payload = nullptr, size_t n = 0) {
        put_be16(area + OM_STATUS, op);
        put_be16(area + OM_COUNT, id);
        put_be16(area + OM_LENGTH, length);
        if (n) std::memcpy(area + OM_PAYLOAD, payload, n);
        post(0);
    }
};

TEST(odbc_channel, receives_header_and_payload_terminated) {
    channel_rig rig;
    odbc_msg m;
    std::memset(m.bytes, 'x', sizeof m.bytes);
    rig.request(OP_EXECUTE, 7, 0);
    ASSERT_EQ(rig.channel->receive(m), 0);
    EXPECT_EQ(m.op(), OP_EXECUTE);
    EXPECT_EQ(m.id(), 7);
    EXPECT_EQ(m.length(), 0);
    EXPECT_STREQ(m.text(), "");  // an empty payload is an empty text

    // Text without a terminator is read as that text; what lies behind it in the area is not.
    std::memcpy(rig.area + OM_PAYLOAD, "select a from b;GARBAGE", 23);
    rig.request(OP_EXECUTE, -2, 16);
    ASSERT_EQ(rig.channel->receive(m), 0);
    EXPECT_EQ(m.id(), -2);  // header words are signed
    EXPECT_STREQ(m.text(), "select a from b;");
}

TEST(odbc_channel, payload_length_outside_the_area_is_a_failed_receive) {
    for (int length : {OM_PAYLOAD_MAX + 1, 32767, -1, -32768}) {
        channel_rig rig;
        odbc_msg m;
        std::memset(m.bytes, 'x', sizeof m.bytes);
        rig.request(OP_EXECUTE, 1, length);
        errno = 0;
        EXPECT_EQ(rig.channel->receive(m), -1) << length;
        EXPECT_EQ(errno, EMSGSIZE) << length;
        EXPECT_EQ(m.bytes[OM_PAYLOAD], 'x') << "nothing of the payload is copied for length " << length;
    }
    // The largest payload fills the area exactly.
    channel_rig rig;
    odbc_msg m;
    std::string big(OM_PAYLOAD_MAX, 'q');
    rig.request(OP_EXECUTE, 1, OM_PAYLOAD_MAX, big.data(), big.size());
    ASSERT_EQ(rig.channel->receive(m), 0);
    EXPECT_EQ(std::string(m.text()), big);
}

TEST(odbc_channel, a_reply_waits_for_area_free_then_posts_reply) {
    channel_rig rig;
    odbc_msg m;
    set_msg_text(m, 0, 3, "row");
    // Area free not yet posted: the send waits; once the client is gone it gives up without
    // having touched the area or posted a reply.
    put_be16(rig.area + OM_STATUS, 77);
    rig.alive = false;
    errno = 0;
    EXPECT_EQ(rig.channel->send(m), -1);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_TRUE(rig.channel->peer_gone());
    EXPECT_EQ(get_be16(rig.area + OM_STATUS), 77);
    EXPECT_EQ(rig.drain(2), 0);

    channel_rig ok;
    ok.post(1);
    ASSERT_EQ(ok.channel->send(m), 0);
    EXPECT_EQ(get_be16(ok.area + OM_COUNT), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ok.area + OM_PAYLOAD), 3), "row");
    EXPECT_EQ(ok.drain(2), 1);  // the reply semaphore by exactly 1
    EXPECT_EQ(ok.drain(1), 0);  // area free was taken
}

TEST(odbc_channel, a_wait_ends_when_the_client_is_gone) {
    channel_rig rig;
    odbc_msg m;
    rig.alive = false;  // nobody posts a request
    EXPECT_EQ(rig.channel->receive(m), -1);
    EXPECT_TRUE(rig.channel->peer_gone());
    EXPECT_EQ(rig.alive_asked, 1);
}

TEST(odbc_channel, objects_are_opened_never_made) {
    EXPECT_EQ(named_sem_open("tvxtest_no_such_semaphore"), nullptr);
    EXPECT_EQ(sem_open("/tvxtest_no_such_semaphore", 0), SEM_FAILED);  // still not there
    for (const char* bad : {"", "a/b", "/lead", "trail/"}) {
        errno = 0;
        EXPECT_EQ(named_sem_open(bad), nullptr) << bad;
        EXPECT_EQ(errno, EINVAL) << bad;
        EXPECT_EQ(shm_object_open(bad), -1) << bad;
    }
    EXPECT_EQ(shm_object_open("tvxtest_no_such_area"), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(odbc_channel, an_area_smaller_than_the_message_is_refused) {
    int fd = memfd_create("small", MFD_CLOEXEC);
    ASSERT_EQ(ftruncate(fd, OM_AREA_SIZE - 1), 0);
    shm_area area;
    EXPECT_EQ(area.map_fd(fd), -1);
    EXPECT_EQ(area.data(), nullptr);
}

TEST(odbc_channel, the_watch_sees_a_parent_that_is_gone) {
    EXPECT_TRUE(peer_watch(getppid()).alive());
    // A process id that is not our parent counts as gone.
    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status;
    waitpid(child, &status, 0);
    EXPECT_FALSE(peer_watch(child).alive());
}

}  // namespace
