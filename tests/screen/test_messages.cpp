// Message boxes, the status line, the OK button and the batch output.
#include "foundation/process.h"
#include "screen/batch_log.h"
#include "screen/print.h"
#include "screen_fixture.h"
#include "tests/support/support.h"

#include <string>

using messages = screen_test;

// Texts are sent through the status line, the message boxes, the OK button and the batch output,
// and the tests check where each one ends up. On screen, status_pending carries the state between
// calls: -1 for a text that is merely shown, 1 for one that must be acknowledged, 0 once it is
// settled. In batch mode the texts go to the file named by TVXJOBSLOG, or to standard output
// without it, and the back end stays untouched. The last test runs a separate program and compares
// its output with a stored file.
TEST_F(messages, status_flush_shows_a_box_only_when_acknowledgement_is_due) {
    status_show("Printing");
    EXPECT_EQ(gui.status, "Printing");
    EXPECT_EQ(status_pending, -1);
    EXPECT_EQ(status_flush(), 0);  // shown, nothing to acknowledge: only emptied
    EXPECT_TRUE(gui.boxes.empty());
    EXPECT_EQ(gui.status, "");
    status_show("Report queued");
    // Set by hand to make an acknowledgement due; the same flush now puts the text in a box.
    status_pending = 1;
    EXPECT_EQ(status_flush(), 0);
    EXPECT_EQ(gui.boxes, std::vector<std::string>{"Report queued"});
    EXPECT_EQ(gui.status, "");
    EXPECT_EQ(status_pending, 0);
    // A new status message first settles the one waiting for acknowledgement.
    status_show("First");
    status_pending = 1;
    status_show("Second");
    EXPECT_EQ(gui.boxes.back(), "First");
    EXPECT_EQ(gui.status, "Second");
}

// Only the copy kept for a later acknowledgement is cut; the status line gets all 150 characters.
TEST_F(messages, pending_text_keeps_99_characters) {
    std::string text(150, 'm');
    status_printf("%s", text.c_str());
    EXPECT_EQ(std::string(status_pending_text), text.substr(0, 99));
    EXPECT_EQ(gui.status, text);
}

TEST_F(messages, messages_are_boxes_unless_an_interrupt_runs) {
    status_show("waiting");
    status_pending = 1;
    msg_printf("Record %d locked", 7);
    EXPECT_EQ(gui.boxes.back(), "Record 7 locked");
    EXPECT_EQ(status_pending, 0);
    // With this state a message goes to the status line, opens no box and leaves nothing to
    // acknowledge, and status_flush returns -1.
    interrupt_state = -1;
    size_t boxes = gui.boxes.size();
    msg_show("Interrupted");
    EXPECT_EQ(gui.boxes.size(), boxes);
    EXPECT_EQ(gui.status, "Interrupted");
    EXPECT_EQ(status_pending, 0);
    EXPECT_EQ(status_flush(), -1);
}

TEST_F(messages, long_formatted_messages_are_cut_safely) {
    std::string big(5000, 'q');
    msg_printf("%s!", big.c_str());
    ASSERT_EQ(gui.boxes.size(), 1u);
    EXPECT_EQ(gui.boxes[0], std::string(511, 'q')) << "the box shows at most 511 characters";
    // A short text after the long one shows that nothing of the earlier message is left in the
    // box.
    msg_printf_flush("%s", "short");
    EXPECT_EQ(gui.boxes.back(), "short");
}

// Codes 0, -26 and -4 confirm, -1 and -2 both give -1, and -5 comes back as it is. Others are
// skipped: the last case reads past 'x', -7 and 9 until 0 ends the wait.
TEST_F(messages, ok_button_results) {
    struct {
        std::vector<int> keys;
        int want;
    } cases[] = {
        {{0}, 0}, {{-26}, 0}, {{-4}, 0}, {{-1}, -1}, {{-2}, -1}, {{-5}, -5}, {{'x', -7, 9, 0}, 0},
    };
    for (auto& c : cases) {
        scr_window* w = win_create(nullptr, 0, 10, 40, 2, 2);
        win_set_title(w, "Screen");
        gui_set_input_window(w, 0);
        // A button of the window's own, which the wait must disable and leave disabled.
        scr_object* confirm = sobj_create_i(SK_BUTTON, w, 0x7F000001, 0, 1, 8, 0, 0);
        for (int k : c.keys) gui.script_code(k);
        // No window is named, yet the button that gets disabled is in w, the input window set
        // above.
        EXPECT_EQ(win_wait_ok(nullptr), c.want);
        EXPECT_TRUE(confirm->flags & SO_DISABLED);
        EXPECT_EQ(sobj_find(w, SK_BUTTON, OK_BUTTON_ID, -1, -1), nullptr);  // removed again
        EXPECT_EQ(gui.script_left(), 0u);
        win_delete(w);
    }
}

