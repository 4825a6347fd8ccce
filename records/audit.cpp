// The audit log's records per level, its hooks and the writing of its lines.
#include "records/audit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "files/io.h"
#include "files/lib_services.h"
#include "files/srv.h"
#include "format/op_layout.h"
#include "foundation/date.h"
#include "foundation/expr_stack.h"
#include "foundation/hooks.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "foundation/paths.h"
#include "foundation/picture.h"
#include "foundation/user.h"
#include "foundation/value.h"
#include "records/engine_services.h"
#include "records/level_lists.h"
#include "records/obj_layer.h"
#include "records/record_fields.h"
#include "screen/collate.h"

namespace {

// This is both the record length given to the text driver and the size of the line buffer. With
// its closing NUL, a line carries at most 511 bytes of text.
constexpr int LINE_SIZE = 512;
constexpr size_t NAME_SIZE = 260;

// The value -1 means that no operation has written anything yet. audit_write tests it to open the
// file and write the header just once per operation.
int audit_handle = -1;  // the audit file while one operation's lines are written
// Writes and the close have to pass the same flags as the open, since these also carry the file
// server's slot.
int audit_flags = 0;    // the flags it was opened with

// Searches the current level's list only, so an object audited at another level gives null here.
audit_rec* find_rec(uint32_t obj) {
    for (audit_rec* a = lists_of_level().audits; a; a = a->next)
        if (a->obj == obj) return a;
    return nullptr;
}

void free_rec(audit_rec* rec) {
    level_lists& lists = lists_of_level();
    // Walking by the address of each link lets the first record be unlinked in the same way as a
    // later one.
    for (audit_rec** p = &lists.audits; *p; p = &(*p)->next)
        if (*p == rec) {
            *p = rec->next;
            break;
        }
    delete rec;
}

// Text of an expression's value: at most 259 characters, up to a NUL, trailing characters of
// codes up to 32 dropped.
std::string name_value(uint32_t chain) {
    expr_stack_area& st = expr_stack;
    // The stack is emptied first, so a top of 0 or more afterwards can only be a value this chain
    // left behind.
    st.top = -1;
    engine_calls.run_ops(chain);
    std::string text;
    // A number, or no value at all, leaves the text empty, and do_audit then keeps the file name
    // as it stands.
    if (st.top >= 0 && !fld_is_number(st.size[st.top]) && st.value[st.top].text)
        text.assign(st.value[st.top].text, st.size[st.top]);
    st.top = -1;
    size_t nul = text.find('\0');
    // The cut at the NUL comes before the trimming, so blanks in front of the NUL go too: "day.log
    // " followed by a NUL and more bytes becomes "day.log".
    if (nul != std::string::npos) text.resize(nul);
    if (text.size() > NAME_SIZE - 1) text.resize(NAME_SIZE - 1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
    return text;
}

// A value in its default form: texts at most 99 characters, trailing characters of codes up
// to 32 dropped, numbers without their leading blanks.
std::string value_text(uint32_t fld, const unsigned char* stored) {
    const unsigned char* f = op_at(fld);
    uint16_t size = get_be16(f + FD_SIZEWORD);
    bool number = fld_is_number(size);
    // For a text the size word is its length, so lowering it shortens the text. A number's size
    // word holds its format and must stay as it is.
    if (!number && size > 99) size = 99;
    char out[256];
    int n = fmt_field(out, stored, size, f[FD_TYPE]);
    std::string s(out, n > 0 ? size_t(n) : 0);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
    // Trailing blanks are gone by now, so finding no other character means the string is empty and
    // nothing is erased. A number formatted as "   42" becomes "42".
    if (number) s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
}

// A column's text as it stands in a line: '|', carriage return and line feed would start
// another column or line, so they (and the backslash that marks them) are written as \|, \r,
// \n and \\.
std::string column(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '|': out += "\\|"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        // Without this a reader could not tell a line feed, written \n, from a backslash followed
        // by the letter n, which is written \\n.
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string field_name(uint32_t fld) {
    // The field holds the table offset of its name. At most 30 bytes of it are read, whether or
    // not a NUL comes earlier.
    const char* name = reinterpret_cast<const char*>(op_at(get_be24(op_at(fld) + FD_NAME)));
    return std::string(name, strnlen(name, 30));
}

// One line through the text driver; a failed write ends the program like a failed open, so
// that the trail is never lost without notice.
void write_line(const std::string& text) {
    char line[LINE_SIZE];
    // The whole buffer goes to the driver, so the bytes after the text are zeroed first. Copying
    // at most 511 bytes keeps a NUL at the end.
    std::memset(line, 0, sizeof line);
    std::memcpy(line, text.data(), std::min(text.size(), sizeof line - 1));
    if (io_text(IO_WRITE, audit_flags, audit_handle, line, LINE_SIZE, nullptr, 0, nullptr, 0) < 0) {
        // The error number is saved before the close, which may set iserrno itself.
        int err = iserrno;
        io_text(IO_CLOSE, audit_flags, audit_handle, nullptr, LINE_SIZE, nullptr, 0, nullptr, 0);
        audit_handle = -1;
        fatal_error("Can't write audit log file '%s' (errno=%d)", lists_of_level().audit_file, err);
    }
}

bool is_local(int flags) { return (flags & IOF_SLOT) == 0; }

// Creates a missing log file that is not on a file server, never truncating one that exists by
// now; false when the text driver's create must be used (on a server, or a failure it reports).
bool create_missing(const char* path, int flags) {
    if (io_would_forward(flags)) return false;
    // O_EXCL makes the system decide who creates the file: one process succeeds, and a later one
    // gets EEXIST and leaves the lines already written alone.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // The creation hook runs only for a file made here, not for one that another process made
        // first.
        if (file_hooks_active()) file_hook_created(fd, path);
        ::close(fd);
        return true;
    }
    // A file that exists by now is as good as one created here, so the caller just opens it again.
    // Any other error returns false and sends the caller to the driver's create, whose failure is
    // then reported.
    return errno == EEXIST;
}

void open_audit_file() {
    const char* name = lists_of_level().audit_file;
    char path[NAME_SIZE + 1];
    int flags = 0;
    // A leading ':' or '!' is dropped and the rest is opened as a local file without asking for a
    // server: ":audit.log" opens "audit.log".
    if (name[0] == ':' || name[0] == '!') {
        std::snprintf(path, sizeof path, "%s", name + 1);
        flags = IOF_LOCAL;
    } else {
        int slot = -1;
        const char* remote = srv_resolve_path(name, &slot);
        if (remote) {
            // The slot is stored one higher so that slot 0 differs from no slot at all: slot 0
            // gives 0x10000000 and slot 2 gives 0x30000000. is_local relies on this.
            flags = (slot + 1) << 28;
            std::snprintf(path, sizeof path, "%s", remote);
        } else {
            std::snprintf(path, sizeof path, "%s", name);
        }
    }
    int h = io_text(IO_OPEN, flags, 0, path, LINE_SIZE, nullptr, 0, nullptr, 0);
    // Only error 2 leads on to creating the file. Any other failure goes straight to the fatal
    // error below, as does a failed second attempt.
    if (h < 0 && iserrno == 2) {
        if (create_missing(path, flags)) {
            // Made without truncating: another process may have made it meanwhile and written
            // its lines.
            h = io_text(IO_OPEN, flags, 0, path, LINE_SIZE, nullptr, 0, nullptr, 0);
        } else {
            h = io_text(IO_OPEN, flags | IOF_CREATE, 0, path, LINE_SIZE, nullptr, 0, nullptr, 0);
        }
    }
    if (h < 0) {
        int err = iserrno;
        fatal_error("Can't open audit log file '%s' (errno=%d)", name, err);
    }
    audit_handle = h;
    audit_flags = flags;
    // The hook gets the name as it was configured, with its prefix if it has one, and not the
    // resolved path.
    if (file_hooks_active() && is_local(flags)) file_hook_opened(h, name, 'T');
}

char kind_letter(int kind) { return kind == AUDIT_INSERT ? 'I' : kind == AUDIT_UPDATE ? 'U' : 'D'; }

// Writes the "1" line for the operation and one "2" line per part of the object's key. The time is
// split into a day number and the seconds of that day: 90000 seconds give DAY_1970 + 1 and 3600.
void write_header(int kind, const unsigned char* obj, const unsigned char* record, const unsigned char* before) {
    uint32_t now = time_now_local();
    char head[LINE_SIZE];
    std::string object(obj_name(obj));
    if (object.size() > 30) object.resize(30);
    std::snprintf(head, sizeof head, "1|%c|%s||%u|%ld|%s", kind_letter(kind), column(login_name).c_str(),
                  unsigned(DAY_1970 + now / 86400), long(now % 86400), column(object).c_str());
    write_line(head);
    // An inserted record has no earlier state, so its key comes from the new record. For an update
    // or delete the before image is used, so the key lines name the record as it was, even when
    // the update changed the key itself.
    const unsigned char* source = kind == AUDIT_INSERT ? record : before;
    uint32_t kd = get_be24(obj + OBJ_KEYS);
    // An object without a key gets the header line only.
    if (!kd) return;
    for (uint32_t kp = get_be24(op_at(kd) + KEY_PARTS); kp; kp = get_be24(op_at(kp) + KPART_NEXT)) {
        uint32_t fld = get_be24(op_at(kp) + KPART_FIELD);
        int at = rec_offs(table_offset(obj), fld);
        write_line("2|" + column(field_name(fld)) + "|" + column(value_text(fld, source + at)));
    }
}

}  // namespace

void do_audit(uint32_t list, uint32_t name_chain) {
    level_lists& lists = lists_of_level();
    for (uint32_t node = list; node; node = get_be24(op_at(node))) {
        uint32_t o = get_be24(op_at(node) + OBJN_OBJECT);
        const unsigned char* obj = op_at(o);
        obj_info* info = obj_state(obj);
        if (find_rec(o)) {
            // The object is already audited at this level, so only its count goes up and its
            // before image stays. It then takes as many ENDs as there were AUDITs to stop.
            info->audit += 1;
            continue;
        }
        audit_rec* rec = new (std::nothrow) audit_rec;
        try {
            // A failed resize throws while the failed new above returns null. Both are brought to
            // a null rec, so one fatal error covers them.
            if (rec) rec->before.resize(size_t(obj_reclen(obj)));
        } catch (const std::bad_alloc&) {
            delete rec;
            rec = nullptr;
        }
        if (!rec) fatal_error("Can't allocate memory for audit logging");
        rec->obj = o;
        rec->next = lists.audits;
        lists.audits = rec;
        info->audit = 1;
        // The object's present record becomes the first before image, so a record read before
        // AUDIT can be compared too. The new entry must be in the list by now, because audit_get
        // looks it up there and ends the program when it is missing.
        audit_get(obj, obj_record(obj));
    }
    char expanded[NAME_SIZE];
    if (name_chain) {
        std::string name = name_value(name_chain);
        if (name.empty()) return;
        expand_path_vars(name.c_str(), expanded, sizeof expanded);
    } else {
        // Without a name expression, a name set by an earlier AUDIT of this level is kept, and
        // "audit.log" is used only when there is none.
        if (lists.audit_file[0]) return;
        expand_path_vars("audit.log", expanded, sizeof expanded);
    }
    std::snprintf(lists.audit_file, sizeof lists.audit_file, "%s", expanded);
}

void end_audit(uint32_t list) {
    level_lists& lists = lists_of_level();
    if (list) {
        for (uint32_t node = list; node; node = get_be24(op_at(node))) {
            uint32_t o = get_be24(op_at(node) + OBJN_OBJECT);
            audit_rec* rec = find_rec(o);
            // Listed objects that are not audited at this level are passed over.
            if (!rec) continue;
            obj_info* info = obj_state(op_at(o));
            // After two AUDITs of an object the first END lowers the count to 1 and keeps the
            // record. The second brings it to 0 and frees it.
            if (--info->audit <= 0) {
                info->audit = 0;
                free_rec(rec);
            }
        }
    } else {
        // Without a list the counts do not matter: every record of the level is freed, however
        // often AUDIT was given.
        while (audit_rec* rec = lists.audits) {
            obj_state(op_at(rec->obj))->audit = 0;
            lists.audits = rec->next;
            delete rec;
        }
    }
    // The name goes with the last audited object, so a later AUDIT without a name starts from
    // "audit.log" again.
    if (!lists.audits) {
        lists.audit_file[0] = '\0';
    }
}

void audit_get(const unsigned char* obj, const void* record) {
    audit_rec* rec = find_rec(table_offset(obj));
    if (!rec) fatal_error("Internal TALVEX-4GL error in audit_get");
    // The length comes from the before image, sized in do_audit, so the caller's record must hold
    // at least that many bytes.
    std::memcpy(rec->before.data(), record, rec->before.size());
}

void audit_log(const unsigned char* obj, const void*, int kind) {
    audit_rec* rec = find_rec(table_offset(obj));
    if (!rec) fatal_error("Internal TALVEX-4GL error in audit_log");
    const unsigned char* record = obj_record(obj);
    const unsigned char* before = rec->before.data();
    // An insert or delete is logged by its header and key lines alone. Only an update goes on to
    // list field values.
    if (kind != AUDIT_UPDATE) {
        audit_write(kind, obj, 0, record, before, 0);
    } else {
        for (uint32_t m = get_be24(obj + OBJ_MEMBERS); m; m = get_be24(op_at(m) + RECF_NEXT_OBJ)) {
            uint32_t fld = get_be24(op_at(m) + RECF_FIELD);
            if (!fld) continue;
            int at = get_be16(op_at(m) + RECF_POS);
            int elem = get_be16(op_at(fld) + FD_ELEMENT);
            uint16_t size = get_be16(op_at(fld) + FD_SIZEWORD);
            for (int i = 0; i < field_occurs(fld); i++) {
                int p = at + i * elem;
                // Each element is compared on its own, so one changed element of an array gives
                // one line. The first difference opens the file, so an update that changed nothing
                // writes no lines at all.
                if (key_cmp(record + p, before + p, elem, size) != 0)
                    audit_write(AUDIT_UPDATE, obj, fld, record, before, i + 1);
            }
        }
    }
    // This does nothing when no difference opened the file.
    audit_write(AUDIT_CLOSE, obj, 0, nullptr, nullptr, 0);
}

void audit_write(int kind, const unsigned char* obj, uint32_t fld, const unsigned char* record,
                 const unsigned char* before, int element) {
    if (kind == AUDIT_CLOSE) {
        if (audit_handle < 0) return;
        io_text(IO_CLOSE, audit_flags, audit_handle, nullptr, LINE_SIZE, nullptr, 0, nullptr, 0);
        if (file_hooks_active() && is_local(audit_flags)) file_hook_closed(audit_handle, 'T');
        audit_handle = -1;
        return;
    }
    // The first call of an operation opens the file and writes the header. Later calls find the
    // handle set and add only their change line.
    if (audit_handle < 0) {
        open_audit_file();
        write_header(kind, obj, record, before);
    }
    if (kind == AUDIT_UPDATE && fld) {
        // Elements count from 1, so element 3 of a field with 4-byte elements lies (3 - 1) * 4 = 8
        // bytes after the field's start.
        int at = rec_offs(table_offset(obj), fld) + (element - 1) * get_be16(op_at(fld) + FD_ELEMENT);
        std::string line = "3|" + column(field_name(fld));
        // Only fields with several elements show an index. If element 3 of qty goes from 5 to 7,
        // the line is 3|qty[3]|5|7, old value first.
        if (field_occurs(fld) > 1) line += "[" + std::to_string(element) + "]";
        line += "|" + column(value_text(fld, before + at)) + "|" + column(value_text(fld, record + at));
        write_line(line);
    }
}
