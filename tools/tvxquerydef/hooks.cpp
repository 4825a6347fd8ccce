// The query maintenance tool's program hooks: every end goes through the exit path, which in
// directory mode returns to the directory screen instead.
#include "tools/tvxquerydef/hooks.h"

#include "foundation/hooks.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "tools/tvxquerydef/querydef.h"

void install_program_hooks() {
    program_hooks_install(program_hooks_common(qd_exit, [](const char* text) { msg_show(text); }));
    key_commands keys = key_commands_none();
    keys.field_help = qd_help_key;
    key_commands_install(keys);
}
