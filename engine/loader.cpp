// Loading an operations table into the current program level.
#include "engine/loader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "format/op_file.h"
#include "format/op_layout.h"
#include "engine/exit.h"
#include "engine/libraries.h"
#include "engine/local_copy.h"
#include "engine/prog_ctx.h"
#include "engine/report_ops.h"
#include "engine/screen_calls.h"
#include "engine/start.h"
#include "format/bigendian.h"
#include "foundation/catalogue.h"
#include "foundation/hooks.h"
#include "foundation/install.h"
#include "foundation/paths.h"
#include "foundation/process.h"
#include "foundation/user.h"
#include "engine/nls.h"
#include "engine/obj_area.h"
#include "engine/dec_form.h"
#include "engine/run_stats.h"
#include "screen/msg.h"
#include "screen/popup.h"
#include "screen/print.h"
#include "screen/screen.h"
#include "screen/state.h"

// A program level is filled from a .op6 table: the file is found along TVXPATH, mapped or read,
// checked, and then given the report, screen, object and map areas its header asks for. Mapped
// files are kept in one list of counted entries, so levels that load the same path share one view,
// while each level gets its own copy of the data area. When a table is missing or unusable the
// compiler is offered, and a successful compile restarts the search from the beginning. Unloading
// goes the other way: open reports are finished while the table can still be read, then the areas
// and lastly the table are given up.
char table_sharing_mode = 'M';

