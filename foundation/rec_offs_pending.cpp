// Least body until the real one lands.
#include "foundation/rec_offs_pending.h"

#include "foundation/bigendian.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"

int rec_offs(uint32_t obj, uint32_t fld) {
    const unsigned char* base = op_table_base;
    for (uint32_t m = get_be24(base + fld + 16); m; m = get_be24(base + m + 6))
        if (get_be24(base + m) == obj) return static_cast<uint16_t>(get_be16(base + m + 12));
    fatal_msg("Internal error in rec_offs");
}
