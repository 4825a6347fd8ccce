#include "files/desc_base.h"

unsigned char* ops_base = nullptr;
unsigned char* data_base = nullptr;

static unsigned char* saved_ops_base = nullptr;
static unsigned char* saved_data_base = nullptr;

void ops_base_set(unsigned char* image) {
    saved_ops_base = ops_base;
    saved_data_base = data_base;
    ops_base = image;
    data_base = image;
}

void ops_base_restore() {
    ops_base = saved_ops_base;
    data_base = saved_data_base;
}
