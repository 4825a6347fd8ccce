// What the shell prepares before the program's main routine runs: the environment kept in the
// machine's key store, and the colour schemes that follow the program title.
#pragma once

#include "shell/colours.h"

#include <string>

// Every value of "Software\TALVEX\Environment" of the machine's key store becomes an environment
// variable, unless the process already has one of that name.
void env_from_registry();

// Without XDG_RUNTIME_DIR (a session that has none, such as a service or a test), the toolkit
// gets a run-time folder of the user's own: "<tmp>/runtime-<uid>", made with mode 0700 when
// missing, and used only when it is a real folder of this user that nobody else may enter.
// Returns the folder now set, empty when none could be given.
std::string runtime_dir_prepare();

// Switches on what the shell shows around the screens: the menu tree and the backdrop with
// the browser view.
void set_gui_mode();

// The default scheme and the current data area's; default_colours while the default is in use.
struct app_schemes {
    colour_scheme company, defaults;
    bool default_colours = true;
    // Loads the user's default scheme into the attribute colours (start-up).
    void load_defaults();
    // The program title (the data area) changed: its scheme when one is saved, else the default;
    // repaints when that switched between the two.
    void title_changed(const std::string& title);
};
