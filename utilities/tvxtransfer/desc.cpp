// The copy's descriptors: both objects of a copy are described from the dictionary in the
// records an operations table holds (one table for the two, in the operation and data areas),
// so that the ordinary object layer opens, reads and writes them. Field joining by name or by
// field id (with the chain of old ids), flat sides, and the opening of both sides.
#include "utilities/tvxtransfer/run.h"

#include <cstring>
#include <string>

#include "files/desc_base.h"
#include "files/dict.h"
#include "files/sql_build.h"
#include "foundation/catalogue.h"
#include "foundation/iserrno.h"
#include "foundation/paths.h"
#include "foundation/value.h"
#include "format/op_layout.h"
#include "frontend/areas.h"
#include "records/engine_services.h"
#include "records/obj_close.h"
#include "records/obj_open.h"
#include "screen/menu.h"
#include "screen/popup.h"
#include "screen/screen.h"
#include "screen/state.h"

namespace {

constexpr int HEADER_SIZE = 95;
// Bounds the walk in by_old_ids, where a field's old ids could otherwise lead round in a circle.
constexpr int OLD_ID_STEPS = 50;
unsigned char* at(uint32_t off) { return op_addr(off); }
uint32_t off(const void* p) { return op_offset(p); }

// Sets the run's status by slot: 0 and 1 raise 2, a negative slot raises 1. object_fatal is set
// either way.
void fatal_for(int slot) {
    cst.object_fatal = true;
    raise_status(slot >= 0 ? 2 : 1);
}

}  // namespace

// Points the engine at the copy's own areas and its two object states. The functions here call it
// before they use the object layer, so that slots 0 and 1 mean the source and the destination.
void use_copy_level() {
    cst.level.ops = op_area();
    cst.level.data = data_area();
    cst.level.objects = cst.objects;
    cst.level.object_count = 2;
    engine_calls.set_level(&cst.level);
}

void reset_desc_area() {
    setbss(nullptr);
    dsetbss(nullptr);
    // Has to be the first allocation after the reset, because desc_mark and build_copy_desc take
    // op_area() itself as the header.
    unsigned char* header = alloc_op(HEADER_SIZE);
    put_be16(header + OPH_VERSION, 7);
    alloc_data(16);  // offset 0 of the data area is never a record
    for (obj_info& o : cst.objects) o = obj_info{};
    cst.src = copy_side{};
    cst.dest = copy_side{};
    // The slot picks the entry in cst.objects: 0 for the source, 1 for the destination.
    cst.dest.slot = 1;
    // The pairs hold offsets into the operation area, which mean nothing once the area has been
    // reset.
    cst.pairs.clear();
    use_copy_level();
}

namespace {
uint32_t marked_objects = 0;  // the header's object list when the mark was taken
}
// Goes with desc_release. There is one saved list head, so a second mark replaces the first and
// marks cannot be nested.
unsigned char* desc_mark() {
    marked_objects = get_be24(op_area() + OPH_OBJECTS);
    return op_break();
}
// New objects are put at the front of the header's list, so restoring the saved head unlinks those
// added since the mark. The data area is not wound back.
void desc_release(unsigned char* mark) {
    put_be24(op_area() + OPH_OBJECTS, marked_objects);
    setbss(mark);
}

