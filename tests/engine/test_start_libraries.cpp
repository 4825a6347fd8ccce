// tvxrun's start loads only what every run needs: the toolkit of the window back end and the
// libraries of mail, print queues and database engines are loaded when first used.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/engine_run.h"

TEST(start_libraries, a_run_starts_without_toolkit_mail_print_or_database_libraries) {
    std::string out;
    ASSERT_EQ(run_command(std::string("ldd '") + TVX_BIN_DIR + "/tvxrun'", &out), 0) << out;
    for (const char* lib : {"libQt6", "libcurl", "libcups", "libsqlite3", "libpq"})
        EXPECT_EQ(out.find(lib), std::string::npos) << lib << " in\n" << out;
}
