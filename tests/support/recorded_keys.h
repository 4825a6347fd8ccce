// A key script for a program that a test starts on the recording back end: the script and the
// log of the screen's calls in a folder of their own, named to the program through its
// environment (with no display named, so that it never opens a window) while the object lives.
#pragma once

#include <string>

#include "tests/support/support.h"

class recorded_keys {
public:
    explicit recorded_keys(const std::string& script)
        : script_(dir_.write("keys.txt", script)),
          log_(dir_.str() + "/calls.log"),
          keys_env_("TVXKEYSCRIPT", script_.c_str()),
          log_env_("TVXKEYLOG", log_.c_str()),
          display_("DISPLAY", nullptr),
          platform_("QT_QPA_PLATFORM", nullptr) {}
    // The calls the screen recorded so far, one a line.
    std::string log() const { return read_file(log_); }

private:
    temp_dir dir_;
    std::string script_, log_;
    scoped_env keys_env_, log_env_, display_, platform_;
};