namespace {

// Adds the fields of the object (id in dictionary d) behind obj; false on a corrupt entry.
bool add_fields(unsigned char* obj, int d, int obj_id, const char* name, int slot) {
    unsigned char member[DICT_RECORD_LEN] = {};
    // The rest of the key stays zero, so the search starts at the object's first entry. The loop
    // below ends at the first entry with another object id.
    put_be16(member + DR_OBJ_ID, obj_id);
    uint32_t prev = 0;
    // An object with no entry to start from is not an error here: it simply gets no members.
    if (dict_record_start(d, member, 1) < 0) return true;
    while (dict_record_next(d, member, 1) >= 0 && get_u16(member + DR_OBJ_ID) == obj_id) {
        unsigned char fld[DICT_FIELD_BUF] = {};
        put_be16(fld + DF_ID, get_u16(member + DR_FLD_ID));
        if (dict_field_read(d, fld, 2) < 0) {
            copy_print("%s '%s'", msg_text(14052), name);
            fatal_for(slot);
            return false;
        }
        std::string fname = text_field(fld + DF_NAME, 30);
        unsigned char* fd = alloc_op(FD_SIZE);
        uint32_t name_at = off(put_name(fname.c_str()));
        uint32_t column_at = 0;
        if (fld[DF_COL_NAME] > ' ') {
            std::string column = text_field(fld + DF_COL_NAME, 16);
            // A column name equal to the first 16 characters of the field name shares the field
            // name's entry. A blank one leaves column_at at 0, which the SQL builder's column
            // lookup passes on as a null name.
            column_at = column == fname.substr(0, 16) ? name_at : off(put_name(column.c_str()));
        }
        int occurs = get_u16(fld + DF_OCCURS);
        fld_desc_from_dict(fd, fld, name_at, occurs < 2 ? 1 : occurs, column_at, uint16_t(d), uint16_t(d));
        unsigned char* rf = alloc_op(RECF_SIZE);
        put_be24(rf + RECF_OBJECT, off(obj));
        put_be24(rf + RECF_FIELD, off(fd));
        put_be16(rf + RECF_POS, get_u16(member + DR_OFFSET));
        put_be24(fd + FD_MEMBERS, off(rf));
        // The first link hangs on the object and later ones on the link before, which keeps the
        // dictionary's order. Column positions in the SQL statement are counted in that order.
        put_be24(prev ? at(prev) + RECF_NEXT_OBJ : obj + OBJ_MEMBERS, off(rf));
        prev = off(rf);
    }
    return true;
}

// The object's field whose name is the name of dictionary field fld_id, or 0.
uint32_t member_by_name(const unsigned char* obj, const std::string& name) {
    for (uint32_t f : desc_fields(obj))
        if (std::strncmp(table_text(get_be24(at(f) + FD_NAME)), name.c_str(), 30) == 0) return f;
    return 0;
}

bool add_keys(unsigned char* obj, int d, int obj_id, const char* name, int slot) {
    uint32_t prev = 0;
    int index_no = 1;
    // Index numbers are tried from 1 upwards until a read fails, so a gap in the numbering ends
    // the list.
    for (;; ++index_no) {
        unsigned char key[DICT_KEY_LEN] = {};
        put_be16(key + DK_OBJ_ID, obj_id);
        put_be16(key + DK_INDEX_NO, index_no);
        if (dict_key_read(d, key, 1) < 0) break;
        unsigned char* kd = alloc_op(KEY_SIZE);
        put_be24(prev ? at(prev) + KEY_NEXT : obj + OBJ_KEYS, off(kd));
        prev = off(kd);
        int kf = get_u16(key + DK_FLAGS);
        kd[KEY_NUMBER] = static_cast<unsigned char>(index_no);
        // The lowest dictionary bit is turned round: flags of 0 give a unique key, flags of 1 one
        // that is not. The other two flags keep their bits.
        put_be16(kd + KEY_FLAGS, ((kf & 1) ? 0 : KEYF_UNIQUE) | (kf & KEYF_DB_ONLY) | (kf & KEYF_COMPRESS));
        int parts = get_u16(key + DK_NUM_FIELDS);
        // A stored count above 8 is cut to 8, which bounds the reads from the key's field id and
        // descending arrays.
        if (parts > 8) parts = 8;
        uint32_t prev_part = 0;
        for (int j = 0; j < parts; ++j) {
            unsigned char fld[DICT_FIELD_BUF] = {};
            put_be16(fld + DF_ID, get_u16(key + DK_FLD_ID + 2 * j));
            if (dict_field_read(d, fld, 2) < 0) {
                copy_print("%s '%s'", msg_text(14049), name);
                fatal_for(slot);
                return false;
            }
            std::string fname = text_field(fld + DF_NAME, 30);
            // A key part points to the descriptor add_fields made for the object, so the fields
            // must be in place before the keys are built.
            uint32_t fd = member_by_name(obj, fname);
            if (!fd) {
                copy_print("%s '%s' %s '%s'", msg_text(14053), fname.c_str(), msg_text(14054), name);
                copy_print("%s '%s'", msg_text(14049), name);
                fatal_for(slot);
                return false;
            }
            unsigned char member[DICT_RECORD_LEN] = {};
            put_be16(member + DR_OBJ_ID, obj_id);
            put_be16(member + DR_FLD_ID, get_u16(fld + DF_ID));
            // Read as a check that the dictionary places this field in the object; nothing from
            // the entry is used afterwards.
            if (dict_record_read(d, member, 2) < 0) {
                copy_print("%s '%s' %s '%s'", msg_text(14050), fname.c_str(), msg_text(14051), name);
                fatal_for(slot);
                return false;
            }
            unsigned char* kp = alloc_op(KPART_SIZE);
            put_be24(prev_part ? at(prev_part) + KPART_NEXT : kd + KEY_PARTS, off(kp));
            prev_part = off(kp);
            put_be24(kp + KPART_FIELD, fd);
            put_be16(kp + KPART_FLAGS, key[DK_DESC_FLAG + j] == 'Y' ? KPARTF_DESCENDING : 0);
        }
    }
    // Still 1 means that not even the first index was found. Only type 'I' objects come here, and
    // they must have at least one.
    if (index_no == 1) {
        copy_print("%s '%s'", msg_text(14048), name);
        fatal_for(slot);
        return false;
    }
    return true;
}

}  // namespace

