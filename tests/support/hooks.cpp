// Program hooks for test programs: every fatal path ends in tidy_up, which throws.
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>


namespace {
struct fresh_start : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { install_root_reset(); }
};
// Runs while statics are initialised, before main; googletest owns an appended listener and
// deletes it.
const bool fresh_start_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new fresh_start);
    return true;
}();
}  // namespace

hook_record hooks_seen;

void reset_hooks() { hooks_seen = hook_record{}; }

namespace {

// Carries the text recorded last, so a record function has to run before this one for the
// exception to say why.
void end_test(int code) { throw tidy_up_exit{code, hooks_seen.fatal_text}; }

// The operation's name doubles as the fatal text, which end_test then throws; a null name is kept
// as empty.
void record_file_error(const char* operation, const unsigned char*, int status, int) {
    hooks_seen.io_operation = operation ? operation : "";
    hooks_seen.io_status = status;
    hooks_seen.fatal_text = hooks_seen.io_operation;
}

void record_fatal(const char* text) { hooks_seen.fatal_text = text; }

}  // namespace

void install_test_hooks() {
    // Starts from the common hooks and replaces single ones, so the changes must come before the
    // install call.
    program_hooks hooks = program_hooks_common(end_test, record_fatal);
    hooks.report_file_error = record_file_error;
    hooks.close_spare_file = [] {
        ++hooks_seen.free_one_file_calls;
        // The test chooses this answer beforehand in hooks_seen.
        return hooks_seen.free_one_file_result;
    };
    hooks.load_messages = [](int number) {
        hooks_seen.last_msg_block = number;
        msg_load_block_std(number);
    };
    program_hooks_install(hooks);
}
