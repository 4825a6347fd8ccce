// The record copy: every source record read, converted field by field into the destination
// record and written, relational destinations in transactions of a fixed size; duplicates and
// refused values counted. Two relational tables copy by one INSERT ... SELECT in the database.
#include "utilities/tvxtransfer/run.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "files/db_admin.h"
#include "format/bigendian.h"
#include "foundation/op_image.h"
#include "foundation/picture.h"
#include "files/io.h"
#include "files/sql_build.h"
#include "foundation/catalogue.h"
#include "foundation/error_text.h"
#include "foundation/expr_stack.h"
#include "foundation/iserrno.h"
#include "foundation/number.h"
#include "foundation/value.h"
#include "format/op_layout.h"
#include "frontend/areas.h"
#include "records/obj_close.h"
#include "records/obj_locks.h"
#include "records/obj_open.h"
#include "records/obj_records.h"

namespace {

// Matched against iserrno after a failed insert. In copy_records this error skips the record and
// the copy goes on.
constexpr int DUPLICATE = 100;
// Compared with std::abs of the insert error, so 1438 and -1438 both count as a refused value and
// let the copy go on.
constexpr int TOO_LARGE = 1438;

unsigned char* at(uint32_t off) { return op_addr(off); }
// The FD_ROUNDED flag shares the word with the size and is masked off here, so the conversion
// calls get the size word without it.
uint16_t size_of(uint32_t f) { return get_u16(at(f) + FD_SIZEWORD) & static_cast<uint16_t>(~FD_ROUNDED); }
uint16_t type_of(uint32_t f) { return at(f)[FD_TYPE]; }
int elem_of(uint32_t f) { return get_u16(at(f) + FD_ELEMENT); }
// A stored count of 0 reads as 1, so a loop over the occurrences handles a plain field as one
// element.
int occurs_of(uint32_t f) {
    int n = get_u16(at(f) + FD_OCCURS);
    return n < 1 ? 1 : n;
}
bool numeric(uint32_t f) { return fld_is_number(size_of(f)); }
// Looks at the object's file type. The flat member of a copy_side, tested separately in
// convert_record, is another thing.
bool flat(const unsigned char* obj) { return obj[OBJ_FILE_TYPE] == 'E' || obj[OBJ_FILE_TYPE] == 'P'; }
// Strips blanks from both ends. A length of zero or less, or text of blanks alone, gives an empty
// string.
std::string trimmed(const char* s, int n) {
    std::string t(s, static_cast<size_t>(n > 0 ? n : 0));
    size_t a = t.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t b = t.find_last_not_of(' ');
    return t.substr(a, b - a + 1);
}

// Fills the field with blanks, then lays the text over it, cut to the width and without a
// terminator: in width 4, "AB" becomes "AB  " and "ABCDE" becomes "ABCD".
void put_text(unsigned char* to, int width, const std::string& text) {
    std::memset(to, ' ', static_cast<size_t>(width));
    std::memcpy(to, text.data(), text.size() < static_cast<size_t>(width) ? text.size() : static_cast<size_t>(width));
}

// One element of a joined pair.
void convert(uint32_t s, const unsigned char* from, uint32_t d, unsigned char* to) {
    bool sn = numeric(s), dn = numeric(d);
    // When both fields are numbers or neither is, the value goes over the expression stack: pushed
    // by the source's size and type, popped by the destination's.
    if (sn == dn) {
        expr_push(from, size_of(s), type_of(s));
        expr_pop(to, size_of(d), type_of(d));
    } else if (sn) {
        double v;
        fld_to_double(from, size_of(s), &v);
        int dec = fld_decimals(size_of(s));
        // The digits before the point go in from bit 5 and the decimals in the low bits, sharing
        // 18 digits: two decimals give 16 << 5 | 2 = 514, plus the flags.
        uint16_t sz = static_cast<uint16_t>(FLD_BINARY | FLD_SIGNED | FLD_FLOAT | ((18 - dec) << 5) | dec);
        char out[128];
        int n = fmt_by_type(out, &v, sz, type_of(s), 0);
        put_text(to, elem_of(d), trimmed(out, n));
    } else {
        char out[4200];
        int n = fmt_field(out, from, size_of(s), type_of(s));
        std::string text = trimmed(out, n);
        double v = 0;
        uint16_t sz = 0;
        // Blank text and text that parse_number refuses both become 0. convert reports nothing
        // back, so such a value is not in the counts copy_records prints.
        if (text.empty() || parse_number(text.c_str(), &v, &sz) != 0) v = 0;
        double_to_fld(&v, size_of(d), to);
    }
}

void convert_record() {
    unsigned char* src = obj_record(cst.src.obj);
    unsigned char* dst = obj_record(cst.dest.obj);
    bool any_flat = flat(cst.src.obj) || flat(cst.dest.obj);
    // make_flat_desc copies the other descriptor whole, with its record address, so what was read
    // already lies where the insert takes it from.
    if (cst.src.flat || cst.dest.flat) return;  // both sides share one record
    for (const field_pair& p : cst.pairs) {
        int doff = field_offset(cst.dest.obj, p.dest);
        // A pair without a source is a destination field that match_fields could not join. Text is
        // blanked in each occurrence; a numeric field is left as the record buffer has it.
        if (!p.src) {
            if (!any_flat && !numeric(p.dest))
                for (int i = 0; i < occurs_of(p.dest); ++i) put_text(dst + doff + i * elem_of(p.dest), elem_of(p.dest), " ");
            continue;
        }
        int soff = field_offset(cst.src.obj, p.src);
        // The smaller count bounds both records: 5 occurrences into 3 converts the first three,
        // and match_fields has already warned about the rest.
        int n = std::min(occurs_of(p.src), occurs_of(p.dest));
        for (int i = 0; i < n; ++i)
            convert(p.src, src + soff + i * elem_of(p.src), p.dest, dst + doff + i * elem_of(p.dest));
    }
}

// Prints the values from the destination record as convert_record left it, so it has to run before
// the next record is converted. Without a key numbered 1 at the head of the chain, just the
// heading appears.
void show_key(int heading) {
    copy_print("%s", msg_text(heading));
    uint32_t key = get_be24(cst.dest.obj + OBJ_KEYS);
    if (key && at(key)[KEY_NUMBER] == 1) {
        const unsigned char* rec = obj_record(cst.dest.obj);
        for (uint32_t kp = get_be24(at(key) + KEY_PARTS); kp; kp = get_be24(at(kp) + KPART_NEXT)) {
            uint32_t f = get_be24(at(kp) + KPART_FIELD);
            char out[4200];
            int n = fmt_field(out, rec + field_offset(cst.dest.obj, f), size_of(f), type_of(f));
            copy_print(" %s = %s", table_text(get_be24(at(f) + FD_NAME)), trimmed(out, n).c_str());
        }
    }
    copy_blank();
}

void note_error() {
    if (cset.pause_mode != 2) cst.errors_shown = true;
}

void index_lines(int error) {
    note_error();
    copy_blank();
    copy_print("%s", msg_text(14080));
    // With 0 or a duplicate error no detail line is printed and the general texts stand alone.
    if (error != 0 && error != DUPLICATE) copy_print("%s", file_error_report(error));
    copy_print("%s", msg_text(14081));
    copy_blank();
}

// Removes the destination and opens it again without deferred index building (the program
// ends when that fails).
void regenerate_dest() {
    remove_object(cst.dest.obj);
    // Cleared before the reopening, because open_copy_dest takes the 0x100 create flag from it. It
    // also stops copy_records from rebuilding a second time.
    cst.dest.deferred = false;
    cst.objects[1] = obj_info{};
    bool keep_truncate = cset.truncate;
    // With truncate set, open_copy_dest neither asks about an existing destination nor refuses it.
    // The user's own setting is put back straight after.
    cset.truncate = true;
    bool ok = open_copy_dest();
    cset.truncate = keep_truncate;
    if (!ok) copy_exit(2);
    // Both callers have closed the source by now, and the record loop that follows reads it from
    // the start.
    if (!open_copy_source()) copy_exit(2);
}

// True when the two tables can be copied by one statement.
bool sql_path_allowed() {
    for (uint32_t k = get_be24(cst.dest.obj + OBJ_KEYS); k; k = get_be24(at(k) + KEY_NEXT)) {
        // The walk ends at the first key flagged KEYF_DB_ONLY, so that key and those behind it are
        // not tested for descending parts.
        if (get_u16(at(k) + KEY_FLAGS) & KEYF_DB_ONLY) break;
        for (uint32_t kp = get_be24(at(k) + KEY_PARTS); kp; kp = get_be24(at(kp) + KPART_NEXT))
            if (get_u16(at(kp) + KPART_FLAGS) & KPARTF_DESCENDING) return false;
    }
    // A number joined to text needs convert, which the statement does not call. Unjoined fields
    // pass, since build_statement gives them a constant.
    for (const field_pair& p : cst.pairs)
        if (p.src && numeric(p.src) != numeric(p.dest)) return false;
    return true;
}

// The column of an occurrence of an object's field (position among its members from 1).
std::string column(const unsigned char* obj, uint32_t f, int occurrence) {
    sql_field_ref ref;
    uint32_t c = get_be24(at(f) + FD_COLUMN);
    ref.column = c ? table_text(c) : nullptr;
    ref.field_number = get_u16(at(f) + FD_DICT_ID);
    int position = 1;
    for (uint32_t x : desc_fields(obj)) {
        if (x == f) break;
        ++position;
    }
    ref.position = position;
    ref.occurs = occurs_of(f);
    return sql_column_name(ref, occurrence);
}

// The statement in the statement buffer; false when it could not be built.
bool build_statement() {
    sql_start();
    std::string dest_table = copy_file_name(cst.dest.obj), src_table = copy_file_name(cst.src.obj);
    bool ok = sql_append("insert into ") == 0 && sql_append(dest_table.c_str()) == 0 && sql_append(" (") == 0;
    // Each occurrence is a column of its own, so a field with 3 occurrences adds three names to
    // the list.
    for (const field_pair& p : cst.pairs)
        for (int i = 1; ok && i <= occurs_of(p.dest); ++i)
            ok = sql_append(column(cst.dest.obj, p.dest, i).c_str()) == 0 && sql_append(",") == 0;
    if (!ok || sql_length() < 1) return false;
    // Drops the comma left behind the last column.
    sql_cut(sql_length() - 1);
    ok = sql_append(") select ") == 0;
    for (const field_pair& p : cst.pairs) {
        // The select list must match the column list in number and order. With 3 destination and 2
        // source occurrences, two columns are selected and the third gets a constant; an unjoined
        // field has n = 0 and gets constants throughout.
        int n = p.src ? std::min(occurs_of(p.src), occurs_of(p.dest)) : 0;
        for (int i = 1; ok && i <= occurs_of(p.dest); ++i) {
            if (i <= n) {
                ok = sql_append(column(cst.src.obj, p.src, i).c_str()) == 0 && sql_append(",") == 0;
            } else if (!numeric(p.dest)) {
                ok = sql_append("' ',") == 0;
            } else {
                int t = type_of(p.dest);
                // Types D, J, L and T get 1 January 1900 as a date, with the format spelled out in
                // the statement; other numeric types get 0.
                ok = sql_append(t == 'D' || t == 'J' || t == 'L' || t == 'T' ? "TO_DATE('01-01-1900','DD-MM-YYYY'),"
                                                                               : "0,") == 0;
            }
        }
    }
    if (!ok) return false;
    sql_cut(sql_length() - 1);
    return sql_append(" from ") == 0 && sql_append(src_table.c_str()) == 0;
}

// 1 copied, 0 failed and the destination regenerated for the record loop, -1 not taken.
int insert_select() {
    if (!sql_path_allowed()) {
        // From here on a failed close in copy_records no longer leads to a rebuild, which is done
        // for a deferred destination only.
        cst.dest.deferred = false;
        return -1;
    }
    if (!build_statement()) return -1;
    std::string statement = sql_text();
    log_time(18035);
    copy_print("%s", msg_text(14109));
    iserrno = 0;
    int r = sql_exec_text(statement.c_str(), static_cast<int>(statement.size()));
    // Closed whatever the result, so each way back to the record loop has to open the source
    // again: directly below, or through regenerate_dest.
    close_side(cst.src);
    if (r == ISE_TOO_MANY) {  // no cursor: the record loop copies the data
        if (!open_copy_source()) copy_exit(2);
        return -1;
    }
    int close_error = 0;
    if (r == 0) {
        use_copy_level();
        // The close can fail on the indexes even though the rows went in, so its result decides as
        // well. -1 stands in when iserrno is 0, so that the failure is not taken for success.
        if (close_object(cst.dest.obj, 0) != 0) close_error = iserrno ? iserrno : -1;
    }
    if (r != 0 || close_error) {
        note_error();
        if (r != 0) copy_print("%s", file_error_report(r));
        else index_lines(close_error);
        regenerate_dest();
        return 0;
    }
    copy_print("%s '%s'", msg_text(14110), copy_file_name(cst.dest.obj).c_str());
    log_time(18036);
    if (cst.log) std::fflush(cst.log);
    return 1;
}

}  // namespace

