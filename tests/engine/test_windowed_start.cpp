// tvxrun with a display starts in the application shell (here on the offscreen platform): the
// program's main routine runs inside the first event and its result is the process's status.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/engine_run.h"

TEST(windowed_start, the_program_runs_inside_the_shell_and_gives_its_status) {
    // Under the sanitizer build the toolkit's own caches are not the program's leaks.
    std::string supp = std::string(TVX_TEST_DATA) + "/../support/qt.supp";
    scoped_env lsan("LSAN_OPTIONS", ("suppressions=" + supp).c_str());
    engine_root root;
    ASSERT_EQ(root.compile_test_program("programs/exit_value.spl"), 0);
    struct { const char* platform; const char* options; } cases[] = {
        {"offscreen", ""},   // windows on the offscreen platform
        {"offscreen", "-b "},  // a batch run stays headless whatever the display
        {nullptr, ""},       // no display at all: headless
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.platform ? c.platform : "none");
        scoped_env platform("QT_QPA_PLATFORM", c.platform);
        scoped_env display("DISPLAY", nullptr);
        scoped_env wayland("WAYLAND_DISPLAY", nullptr);
        run_result r = root.run_raw(std::string(c.options) + "exit_value");
        EXPECT_EQ(r.status, 3) << r.output;
    }
}
