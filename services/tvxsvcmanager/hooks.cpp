// The service manager's program hooks. It opens no screen and has no user at its keys; every
// failure goes to standard error and every end through the manager's own end.
#include "services/tvxsvcmanager/hooks.h"

#include <cstdio>

#include "foundation/hooks.h"
#include "screen/keys.h"
#include "services/tvxsvcmanager/manager.h"

void install_program_hooks() {
    auto to_stderr = [](const char* text) { std::fprintf(stderr, "%s\n", text); };
    program_hooks_install(program_hooks_common(svcmgr_tidy_up, to_stderr));
    key_commands_install(key_commands_none());
}
