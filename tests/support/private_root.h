// A private install root: TALVEX names a fresh folder (removed with the object) and no network
// root is seen. Fixtures take it as a base and add the variables of their own.
#pragma once

#include "tests/support/support.h"

struct private_root {
    temp_dir root;
    scoped_env talvex{"TALVEX", root.str().c_str()};
    scoped_env net{"NETTALVEX", nullptr};
};
