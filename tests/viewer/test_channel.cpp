// The view channel between an engine process and a viewer process: requests, responses, the
// page count with its END mark, the end flag, the viewer's liveness (a child that ended is a
// zombie until reaped), unique names for reports of the same name, and the stale-channel purge.
#include "tests/support/pipe_pair.h"
#include "viewer/common/channel.h"
#include "platform/registry/keystore.h"
#include "tests/support/support.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
class channel : public ::testing::Test {
protected:
    temp_dir dir;
    scoped_env run{"XDG_RUNTIME_DIR", nullptr};
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", dir.str().c_str(), 1);
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        std::filesystem::create_directories(dir.path() / "a");
        std::filesystem::create_directories(dir.path() / "b");
    }
    void TearDown() override { ks_set_root_dir(ks_root::current_user, ""); }
    std::string get(const std::string& name, const char* value) {
        std::string v;
        return ks_get(ks_root::current_user, channel_key(name), value, v) ? v : "<none>";
    }
};

// Polls until f() holds (the other process is bound to make it hold); gives up after about a
// minute so that a failing peer never leaves a process behind.
template <class F> bool until(F f) { return wait_until(f, 60, std::chrono::milliseconds(2)); }

// Waits until the child has ended without reaping it: it is then a zombie.
void wait_zombie(pid_t pid) {
    siginfo_t info{};
    waitid(P_PID, pid, &info, WEXITED | WNOWAIT);
}
}  // namespace

