// The owning file-descriptor handle lives at the bottom of the tower (platform/fd), where the
// platform stand-ins and the table format use it too; this name stays for the folders above.
#pragma once

#include "platform/fd/unique_fd.h"
