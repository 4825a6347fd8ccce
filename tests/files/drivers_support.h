// Helpers of the driver tests: calls that stay local, and descriptor images.
#pragma once

#include <cstdlib>
#include <string>

#include "files/desc.h"
#include "files/io.h"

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
