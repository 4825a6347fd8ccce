// The screen painter's session: its source, its work copy and its main window.
#pragma once

#include <string>

struct scr_window;

namespace painter {

struct painter_session {
    std::string source, work;
    scr_window* main_window = nullptr;
    bool changed = false;  // the work copy differs from the source
};
extern painter_session session;

}  // namespace painter
