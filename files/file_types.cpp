/*
 * Maps file type letters to drivers through one table that both functions scan up to its zero
 * letter.
 */
#include "files/io.h"

#include "foundation/hooks.h"

namespace {

// Stands in for M until file_type_register replaces it.
int no_memfile_driver(int, int, int, void*, int, void*, int, unsigned char*, int) {
    fatal_msg("Internal error - no driver for file type M");
}

}  // namespace

file_type_entry file_type_table[11] = {
    {'I', io_rdbms}, {'M', no_memfile_driver}, {'S', io_seq},    {'T', io_text},  {'E', io_text_e}, {'P', io_text_p},
    {'D', io_db_data}, {'C', io_cisam_dat}, {'t', io_text_t}, {'N', io_plain}, {0, nullptr},
};

io_driver file_type_driver(int letter) {
    for (const file_type_entry* e = file_type_table; e->letter; e++)
        if (e->letter == letter) return e->driver;
    return nullptr;
}

// A letter missing from the table is ignored without an error, as no entry is added.
void file_type_register(int letter, io_driver driver) {
    for (file_type_entry* e = file_type_table; e->letter; e++)
        if (e->letter == letter) e->driver = driver;
}
