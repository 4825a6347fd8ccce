// Routines of the foundation and screen libraries that the drivers and the file-server client
// call.
#pragma once

#include "foundation/file_hooks.h"
#include "foundation/install.h"
#include "foundation/tempfile.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "screen/wait.h"

