// Scroll lists: items in a memory array while the list is small, in a private temporary file
// once it grows (item i at offset i x item_size).
#include "records/scroll.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "files/work_files.h"
#include "foundation/iserrno.h"
#include "foundation/tempfile.h"
#include "records/level_lists.h"
#include "records/obj_layer.h"
#include "records/obj_open.h"
#include "screen/msg.h"

namespace {

constexpr int MEMORY_ITEM_LIMIT = PB_SIZE;  // a position block; larger items live in the file from the first one
constexpr int GROW_STEP = 40;
constexpr int GROW_LIMIT = 100;        // the array grows while its capacity is this or less

// Repeats the open while the process is out of file handles and a file slot can be freed.
template <typename F> int open_retrying(F open_fn) {
    for (;;) {
        int fd = open_fn();
        if (fd >= 0 || errno != EMFILE || !free_file_slot(0, 0)) return fd;
    }
}

int reopen(scroll_list* l, bool truncate) {
    return open_retrying([&] { return ::open(l->file_name.c_str(), O_RDWR | O_CLOEXEC | (truncate ? O_TRUNC : 0)); });
}

// The list's file, open: created on first use (mode 0600), else reopened. -1 after the message.
int file_of(scroll_list* l) {
    if (l->fd) return l->fd.get();
    if (l->file_name.empty()) {
        std::string pattern = std::string(temp_dir()) + "/SLXXXXXX";
        int fd = open_retrying([&] { return mkostemp(pattern.data(), O_CLOEXEC); });
        if (fd < 0) {
            msg_printf("Can't get tempnam (errno=%d)", errno);
            return -1;
        }
        l->file_name = pattern;
        l->fd.reset(fd);
        work_file_made(pattern.c_str());
        return fd;
    }
    l->fd.reset(reopen(l, l->count == 0));
    if (!l->fd) msg_printf("Can't open scroll log (errno=%d)", errno);
    return l->fd.get();
}

bool write_at(int fd, off_t at, const void* data, size_t n) {
    return lseek(fd, at, SEEK_SET) == at && write_all(fd, data, n);
}

bool read_at(int fd, off_t at, void* data, size_t n) {
    return lseek(fd, at, SEEK_SET) == at && read_all(fd, data, n);
}

void stamp(scroll_list* l) { l->stamp = io_use_clock++; }

}  // namespace

scroll_list* scroll_level_head() { return lists_of_level().scrolls; }

scroll_list* scroll_new(int item_size) {
    scroll_list* l = new (std::nothrow) scroll_list;
    if (!l) return nullptr;
    l->item_size = item_size;
    if (item_size <= MEMORY_ITEM_LIMIT) {
        l->items = static_cast<unsigned char*>(std::calloc(GROW_STEP, size_t(item_size)));
        if (!l->items) {
            delete l;
            return nullptr;
        }
        l->capacity = GROW_STEP;
    }
    level_lists& lists = lists_of_level();
    l->head = &lists.scrolls;
    l->next = lists.scrolls;
    if (l->next) l->next->prev = l;
    lists.scrolls = l;
    return l;
}

void scroll_free(scroll_list* l) {
    if (!l) return;
    // The list may belong to a level other than the current one.
    if (l->prev) l->prev->next = l->next;
    else if (l->head && *l->head == l) *l->head = l->next;
    if (l->next) l->next->prev = l->prev;
    l->fd.reset();
    if (!l->file_name.empty()) work_file_erase(l->file_name.c_str());
    std::free(l->items);
    delete l;
}

void scroll_close_all() {
    for (scroll_list* l = lists_of_level().scrolls; l; l = l->next) scroll_close_file(l);
}

void scroll_close_file(scroll_list* l) {
    l->fd.reset();
}

void scroll_reset(scroll_list* l, int reversed, int truncate) {
    if (!l) return;
    l->count = 0;
    l->current = -1;
    l->reversed = reversed;
    if (truncate && !l->file_name.empty()) {
        l->fd.reset();
        l->fd.reset(reopen(l, true));
        if (!l->fd) msg_printf("Can't open scroll log (errno=%d)", errno);
    }
}

int scroll_get(scroll_list* l, void* out, int step) {
    if (!l) return -1;
    if (l->reversed) step = -step;
    if (step > 0) {
        if (++l->current >= l->count) {
            l->current = l->count;
            return 1;
        }
    } else if (step < 0) {
        if (--l->current < 0) {
            l->current = -1;
            iserrno = ISE_LIST_START;
            return -1;
        }
    } else if (l->count == 0) {
        iserrno = ISE_NO_CURRENT;
        return -1;
    }
    iserrno = 0;
    if (l->current < 0) l->current = 0;
    if (l->current >= l->count) l->current = l->count - 1;
    if (l->items) {
        std::memcpy(out, l->items + size_t(l->current) * l->item_size, l->item_size);
        return 0;
    }
    if (!l->fd) {
        l->fd.reset(reopen(l, l->count == 0));
        if (!l->fd) {
            msg_printf("Can't re-open scroll log (errno=%d)", errno);
            return -1;
        }
    }
    if (!read_at(l->fd.get(), off_t(l->current) * l->item_size, out, l->item_size)) return -1;
    stamp(l);
    return 0;
}

int scroll_put(scroll_list* l, const void* item, int overwrite) {
    if (!l) return -1;
    int32_t at;
    if (overwrite) {
        if (l->current < 0 || l->current >= l->count) {
            errno = ISE_NO_CURRENT;
            return -1;
        }
        at = l->current;
    } else {
        at = l->count;
    }
    // The array keeps one slot free: an item goes in while the count with it is below the
    // capacity.
    int32_t count_with = overwrite ? l->count : l->count + 1;
    if (l->items) {
        if (count_with < l->capacity) {
            std::memcpy(l->items + size_t(at) * l->item_size, item, l->item_size);
            l->current = at;
            if (!overwrite) l->count++;
            return 0;
        }
        if (l->capacity <= GROW_LIMIT) {
            void* grown = std::realloc(l->items, size_t(l->capacity + GROW_STEP) * l->item_size);
            if (grown) {
                l->items = static_cast<unsigned char*>(grown);
                l->capacity += GROW_STEP;
                std::memcpy(l->items + size_t(at) * l->item_size, item, l->item_size);
                l->current = at;
                l->count++;
                return 0;
            }
        }
    }
    // File form: the items held so far go to the start of the file, then the new one.
    int fd = file_of(l);
    if (fd < 0) return -1;
    if (l->items) {
        if (!write_at(fd, 0, l->items, size_t(l->count) * l->item_size)) return -1;
        std::free(l->items);
        l->items = nullptr;
        l->capacity = 0;
    }
    if (!write_at(fd, off_t(at) * l->item_size, item, l->item_size)) return -1;
    l->current = at;
    if (!overwrite) l->count++;
    stamp(l);
    return 0;
}

int scroll_find_pos(scroll_list* l, const unsigned char* pos) {
    if (!l) return -1;
    std::string item(size_t(l->item_size), '\0');
    size_t n = l->item_size < PB_SIZE ? size_t(l->item_size) : size_t(PB_SIZE);
    int32_t keep = l->current;
    for (int32_t i = 0; i < l->count; i++) {
        l->current = i;
        if (scroll_get(l, item.data(), 0) == 0 && std::memcmp(item.data(), pos, n) == 0) return 0;
    }
    l->current = keep;
    return -1;
}