// Returns descriptor offsets in member chain order, the order in which match_fields builds its
// pairs.
std::vector<uint32_t> desc_fields(const unsigned char* obj) {
    std::vector<uint32_t> out;
    for (uint32_t m = get_be24(obj + OBJ_MEMBERS); m; m = get_be24(at(m) + RECF_NEXT_OBJ))
        out.push_back(get_be24(at(m) + RECF_FIELD));
    return out;
}

// Gives the byte position in the record, or -1 when the field is not a member of this object.
int field_offset(const unsigned char* obj, uint32_t fld) {
    for (uint32_t m = get_be24(obj + OBJ_MEMBERS); m; m = get_be24(at(m) + RECF_NEXT_OBJ))
        if (get_be24(at(m) + RECF_FIELD) == fld) return get_u16(at(m) + RECF_POS);
    return -1;
}

// Types 'I' and 'D' count as relational; a null object does not.
bool is_relational(const unsigned char* obj) {
    return obj && (obj[OBJ_FILE_TYPE] == 'I' || obj[OBJ_FILE_TYPE] == 'D');
}

unsigned char* build_copy_desc(const char* name, int slot, bool load_source) {
    unsigned char* header = op_area();
    unsigned char* obj = alloc_op(OBJ_SIZE);
    // Linked into the list before anything is checked, so a failed build returns null with the
    // object still there. desc_release with an earlier mark takes it off again.
    put_be24(obj + OBJ_NEXT, get_be24(header + OPH_OBJECTS));
    put_be24(header + OPH_OBJECTS, off(obj));

    unsigned char rec[DICT_OBJECT_LEN] = {};
    std::strncpy(reinterpret_cast<char*>(rec + DO_NAME), name, 30);
    // The returned dictionary number is used for this object's fields and keys too, so that ids
    // are looked up where they were defined.
    int d = dict_object_read(-1, rec, 1);
    if (d < 0) {
        copy_print("%s '%s' %s", msg_text(14043), name, msg_text(14044));
        fatal_for(slot);
        return nullptr;
    }
    std::string file = object_path(rec, false);
    int version = rec[DO_VERSION];
    if (slot == 1 && !cset.flat_dir.empty()) file = cset.flat_dir + file;
    if (slot != 1 && load_source) {
        // The version letter moves into the file name and the descriptor's version becomes blank:
        // "cust" with version '2' gives "cust2.dif".
        if (version > ' ') file += static_cast<char>(version);
        version = ' ';
        file += ".dif";
    }
    int recsize = get_u16(rec + DO_RECSIZE);
    // Sizes from 1 to 4096 are accepted, checked before the record buffer is allocated from the
    // size.
    if (recsize < 1 || recsize > 4096) {
        copy_print("%s %d %s '%s' %s", msg_text(14045), recsize, msg_text(14046), name, msg_text(14047));
        fatal_for(slot);
        return nullptr;
    }
    put_be24(obj + OBJ_NAME, off(put_name(name)));
    put_be24(obj + OBJ_FILE, off(put_name(file.c_str())));
    put_be16(obj + OBJ_FLAGS, OBJF_DEFINED);
    put_be16(obj + OBJ_RECLEN, recsize);
    put_be16(obj + OBJ_DICT_ID, get_u16(rec + DO_ID));
    put_be16(obj + OBJ_DICT, d);
    // A negative slot uses entry 0, yet fatal_for still gets the negative number and raises the
    // lower status.
    put_be16(obj + OBJ_NUMBER, slot < 0 ? 0 : slot);
    obj[OBJ_FILE_TYPE] = rec[DO_TYPE];
    obj[OBJ_VERSION] = static_cast<unsigned char>(version);
    obj[OBJ_SEPARATOR] = rec[DO_SEP];
    if (rec[DO_FILLER1] == 'Y') obj[OBJ_ISAM_OPTION] = 1;
    // The buffer is rounded up to an even length, 81 to 82 for instance, while OBJ_RECLEN keeps
    // 81.
    unsigned char* record = alloc_data(static_cast<size_t>(recsize + (recsize & 1)));
    put_be24(obj + OBJ_RECORD, data_offset(record));
    cst.objects[slot < 0 ? 0 : slot] = obj_info{};
    if (!add_fields(obj, d, get_u16(rec + DO_ID), name, slot)) return nullptr;
    if (obj[OBJ_FILE_TYPE] == 'I' && !add_keys(obj, d, get_u16(rec + DO_ID), name, slot)) return nullptr;
    return obj;
}

