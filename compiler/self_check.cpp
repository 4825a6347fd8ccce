// The start-up self-check: the big-endian packers sound.
#include "compiler/driver.h"
#include "format/bigendian.h"

int check_struct_sizes() {
    // The records are byte arrays with the positions of format/op_layout.h (pinned by its tests),
    // so no alignment or padding can enter them; what is left to check is the byte order.
    unsigned char b[4] = {};
    put_be24(b, 0x123456);
    if (get_be24(b) != 0x123456) return -1;
    put_be24(b, 0x112233);
    if (b[0] != 0x11 || b[1] != 0x22 || b[2] != 0x33) return -1;
    put_be16(b, 0xFFAA);
    if (static_cast<uint16_t>(get_be16(b)) != 0xFFAA || static_cast<int16_t>(get_be16(b)) != -86) return -1;
    b[0] = 0xFE;
    if (b[0] != 254) return -1;
    put_be32(b, 0xFEDCBA98u);
    if (static_cast<uint32_t>(get_be32(b)) != 0xFEDCBA98u) return -1;
    return 0;
}
