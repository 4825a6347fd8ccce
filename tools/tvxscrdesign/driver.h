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

// The program's main routine: the painter's run over the file named by the arguments; it ends
// through tidy_up.
int paint_main(int argc, char** argv);

}  // namespace painter