int copy_records() {
    use_copy_level();
    unsigned char* src = cst.src.obj;
    unsigned char* dest = cst.dest.obj;
    // The single statement is tried for two 'I' tables with a deferred destination and no merge.
    // Its results 0 and -1 both fall through to the record loop.
    if (src[OBJ_FILE_TYPE] == 'I' && dest[OBJ_FILE_TYPE] == 'I' && cst.dest.deferred && !cset.merge) {
        int r = insert_select();
        if (r == 1) return 1;
    }
    // A second pass happens only after regenerate_dest, which clears deferred, so there are at
    // most two. The counters are declared inside and start again from zero.
    for (;;) {
        use_copy_level();
        int result = 1;
        long copied = 0, duplicates = 0, illegal = 0, since_commit = 0;
        std::time_t last_progress = 0;
        int progress_line = -1;
        log_time(18035);
        obj_start(src, cset.reverse ? NAV_LAST : NAV_FIRST, nullptr, 0);
        int step = cset.reverse ? NAV_PREVIOUS : NAV_NEXT;
        if (src[OBJ_FILE_TYPE] == 'I') {
            dict_info info{};
            if (obj_dictinfo(src, &info, 0) == 0 && info.nrecords >= 0) copy_print("%s %1d", msg_text(14072), info.nrecords);
        }
        // Without a relational destination or a positive commit_every, the copy runs with no
        // transaction calls.
        bool txn = is_relational(dest) && cset.commit_every > 0;
        if (txn) begin_trans(0, 0);
        bool stopped = false;
        for (;;) {
            // Cleared so that the status taken after a failed read belongs to that read.
            iserrno = 0;
            if (obj_read_seq(src, step, nullptr, 0) != 0) {
                int status = iserrno;
                // 110 is the ISAM end-of-file code and ends the loop quietly. Another status makes
                // the result 0, but the records inserted before it are still committed below.
                if (status != 110) {
                    copy_print("%s %d %s '%s'", msg_text(14055), status, msg_text(14079), copy_file_name(src).c_str());
                    result = 0;
                    raise_status(1);
                    note_error();
                }
                break;
            }
            convert_record();
            if (obj_insert(dest, 0, nullptr) != 0) {
                int e = iserrno;
                note_error();
                // A duplicate leaves the result at 1 and skips both the copied and the commit
                // count.
                if (e == DUPLICATE) {
                    show_key(14086);
                    ++duplicates;
                    continue;
                }
                result = 0;
                copy_print("%s '%s'", msg_text(14074), copy_file_name(dest).c_str());
                copy_print("%s %s", msg_text(14075), file_error_report(e));
                show_key(14087);
                // A refused value lets the copy go on, but the result has already been set to 0.
                // Other errors stop it.
                if (std::abs(e) == TOO_LARGE) {
                    ++illegal;
                    continue;
                }
                stopped = true;
                break;
            }
            // Counts inserted records: with commit_every at 500, commits follow the 500th and the
            // 1000th. The next transaction begins at once, so one is open for the final commit
            // however the loop ends.
            if (txn && ++since_commit >= cset.commit_every) {
                commit_trans();
                begin_trans(0, 0);
                since_commit = 0;
            }
            ++copied;
            if (!cset.batch && (copied == 1 || copied % 100 == 0)) {
                std::time_t now = std::time(nullptr);
                // last_progress starts at 0, so the first record shows. After that the count is
                // looked at every 100 records and shown at most once in two seconds.
                if (now - last_progress >= 2) {
                    copy_show("%s %ld", msg_text(14078), copied);
                    last_progress = now;
                    progress_line = cst.line;
                }
            }
        }
        // The open transaction is committed and both sides are closed before the destination is
        // removed. A merge keeps its destination, with the records inserted so far.
        if (stopped) {
            raise_status(2);
            if (txn) commit_trans();
            close_side(cst.src);
            close_side(cst.dest);
            std::string file = copy_file_name(dest);
            if (cset.merge) {
                copy_print("'%s' %s", file.c_str(), msg_text(14111));
            } else if (remove_object(dest) == 0) {
                copy_print("'%s' %s", file.c_str(), msg_text(14076));
            } else {
                copy_print("%s '%s'", msg_text(14077), file.c_str());
            }
            return 0;
        }
        if (txn) commit_trans();
        close_side(cst.src);
        use_copy_level();
        int close_result = obj_state(dest)->handle >= 0 ? close_object(dest, 0) : 0;
        // A failed close of a deferred destination throws it away and copies everything again
        // without deferral.
        if (close_result != 0 && cst.dest.deferred) {
            index_lines(iserrno);
            regenerate_dest();
            continue;
        }
        (void)progress_line;
        copy_print("%s", msg_text(14082));
        copy_print("%s '%s' = %ld", msg_text(14083), copy_file_name(dest).c_str(), copied);
        // Skipped duplicates alone raise the status to 1 while the function still returns 1;
        // refused values have made the result 0 as well.
        if (duplicates || illegal) {
            raise_status(1);
            cst.errors_shown = true;
            copy_print("%ld %s", duplicates, msg_text(14084));
            copy_print("%ld %s", illegal, msg_text(14085));
        }
        log_time(18036);
        if (cst.log) std::fflush(cst.log);
        return result;
    }
}
