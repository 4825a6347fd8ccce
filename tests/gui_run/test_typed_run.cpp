// tvxrun in the main frame under the offscreen platform: a compiled program's entry field takes
// what is typed into it, and the program ends as it does in a terminal.
#include "tests/engine/engine_run.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(typed_run, keys_typed_into_the_entry_field_reach_the_program) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/typed.spl");
    ASSERT_EQ(root.compile(name), 0);
    std::string out;
    int status = run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() +
                                 "' TVXPATH= QT_QPA_PLATFORM=offscreen TVXTYPED='ab\n' timeout 60 '" +
                                 TVX_TYPIST + "' -p params.txt typed",
                             &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_file(root.dir() + "/params.txt"), "ab\n") << out;
}

// The entry field gives the typed text together with Page Down, its ending key: the program
// takes the text and finishes its entry with the default of the field after it.
TEST(typed_run, a_value_ended_by_page_down_is_taken_and_the_entry_finished) {
    engine_root root;
    std::string name = root.copy_program(std::string(TVX_TEST_DATA) + "/paged.spl");
    ASSERT_EQ(root.compile(name), 0);
    std::string out;
    int status = run_command("cd '" + root.dir() + "' && TALVEX='" + root.root() +
                                 "' TVXPATH= QT_QPA_PLATFORM=offscreen TVXTYPED='abc{PgDn}' timeout 60 '" +
                                 TVX_TYPIST + "' -p params.txt paged",
                             &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(read_file(root.dir() + "/params.txt"), "abc\ndflt\n") << out;
}
