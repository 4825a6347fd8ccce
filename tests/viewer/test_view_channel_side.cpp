// The viewer's own channel operations: their results and texts, the page total's END mark,
// the show-window request, the stale-channel purge and the thread count.
#include "viewer/program/view_channel_side.h"
#include "viewer/common/channel.h"
#include "platform/registry/keystore.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class view_side : public viewer_run {
protected:
    const std::string key = channel_key("sales");
    void SetUp() override {
        // The base set-up comes first and the tear-down runs in the opposite order, so the
        // registry directory is only switched inside the fixture's own lifetime.
        viewer_run::SetUp();
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        for (const char* v : {"RequestFlag", "ResponseFlag", "EndFlag"}) ks_set(ks_root::current_user, key, v, "0");
        // A current date keeps this channel from being purged as stale when a test opens it.
        ks_set(ks_root::current_user, key, "XmlDate", std::to_string(std::time(nullptr)));
    }
    void TearDown() override {
        ks_set_root_dir(ks_root::current_user, "");
        viewer_run::TearDown();
    }
    void set(const char* name, const std::string& v) { ks_set(ks_root::current_user, key, name, v); }
    std::string get(const char* name) {
        std::string v;
        // The marker tells a value that is missing from one that is empty, a difference the tests
        // for cleared requests and closed channels need.
        return ks_get(ks_root::current_user, key, name, v) ? v : "<none>";
    }
};

TEST_F(view_side, open_checks_the_flags) {
    std::string error;
    EXPECT_EQ(open_view_channel_side("", error), -1);
    EXPECT_EQ(error, "Can't get server registry path.");
    EXPECT_EQ(open_view_channel_side(key, error), 0);
    EXPECT_EQ(the_view.channel_key, key);
    // The end flag must exist for a channel to open, so removing it alone makes the same key fail.
    ks_delete_value(ks_root::current_user, key, "EndFlag");
    EXPECT_EQ(open_view_channel_side(key, error), -1);
    EXPECT_EQ(error, "Can't get end-flag.");
}

TEST_F(view_side, request_and_response_mailboxes) {
    std::string error, answer;
    // An empty request puts nothing into the mailbox and is no error.
    EXPECT_EQ(put_view_request(key, "", error), 0);
    EXPECT_EQ(put_view_request(key, "FLAG=GET;FROMPAGE=1;TOPAGE=1;", error), 1);
    // The first request has not been taken, so the mailbox is still occupied: the result is 0 and
    // the stored request stays as it was.
    EXPECT_EQ(put_view_request(key, "FLAG=GET;FROMPAGE=9;TOPAGE=9;", error), 0);  // busy
    EXPECT_EQ(get("Request"), "FLAG=GET;FROMPAGE=1;TOPAGE=1;");
    EXPECT_EQ(take_view_response(key, nullptr, error), 0);
    EXPECT_EQ(take_view_response(key, &answer, error), 0);
    set("Response", "FLAG=SEND;");
    set("ResponseFlag", "1");
    // Taking a response sets its flag back to 0, which frees the mailbox for the next one.
    EXPECT_EQ(take_view_response(key, &answer, error), 1);
    EXPECT_EQ(answer, "FLAG=SEND;");
    EXPECT_EQ(get("ResponseFlag"), "0");
    // A missing channel gives -1, which keeps it apart from a channel that has no response yet.
    EXPECT_EQ(take_view_response("Software\\LEAFSCOPE\\none", &answer, error), -1);
    EXPECT_EQ(error, "Can't get response flag.");
}

TEST_F(view_side, page_total_and_its_end_mark) {
    std::string mark, error;
    // The mark counts only when complete: "EN" gives N, and "END" without digits gives Y with a
    // total of 0.
    const struct { const char* stored; int total; const char* mark; } cases[] = {
        {"120END", 120, "Y"}, {"120", 120, "N"}, {"EN", 0, "N"}, {"END", 0, "Y"}};
    for (const auto& c : cases) {
        set("TOTALPAGE", c.stored);
        EXPECT_EQ(read_view_total(key, mark, error), c.total) << c.stored;
        EXPECT_EQ(mark, c.mark) << c.stored;
    }
    EXPECT_EQ(read_view_total("Software\\LEAFSCOPE\\none", mark, error), -1);
}

TEST_F(view_side, show_window_request_and_end_flag) {
    std::string error;
    // No request value exists yet, which is an error and not the same as an empty one.
    EXPECT_EQ(take_server_request(key, error), -1);
    set("ServerRequest", "server=HIDE;");
    // Any other request is also removed when read, but only the show-window one gives 1. Since
    // reading empties the value, the second call below finds nothing.
    EXPECT_EQ(take_server_request(key, error), 0);
    EXPECT_EQ(get("ServerRequest"), "");
    set("ServerRequest", "server=SHOWWINDOW;");
    EXPECT_EQ(take_server_request(key, error), 1);
    EXPECT_EQ(take_server_request(key, error), 0);
    EXPECT_EQ(set_view_end_flag(key, 1, error), 0);
    // The stored flag is one more than the argument: 1 is stored as 2, and 0 as 1.
    EXPECT_EQ(get("EndFlag"), "2");
    EXPECT_EQ(set_view_end_flag(key, 0, error), 0);
    EXPECT_EQ(get("EndFlag"), "1");
    EXPECT_EQ(close_view_channel(key, error), 0);
    EXPECT_EQ(get("EndFlag"), "<none>");
}

TEST_F(view_side, one_stale_channel_goes_per_start) {
    // The age is 31 days in seconds, enough for a channel to count as stale.
    const std::time_t old = std::time(nullptr) - 31 * 86400;
    for (const char* name : {"old1", "old2"})
        ks_set(ks_root::current_user, channel_key(name), "XmlDate", std::to_string(old));
    ks_set(ks_root::current_user, channel_key("undated"), "XmlDate", "0");
    std::string error;
    ASSERT_EQ(open_view_channel_side(key, error), 0);
    // The open call removes one stale channel, old1, and leaves old2 in place. A date of 0 counts
    // as undated, not as very old, so that channel stays too.
    EXPECT_EQ(ks_subkey_names(ks_root::current_user, channel_root),
              (std::vector<std::string>{"sales", "old2", "undated"}));
}

TEST_F(view_side, thread_count_of_this_process) {
    int before = count_process_threads("");
    ASSERT_GT(before, 0);
    bool counted = false;
    // The count is taken inside the new thread, when it is certain to exist. The join must come
    // before the result is read, since it makes the write visible here.
    std::thread t([&] { counted = count_process_threads("") == before + 1; });
    t.join();
    EXPECT_TRUE(counted);
}

}  // namespace
