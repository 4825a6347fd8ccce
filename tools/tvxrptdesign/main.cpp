// tvxrptdesign: the report painter. With a display it runs inside the application shell; a run
// that plays a key script (or has no display) draws through the recording or the headless back
// end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/init.h"
#include "foundation/hooks.h"
#include "screen/key_script.h"
#include "shell/app.h"
#include "tools/tvxrptdesign/driver.h"
#include "tools/tvxrptdesign/hooks.h"
#include "tools/tvxrptdesign/messages.h"

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A second close of the main frame while the painter runs ends it as an interrupt does.
void abort_painter(int) { tidy_up(-1); }

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    rptpaint::rpt_messages_register();
    std::string why;
    int script = key_script_from_env(&why);
    if (script < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        return 1;
    }
    if (script == 0 && (env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("QT_QPA_PLATFORM")))
        shell_run(argc, argv, rptpaint::rpaint_main, abort_painter);
    return rptpaint::rpaint_main(argc, argv);
}