namespace {

// Head of the singly linked list of mapping entries, newest first. An entry stays in it while its
// user count is above zero.
map_entry* map_list = nullptr;

// Both slash forms and a drive prefix such as "c:" count as absolute. The test of n[0] keeps an
// empty name from being read past its end.
bool is_absolute(const char* n) { return n[0] == '/' || n[0] == '\\' || (n[0] && n[1] == ':'); }

// Copies element i, counted from 0, of a semicolon list. With "/a;;/b", element 1 is empty,
// element 2 is "/b" and element 3 leaves out empty, since out is cleared first. An element longer
// than the buffer is cut to n - 1 characters, so n must be at least 1.
void path_element(const char* list, int i, char* out, size_t n) {
    out[0] = 0;
    const char* p = list;
    for (int k = 0; k < i; ++k) {
        p = std::strchr(p, ';');
        if (!p) return;
        ++p;
    }
    size_t len = std::strcspn(p, ";");
    if (len >= n) len = n - 1;
    std::memcpy(out, p, len);
    out[len] = 0;
}

// Semicolons plus one, so an empty list still has one element, the empty one. find_on_path relies
// on that to try the bare name when TVXPATH is not set.
int path_count(const char* list) {
    int n = 1;
    for (const char* p = list; *p; ++p) n += *p == ';';
    return n;
}

// The compiler is offered when a table is missing, old or unusable: 1 when it ran and succeeded.
int compile_program(const char* path, int reason) {
    char src[300];
    std::snprintf(src, sizeof src, "%s", path);
    path_set_ext(src, ".spl", sizeof src);
    // Reason 0 means no table exists, so path names nothing on disk and the source itself is
    // searched for, in "." when TVXPATH is unset or empty. With any other reason the table exists,
    // and it must be readable and writable itself.
    if (reason == 0) {
        char found[300];
        const char* tp = std::getenv("TVXPATH");
        if (!find_file_on_path(src, tp && *tp ? tp : ".", found, sizeof found)) return 0;
        std::snprintf(src, sizeof src, "%s", found);
        char dir[300];
        std::snprintf(dir, sizeof dir, "%s", src);
        char* slash = std::strrchr(dir, '/');
        // Keeps the slash, so "/p/a.spl" gives "/p/" and "/a.spl" gives "/" rather than an empty
        // name. A source without a directory part is checked in ".".
        if (slash) slash[1] = 0; else std::strcpy(dir, ".");
        if (access(dir, R_OK | W_OK) != 0) return 0;
    } else if (access(path, R_OK | W_OK) != 0) {
        return 0;
    }
    if (access(src, R_OK) != 0) return 0;
    // The reason for the offer stands behind the question.
    scr_window* w = win_create(scr_root, 0x800, 23, 80, 0, 0);
    if (!w) return 0;
    win_print(w, 0x80, 0, 0, msg_text(reason == 0 ? 10065 : reason < 0 ? 10064 : 10063));
    char program[320];
    std::snprintf(program, sizeof program, "PROGRAM : %s", src);
    win_print(w, 0x10, 4, 0, program);
    int yes = confirm_box(src, 0, msg_text(10066), 0, 0);
    win_delete(w);
    if (yes != 1) return 0;
    char compiler[TVX_PATH_MAX + 16];
    std::snprintf(compiler, sizeof compiler, "%stvxcompile", tvx_bin_dir());
    const char* args[] = {compiler, "-s", src, nullptr};
    int status = run_program_wait(compiler, args, nullptr);
    if (status < 0) {
        msg_printf("Can't execute TALVEX-4GL compiler");
        return 0;
    }
    // The low byte of the wait status is nonzero when a signal ended the compiler: status 9 is
    // signal 9. An exit code stands in the next byte, so exit code 1 arrives as 256, passes this
    // test and makes the function return 0.
    if (status & 0xff) {
        msg_printf("Compiler terminated with signal %d", status & 0xff);
        tidy_up(-1);
    }
    return status == 0 ? 1 : 0;
}

// Gives up the table and leaves the pointers null, so it can run again on a level that holds
// nothing; load_program calls it at the start of each attempt. What happens to ops depends on its
// origin: with a mapping record it points into the shared view and must not be passed to free,
// without one it is a private buffer.
void forget(prog_ctx* t) {
    dec_free(t);
    if (t->table_map) {
        map_entry_release(t->table_map);
        t->table_map = nullptr;
    } else {
        std::free(t->ops);
    }
    t->ops = nullptr;
    std::free(t->data);
    t->data = nullptr;
}

// Reads the whole file into private memory: -1 with the message shown when it is unusable.
int read_table(prog_ctx* t, int fd, off_t size) {
    unsigned char header[OPH_SIZE];
    if (pread(fd, header, OPH_SIZE, 0) != OPH_SIZE) {
        msg_printf("Error reading header of '%s'", t->table_path);
        return -1;
    }
    // A version outside those accepted is refused by the caller, which may recompile.
    int status = op_header_check(header, size_t(size));
    if (status == OPFILE_MAGIC || status == OPFILE_LENGTH) {
        msg_printf("Not the correct operation table format - '%s'", t->table_path);
        return -1;
    }
    if (status == OPFILE_SHORT) {
        msg_printf("Error reading header info. in '%s'", t->table_path);
        return -1;
    }
    uint32_t oplen = get_be32(header + OPH_OP_LENGTH), dlen = get_be32(header + OPH_DATA_LENGTH);
    // The operation area starts at offset 0 and so includes the header; the data area follows it
    // directly. With lengths 1000 and 200, ops gets 1008 bytes and data 208, read from file
    // offsets 0 and 1000, and 8 zero bytes stand behind each area.
    t->ops = static_cast<unsigned char*>(std::calloc(oplen + 8, 1));
    if (!t->ops) fatal_msg("Can't allocate header for program (errno=%d)", errno);
    if (pread(fd, t->ops, oplen, 0) != ssize_t(oplen)) {
        msg_printf("Error reading header info. in '%s'", t->table_path);
        return -1;
    }
    t->data = static_cast<unsigned char*>(std::calloc(dlen + 8, 1));
    if (!t->data) fatal_msg("Can't allocate data area for program (errno=%d)", errno);
    if (dlen && pread(fd, t->data, dlen, oplen) != ssize_t(dlen)) {
        msg_printf("Error reading data area in '%s'", t->table_path);
        return -1;
    }
    t->ops_length = oplen;
    t->data_length = dlen;
    return 0;
}

// Maps the table: 0 when mapped and its areas are inside the file, -1 to read it instead.
int remap_table(prog_ctx* t, off_t size) {
    if (table_sharing_mode != 'M') return -1;
    if (!t->table_map) t->table_map = map_entry_get(t->table_path);
    if (map_file(t->table_map) != 0) {
        // The table is read into private memory instead: the level keeps no mapping record,
        // so that the private copy is freed with the table.
        map_entry_release(t->table_map);
        t->table_map = nullptr;
        return -1;
    }
    const unsigned char* v = static_cast<const unsigned char*>(t->table_map->view);
    int status = size >= OPH_SIZE ? op_header_check(v, size_t(size)) : OPFILE_SHORT;
    // A wrong version is let through here, because load_program tests the version itself and gives
    // it its own message.
    if (status != OPFILE_OK && status != OPFILE_VERSION) {
        map_entry_release(t->table_map);
        t->table_map = nullptr;
        msg_printf("Not the correct operation table format - '%s'", t->table_path);
        return -2;
    }
    uint32_t oplen = get_be32(v + OPH_OP_LENGTH), dlen = get_be32(v + OPH_DATA_LENGTH);
    // The cast only fits the field's type. The view is mapped read-only, so a write through ops
    // would fault.
    t->ops = const_cast<unsigned char*>(v);
    // The data area is copied out of the view, so changes made by one level reach neither the file
    // nor other levels sharing the mapping.
    t->data = static_cast<unsigned char*>(std::calloc(dlen + 8, 1));
    if (!t->data) {
        fatal_msg("Can't allocate data area for program");
    }
    std::memcpy(t->data, v + oplen, dlen);
    t->ops_length = oplen;
    t->data_length = dlen;
    return 0;
}

}  // namespace

