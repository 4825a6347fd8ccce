// Object areas: each object starts on key 1, closed, without a current record.
#include "engine/obj_area.h"

#include <new>

#include "engine/prog_ctx.h"
#include "files/desc.h"
#include "engine/be.h"
#include "records/obj_info.h"

namespace {
constexpr int HEADER_OBJECTS = 15;  // header: first obj_desc
constexpr int OBJ_NUMBER_AT = 24;   // obj_desc: object number
}  // namespace

int obj_area_alloc(prog_ctx* t, int objects) {
    t->objects = new (std::nothrow) obj_info[objects];
    if (!t->objects) return -1;
    t->object_count = objects;
    const unsigned char* h = t->ops;
    for (uint32_t q = get_be24(h + HEADER_OBJECTS); q; q = get_be24(h + q)) {
        obj_info& info = t->objects[get_u16(h + q + OBJ_NUMBER_AT)];
        info.cur_key = 1;
        info.handle = info.lookup_handle = -1;
        info.state = get_u16(h + q + OBJ_FLAGS) | OST_BEFORE_NEXT | OST_AFTER_PREV;
    }
    return 0;
}

void obj_area_free(prog_ctx* t) {
    delete[] t->objects;
    t->objects = nullptr;
    t->object_count = 0;
}
