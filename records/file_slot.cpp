// The least-used rule: when an open fails for lack of handles, the least recently used file of
// any program level is closed (remembering its record) so that the open can be repeated.
#include "files/io.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "records/engine_services.h"
#include "records/obj_close.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/mf_store.h"
#include "records/obj_open.h"

uint32_t io_use_clock = 0;

namespace {

struct candidate {
    prog_ctx* level = nullptr;
    unsigned char* obj = nullptr;
    uint32_t stamp = 0;
    void offer(prog_ctx* l, unsigned char* o, uint32_t s) {
        if (!obj || s < stamp) {
            level = l;
            obj = o;
            stamp = s;
        }
    }
};

// The objects of a level that need not be current: its list head read through its own table.
template <typename F> void each_object(prog_ctx* level, F fn) {
    if (!level->ops || !level->objects) return;
    for (uint32_t o = get_be24(level->ops + OPH_OBJECTS); o; o = get_be24(level->ops + o + OBJ_NEXT))
        fn(level->ops + o, &level->objects[get_be16(level->ops + o + OBJ_NUMBER)]);
}

}  // namespace

namespace {

// Keeps the caller's level, driver and descriptor across the closes: the caller may be in the
// middle of its own driver call (a memory file that needs a work file).
struct caller_state {
    prog_ctx* level = current_level;
    io_driver driver = cur_driver;
    unsigned char* desc = cur_obj_desc;
    ~caller_state() {
        set_level(level);
        cur_driver = driver;
        cur_obj_desc = desc;
    }
};

int free_one_slot(int tries, int database);

}  // namespace

int free_file_slot(int tries, int database) {
    caller_state keep;
    return free_one_slot(tries, database);
}

namespace {

int free_one_slot(int tries, int database) {
    prog_ctx* saved = current_level;
    if (database) {
        for (prog_ctx* level = first_level; level; level = level->next) {
            unsigned char* found = nullptr;
            each_object(level, [&](unsigned char* obj, obj_info* info) {
                if (!found && info->lookup_handle >= 0) found = obj;
            });
            if (found) {
                set_level(level);
                obj_info* info = obj_state(found);
                set_file_driver(found, info);
                obj_driver(IO_CLOSE, obj_io_flags(found), info->lookup_handle, nullptr, obj_reclen(found), nullptr, 0,
                           found, 0);
                info->lookup_handle = -1;
                set_level(saved);
                return 1;
            }
        }
    }
    candidate db, file;
    memfile* work = nullptr;  // the least used open work file of a memory file
    for (prog_ctx* level = first_level; level; level = level->next) {
        if (!database && level->memfiles) {
            for (memfile* mf = level->memfiles->files; mf; mf = mf->next)
                if (mf->work_fd >= 0 && (!work || mf->stamp < work->stamp)) work = mf;
        }
        each_object(level, [&](unsigned char* obj, obj_info* info) {
            if (info->handle < 0 || info->lock_word != 0 || (info->state & (OST_IN_TXN | OST_EXCLUSIVE))) return;
            int kind = info->kind ? info->kind : obj[OBJ_FILE_TYPE];
            if (kind == 'I' || (kind == 'D' && (info->state & OST_DB_LOCAL))) db.offer(level, obj, info->stamp);
            else if (kind != 'M') file.offer(level, obj, info->stamp);
        });
    }
    candidate& choice = database ? db : file;
    if (work && (!choice.obj || work->stamp <= choice.stamp)) {
        mf_close_work(work);
        return 1;
    }
    if (!choice.obj) return 0;
    set_level(choice.level);
    close_object(choice.obj, 1);
    bool still_open = obj_state(choice.obj)->handle >= 0;
    set_level(saved);
    if (tries >= 0 && still_open) free_one_slot(-1, database);
    return 1;
}

}  // namespace
