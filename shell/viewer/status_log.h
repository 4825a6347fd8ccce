// The window's status record for tests: with TVXVIEWERLOG naming a file, every change of a
// status-bar pane is appended to it as "status <pane> <text>", after a first line "pid <pid>",
// so that a test driving the viewer from another process can read what the window reports
// (its page count above all) and end it when done. Without the setting nothing is written.
#pragma once

#include <string>

void viewer_status_log(int pane, const std::string& text);
