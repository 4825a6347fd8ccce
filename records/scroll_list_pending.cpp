// Least body until the real one lands: scroll lists held in memory only.
#include <cstring>

#include "foundation/iserrno.h"
#include "records/select_scroll_pending.h"

scroll_list* scroll_new(int item_size) {
    auto* l = new scroll_list;
    l->item_size = static_cast<uint32_t>(item_size);
    return l;
}

void scroll_free(scroll_list* list) { delete list; }

void scroll_reset(scroll_list* list, int reversed, int) {
    if (!list) return;
    list->count = 0;
    list->current = -1;
    list->reversed = reversed;
    list->items.clear();
}

int scroll_put(scroll_list* list, const void* item, int overwrite) {
    if (!list) return -1;
    if (overwrite) {
        if (list->current < 0 || list->current >= list->count) return -1;
    } else {
        list->current = list->count++;
        list->items.resize(static_cast<size_t>(list->count) * list->item_size);
    }
    std::memcpy(list->items.data() + static_cast<size_t>(list->current) * list->item_size, item, list->item_size);
    return 0;
}

int scroll_get(scroll_list* list, void* out, int step) {
    if (!list) return -1;
    if (list->reversed) step = -step;
    if (step > 0 && ++list->current >= list->count) {
        list->current = list->count;
        return 1;
    }
    if (step < 0 && --list->current < 0) {
        list->current = -1;
        iserrno = 10004;
        return -1;
    }
    if (step == 0 && list->count == 0) {
        iserrno = ISE_NO_CURRENT;
        return -1;
    }
    iserrno = 0;
    if (list->current >= list->count) list->current = list->count - 1;
    if (list->current < 0) list->current = 0;
    std::memcpy(out, list->items.data() + static_cast<size_t>(list->current) * list->item_size, list->item_size);
    return 0;
}

void scroll_close_all() {}
