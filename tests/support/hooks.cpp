// Program hooks for test programs: every fatal path ends in tidy_up, which throws.
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>

namespace {
struct fresh_start : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { install_root_reset(); }
};
const bool fresh_start_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new fresh_start);
    return true;
}();
}  // namespace

hook_record hooks_seen;

void reset_hooks() { hooks_seen = hook_record{}; }

void tidy_up(int code) { throw tidy_up_exit{code, hooks_seen.fatal_text}; }

void io_error(const char* operation, const unsigned char*, int status, int) {
    hooks_seen.io_operation = operation ? operation : "";
    hooks_seen.io_status = status;
    hooks_seen.fatal_text = hooks_seen.io_operation;
    tidy_up(-1);
}

static void record_fatal(const char* fmt, va_list ap) {
    char buf[2048];
    vsnprintf(buf, sizeof buf, fmt, ap);
    hooks_seen.fatal_text = buf;
}

void fatal_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    record_fatal(fmt, ap);
    va_end(ap);
    tidy_up(-1);
}

void fatal_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    record_fatal(fmt, ap);
    va_end(ap);
    tidy_up(-1);
}

int free_one_file() {
    ++hooks_seen.free_one_file_calls;
    return hooks_seen.free_one_file_result;
}

void load_msg_block(int number) {
    hooks_seen.last_msg_block = number;
    msg_load_block_std(number);
}
