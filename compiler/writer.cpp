// Writing the operations table: the header completed, both areas written to ".tmp", which is then
// renamed over ".op6" so that a complete table replaces the old one in one step.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "format/op_file.h"
#include "format/op_layout.h"
#include "compiler/writer.h"
#include "format/bigendian.h"
#include "files/dict.h"
#include "foundation/hooks.h"
#include "frontend/areas.h"
#include "frontend/expr_hooks.h"
#include "screen/msg.h"

long table_bytes_written = 0;

namespace {

uint32_t text_offset(const char* s) { return op_offset(put_string(s)); }

}  // namespace

void write_op_table() {
    unsigned char* hdr = op_area();
    uint16_t flags = static_cast<uint16_t>(get_be16(hdr + OPH_FLAGS));
    flags |= OPF_ERROR_LISTS | OPF_ALWAYS | OPF_ORIGIN;
    if (copts.no_dict) flags |= OPF_OFFICIAL;
    if (copts.debug) flags |= OPF_DEBUG;
    put_be16(hdr + OPH_FLAGS, flags);

    static const int path_pos[3] = {OPH_DICT1, OPH_DICT2, OPH_DICT3};
    static const int version_pos[3] = {OPH_DICT1_VERSION, OPH_DICT2_VERSION, OPH_DICT3_VERSION};
    int dicts = copts.no_dict ? 0 : dict_count();
    for (int i = 0; i < dicts && i < 3; ++i) {
        put_be24(hdr + path_pos[i], text_offset(dict_path(i)));
        const char* version = dict_version(i);
        if (version && *version) put_be24(hdr + version_pos[i], text_offset(version));
    }
    put_be32(hdr + OPH_MAGIC, OP_MAGIC);
    put_be16(hdr + OPH_VERSION, static_cast<uint16_t>(opt_version));

    time_t now = std::time(nullptr);
    char when[64];
    std::snprintf(when, sizeof when, "%s", std::ctime(&now));  // 24 characters and a newline
    char ident[COMPILE_NAME_SIZE + 96];
    std::snprintf(ident, sizeof ident, "@(#) %s compiled on %s", cnames.source, when);
    put_be24(hdr + OPH_IDENT, text_offset(ident));
    put_be32(hdr + OPH_TIME, static_cast<uint32_t>(now));
    char version[48];
    std::snprintf(version, sizeof version, "@(#) Operations table version %d", opt_version);
    put_string(version);
    put_be24(hdr + OPH_SYSTEM_NAME, text_offset(copts.system_name.c_str()));

    // The text item table is the last thing allocated; it is copied before the file is made, so
    // that an allocation failure cannot leave an open descriptor or a ".tmp" behind.
    int items = text_item_count();
    if (items > 0) {
        int count = items + 1;
        unsigned char* copy = put_data(text_item_table(), static_cast<size_t>(count) * TXI_SIZE);
        put_be16(hdr + OPH_ITEM_COUNT, static_cast<uint16_t>(count));
        put_be24(hdr + OPH_TEXT_ITEMS, op_offset(copy));
    }
    uint32_t op_used = static_cast<uint32_t>(op_break() - op_area());
    uint32_t data_used = static_cast<uint32_t>(data_break() - data_area());

    // The work file ".tmp" is renamed over ".op6" in one step: the old table stays as it was
    // when anything fails.
    op_write_report report;
    int status = op_file_write(cnames.table, op_area(), op_used, data_area(), data_used, cnames.temp, &report);
    table_bytes_written = static_cast<long>(report.bytes);
    if (status != OPFILE_OK) {
        const char* p = compiler_prog_name;
        int err = report.error;
        switch (report.step) {
            case OPW_REMOVE: msg_printf("%s: can't remove '%s' (errno=%d)", p, cnames.temp, err); break;
            case OPW_CREATE: msg_printf("%s: can't create '%s' (errno=%d)", p, cnames.temp, err); break;
            case OPW_DATA_AREA: msg_printf("%s: error writing data area to op. table (errno=%d)", p, err); break;
            case OPW_RENAME:
                msg_printf("%s: can't link '%s' to '%s' (errno=%d)", p, cnames.temp, cnames.table, err);
                break;
            default: msg_printf("%s: error writing out operations table (errno=%d)", p, err); break;
        }
        tidy_up(-1);
    }
    run_nls_pass();
}
