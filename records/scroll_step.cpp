// Walking back and forth over the records an object's scroll list remembers.
#include <cstring>

#include "files/io.h"
#include "records/nav.h"
#include "records/obj_layer.h"
#include "records/obj_records.h"
#include "records/scroll.h"

int scroll_step(unsigned char* obj, unsigned char* dest, int nav_flags) {
    obj_info* info = obj_state(obj);
    scroll_list* list = info->scroll;
    bool local = (info->state & OST_DB_LOCAL) != 0;
    unsigned char kept[sizeof info->saved_pos];
    std::memcpy(kept, info->saved_pos, sizeof kept);
    int direction = (nav_flags & NAV_NEXT) ? 1 : -1;
    bool turned = false, skipping = false;
    for (;;) {
        int r = scroll_get(list, info->saved_pos, direction);
        if (r == 0) {
            std::memcpy(pos_block, info->saved_pos, sizeof pos_block);
            if (pos_is_null(pos_block)) continue;  // a record known to be gone
            if (obj_restore_position(obj, 0, 0) >= 0 && read_current(obj, nav_flags & NAV_LOCK, dest, 0) >= 0)
                return 0;
            // The record has gone since it was listed: forget it and step on.
            std::memset(info->saved_pos, 0, sizeof info->saved_pos);
            scroll_put(list, info->saved_pos, 1);
            skipping = true;
            continue;
        }
        if (skipping) {
            if (!local && !turned) {
                turned = true;
                direction = -direction;
                continue;
            }
            skipping = false;
        }
        if (!local && turned) {
            std::memcpy(pos_block, kept, sizeof pos_block);
            obj_restore_position(obj, 0, 1);
        }
        return r;
    }
}
