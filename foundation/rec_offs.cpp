#include "foundation/op_image.h"

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"

int rec_offs(uint32_t obj, uint32_t fld) {
    const unsigned char* base = op_table_base;
    for (uint32_t node = get_be24(base + fld + FD_MEMBERS); node; node = get_be24(base + node + RECF_NEXT_FIELD))
        if (get_be24(base + node + RECF_OBJECT) == obj) return static_cast<uint16_t>(get_be16(base + node + RECF_POS));
    fatal_msg("Internal error in rec_offs");
}
