// Writing the operations table: the header completed, both areas written to ".tmp", which is then
// renamed over ".op6" so that a complete table replaces the old one in one step.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "format/op_layout.h"
#include "compiler/services.h"
#include "compiler/writer.h"
#include "format/bigendian.h"
#include "foundation/hooks.h"
#include "frontend/areas.h"
#include "frontend/expr_hooks.h"
#include "screen/msg.h"

long table_bytes_written = 0;

namespace {

constexpr uint32_t round_up8(uint32_t n) { return (n + 7u) & ~7u; }

uint32_t text_offset(const char* s) { return op_offset(put_string(s)); }

[[noreturn]] void fail(const char* fmt, const char* name, int err) {
    msg_printf(fmt, compiler_prog_name, name, err);
    tidy_up(-1);
}

// Writes n bytes: true when all were written.
bool write_area(int fd, const unsigned char* p, uint32_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<uint32_t>(w);
        table_bytes_written += w;
    }
    return true;
}

// Writes n bytes and zeros up to the rounded length.
bool write_padded(int fd, const unsigned char* p, uint32_t n, uint32_t rounded) {
    if (!write_area(fd, p, n)) return false;
    static const unsigned char zeros[8] = {};
    return rounded == n || write_area(fd, zeros, rounded - n);
}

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

    if (::unlink(cnames.temp) != 0 && errno != ENOENT)
        fail("%s: can't remove '%s' (errno=%d)", cnames.temp, errno);
    // A new file only: whatever was planted under the name after the unlink (a symbolic link
    // above all) is never followed or written into.
    int fd = ::open(cnames.temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) fail("%s: can't create '%s' (errno=%d)", cnames.temp, errno);

    uint32_t data_len = round_up8(static_cast<uint32_t>(data_break() - data_area()));
    uint32_t op_used = static_cast<uint32_t>(op_break() - op_area());
    uint32_t op_len = round_up8(op_used);
    put_be32(hdr + OPH_DATA_LENGTH, data_len);
    put_be32(hdr + OPH_OP_LENGTH, op_len);

    table_bytes_written = 0;
    errno = 0;
    bool ok = write_padded(fd, op_area(), op_used, op_len);
    const char* what = "%s: error writing out operations table (errno=%d)";
    if (ok && data_len) {
        uint32_t data_used = static_cast<uint32_t>(data_break() - data_area());
        ok = write_padded(fd, data_area(), data_used, data_len);
        what = "%s: error writing data area to op. table (errno=%d)";
    }
    if (!ok) {
        int err = errno ? errno : ENOSPC;
        ::close(fd);
        ::unlink(cnames.temp);
        msg_printf(what, compiler_prog_name, err);
        tidy_up(-1);
    }
    if (::close(fd) != 0) {
        int err = errno ? errno : ENOSPC;
        ::unlink(cnames.temp);
        msg_printf("%s: error writing out operations table (errno=%d)", compiler_prog_name, err);
        tidy_up(-1);
    }
    // One step replaces the old table: it stays as it was when anything above failed.
    if (::rename(cnames.temp, cnames.table) != 0) {
        int err = errno;
        ::unlink(cnames.temp);
        msg_printf("%s: can't link '%s' to '%s' (errno=%d)", compiler_prog_name, cnames.temp, cnames.table, err);
        tidy_up(-1);
    }
    run_nls_pass();
}
