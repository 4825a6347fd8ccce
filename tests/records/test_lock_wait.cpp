// Waiting for a record another process holds: the lock-wait modes, batch mode and the retry
// question, on the fake clock. The record is held through a lock on a second open file
// description of the same S file, as another process would hold it. Each timed wait of the
// screen library sees one second pass on the fake clock (an event posted by the idle round).
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/clock.h"
#include "objects_fixture.h"
#include "platform/eventloop/eventloop.h"
#include "screen/app.h"
#include "screen/msg.h"
#include "screen/gui_record.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "screen/state.h"

// The state of the waits and of the scripted answers to the retry question.
namespace {
uint64_t fake_ms = 0;
int waits = 0;
int release_after = -1;
int held_fd = -1;
std::vector<int> answers;
int asks = 0;
std::vector<std::string> shown;  // status texts seen during the waits

bool set_range_lock(short type) {
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 8;
    return fcntl(held_fd, F_OFD_SETLK, &fl) == 0;
}
}  // namespace

namespace {

// The user at the retry question: the recording back end answers each key wait of the
// confirmation box with the next scripted answer (the hot letter of Yes or of No).
class retry_user : public gui_recorder {
public:
    using gui_recorder::gui_recorder;
    int get_key(scr_window* window, int) override {
        EXPECT_EQ(windows[window].title, "Retry Confirmation");
        const std::vector<std::string>& texts = windows[window].texts;
        EXPECT_TRUE(!texts.empty() && texts[0].find("Retry lock?") == 0) << "the question on the box";
        int a = asks < static_cast<int>(answers.size()) ? answers[asks] : 0;
        asks++;
        return a ? 'Y' : 'N';
    }
};

}  // namespace

namespace {

class lock_waits : public objects_test {
protected:
    uint32_t a = 0;
    std::string path;
    poll_loop loop;
    retry_user user{loop};

    void SetUp() override {
        objects_test::SetUp();
        path = dir.write("locked", "rec-0001rec-0002rec-0003");
        b.field("r", 8, 'A');
        a = b.object({.name = "a", .file = path, .letter = 'S', .fields = {"r"}, .keys = {}});
        load();
        fake_ms = 5'000'000;
        set_clock([] { return fake_ms; });
        set_app_loop(&loop);
        gui_set_backend(&user);
        loop.set_idle_handler([this](long) {
            loop.post([] {
                fake_ms += 1000;
                if (status_pending_text[0]) shown.push_back(status_pending_text);
                if (++waits == release_after) set_range_lock(F_UNLCK);
            });
            return false;
        });
        waits = asks = 0;
        release_after = -1;
        answers.clear();
        shown.clear();
        held_fd = open(path.c_str(), O_RDWR);
        ASSERT_GE(held_fd, 0);
        ASSERT_TRUE(set_range_lock(F_WRLCK));
    }
    void TearDown() override {
        close(held_fd);
        loop.set_idle_handler(nullptr);
        scr_close();
        gui_set_backend(nullptr);
        set_app_loop(nullptr);
        set_clock(nullptr);
        batch_mode = 0;
        interrupt_state = 0;
        objects_test::TearDown();
    }
};

TEST_F(lock_waits, ModesBatchAndTheRetryQuestion) {
    struct row {
        const char* label;
        int mode, batch, interrupt;
        std::vector<int> answers;
        int release_after;
        int result, waits, asks;
    };
    const row rows[] = {
        {"do not wait", 1, 0, 0, {}, -1, -1, 0, 0},
        {"batch: once a second until the lock goes", 0, 1, 0, {}, 25, 0, 25, 0},
        {"wait without asking", 2, 0, 0, {}, 25, 0, 25, 0},
        {"asked after 10 seconds, declined", 0, 0, 0, {0}, -1, -1, 10, 1},
        {"yes waits 10 more seconds before asking again", 0, 0, 0, {1, 0}, -1, -1, 20, 2},
        {"yes, then the lock goes", 0, 0, 0, {1}, 15, 0, 15, 1},
        {"an interrupt pending gives up without asking", 0, 0, -1, {1}, -1, -1, 10, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(close_object(obj(a), 0), 0);
        ASSERT_TRUE(set_range_lock(F_WRLCK));
        level.ctx.lock_wait_mode = static_cast<int16_t>(r.mode);
        batch_mode = r.batch;
        interrupt_state = static_cast<int16_t>(r.interrupt);
        answers = r.answers;
        release_after = r.release_after;
        waits = asks = 0;
        shown.clear();
        int result = obj_read_seq(obj(a), NAV_NEXT, nullptr, 0);
        EXPECT_EQ(result, r.result);
        if (result < 0) {
            EXPECT_EQ(iserrno, ISE_LOCKED);
        } else {
            EXPECT_EQ(text_at(record(a), a, "r", 8), "rec-0001") << "the waited-for record, not the next";
        }
        EXPECT_EQ(waits, r.waits);
        EXPECT_EQ(asks, r.asks);
        if (r.batch) {
            EXPECT_TRUE(shown.empty()) << "batch mode has no status line to keep it on";
        } else if (r.waits) {
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), "WAITING FOR a");
        }
        EXPECT_STREQ(status_pending_text, "") << "the message is gone after the operation";
        EXPECT_EQ(status_pending, 0);
    }
}

TEST_F(lock_waits, AnUpdateOfALockedRecordFailsAtOnceInModeOne) {
    ASSERT_TRUE(set_range_lock(F_UNLCK));
    ASSERT_EQ(obj_read_seq(obj(a), NAV_NEXT, nullptr, 0), 0);
    ASSERT_TRUE(set_range_lock(F_WRLCK));
    level.ctx.lock_wait_mode = 1;
    set_text(record(a), a, "r", "changed!", 8);
    EXPECT_EQ(obj_update(obj(a), 0, nullptr, 0), -1);
    EXPECT_EQ(iserrno, ISE_LOCKED);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(read_file(path).substr(0, 8), "rec-0001");
}

}  // namespace
