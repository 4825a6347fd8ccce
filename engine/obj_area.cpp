// Object areas: each object starts on key 1, closed, without a current record.
#include "engine/obj_area.h"

#include <new>

#include "engine/prog_ctx.h"
#include "format/op_layout.h"
#include "format/bigendian.h"
#include "records/obj_info.h"

// Builds the array of object states by walking the table's object chain, which ends at offset 0.
// Each object's number is its index in the array, so it must be below the count passed in.
int obj_area_alloc(prog_ctx* t, int objects) {
    t->objects = new (std::nothrow) obj_info[objects];
    if (!t->objects) return -1;
    t->object_count = objects;
    const unsigned char* h = t->ops;
    for (uint32_t q = get_be24(h + OPH_OBJECTS); q; q = get_be24(h + q + OBJ_NEXT)) {
        obj_info& info = t->objects[get_u16(h + q + OBJ_NUMBER)];
        info.cur_key = 1;
        info.handle = info.lookup_handle = -1;
        info.state = get_u16(h + q + OBJ_FLAGS) | OST_BEFORE_NEXT | OST_AFTER_PREV;
    }
    return 0;
}

// Clearing the pointer makes a second call harmless.
void obj_area_free(prog_ctx* t) {
    delete[] t->objects;
    t->objects = nullptr;
    t->object_count = 0;
}