// Returns the index of the path element that supplied the name, or -1. out must hold 260
// characters. An absolute name is copied without checking that it exists, and start plays no part
// for it.
int find_on_path(char* out, const char* name, int start) {
    const char* list = std::getenv("TVXPATH");
    if (!list) list = "";
    int count = path_count(list);
    char element[261];
    if (is_absolute(name)) {
        std::snprintf(out, 260, "%s", name);
        for (int i = 0; i < count; ++i) {
            path_element(list, i, element, sizeof element);
            size_t n = std::strlen(element);
            // The added slash makes the prefix test stop at a directory boundary: element "/b"
            // becomes "/b/", which matches "/b/x.op6" but not "/bc/x.op6". An absolute name under
            // none of the elements yields index 0.
            if (n && element[n - 1] != '/' && element[n - 1] != '\\' && n < 259) element[n++] = '/', element[n] = 0;
            if (n && std::strncmp(element, name, n) == 0) return i;
        }
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        path_element(list, i, element, sizeof element);
        size_t n = std::strlen(element);
        char candidate[300];
        int len = std::snprintf(candidate, sizeof candidate, "%s%s%s", element,
                                n && element[n - 1] != '/' && element[n - 1] != '\\' ? "/" : "", name);
        // snprintf returns the full length even when it had to cut, so this test must come before
        // the candidate is used. At most 259 characters and the terminator fit the caller's 260.
        if (len > 259 || i < start) continue;
        if (access(candidate, F_OK) == 0) {
            std::memcpy(out, candidate, size_t(len) + 1);
            return i;
        }
    }
    return -1;
}

