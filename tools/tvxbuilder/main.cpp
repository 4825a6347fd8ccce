// tvxbuilder: the program generator. With a display it runs inside the application shell; a run
// that plays a key script (or has no display) draws through the recording or headless back end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/init.h"
#include "screen/key_script.h"
#include "shell/app.h"
#include "tools/tvxbuilder/driver.h"
#include "tools/tvxbuilder/hooks.h"
#include "tools/tvxbuilder/messages.h"

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

void abort_builder(int) { builder::end_builder(-1); }

}  // namespace

int main(int argc, char** argv) {
    install_program_hooks();
    files_init();
    builder::builder_messages_register();
    std::string why;
    int script = key_script_from_env(&why);
    if (script < 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        return 1;
    }
    if (script == 0 && (env_set("DISPLAY") || env_set("WAYLAND_DISPLAY") || env_set("QT_QPA_PLATFORM")))
        shell_run(argc, argv, builder::builder_main, abort_builder);
    return builder::builder_main(argc, argv);
}
