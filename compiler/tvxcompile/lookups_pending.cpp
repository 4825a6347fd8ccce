// Report look-ups until their statements are built: no REPORT definition compiles yet, so every
// name is unknown.
#include <strings.h>

#include "compiler/lookups.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "frontend/areas.h"
#include "frontend/diag.h"

namespace {

uint32_t find_named(int list_head, int next_pos, int name_pos, const char* name) {
    unsigned char* base = op_area();
    for (uint32_t off = get_be24(base + list_head); off; off = get_be24(base + off + next_pos)) {
        uint32_t text = get_be24(base + off + name_pos);
        if (text && strncasecmp(reinterpret_cast<const char*>(base + text), name, 30) == 0) return off;
    }
    return 0;
}

}  // namespace

uint32_t find_report(const char* name) {
    uint32_t off = find_named(OPH_REPORTS, REP_NEXT, REP_NAME, name);
    if (!off) syntax_error_ctx(117, name);
    return off;
}


