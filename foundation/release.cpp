#include "foundation/release.h"

const char tvx_release_text[] = "@(#) TALVEX-4GL Release 6.5 v1.5";
