// A fresh viewer run state for each test, with the work folder inside a temporary folder and a
// fake printer whose measures the tests know.
#pragma once

#include "tests/support/support.h"
#include "viewer/program/run_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// An A4 page at 600 dots per inch with 100-dot unprintable edges.
inline int fake_printer_metrics(const std::string& name, printer_metrics& m) {
    if (name == "FakeJet") {
        m = {4960, 7016, 100, 100, 600, 600};
        return 0;
    }
    if (name == "DraftJet") {
        m = {4960, 7016, 100, 100, -1, 600};  // print quality "draft"
        return 0;
    }
    return -1;
}

struct message_log {
    std::vector<std::string> texts;
};
inline message_log& messages_seen() {
    static message_log log;
    return log;
}
inline int record_message(const std::string& text, const std::string&, int) {
    messages_seen().texts.push_back(text);
    return 1;
}

// A fresh run state and hooks, the message boxes recorded (none yet).
inline void fresh_viewer_state() {
    the_view = viewer_state();
    viewer_hooks_installed = viewer_hooks();
    viewer_hooks_installed.message_box = record_message;
    messages_seen().texts.clear();
}

class viewer_run : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_viewer_state();
        viewer_hooks_installed.read_printer_metrics = fake_printer_metrics;
    }
    void TearDown() override {
        the_view = viewer_state();
        viewer_hooks_installed = viewer_hooks();
    }
    temp_dir dir;
    scoped_env runtime{"XDG_RUNTIME_DIR", dir.str().c_str()};
    // A print run points TEMP and TMP at the browser's folder; they are put back afterwards.
    scoped_env temp_env{"TEMP", nullptr}, tmp_env{"TMP", nullptr};
    std::string work() const { return dir.str() + "/tmpxml"; }
};
