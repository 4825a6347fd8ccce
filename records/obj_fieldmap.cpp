// Field maps of partial transfers: which fields a read or rewrite moves.
#include <cstring>

#include "files/desc.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/hooks.h"
#include "foundation/op_image.h"
#include "records/obj_layer.h"
#include "records/obj_open.h"

void set_field_map(obj_info* info, uint32_t list) {
    info->map_list = list;
    info->map_copies.clear();
    info->map_object = nullptr;
    if (!list) {
        if (!info->map_fields.empty()) info->map_fields[0] = 0;
        return;
    }
    size_t n = 0;
    for (uint32_t l = list; l; l = get_be24(op_at(l))) n++;
    if (n > info->map_fields.size()) {
        info->map_fields.assign(n, 0);
        info->map_flags.assign(n, 0);
    }
    size_t i = 0;
    for (uint32_t l = list; l; l = get_be24(op_at(l)), i++) {
        info->map_fields[i] = get_be24(op_at(l) + FLN_FIELD);
        info->map_flags[i] = get_be16(op_at(l) + FLN_FLAGS);
    }
    if (i < info->map_fields.size()) info->map_fields[i] = 0;
}

namespace {

// Index of the field in the map, searched from just after `from`, then once from the start; -1.
int map_find(const obj_info* info, uint32_t fld, int from) {
    int n = static_cast<int>(info->map_fields.size());
    for (int pass = 0; pass < 2; pass++) {
        for (int i = pass ? 0 : from + 1; i < n && info->map_fields[i]; i++)
            if (info->map_fields[i] == fld) return i;
    }
    return -1;
}

int check_one(const obj_info* info, uint32_t fld, int for_rewrite, int* at) {
    int i = map_find(info, fld, *at);
    if (i < 0) return -1;
    if (for_rewrite && !(info->map_flags[i] & FLNF_LISTED)) return -2;
    *at = i;
    return 0;
}

}  // namespace

int check_field_list(const unsigned char* obj, const obj_info* info, uint32_t list, int for_rewrite) {
    if (info->map_fields.empty() || info->map_fields[0] == 0) return 0;
    // a read with the list the map was made from: every field of it is in the map
    if (list && list == info->map_list && !for_rewrite) return 0;
    int at = -1;
    if (list) {
        for (uint32_t l = list; l; l = get_be24(op_at(l)))
            if (int r = check_one(info, get_be24(op_at(l) + FLN_FIELD), for_rewrite, &at)) return r;
        return 0;
    }
    for (uint32_t m = get_be24(obj + OBJ_MEMBERS); m; m = get_be24(op_at(m) + RECF_NEXT_OBJ))
        if (int r = check_one(info, get_be24(op_at(m) + RECF_FIELD), for_rewrite, &at)) return r;
    return 0;
}

namespace {

// Where a field of the list lies in the object's record, and its length with every element.
std::pair<int, int> field_copy(const unsigned char* obj, uint32_t fld) {
    const unsigned char* f = op_at(fld);
    int occurs = get_be16(f + FD_OCCURS);
    return {rec_offs(table_offset(obj), fld), get_be16(f + FD_ELEMENT) * (occurs ? occurs : 1)};
}

}  // namespace

void copy_field_list(const unsigned char* obj, uint32_t list, unsigned char* dest, const unsigned char* src) {
    copy_field_list(obj, obj_state(obj), list, dest, src);
}

void copy_field_list(const unsigned char* obj, obj_info* info, uint32_t list, unsigned char* dest,
                     const unsigned char* src) {
    if (dest == src) return;
    if (!list) {
        std::memmove(dest, src, obj_reclen(obj));
        return;
    }
    // The list the object's field map was made from, read after read: its copies are worked
    // out once, a field that follows the one before in the record joined to its copy.
    if (list == info->map_list) {
        if (info->map_object != obj) {
            info->map_copies.clear();
            for (uint32_t l = list; l; l = get_be24(op_at(l))) {
                auto c = field_copy(obj, get_be24(op_at(l) + FLN_FIELD));
                if (!info->map_copies.empty() && info->map_copies.back().first + info->map_copies.back().second == c.first)
                    info->map_copies.back().second += c.second;
                else
                    info->map_copies.push_back(c);
            }
            info->map_object = obj;
        }
        for (const auto& [at, n] : info->map_copies) std::memmove(dest + at, src + at, size_t(n));
        return;
    }
    for (uint32_t l = list; l; l = get_be24(op_at(l))) {
        auto [at, n] = field_copy(obj, get_be24(op_at(l) + FLN_FIELD));
        std::memmove(dest + at, src + at, size_t(n));
    }
}
