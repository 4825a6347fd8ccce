/*
 * Keeps the data base pointer and switches both bases to an image for a scope's life.
 */
#include "files/desc_base.h"

unsigned char* data_base = nullptr;

desc_base_scope::desc_base_scope(unsigned char* image) : saved_ops_(op_table_base), saved_data_(data_base) {
    op_table_base = image;
    data_base = image;
}

desc_base_scope::~desc_base_scope() {
    op_table_base = saved_ops_;
    data_base = saved_data_;
}
