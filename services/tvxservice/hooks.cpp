// The service's program hooks: the engine's error reports and end, as in the engine's own
// program; a fatal end inside a request returns to the request (the engine's end asks the
// service). A service never has a user at its keys: the key commands have no effect, and a help
// key goes back to the caller.
#include "services/tvxservice/hooks.h"

#include "engine/errors.h"
#include "foundation/hooks.h"
#include "screen/keys.h"

void install_program_hooks() {
    program_hooks_install(engine_program_hooks());
    key_commands keys = key_commands_none();
    keys.field_help = keys.context_help = keys.help_no_dictionary = [] { return -1; };
    key_commands_install(keys);
}