unsigned char* make_flat_desc(const unsigned char* other, int slot, const std::string& file, char letter) {
    unsigned char* header = op_area();
    unsigned char* obj = alloc_op(OBJ_SIZE);
    // The copy keeps the member list, record length and record address, so both descriptors work
    // on one buffer. The lines below replace what must differ: the list link, file, keys, number,
    // type, separator and version.
    std::memcpy(obj, other, OBJ_SIZE);
    put_be24(obj + OBJ_NEXT, get_be24(header + OPH_OBJECTS));
    put_be24(header + OPH_OBJECTS, off(obj));
    put_be24(obj + OBJ_FILE, off(put_name(file.c_str())));
    put_be24(obj + OBJ_KEYS, 0);
    put_be16(obj + OBJ_NUMBER, slot);
    obj[OBJ_FILE_TYPE] = static_cast<unsigned char>(letter);
    obj[OBJ_SEPARATOR] = letter == 'E' ? '|' : 0;
    obj[OBJ_VERSION] = ' ';
    cst.objects[slot] = obj_info{};
    return obj;
}

namespace {

std::string field_name(uint32_t f) { return table_text(get_be24(at(f) + FD_NAME)); }
int occurs_of(uint32_t f) {
    int n = get_u16(at(f) + FD_OCCURS);
    return n < 1 ? 1 : n;
}

// The first source field on the chain of old ids of the destination field (read in the first
// dictionary), or 0. The walk stops after a bounded number of steps: a chain that comes back on
// itself leaves the field unjoined with a warning.
uint32_t by_old_ids(uint32_t dest_fld, const std::vector<uint32_t>& src_fields) {
    unsigned char fld[DICT_FIELD_BUF] = {};
    put_be16(fld + DF_ID, get_u16(at(dest_fld) + FD_DICT_ID));
    if (dict_field_read(0, fld, 2) < 0) return 0;
    int old_id = get_u16(fld + DF_OLD_ID);
    // With old ids 30 to 20 to 10 and a source field of id 10, the first step tries 20 and reads
    // its entry, and the second finds 10. An old id of 0 ends the chain.
    for (int steps = 0; old_id > 0; ++steps) {
        if (steps >= OLD_ID_STEPS) {
            copy_print("         '%s' %s", field_name(dest_fld).c_str(), msg_text(14036));
            raise_status(1);
            return 0;
        }
        for (uint32_t s : src_fields)
            if (get_u16(at(s) + FD_DICT_ID) == old_id) return s;
        std::memset(fld, 0, sizeof fld);
        put_be16(fld + DF_ID, old_id);
        if (dict_field_read(0, fld, 2) < 0) return 0;
        old_id = get_u16(fld + DF_OLD_ID);
    }
    return 0;
}

}  // namespace

void match_fields(bool by_id) {
    std::vector<uint32_t> src_fields = desc_fields(cst.src.obj);
    std::vector<bool> used(src_fields.size(), false);
    cst.pairs.clear();
    int joined = 0;
    for (uint32_t d : desc_fields(cst.dest.obj)) {
        uint32_t match = 0;
        for (size_t i = 0; i < src_fields.size() && !match; ++i) {
            uint32_t s = src_fields[i];
            // By name, the first 30 characters decide, and the first source field that fits is
            // taken.
            bool same = by_id ? get_u16(at(s) + FD_DICT_ID) == get_u16(at(d) + FD_DICT_ID)
                              : std::strncmp(field_name(s).c_str(), field_name(d).c_str(), 30) == 0;
            if (same) match = s;
        }
        // Old ids are followed only when no source field has the same id, so a direct match wins.
        if (!match && by_id) match = by_old_ids(d, src_fields);
        if (match) {
            for (size_t i = 0; i < src_fields.size(); ++i)
                if (src_fields[i] == match) used[i] = true;
            ++joined;
            if (occurs_of(d) < occurs_of(match))
                copy_print("         '%s' %s", field_name(d).c_str(), msg_text(14069));
        }
        // Unjoined destination fields are kept with a source of 0, which convert_record and
        // build_statement rely on to fill them.
        cst.pairs.push_back({d, match});
    }
    for (size_t i = 0; i < src_fields.size(); ++i)
        if (!used[i]) copy_print("         '%s' %s", field_name(src_fields[i]).c_str(), msg_text(14070));
    // With no field joined at all the object is given up; a single joined field is enough to go
    // on.
    if (joined == 0) {
        copy_print("%s", msg_text(14071));
        cst.object_fatal = true;
        raise_status(1);
    }
}

