#include "files/io.h"

const file_type_entry file_type_table[11] = {
    {'I', io_rdbms}, {'M', memfile_call}, {'S', io_seq},    {'T', io_text},  {'E', io_text_e}, {'P', io_text_p},
    {'D', io_db_data}, {'C', io_cisam_dat}, {'t', io_text_t}, {'N', io_plain}, {0, nullptr},
};

io_driver file_type_driver(int letter) {
    for (const file_type_entry* e = file_type_table; e->letter; e++)
        if (e->letter == letter) return e->driver;
    return nullptr;
}
