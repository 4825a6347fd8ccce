// Least body until the real one lands: makes a level current by its bases and its context.
#include "files/desc_base.h"
#include "foundation/op_image.h"
#include "records/engine_services.h"

void set_level(prog_ctx* level) {
    current_level = level;
    if (!level) return;
    op_table_base = level->ops;
    data_base = level->data;
}
