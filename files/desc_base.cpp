#include "files/desc_base.h"

unsigned char* data_base = nullptr;

static const unsigned char* saved_ops_base = nullptr;
static unsigned char* saved_data_base = nullptr;

void ops_base_set(unsigned char* image) {
    saved_ops_base = op_table_base;
    saved_data_base = data_base;
    op_table_base = image;
    data_base = image;
}

void ops_base_restore() {
    op_table_base = saved_ops_base;
    data_base = saved_data_base;
}
