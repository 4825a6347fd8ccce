// Language images: found beside the table as <table>_<language>.nls, checked against the
// table, mapped or read, and served to the text items while the table is current.
#include "engine/nls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/op_layout.h"
#include "format/bigendian.h"
#include "engine/loader.h"
#include "engine/prog_ctx.h"
#include "foundation/catalogue.h"
#include "foundation/install.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "foundation/process.h"
#include "platform/fd/unique_fd.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"

namespace {

// Loads the translated texts of the current program and serves them through a hook that looks at
// current_level on each call, so a change of level changes the image too. Loading builds the file
// name from the table path and TVXLANGUAGE, maps or reads the file, then compares it with the
// operations table before it is kept. An image that fails a check is released again, which leaves
// the context without one. When there is no usable image, the extractor can be run to make it,
// after which the load is tried again.
const unsigned char* current_nls() { return current_level ? current_level->nls : nullptr; }

// The language goes between the table's base name and the new extension: for language fr,
// /p/stock.x becomes /p/stock_fr.nls.
void image_name(const prog_ctx* t, const char* language, char* out, size_t n) {
    char base[300];
    std::snprintf(base, sizeof base, "%s", t->table_path);
    path_strip_ext(base);
    std::snprintf(out, n, "%s_%s.nls", base, language);
}

// The image's translation table and every text it names lie inside the image.
bool image_sound(const unsigned char* p, uint32_t length, int items) {
    if (length < NLS_HEADER_SIZE) return false;
    uint32_t table = get_be24(p + NLS_TEXT_TABLE);
    // The table offset is compared with the length first, so the subtraction cannot wrap; the
    // 64-bit product cannot overflow either.
    if (table > length || uint64_t(items) * NLS_ENTRY_SIZE > length - table) return false;
    // Entry 0 is not examined. An offset of 0 means no text; any other must find a terminating
    // zero byte before the image ends.
    for (int i = 1; i < items; ++i) {
        uint32_t off = get_be24(p + table + NLS_ENTRY_SIZE * i);
        if (off && (off >= length || !std::memchr(p + off, 0, length - off))) return false;
    }
    return true;
}

// image_map tells how the image was obtained: mapped images go back to the map entry, read ones to
// free. It also serves after a failed mapping, when nls is still null.
void release(prog_ctx* t) {
    if (t->image_map) {
        map_entry_release(t->image_map);
        t->image_map = nullptr;
    } else {
        std::free(const_cast<unsigned char*>(t->nls));
    }
    t->nls = nullptr;
    t->nls_length = 0;
}

}  // namespace

void free_prog_nls(prog_ctx* t) { release(t); }

int load_prog_nls() {
    prog_ctx* t = current_level;
    // Set before any return, so that the hook answers null for a program without an image.
    prog_nls_hook = current_nls;
    if (t->nls) return 0;
    const char* language = std::getenv("TVXLANGUAGE");
    if (!language || !*language) return -1;
    char name[320];
    image_name(t, language, name, sizeof name);
    if (table_sharing_mode == 'M') {
        t->image_map = map_entry_get(name);
        if (map_file(t->image_map) != 0) {
            release(t);
            return -1;
        }
        t->nls = static_cast<const unsigned char*>(t->image_map->view);
        t->nls_length = t->image_map->length;
    } else {
        unique_fd file(open(name, O_RDONLY));
        if (!file) return -1;
        int fd = file.get();
        struct stat st;
        fstat(fd, &st);
        // The extra byte keeps the request above zero for an empty file, which the header length
        // check then rejects.
        unsigned char* buf = static_cast<unsigned char*>(std::malloc(st.st_size + 1));
        if (!buf) {
            msg_printf("Can't malloc NLS file (errno=%d)", errno);
            return -1;
        }
        if (read(fd, buf, st.st_size) != st.st_size) {
            std::free(buf);
            msg_printf("Error reading NLS file");
            return -1;
        }
        t->nls = buf;
        t->nls_length = static_cast<uint32_t>(st.st_size);
    }
    const unsigned char* p = t->nls;
    const char* problem = nullptr;
    int items = get_u16(t->ops + OPH_ITEM_COUNT);
    if (t->nls_length < NLS_HEADER_SIZE || p[NLS_MAGIC] != NLS_MAGIC_0 || p[NLS_MAGIC + 1] != NLS_MAGIC_1) {
        char text[400];
        std::snprintf(text, sizeof text, "Not the correct NLS file format - '%s'", name);
        release(t);
        msg_printf("%s", text);
        status_flush();
        return -1;
    }
    // The image must carry the same time stamp and item count as the table, since texts are found
    // by item number.
    if (std::memcmp(p + NLS_TIME, t->ops + OPH_TIME, 4) != 0) problem = msg_text(10074);
    else if (get_u16(p + NLS_ITEM_COUNT) != items) problem = msg_text(10075);
    else if (!image_sound(p, t->nls_length, items)) problem = msg_text(10075);
    if (problem) {
        release(t);
        msg_printf("%s", problem);
        status_flush();
        return -1;
    }
    return 0;
}

int run_nls_extractor() {
    prog_ctx* t = current_level;
    uint32_t sys = get_be24(t->ops + OPH_SYSTEM_NAME);
    const char* dir = std::getenv("TVXLANGDIR");
    if (!sys || !t->ops[sys] || !dir || !*dir) return 0;
    scr_clear();
    if (!confirm_box(msg_text(10002), 0, msg_text(10003), 0, 0)) return 0;
    char extractor[TVX_PATH_MAX + 20];
    std::snprintf(extractor, sizeof extractor, "%stvxtextextract", tvx_bin_dir());
    const char* args[] = {extractor, t->table_path, nullptr};
    if (run_program_wait_checked(args) != 0) return 0;
    load_prog_nls();
    return 1;
}
