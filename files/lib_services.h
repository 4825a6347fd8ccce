// Routines of the foundation and screen libraries that the drivers and the file-server client
// call.
#pragma once

#include "foundation/file_hooks.h"
#include "foundation/install.h"
#include "foundation/tempfile.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "screen/wait.h"

// Whether the process holds a ".tvx_db" symbol-file record not marked for removal: the drivers
// call the file hooks only then.
int file_hooks_active();
