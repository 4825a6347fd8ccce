// The viewer program started as a separate process for a test: the environment it gets (its
// runtime and settings folders and HOME in the test's folder, the toolkit offscreen, the web
// engine without GPU, the test's PATH) and the start with its one argument text.
#pragma once

#include "platform/process/spawn.h"

#include <cstdlib>
#include <string>
#include <vector>

// The environment in folder, then the extra settings, then PATH (empty when the test has none
// and path_always, else only when it has one).
inline std::vector<std::string> viewer_program_env(const std::string& folder, const std::vector<std::string>& extra = {},
                                                   bool path_always = false) {
    std::vector<std::string> e = {"XDG_RUNTIME_DIR=" + folder + "/run", "XDG_CONFIG_HOME=" + folder + "/cfg",
                                  "QT_QPA_PLATFORM=offscreen",
                                  "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-gpu-compositing",
                                  "HOME=" + folder};
    e.insert(e.end(), extra.begin(), extra.end());
    const char* path = std::getenv("PATH");
    if (path || path_always) e.push_back(std::string("PATH=") + (path ? path : ""));
    return e;
}

// Starts the viewer program with the argument text in the environment; its process id, or -1.
inline pid_t start_viewer_program(const std::string& argument, const std::vector<std::string>& env) {
    std::vector<const char*> envp;
    for (auto& s : env) envp.push_back(s.c_str());
    envp.push_back(nullptr);
    const char* argv[] = {TVX_LEAFSCOPE_PROGRAM, argument.c_str(), nullptr};
    return proc_spawn(TVX_LEAFSCOPE_PROGRAM, argv, envp.data(), false);
}
