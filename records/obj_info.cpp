// Access to the objects of the current level and their descriptors.
#include "records/obj_info.h"

#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/op_image.h"
#include "records/obj_layer.h"
#include "records/engine_services.h"

// Reads an object's descriptor in the operations table and pairs it with the run-time state and
// record buffer that the current level holds for it. The object number indexes the state, so the
// same descriptor leads to a different state once another level is current.
obj_info* obj_state(const unsigned char* obj) { return &engine_calls.current_level()->objects[get_be16(obj + OBJ_NUMBER)]; }

const char* obj_name(const unsigned char* obj) {
    return table_text(get_be24(obj + OBJ_NAME));
}

int obj_letter(const unsigned char* obj) { return obj[OBJ_FILE_TYPE]; }

// The record length is an unsigned 16-bit count.
int obj_reclen(const unsigned char* obj) { return static_cast<uint16_t>(get_be16(obj + OBJ_RECLEN)); }

unsigned char* obj_record(const unsigned char* obj) { return engine_calls.current_level()->data + get_be24(obj + OBJ_RECORD); }

int obj_kind(const unsigned char* obj, const obj_info* info) { return info->kind ? info->kind : obj_letter(obj); }

unsigned char* first_object() {
    rec_level* level = engine_calls.current_level();
    // A level without operations has no object list, so null ends a caller's loop before it
    // starts.
    return level && level->ops ? op_at(get_be24(op_table_base + OPH_OBJECTS)) : nullptr;
}

unsigned char* next_object(const unsigned char* obj) { return op_at(get_be24(obj + OBJ_NEXT)); }
