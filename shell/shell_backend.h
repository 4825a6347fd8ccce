// The terminal window back end as the shell runs it: the main frame's bars and menu tree, the
// browser view and the backdrop, and the program keys of the shell.
#pragma once

#include "screen/gui/qt_gui.h"

struct app_schemes;

class shell_backend : public qt_gui {
public:
    // Puts the shell's parts on the main frame; the colour commands change `schemes`.
    explicit shell_backend(app_schemes* schemes);
    ~shell_backend() override;
    // The program's background: a web address for the browser, else a picture.
    void open_doc(const char* path, int flag) override;
};

// Prepares the web view before the toolkit starts: shared GL contexts, and the renderer's
// sandbox off when the process runs as root (it refuses to start it then).
void web_view_prepare();
