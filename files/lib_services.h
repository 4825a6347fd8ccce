// Routines of the foundation and screen libraries that the drivers and the file-server client
// call.
#pragma once

#include "foundation/file_hooks.h"
#include "foundation/install.h"
#include "foundation/tempfile.h"
#include "foundation/user.h"
#include "foundation/value.h"

// Waits the seconds while window messages are processed; 0, or -28 when overtaken by a nested wait.
int gui_wait_seconds(int seconds);

// Whether the process holds a ".tvx_db" symbol-file record not marked for removal: the drivers
// call the file hooks only then.
int file_hooks_active();
