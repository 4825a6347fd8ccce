// Routines of component libraries: at the end of a compilation the linked libraries' tables are
// read, every routine the program calls but does not define is bound to the library that
// EXPORTs it, and its parameters are checked against the library's.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/statements.h"
#include "compiler/stmt_helpers.h"
#include "compiler/writer.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "format/op_read.h"
#include "foundation/value.h"
#include "platform/fd/unique_fd.h"
#include "frontend/areas.h"
#include "frontend/diag.h"

namespace {

uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(get_be16(p)); }
// PROC_NAME holds an offset, not a pointer, so `base` must be the start of the area the entry
// itself lies in.
const char* name_of(const unsigned char* base, const unsigned char* entry) {
    return reinterpret_cast<const char*>(base + get_be24(entry + PROC_NAME));
}
// Kind 0 is a routine the program calls without defining it; such an entry needs a library to
// supply its code.
int kind_of(const unsigned char* entry) { return u16(entry + PROC_FLAGS_A) & PROC_KIND_MASK; }

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 may give.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Picks the routines a library can matter to: those of kind 0, and defined ones that already hold
// a map slot, which are taken as overrides.
bool wanted(const unsigned char* entry) { return kind_of(entry) == 0 || u16(entry + PROC_MAP_SLOT) != 0; }

// Compares one list of a declared routine with the library's: kinds and occurrences.
void check_params(const unsigned char* lib, uint32_t prog_list, uint32_t lib_list, bool returning, const char* routine) {
    // The two lists are walked in step. `p` is an offset in the program's operation area and `l`
    // one in the library's buffer, so they need different bases.
    uint32_t p = prog_list, l = lib_list;
    for (; l; l = get_be24(lib + l + PARAM_NEXT)) {
        const unsigned char* lf = lib + get_be24(lib + l + PARAM_FIELD);
        std::string ctx = std::string(routine) + ":" + reinterpret_cast<const char*>(lib + get_be24(lf + FD_NAME));
        if (!p) {
            // The library's list is the longer one. Missing parameters are an error, but a caller
            // may leave out trailing returned values: with three returned by the library and two
            // taken, the walk just ends here.
            if (!returning) syntax_error_ctx(110, ctx.c_str());
            return;
        }
        bool lnum = fld_is_number(u16(lf + FD_SIZEWORD));
        uint32_t locc = static_cast<uint32_t>(fd_occurs(lf));
        auto [pnum, pocc] = param_node_form(p);
        // A count of 0 from the program's side means a single value and has to equal the library's
        // count of 1.
        if (!pocc) pocc = 1;
        if (lnum != pnum) syntax_error_ctx(57, ctx.c_str());
        else if (locc != pocc) syntax_error_ctx(140, ctx.c_str());
        p = get_be24(op_addr(p) + PARAM_NEXT);
    }
    // Program entries left over are an error in both kinds of list, as the library has nothing to
    // pair them with.
    if (p) syntax_error_ctx(110, routine);
}

// Tries the path as written, then wholly in lower case, directories included. The result is
// negative when both fail.
int open_library(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fd = open(lower(path).c_str(), O_RDONLY | O_CLOEXEC);
    return fd;
}

