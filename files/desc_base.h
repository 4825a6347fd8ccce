// The two base pointers against which every 24-bit descriptor offset resolves: the
// operations-table base and the data base (the running program's, or a system file's image
// while a driver call runs on it).
#pragma once

#include <cstdint>

#include "format/bigendian.h"
#include "foundation/op_image.h"

// op_table_base (the operations-table base) is the foundation's; the data base is kept here.
extern unsigned char* data_base;

// Points both bases at the image for the life of the scope and puts the previous pair back when
// it ends, on every way out (a return, or the exception of a fatal path's tidy_up). Scopes nest:
// a driver call inside another finds its caller's bases again afterwards.
class desc_base_scope {
public:
    explicit desc_base_scope(unsigned char* image);
    ~desc_base_scope();
    desc_base_scope(const desc_base_scope&) = delete;
    desc_base_scope& operator=(const desc_base_scope&) = delete;

private:
    const unsigned char* saved_ops_;
    unsigned char* saved_data_;
};
