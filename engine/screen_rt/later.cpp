// Call points of what menus, form entry, review screens and screen customisation will serve.
// Until they do, each that a program reaches ends it with the internal-error message; a screen
// without options, customisation or FORM-ENTRY never reaches one.
#include "engine/prog_ctx.h"
#include "engine/screen_rt/entry.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"

namespace {

[[noreturn]] void none(const char* what) { fatal_msg("Internal error - no screen run time for %s", what); }

}  // namespace

void form_enable(uint32_t) { none("form_enable"); }
uint32_t form_check(uint32_t) { none("form_check"); }
void form_defaults(uint32_t) { none("form_defaults"); }
void review_refresh(uint32_t) { none("review_refresh"); }
