// The stand-in report viewer library for a test: copied into the install root's "Util" folder
// under the library's name, its calls logged to calls.log there, no result asked of it; while
// it is in use the binding starts afresh and message boxes go to the test's hook.
#pragma once

#include "foundation/message_box.h"
#include "reports/leafscope.h"
#include "tests/support/support.h"

#include <filesystem>
#include <string>

class stub_viewer {
    const temp_dir& root_;  // first: the members below are named from it

public:
    explicit stub_viewer(const temp_dir& root) : root_(root) {}
    stub_viewer(const stub_viewer&) = delete;
    stub_viewer& operator=(const stub_viewer&) = delete;

    void begin(void (*hook)(const char*, const char*, int)) {
        leafscope_reset();
        saved_hook_ = message_box_hook;
        message_box_hook = hook;
    }
    void end() {
        leafscope_reset();
        message_box_hook = saved_hook_;
    }
    // Puts the library built as `library` where the binding looks for the viewer's.
    void install(const char* library) const {
        std::filesystem::create_directories(root_.path() / "Util");
        std::filesystem::copy_file(library, root_.path() / "Util" / LEAFSCOPE_LIBRARY);
    }
    std::string log() const { return read_file(log_path); }

    const std::string log_path = root_.str() + "/calls.log";

private:
    scoped_env log_env_{"STUB_VIEWER_LOG", log_path.c_str()};
    scoped_env result_{"STUB_VIEWER_RESULT", nullptr};
    void (*saved_hook_)(const char*, const char*, int) = nullptr;
};