std::string copy_file_name(const unsigned char* obj) {
    use_copy_level();
    std::string name = obj_file_name(obj);
    // Relational objects give their SQL table name, which build_statement puts straight into its
    // text.
    if (is_relational(obj)) return sql_table_name(name.c_str());
    return name;
}

void close_side(copy_side& side) {
    if (!side.obj) return;
    use_copy_level();
    // Does nothing without an open handle, so a side may be closed again on a later error path.
    if (obj_state(side.obj)->handle >= 0) close_object(side.obj, 0);
}

bool open_copy_source() {
    unsigned char* obj = cst.src.obj;
    use_copy_level();
    // Closing first lets the same call serve to reopen the source and read it from the start.
    close_side(cst.src);
    if (cset.keyless_source && obj[OBJ_FILE_TYPE] == 'I') {
        // Changes the descriptor for good: with type 'D' the source no longer meets copy_records'
        // test for the single statement, nor the one for printing its record count.
        obj[OBJ_FILE_TYPE] = 'D';
        put_be24(obj + OBJ_KEYS, 0);
    }
    int flags = (cset.area_copy || cset.unload) ? 0x202 : 0x203;
    if (do_open(obj, 0, flags, 0, 1) != 0) {
        copy_print("%s %d - %s '%s'", msg_text(14055), iserrno, msg_text(14056), copy_file_name(obj).c_str());
        cst.object_fatal = true;
        raise_status(1);
        return false;
    }
    return true;
}

namespace {

// The Merge/Truncate question about an existing destination: 1 merge, 2 truncate, 0 cancel.
int ask_existing() {
    form_label labels[1] = {{1, 1, 0, 0, 0, 14031, nullptr}};
    menu_item buttons[3] = {};
    const int label[3] = {7, 14105, 14107}, help[3] = {14032, 14106, 14108};
    for (int i = 0; i < 3; ++i) {
        buttons[i].row = -1;
        buttons[i].label_msg = static_cast<uint32_t>(label[i]);
        buttons[i].help_msg = static_cast<uint32_t>(help[i]);
    }
    int rows = scr_max_rows() > 0 ? scr_max_rows() : 24;
    int choice = popup_menu(5, 50, (rows - 5) / 2, 15, "TVXTRANSFER", labels, 1, buttons, 3, 0, nullptr, 0);
    // Any choice but the first two counts as cancel; open_copy_dest then finds neither flag set
    // and refuses the destination.
    return choice == 1 ? 1 : choice == 2 ? 2 : 0;
}

}  // namespace

bool open_copy_dest() {
    unsigned char* obj = cst.dest.obj;
    use_copy_level();
    int create = 0x20 | (cset.area_copy ? 0 : 0x01) | (cst.dest.deferred ? 0x100 : 0);
    std::string file = copy_file_name(obj);
    // A trial open shows whether the destination exists. It leaves the object open on success, so
    // the branches below close it before they do anything else with it.
    bool exists = do_open(obj, 0, 0x202, 0, 1) == 0;
    int r = 0;
    if (exists) {
        if (!cset.truncate && !cset.merge && !cset.batch && !batch_mode) {
            int a = ask_existing();
            // The answer is stored in the run's settings, so later destinations are handled the
            // same way without a question.
            if (a == 1) cset.merge = true;
            if (a == 2) cset.truncate = true;
        }
        // Truncating means removing the destination and creating it anew. It comes before merge
        // when both are set, which regenerate_dest relies on.
        if (cset.truncate) {
            close_object(obj, 0);
            remove_object(obj);
            r = do_open(obj, 0, create, 0, 1);
        } else if (cset.merge) {
            close_object(obj, 0);
            // Opened without the create flags, so the 0x100 asked for by a deferred destination is
            // not passed here.
            r = do_open(obj, 0, 0, 0, 1);
        } else {
            copy_print("%s '%s' %s", msg_text(14063), file.c_str(), msg_text(14064));
            // A refusal closes both sides but does not set object_fatal, unlike a failed open
            // below.
            close_side(cst.src);
            close_object(obj, 0);
            return false;
        }
    } else {
        r = do_open(obj, 0, create, 0, 1);
    }
    if (r != 0) {
        copy_print("%s %d - %s '%s'", msg_text(14055), iserrno, msg_text(14065), file.c_str());
        close_side(cst.src);
        cst.object_fatal = true;
        raise_status(2);
        return false;
    }
    return true;
}
