// least body until the real one lands: tvxcompile [-d] [-w] [-i] source.spl ... compiles each
// source as it stands (no preprocessor run) and writes source.op6 beside it when it compiled
// without errors. The exit status is the first-error line of the last file (0 when clean).
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "compiler/dispatch.h"
#include "compiler/format/op_file.h"
#include "compiler/format/op_layout.h"
#include "foundation/bigendian.h"
#include "foundation/hooks.h"
#include "frontend/areas.h"
#include "frontend/diag.h"
#include "frontend/emit.h"
#include "frontend/lexer.h"

namespace {

// Compiles each source named on the command line in turn and writes its table beside it.
// compile_one resets the shared state, compiles, and calls write_table only when no error was
// recorded. The error exits all end in tidy_up, which throws file_abandoned while a source is
// being compiled, so that main can go on with the next one, and otherwise ends the process.
struct file_abandoned {};
// True only while compile_program runs inside the try block of compile_one; at other times a throw
// from tidy_up would find no handler.
bool recovery_armed = false;

// The text items move into the operation area, behind the header's link.
void store_text_items() {
    int count = text_item_count();
    if (count <= 0) return;
    // One entry more than the item count is copied, and the header states that larger number: 3
    // items give 4 entries.
    unsigned char* table = put_data(text_item_table(), static_cast<size_t>(count + 1) * TXI_SIZE);
    put_be24(op_area() + OPH_TEXT_ITEMS, op_offset(table));
    put_be16(op_area() + OPH_ITEM_COUNT, static_cast<uint16_t>(count + 1));
}

int write_table(const std::string& path) {
    unsigned char* header = op_area();
    put_be32(header + OPH_TIME, static_cast<uint32_t>(std::time(nullptr)));
    // Raises a lower version to 5 and leaves a higher one alone.
    if (get_be16(header + OPH_VERSION) < 5) put_be16(header + OPH_VERSION, 5);
    put_be32(header + OPH_MAGIC, OP_MAGIC);
    put_be16(header + OPH_FLAGS, static_cast<uint16_t>(OPF_ERROR_LISTS | OPF_ALWAYS | OPF_ORIGIN |
                                                       (debug_compile ? OPF_DEBUG : 0)));
    put_be24(header + OPH_IDENT, op_offset(put_string("@(#) tvxcompile")));
    store_text_items();
    // Both lengths are taken after the identification and the text items have been added; measured
    // earlier, they would leave those out of the file.
    uint32_t op_len = op_offset(op_break());
    uint32_t data_len = data_offset(data_break());
    return op_file_write(path.c_str(), op_area(), op_len, data_area(), data_len);
}

int compile_one(const char* path) {
    diag_reset_file();
    setbss(nullptr);
    dsetbss(nullptr);
    set_text_item_count(0);
    emit_reset();
    if (open_source(path) != 0) {
        std::fprintf(stderr, "tvxcompile: cannot open %s\n", path);
        return -1;
    }
    const char* base = std::strrchr(path, '/');
    // Only the file name is kept, cut to the size of lex_file.
    std::snprintf(lex_file, sizeof lex_file, "%s", base ? base + 1 : path);
    recovery_armed = true;
    try {
        compile_program();
    } catch (const file_abandoned&) {
    }
    recovery_armed = false;
    close_source();
    // Errors counted without a first error line still have to give a nonzero result, hence the -1.
    if (diag_errors || diag_first_error) return diag_first_error ? diag_first_error : -1;
    std::string out = path;
    size_t dot = out.find_last_of('.');
    // A dot counts as an extension only when no slash follows it: "src/a.spl" becomes "src/a.op6",
    // while "dir.v2/prog" becomes "dir.v2/prog.op6".
    if (dot != std::string::npos && out.find('/', dot) == std::string::npos) out.erase(dot);
    out += ".op6";
    if (write_table(out) != OPFILE_OK) {
        std::fprintf(stderr, "tvxcompile: cannot write %s\n", out.c_str());
        return -1;
    }
    return 0;
}

}  // namespace

// Never returns: it either throws or exits, and io_error, fatal_error and fatal_msg depend on
// that.
void tidy_up(int code) {
    if (recovery_armed && code == -1) {
        if (!diag_first_error) diag_first_error = -1;
        ++diag_errors;
        throw file_abandoned{};
    }
    std::fflush(stdout);
    std::exit(code);
}

void io_error(const char* operation, const unsigned char*, int status, int) {
    std::fprintf(stderr, "I/O error - %s (error=%d)\n", operation ? operation : "", status & 0xFFFF);
    tidy_up(-1);
}

void fatal_error(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    tidy_up(-1);
}

void fatal_msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    tidy_up(-1);
}

int free_one_file() { return -1; }
void load_msg_block(int) {}

int main(int argc, char** argv) {
    int status = 0;
    bool any = false;
    for (int i = 1; i < argc; ++i) {
        // Options act on the sources after them: in "a.spl -d b.spl" only b.spl is compiled with
        // debug on.
        if (std::strcmp(argv[i], "-d") == 0) debug_compile = true;
        else if (std::strcmp(argv[i], "-w") == 0) diag_no_warnings = true;
        else if (std::strcmp(argv[i], "-i") == 0) diag_no_info = true;
        else {
            any = true;
            status = compile_one(argv[i]);
        }
    }
    if (!any) {
        std::fprintf(stderr, "Usage: tvxcompile [-d] [-w] [-i] source.spl ...\n");
        return 2;
    }
    if (diag_out) std::fputc('\n', stdout);
    // The -1 of a failed file becomes exit status 255.
    return status & 0xFF;
}