// Returns -1 when no usable table could be loaded. quiet suppresses the fatal messages here, but
// not the messages of the reading functions or the compiler offer. Each pass of the loop is a
// complete attempt, and a successful compile leads to another one.
int load_program(const char* name, int quiet, int first) {
    prog_ctx* t = current_level;
    char path[260];
    std::snprintf(path, sizeof path, "%s", name);
    path_set_ext(path, ".op6", sizeof path);
    for (;;) {
        forget(t);
        int index = find_on_path(t->table_path, path, 0);
        if (index < 0) {
            if (compile_program(path, 0) == 1) continue;
            // The exit status is set even for a quiet call, so the caller can still tell that the
            // table was not found.
            prog_exit_status = -3;
            if (!quiet) fatal_msg("Can't find '%s'", path);
            return -1;
        }
        t->path_index = static_cast<int16_t>(index);
        std::snprintf(t->requested, sizeof t->requested, "%s", path);
        sync_local_copy();
        if (security_level >= 9 && !batch_mode) {
            char src[300];
            std::snprintf(src, sizeof src, "%s", path);
            path_set_ext(src, ".spl", sizeof src);
            struct stat ss, ts;
            if (stat(src, &ss) == 0 && stat(path, &ts) == 0 && ts.st_mtime < ss.st_mtime)
                compile_program(t->table_path, -1);
        }
        int fd = open(t->table_path, O_RDONLY);
        if (fd < 0) {
            if (!quiet) fatal_msg("Can't open %s (errno=%d)\n", t->table_path, errno);
            return -1;
        }
        struct stat st;
        fstat(fd, &st);
        int r = remap_table(t, st.st_size);
        // Only -1 falls back to private reading; -2 stays an error. The descriptor can be closed
        // afterwards in either case, since map_file opens one of its own.
        if (r == -1) r = read_table(t, fd, st.st_size);
        close(fd);
        const char* why = nullptr;
        if (r == 0) {
            // The version is tested before the contents, so a table of another version is offered
            // for recompiling without being reported as a wrong format.
            if (!op_version_ok(get_u16(t->ops + OPH_VERSION))) {
                forget(t);
                if (compile_program(t->table_path, 1) == 1) continue;
                if (!quiet) fatal_msg("Op. table version incorrect - recompile");
                return -1;
            }
            std::vector<std::pair<uint32_t, uint32_t>> operations;
            // The check also collects the list of operations that dec_build needs, so the table is
            // walked for that purpose only after it has passed.
            if (check_op_table(t->ops, t->ops_length, t->data_length, &why, &operations) != 0) {
                msg_printf("Not the correct operation table format - '%s'", t->table_path);
                r = -1;
            } else {
                dec_build(t, operations);
            }
        }
        if (r != 0) {
            forget(t);
            if (compile_program(t->table_path, 1) == 1) continue;
            if (!quiet) fatal_msg("Error reading op.table - '%s'", t->table_path);
            return -1;
        }
        break;
    }
    const unsigned char* h = t->ops;
    int objects = get_u16(h + OPH_OBJECT_COUNT);
    if (objects > 0 && obj_area_alloc(t, objects) != 0) fatal_msg("Can't allocate object info. area");
    int reports = get_u16(h + OPH_REPORT_COUNT);
    // calloc leaves all entries null, and a null entry is how unload_table recognises a report
    // that is not open.
    if (reports > 0 && !(t->reports = static_cast<void**>(std::calloc(reports, sizeof(void*)))))
        fatal_msg("Can't allocate report info. area");
    int screens = get_u16(h + OPH_SCREEN_COUNT);
    if (screens > 0) {
        t->screens = new (std::nothrow) scr_info[screens];
        if (!t->screens) fatal_msg("Can't allocate screen info. area");
        t->screen_count = screens;
    }
    int slots = get_u16(h + OPH_MAP_SLOTS);
    if (slots > 0 && get_u16(h + OPH_VERSION) >= 6) {
        t->map_slots = new (std::nothrow) map_slot[slots + 1];
        if (!t->map_slots) fatal_msg("Can't allocate screen mapping area");
    }
    set_level(t);
    if (stats_on() && cur_prog == t) stats_start();
    const char* language = std::getenv("TVXLANGUAGE");
    // Language texts are loaded only when TVXLANGUAGE is set and not empty; the extractor runs
    // when that load returns nonzero.
    if (language && *language && load_prog_nls() != 0) run_nls_extractor();
    set_cur_dir(cur_prog ? cur_prog->cwd : "");
    screen_run.custom_loaded();
    if (first) {
        srv_getcwd();
        // For the first program the result is that of the data area check, not simply 0.
        return data_area_check();
    }
    return 0;
}