// Binds the program's routines to link node `link` when library `name` exports them. A file that
// can't be found, read or recognised is reported and binds nothing, so kind 0 routines that no
// other library supplies get syntax error 30 later.
void load_component_library(uint32_t link, const char* name) {
    std::string target = lower(cnames.table);
    std::string file = name;
    for (char& c : file)
        if (c == '\\') c = '/';
    file += ".op6";
    std::string lfile = lower(file);
    for (char& c : target)
        if (c == '\\') c = '/';
    // True when the target is the library's file name or ends in it after a slash. For base.op6
    // the target app/base.op6 matches, while app/mybase.op6 does not, because the character before
    // the tail is 'y'. The size test comes first, as the subtractions would wrap around on a
    // shorter target.
    bool namesake = target == lfile ||
                    (target.size() > lfile.size() && target.compare(target.size() - lfile.size(), lfile.size(), lfile) == 0 &&
                     target[target.size() - lfile.size() - 1] == '/');
    int fd = -1;
    if (const char* lmr = std::getenv("LMR")) {
        std::string path = std::string(lmr) + "/" + file;
        if (lower(path) == target) return;  // the library is the program itself
        fd = open_library(path);
    }
    // A namesake is looked for under LMR alone, since the current or parent directory could turn
    // up the program's own file in place of its base library.
    if (fd < 0 && !namesake) {
        fd = open_library(file);
        if (fd < 0) fd = open_library("../" + file);
    }
    if (fd < 0) {
        compile_error("Can't find component library", name);
        return;
    }
    unique_fd owner(fd);  // closed on every way out
    unsigned char header[OPH_SIZE];
    if (read(fd, header, OPH_SIZE) != OPH_SIZE) {
        compile_error("Error reading component library header", name);
        return;
    }
    static const unsigned char magic[4] = {0x0D, 0x0A, 0xFF, 0x0A};
    uint32_t oplen = get_be32(header + OPH_OP_LENGTH);
    // A length above OPH_SIZE also ensures that the buffer filled below holds the whole header,
    // from which the routine list is started.
    if (std::memcmp(header + OPH_MAGIC, magic, 4) != 0 || oplen <= OPH_SIZE) {
        compile_error("Invalid component library", name);
        return;
    }
    std::vector<unsigned char> lib;
    // The length comes from the file and can be huge; resize then throws, and that becomes an
    // ordinary error message.
    try {
        lib.resize(oplen + 8);
    } catch (...) {
        compile_error("Can't allocate header for component library", name);
        return;
    }
    // The header is read a second time with the rest, so that offsets stored in the library index
    // the buffer directly.
    if (lseek(fd, 0, SEEK_SET) != 0) {
        compile_error("Error seeking to start of component library", name);
        return;
    }
    ssize_t got = read(fd, lib.data(), oplen);
    owner.reset();
    if (got != static_cast<ssize_t>(oplen)) {
        compile_error("Error reading component library", name);
        return;
    }
    const unsigned char* L = lib.data();
    // An offset is accepted only when it lies past the header and its whole record ends within the
    // file's length.
    auto inside = [&](uint32_t off, uint32_t size) { return off >= OPH_SIZE && off + size <= oplen; };
    unsigned char* head = op_area();
    for (uint32_t p = get_be24(head + OPH_PROCS); p; p = get_be24(op_addr(p) + PROC_NEXT)) {
        if (!wanted(op_addr(p))) continue;
        const char* pname = name_of(op_area(), op_addr(p));
        // Stops the walk after 65535 entries, so a library list whose links form a loop still
        // ends.
        int guard = 0;
        for (uint32_t q = get_be24(L + OPH_PROCS); q && inside(q, PROC_SIZE) && ++guard < 65536;
             q = get_be24(L + q + PROC_NEXT)) {
            const unsigned char* le = L + q;
            if (!(u16(le + PROC_FLAGS_C) & PROCC_EXPORT)) continue;
            uint32_t lname = get_be24(le + PROC_NAME);
            // The name must have its closing zero inside the file before strcmp may run over it.
            if (!inside(lname, 1) || !std::memchr(L + lname, 0, oplen - lname)) continue;
            if (std::strcmp(reinterpret_cast<const char*>(L + lname), pname) != 0) continue;
            unsigned char* entry = op_addr(p);
            // An entry bound already keeps its first library; the later one only causes the error.
            if (get_be24(entry + PROC_LINK)) {
                compile_error("External routine defined in multiple libraries", pname);
                break;
            }
            // Here the program defines a routine the library exports too, which is an override:
            // allowed only in a namesake of the library and only if the library's entry does not
            // forbid it.
            if (kind_of(entry) != 0) {
                if (!namesake) compile_error("Overrides must be in a file the same name as the base component library", pname);
                else if (u16(le + PROC_FLAGS_C) & PROCC_NO_OVERRIDE)
                    compile_error("You are not permitted to override this routine", pname);
            }
            put_be24(entry + PROC_LINK, link);
            // Slot 0 means none, so a new slot is the header's count plus one: with the count at 4
            // the routine gets 5, and 5 is stored back as the count.
            if (!u16(entry + PROC_MAP_SLOT)) {
                uint16_t slot = static_cast<uint16_t>(u16(op_area() + OPH_MAP_SLOTS) + 1);
                put_be16(op_area() + OPH_MAP_SLOTS, slot);
                put_be16(entry + PROC_MAP_SLOT, slot);
            }
            if (kind_of(entry) == 0) {
                check_params(L, get_be24(entry + PROC_PARAMS), get_be24(le + PROC_PARAMS), false, pname);
                check_params(L, get_be24(entry + PROC_RETURNS), get_be24(le + PROC_RETURNS), true, pname);
            }
            break;
        }
    }
}

}  // namespace

// Works in two passes: the linked libraries set PROC_LINK in the routine entries, then each entry
// is judged by what was set. The second pass therefore has to come after the last library, and no
// library is opened when no routine is wanted.
void check_library_routines() {
    unsigned char* head = op_area();
    bool need = false;
    for (uint32_t p = get_be24(head + OPH_PROCS); p; p = get_be24(op_addr(p) + PROC_NEXT)) need = need || wanted(op_addr(p));
    if (need) {
        for (uint32_t n = get_be24(head + OPH_LINKS); n; n = get_be24(op_addr(n) + NODE_NEXT)) {
            const char* name = reinterpret_cast<const char*>(op_addr(get_be24(op_addr(n) + LINKN_TARGET)));
            if (name && *name) load_component_library(n, name);
        }
    }
    head = op_area();
    uint32_t entry_proc = get_be24(head + OPH_ENTRY);
    for (uint32_t p = get_be24(head + OPH_PROCS); p; p = get_be24(op_addr(p) + PROC_NEXT)) {
        const unsigned char* e = op_addr(p);
        const char* name = name_of(op_area(), e);
        if (kind_of(e) == 0) {
            if (!get_be24(e + PROC_LINK)) syntax_error_ctx(30, name);
            continue;
        }
        bool exported = (u16(e + PROC_FLAGS_C) & PROCC_EXPORT) != 0;
        bool used = (u16(e + PROC_FLAGS_B) & PROCB_REFERENCED) || exported || (u16(e + PROC_FLAGS_A) & PROCA_API) ||
                    p == entry_proc;
        // A defined routine with a map slot acts as an override, and without EXPORT it gets the
        // warning. The note about unreferenced routines spares library-init, which may go without
        // a caller.
        if (used && !exported && u16(e + PROC_MAP_SLOT)) {
            compile_warning("Component library overrides must be defined with EXPORT", name);
        } else if (!used && std::strcmp(name, "library-init") != 0) {
            compile_info("Routine declared but not referenced", name);
        }
    }
}
