/*
 * Hands the file layer, once started, the type M driver, four line conversions and the key_image
 * buffer.
 */
#include "records/init.h"

#include "files/init.h"
#include "files/io.h"
#include "files/text_lines.h"
#include "records/delim.h"
#include "records/memfile.h"

void records_init() {
    files_init();
    file_type_register('M', memfile_call);
    text_lines_install({delim_to_rec, quoted_to_rec, rec_to_delim, rec_to_quoted, key_image});
}