// Reports must be finished before anything is freed, because the walk reads the header and the
// report chain from ops. The pointers freed here are set to null, so a second call finds nothing
// left to free.
void unload_table(prog_ctx* t) {
    // Reports still open are finished: their spool files are completed and closed.
    if (t->reports && t->ops && t == current_level) {
        const unsigned char* h = t->ops;
        int count = get_be16(h + OPH_REPORT_COUNT), open = 0;
        for (int i = 0; i < count; ++i) open += t->reports[i] != nullptr;
        // The chain is walked only while reports are open, and never past the operation area.
        for (uint32_t r = get_be24(h + OPH_REPORTS), steps = 0; open && r && r + REP_SIZE <= t->ops_length && steps < 65536;
             r = get_be24(h + r + REP_NEXT), ++steps) {
            int number = get_be16(h + r + REP_NUMBER);
            if (number < count && t->reports[number]) {
                report_ops.end_report(r);
                --open;
            }
        }
    }
    free_lib_refs(t);
    obj_area_free(t);
    free_prog_nls(t);
    screen_run.custom_released(t);
    delete[] t->screens;
    t->screens = nullptr;
    delete[] t->map_slots;
    t->map_slots = nullptr;
    std::free(t->reports);
    t->reports = nullptr;
    forget(t);
    if (t == current_level) set_level(t);
}

// Entries are matched by the text of the path, so two spellings of one file get separate entries
// and mappings. Each call adds one user and needs one map_entry_release in return. Nothing is
// mapped here; map_file does that.
map_entry* map_entry_get(const char* path) {
    for (map_entry* e = map_list; e; e = e->next) {
        if (std::strcmp(e->path, path) == 0) {
            ++e->users;
            return e;
        }
    }
    map_entry* e = new (std::nothrow) map_entry;
    if (!e) fatal_error("Can't allocate mmap entry (errno=%d)", errno);
    e->users = 1;
    std::snprintf(e->path, sizeof e->path, "%s", path);
    e->next = map_list;
    map_list = e;
    return e;
}

int map_file(map_entry* rec) {
    // A file that another level has already mapped is reused as it is.
    if (rec->mapped && rec->view) return 0;
    int fd = open(rec->path, O_RDONLY);
    if (fd < 0) return -1;
    struct stat st;
    // mmap refuses a length of zero, so an empty file is turned away here with the same errno, set
    // after close so that close cannot change it.
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    void* v = mmap(rec->view, st.st_size, PROT_READ, MAP_SHARED, fd, 0);
    if (v == MAP_FAILED) {
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    rec->view = v;
    rec->fd = fd;
    rec->length = static_cast<uint32_t>(st.st_size);
    rec->mapped = 1;
    return 0;
}

int unmap_file(map_entry* rec, int keep) {
    // Does nothing while another user remains, so the count must already have been lowered by the
    // caller. For the last user it is 0 by now.
    if (table_sharing_mode != 'M' || keep || rec->users > 1) return 0;
    if (rec->mapped) munmap(rec->view, rec->length);
    if (rec->fd >= 0) close(rec->fd);
    rec->fd = -1;
    rec->view = nullptr;
    rec->mapped = 0;
    return 0;
}

// Drops one user. With two users the first call leaves the entry and its view in place; the second
// unmaps the file, unlinks the entry and deletes it, after which rec must not be used.
void map_entry_release(map_entry* rec) {
    if (!rec) return;
    --rec->users;
    if (rec->users > 0) {
        unmap_file(rec, 1);
        return;
    }
    unmap_file(rec, 0);
    // Walking the links rather than the entries lets the head of the list be removed in the same
    // way as any other entry.
    for (map_entry** p = &map_list; *p; p = &(*p)->next) {
        if (*p == rec) {
            *p = rec->next;
            break;
        }
    }
    delete rec;
}
