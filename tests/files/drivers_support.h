// Helpers of the driver tests: calls that stay local, and descriptor images.
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <malloc.h>
#include <string>
#include <vector>

#include "files/desc.h"
#include "files/io.h"
#include "format/bigendian.h"

// Calls a driver with the local bit, so that no file server is ever asked.
inline int call(io_driver d, int op, int flags, int handle, void* buf, int len, int key_no = 0,
                unsigned char* desc = nullptr, int field_list = 0) {
    return d(op, flags | IOF_LOCAL, handle, buf, len, nullptr, key_no, desc, field_list);
}
inline int call_path(io_driver d, int op, int flags, const std::string& path, int len) {
    return call(d, op, flags, 0, const_cast<char*>(path.c_str()), len);
}

// A descriptor image that owns its block.
struct desc_image {
    unsigned char* p = nullptr;
    desc_image(unsigned char type, dict_layout_field* fields, int n) {
        dict_layout_obj obj{"obj", type, ' ', 0};
        p = make_obj_desc(nullptr, &obj, fields, n, nullptr, 0);
    }
    ~desc_image() { free(p); }
    desc_image(const desc_image&) = delete;
    desc_image& operator=(const desc_image&) = delete;
};

// A copy of a descriptor image with room behind it for the object layer's field lists (chains
// of {next, field descriptor, flags} nodes in the same operations table).
struct image_with_lists {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(8192, 0);
    uint32_t free_at = 4096;
    explicit image_with_lists(const unsigned char* image) {
        size_t n = malloc_usable_size(const_cast<unsigned char*>(image));
        memcpy(bytes.data(), image, n < 4096 ? n : 4096);
    }
    unsigned char* base() { return bytes.data(); }
    // A list of the fields (their fld_desc offsets) in this order; its offset.
    int list(std::initializer_list<uint32_t> fields) {
        uint32_t first = free_at;
        size_t i = 0;
        for (uint32_t fd : fields) {
            unsigned char* node = bytes.data() + free_at;
            put_be24(node + FLN_FIELD, fd);
            free_at += FLN_SIZE;
            if (++i < fields.size()) put_be24(node + FLN_NEXT, free_at);
        }
        return int(first);
    }
};
