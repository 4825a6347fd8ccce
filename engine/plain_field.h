// The address of a field named without an object or subscript, inline for the interpreter's
// hot paths.
#pragma once

#include "format/op_layout.h"
#include "format/bigendian.h"
#include "engine/prog_ctx.h"

// The field's first element in the current frame's local storage (a local or parameter field)
// or in the data area.
inline unsigned char* plain_field_addr(const unsigned char* f) {
    if (get_u16(f + FD_DICT) == DICT_LOCAL)
        return (cur_frame && cur_frame->locals ? cur_frame->locals : current_level->data) + get_be24(f + FD_STORAGE);
    return current_level->data + get_be24(f + FD_STORAGE);
}
