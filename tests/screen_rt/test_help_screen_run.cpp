// A generated look-up list (HELP-SCREEN) run by tvxrun on scripted keys: its Select ends the list
// (the select test of the list reads the mode being performed), and the field is entered again.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen_rt/screen_run.h"

using transcript_text::count_of;

namespace {

// Runs help/pick.spl with the keys, which leave the list and then type 3 into the field: a
// clean end, 3 entered and the program's last line returned.
scripted_run run_pick(engine_root& root, const std::string& keys) {
    scripted_run r = run_scripted(root, "help/pick.spl", keys);
    EXPECT_EQ(r.status, 0) << r.output << root.error_log();
    if (r.params.size() < 7) {
        ADD_FAILURE() << "returned " << r.params << "\n" << r.transcript;
        return r;
    }
    EXPECT_EQ(r.params.substr(0, 2), "3\n") << r.transcript;
    EXPECT_EQ(r.params.substr(r.params.size() - 5), "done\n") << r.transcript;
    return r;
}

}  // namespace

TEST(help_screen_run, select_ends_the_list) {
    engine_root root;
    // Enter performs Select and the list goes; what is typed next is the field's.
    scripted_run r = run_pick(root, "code -5 Up Enter \"3\" Enter");
    EXPECT_EQ(count_of(r.transcript, "sobj_show kind=3 row=8 col=2 '&Select'"), 1) << r.transcript;
    EXPECT_EQ(count_of(r.transcript, "beep"), 0) << r.transcript;
}

TEST(help_screen_run, escape_ends_the_list_too) {
    engine_root root;
    run_pick(root, "code -5 Up Esc \"3\" Enter");
}
