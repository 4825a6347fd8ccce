// Least body until the real one lands.
#include "foundation/rec_offs_pending.h"

#include "foundation/bigendian.h"
#include "foundation/hooks.h"

unsigned char* ops_base = nullptr;
unsigned char* data_base = nullptr;

int rec_offs(uint32_t obj, uint32_t fld) {
    for (uint32_t m = get_be24(ops_base + fld + 16); m; m = get_be24(ops_base + m + 6))
        if (get_be24(ops_base + m) == obj) return static_cast<uint16_t>(get_be16(ops_base + m + 12));
    fatal_msg("Internal error in rec_offs");
}
