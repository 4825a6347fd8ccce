// The least-used rule: when an open fails for lack of handles, the least recently used file of
// any program level is closed (remembering its record) so that the open can be repeated.
#include "files/io.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "records/engine_services.h"
#include "records/obj_close.h"
#include "records/obj_driver.h"
#include "records/obj_layer.h"
#include "records/level_lists.h"
#include "records/mf_store.h"
#include "records/obj_open.h"
#include "records/scroll.h"
#include "records/select.h"

uint32_t io_use_clock = 0;

namespace {

struct candidate {
    rec_level* level = nullptr;
    unsigned char* obj = nullptr;
    uint32_t stamp = 0;
    void offer(rec_level* l, unsigned char* o, uint32_t s) {
        if (!obj || s < stamp) {
            level = l;
            obj = o;
            stamp = s;
        }
    }
};

// The objects of a level that need not be current: its list head read through its own table.
template <typename F> void each_object(rec_level* level, F fn) {
    if (!level->ops || !level->objects) return;
    for (uint32_t o = get_be24(level->ops + OPH_OBJECTS); o; o = get_be24(level->ops + o + OBJ_NEXT))
        fn(level->ops + o, &level->objects[get_be16(level->ops + o + OBJ_NUMBER)]);
}

}  // namespace

namespace {

// Keeps the caller's level, driver and descriptor across the closes: the caller may be in the
// middle of its own driver call (a memory file that needs a work file).
struct caller_state {
    rec_level* level = engine_calls.current_level();
    io_driver driver = cur_driver;
    unsigned char* desc = cur_obj_desc;
    ~caller_state() {
        engine_calls.set_level(level);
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
    rec_level* saved = engine_calls.current_level();
    if (database) {
        for (rec_level* level = engine_calls.first_level(); level; level = level->next) {
            unsigned char* found = nullptr;
            each_object(level, [&](unsigned char* obj, obj_info* info) {
                if (!found && info->lookup_handle >= 0) found = obj;
            });
            if (found) {
                engine_calls.set_level(level);
                obj_info* info = obj_state(found);
                set_file_driver(found, info);
                obj_driver(IO_CLOSE, obj_io_flags(found), info->lookup_handle, nullptr, obj_reclen(found), nullptr, 0,
                           found, 0);
                info->lookup_handle = -1;
                engine_calls.set_level(saved);
                return 1;
            }
        }
    }
    // The least used candidate of each kind over all levels; the first met wins a tie.
    candidate db, file;
    memfile* work = nullptr;      // an open work file of a memory file (plain opens)
    scroll_list* list = nullptr;  // an open scroll-list file (plain opens)
    select_ctx* sort = nullptr;   // an open SELECT sort file (database opens)
    for (rec_level* level = engine_calls.first_level(); level; level = level->next) {
        if (!database) {
            if (level->memfiles)
                for (memfile* mf = level->memfiles->files; mf; mf = mf->next)
                    if (mf->work_fd >= 0 && (!work || mf->stamp < work->stamp)) work = mf;
            for (scroll_list* l = lists_of_level(level).scrolls; l; l = l->next)
                if (l->fd && (!list || l->stamp < list->stamp)) list = l;
        } else {
            engine_calls.set_level(level);
            for (select_ctx* c = level_selects(); c; c = c->next) {
                // A SELECT that stands on no row and is not a screen's keeps its sort file.
                if (c->sort_handle < 0 || ((c->flags & SEL_NO_CURRENT) && !(c->flags & SEL_SCREEN))) continue;
                if (!sort || c->sort_stamp < sort->sort_stamp) sort = c;
            }
            engine_calls.set_level(saved);
        }
        each_object(level, [&](unsigned char* obj, obj_info* info) {
            if (info->handle < 0 || info->lock_word != 0 || (info->state & (OST_IN_TXN | OST_EXCLUSIVE))) return;
            int kind = info->kind ? info->kind : obj[OBJ_FILE_TYPE];
            if (kind == 'I' || (kind == 'D' && (info->state & OST_DB_LOCAL))) db.offer(level, obj, info->stamp);
            else if (kind != 'M') file.offer(level, obj, info->stamp);
        });
    }

    // Plain opens: the work file, then the file object, then the scroll-list file; database
    // opens: the table, then the sort file. Each later kind is taken only with a smaller stamp.
    enum class pick { none, work, object, list, sort } chosen = pick::none;
    uint32_t stamp = 0;
    auto take = [&](pick p, uint32_t s) {
        if (chosen == pick::none || s < stamp) {
            chosen = p;
            stamp = s;
        }
    };
    candidate& object = database ? db : file;
    if (work) take(pick::work, work->stamp);
    if (object.obj) take(pick::object, object.stamp);
    if (list) take(pick::list, list->stamp);
    if (sort) take(pick::sort, sort->sort_stamp);

    switch (chosen) {
    case pick::none: return 0;
    case pick::work: mf_close_work(work); return 1;
    case pick::list: scroll_close_file(list); return 1;
    case pick::sort:
        engine_calls.set_level(sort->level);
        sort_close(sort);
        engine_calls.set_level(saved);
        return 1;
    case pick::object: break;
    }
    engine_calls.set_level(object.level);
    close_object(object.obj, 1);
    bool still_open = obj_state(object.obj)->handle >= 0;
    engine_calls.set_level(saved);
    if (tries >= 0 && still_open) free_one_slot(-1, database);
    return 1;
}

}  // namespace