TEST_F(channel, request_response_end_and_liveness_between_two_processes) {
    std::string xml = dir.write("a/00042.xml", "<r/>"), error;
    engine_channel eng;
    ASSERT_TRUE(eng.open(xml, error)) << error;
    EXPECT_EQ(eng.name(), "00042");
    ASSERT_TRUE(eng.set_total_pages(3, error));
    pipe_pair to_child, to_parent;

    pid_t viewer = fork();
    if (viewer == 0) {
        viewer_channel vc(channel_name_for_viewer(xml));
        bool ok = vc.name() == "00042" && vc.send_request("FLAG=GET;FROMPAGE=1;TOPAGE=2;");
        ok = ok && !vc.send_request("FLAG=GET;FROMPAGE=5;TOPAGE=5;");  // mailbox busy: dropped
        to_parent.put('r');
        std::string resp;
        ok = until([&] { return vc.take_response(resp); }) && ok && resp == "FLAG=SEND;TMPFILE=/t/p1;FROMPAGE=1;TOPAGE=2;";
        to_child.take();  // the engine has marked the report complete
        int pages = 0;
        bool complete = false;
        ok = ok && vc.read_total_pages(pages, complete) && pages == 3 && complete;
        to_parent.put(ok ? 'y' : 'n');
        to_child.take();
        _exit(0);
    }
    eng.set_viewer_pid(viewer);
    EXPECT_EQ(to_parent.take(), 'r');
    EXPECT_EQ(eng.take_page_request(error), std::optional<int>(1 * 65536 + 2));
    EXPECT_EQ(get("00042", "RequestFlag"), "0");
    ASSERT_TRUE(eng.put_response("FLAG=SEND;TMPFILE=/t/p1;FROMPAGE=1;TOPAGE=2;", error));
    EXPECT_TRUE(eng.put_response("FLAG=SEND;TMPFILE=/t/p9;FROMPAGE=9;TOPAGE=9;", error));  // lost, still success
    ASSERT_TRUE(eng.mark_pages_complete(error));
    ASSERT_TRUE(eng.mark_pages_complete(error));
    EXPECT_EQ(get("00042", "TOTALPAGE"), "3END");
    EXPECT_EQ(eng.pages_complete(error), 1);
    to_child.put('c');
    EXPECT_EQ(to_parent.take(), 'y');
    EXPECT_EQ(eng.check_viewer_alive(error), 0);

    to_child.put('x');
    wait_zombie(viewer);
    EXPECT_EQ(eng.check_viewer_alive(error), -1);  // the zombie is reaped and seen as gone
    EXPECT_EQ(waitpid(viewer, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    // A viewer in client mode ends through EndFlag: 1 closed, 2 closed after deleting.
    for (int code : {1, 2}) {
        pid_t v = fork();
        if (v == 0) _exit(viewer_channel("00042").set_end_flag(code) ? 0 : 1);
        int st = 0;
        waitpid(v, &st, 0);
        EXPECT_EQ(eng.check_viewer_alive(error), code == 1 ? -1 : -3);
    }
    eng.close();
    EXPECT_FALSE(ks_key_exists(ks_root::current_user, channel_key("00042")));
}

TEST_F(channel, page_requests_outside_16_bits_or_reversed_are_refused) {
    std::string xml = dir.write("a/00001.xml", ""), error;
    engine_channel eng;
    ASSERT_TRUE(eng.open(xml, error));
    viewer_channel vc(eng.name());
    struct { const char* req; std::optional<int> got; } cases[] = {
        {"FLAG=GET;FROMPAGE=0;TOPAGE=1;", 1},
        {"FLAG=GET;FROMPAGE=32767;TOPAGE=32767;", 32767 * 65536 + 32767},
        {"FLAG=GET;FROMPAGE=1;TOPAGE=32768;", std::nullopt},
        {"FLAG=GET;FROMPAGE=40000;TOPAGE=70000;", std::nullopt},
        {"FLAG=GET;FROMPAGE=5;TOPAGE=3;", std::nullopt},
        {"FLAG=SEARCH;SBUF=find=next,text=abc;", std::nullopt},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(vc.send_request(c.req));
        EXPECT_EQ(eng.take_page_request(error), c.got) << c.req;
        EXPECT_EQ(get(eng.name(), "RequestFlag"), "0") << c.req;  // consumed either way
    }
    EXPECT_EQ(eng.take_page_request(error), std::nullopt);  // nothing waiting
    EXPECT_FALSE(eng.set_total_pages(-1, error));
    EXPECT_EQ(error, "Total pages is less than 0.");
    EXPECT_TRUE(eng.request_show_window());
    EXPECT_TRUE(vc.take_server_request());
    EXPECT_FALSE(vc.take_server_request());
}

TEST_F(channel, a_live_channel_of_the_same_name_is_not_taken_over) {
    std::string xa = dir.write("a/00001.xml", ""), xb = dir.write("b/00001.xml", ""), error;
    pipe_pair ready, done;
    pid_t other = fork();
    if (other == 0) {
        engine_channel e;
        std::string err;
        bool ok = e.open(xa, err) && e.name() == "00001" && e.set_total_pages(7, err);
        ready.put(ok ? 'y' : 'n');
        done.take();
        _exit(0);
    }
    ASSERT_EQ(ready.take(), 'y');
    engine_channel eng;
    ASSERT_TRUE(eng.open(xb, error));
    EXPECT_NE(eng.name(), "00001");
    EXPECT_EQ(get("00001", "TOTALPAGE"), "7");  // the first report's channel is untouched
    EXPECT_EQ(channel_name_for_viewer(xb), eng.name());
    EXPECT_EQ(channel_name_for_viewer(xa), "00001");
    done.put('x');
    waitpid(other, nullptr, 0);

    // Once no engine holds the name, a report of that name takes it again, fresh.
    eng.close();
    engine_channel again;
    ASSERT_TRUE(again.open(xb, error));
    EXPECT_EQ(again.name(), "00001");
    EXPECT_EQ(get("00001", "TOTALPAGE"), "");
    EXPECT_EQ(channel_name_for_viewer(xb), "00001");
}

TEST_F(channel, purge_removes_one_stale_channel_and_spares_one_being_made) {
    const ks_root u = ks_root::current_user;
    const std::time_t now = 1800000000;
    auto make = [&](const std::string& name, const char* date) {
        ks_set(u, channel_key(name), "RequestFlag", "0");
        if (date) ks_set(u, channel_key(name), "XmlDate", date);
    };
    make("own", "1");
    make("young", std::to_string(now - 29 * 86400).c_str());
    make("zero", "0");
    // A channel an engine is still making: no XmlDate yet, its lock held by the engine.
    pipe_pair ready, done;
    pid_t maker = fork();
    if (maker == 0) {
        named_mutex m("leafscope.making");
        ready.put(m.lock(0) == nm_wait::obtained ? 'y' : 'n');
        done.take();
        _exit(0);
    }
    ASSERT_EQ(ready.take(), 'y');
    make("making", nullptr);
    make("old1", std::to_string(now - 30 * 86400).c_str());
    make("old2", std::to_string(now - 40 * 86400).c_str());
    viewer_channel vc("own");
    EXPECT_EQ(vc.purge_stale(now), "old1");
    EXPECT_EQ(vc.purge_stale(now), "old2");
    EXPECT_EQ(vc.purge_stale(now), "");
    EXPECT_TRUE(ks_key_exists(u, channel_key("making")));
    done.put('x');
    waitpid(maker, nullptr, 0);
    // Nobody makes it any more: without an XmlDate it is stale.
    EXPECT_EQ(vc.purge_stale(now), "making");
    for (const char* k : {"own", "young", "zero"}) EXPECT_TRUE(ks_key_exists(u, channel_key(k))) << k;
}
