// The program generator's hooks: every end, normal or fatal, goes through end_builder, which
// closes the target file, the screen and the dictionaries.
#include "tools/tvxbuilder/hooks.h"

#include "foundation/hooks.h"
#include "screen/keys.h"
#include "screen/msg.h"
#include "tools/tvxbuilder/driver.h"
#include "tools/tvxbuilder/tools.h"

void install_program_hooks() {
    program_hooks_install(program_hooks_common(builder::end_builder, msg_show_flush, 1));
    key_commands keys = key_commands_none();
    keys.field_help = builder::help_key_cmd;
    keys.context_help = builder::help_key_cmd;
    key_commands_install(keys);
}