TEST_F(messages, ok_button_place_and_narrow_windows) {
    scr_window* w = win_create(nullptr, 0, 10, 40, 2, 2);
    win_set_title(w, "Screen");
    gui.script_code(0);
    scr_object* seen = nullptr;
    std::string label;
    bool activated = false;
    // The OK button exists only during the wait, so this check is posted beforehand and runs from
    // the event loop inside win_wait_ok. Text and state are copied out there; afterwards the
    // pointer is only compared with null.
    loop.post([&] {
        seen = sobj_find(w, SK_BUTTON, OK_BUTTON_ID, -1, -1);
        if (seen) {
            label = gui.objects[seen].text;
            activated = gui.objects[seen].activated;
            EXPECT_EQ(seen->row_c, 9);
            EXPECT_EQ(seen->col_c, 40 - 8 - 1);
            EXPECT_EQ(seen->width_c, 8);
        }
    });
    EXPECT_EQ(win_wait_ok(w), 0);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(label, "OK");
    EXPECT_TRUE(activated);
    // Three columns cannot hold the 8-wide button, so a message box asks instead and the result is
    // 0 without a key.
    scr_window* narrow = win_create(nullptr, 0, 5, 3, 0, 0);
    EXPECT_EQ(win_wait_ok(narrow), 0);
    EXPECT_EQ(gui.boxes.back(), "Press OK to continue");
    batch_mode = 1;
    EXPECT_EQ(win_wait_ok(w), -1);
}

// The batch output within this process: TVXJOBSLOG names a file of the test's own.
class batch : public screen_test {
protected:
    // The order of these members matters: log is built from dir and env from log, and they are
    // destroyed in reverse.
    temp_dir dir;
    std::string log = dir.str() + "/jobs.log";
    scoped_env env{"TVXJOBSLOG", log.c_str()};
    void SetUp() override {
        screen_test::SetUp();
        batch_mode = 1;
    }
};

// The window stands at row 1, column 4, hence the leading line break and the indent of 4. "Smith"
// starts at 4 + 10 = 14, "again" at 4 + 2 = 6. The step from row 0 to row 2 gives one line break,
// not two.
TEST_F(batch, texts_of_a_row_share_a_line) {
    scr_window* w = win_create(nullptr, 0, 10, 40, 1, 4);
    win_print(w, 0, 0, 0, "Name:");
    win_print(w, 0, 0, 10, "Smith");
    win_print(w, 0, 0, 2, "again");  // left of the last text: a new line
    win_print(w, 0, 2, 0, "Two rows down");
    msg_printf("Done %d", 3);
    EXPECT_EQ(status_pending, 0);
    EXPECT_TRUE(gui.calls.empty());
    scr_close();
    EXPECT_EQ(read_file(log), "\n    Name:     Smith\n      again\n    Two rows down\nDone 3\n");
}

TEST_F(batch, an_unopenable_log_gives_one_warning_and_no_box) {
    scoped_env bad{"TVXJOBSLOG", (dir.str() + "/missing/dir/jobs.log").c_str()};
    testing::internal::CaptureStderr();
    win_print(nullptr, 0, 1, 1, "lost");
    win_print(nullptr, 0, 2, 1, "lost too");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Can't open/create batch output file: " + dir.str() + "/missing/dir/jobs.log"),
              std::string::npos);
    // The text itself must not turn up on standard error in place of the log.
    EXPECT_EQ(err.find("lost"), std::string::npos);
    EXPECT_TRUE(gui.boxes.empty());
    EXPECT_EQ(scr_quiet, 1);
}

// The sample program, run for real: its batch output must match the golden file.
TEST(batch_program, output_matches_the_golden_file) {
    temp_dir dir;
    std::string golden = read_file(std::string(TVX_TEST_DATA) + "/golden/batch_sample.log");
    // Stops here if the stored file reads as empty, since an empty log would otherwise compare
    // equal to it.
    ASSERT_FALSE(golden.empty());
    std::string log = dir.str() + "/jobs.log";
    {
        scoped_env env{"TVXJOBSLOG", log.c_str()};
        const char* args[] = {TVX_BATCH_SAMPLE, nullptr};
        EXPECT_EQ(run_program_wait(TVX_BATCH_SAMPLE, args, nullptr), 0);
    }
    EXPECT_EQ(read_file(log), golden);
    // Without TVXJOBSLOG the same output goes to standard output.
    scoped_env env{"TVXJOBSLOG", nullptr};
    std::string out = dir.str() + "/stdout.txt";
    // The shell takes the arguments after its command string as $0 and $1: the program and the
    // output file. The quotes keep paths with blanks whole.
    const char* args[] = {"sh", "-c", "\"$0\" > \"$1\"", TVX_BATCH_SAMPLE, out.c_str(), nullptr};
    EXPECT_EQ(run_program_wait("/bin/sh", args, nullptr), 0);
    EXPECT_EQ(read_file(out), golden);
}
