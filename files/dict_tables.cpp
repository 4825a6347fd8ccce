// The layouts of the dictionary tables and their descriptor images, built once per process.
#include "files/dict_tables.h"

#include "foundation/hooks.h"
#include "screen/msg.h"

#include <cstdlib>

namespace {

constexpr uint16_t U2 = 0x2080;  // 2-byte big-endian unsigned integer
constexpr uint16_t D1 = 0x2020;  // 2-byte integer of one digit
constexpr uint16_t TM = 0x2100;  // 4-byte time

// Indexed by table number, as are layouts and dict_tables, so the rows of all three must follow
// the order of the DT_ values.
dict_layout_obj objects[DT_COUNT] = {
    {"dict_object", 'I', '4', 0},  {"dict_field", 'I', '4', 0},   {"dict_record", 'I', '4', 0},
    {"dict_key", 'I', '4', 0},     {"dict_obj_rel", 'I', '4', 0}, {"dict_prog_rel", 'I', '4', 0},
    {"dict_prog_obj", 'I', '4', 0}, {"dict_documentation", 'I', '4', 0},
};

// The sizes add up to 144 bytes: 126 up to and including obj_group, four single characters, then
// 2, 4 and 8 for date, time and user. A change here must be matched by DICT_OBJECT_LEN, the length
// given to the driver.
dict_layout_field object_fields[] = {
    {"obj_name", 0x001e, 'S', 1, 0, 0},  {"obj_id", U2, 'N', 1, 0, 0},
    {"obj_old_id", U2, 'N', 1, 0, 0},    {"obj_doc", 0x0028, 'S', 1, 0, 0},
    {"obj_recsize", U2, 'N', 1, 0, 0},   {"obj_sec", D1, 'N', 1, 0, 0},
    {"obj_file", 0x0028, 'S', 1, 0, 0},  {"obj_group", 0x0008, 'S', 1, 0, 0},
    {"obj_version", 0x0001, 'S', 1, 0, 0}, {"obj_type", 0x0001, 'S', 1, 0, 0},
    {"obj_sep", 0x0001, 'S', 1, 0, 0},   {"obj_filler1", 0x0001, 'S', 1, 0, 0},
    {"obj_date", U2, 'D', 1, 0, 0},      {"obj_time", TM, 'T', 1, 0, 0},
    {"obj_user", 0x0008, 'S', 1, 0, 0},
};
// The k argument of the access functions counts these rows from 1: k = 1 is by name, k = 2 by id.
// Inserting or reordering rows changes what existing callers select.
const dict_layout_key object_keys[] = {
    {{{"obj_name", 0}}, 0},
    {{{"obj_id", 1}}, 0},
};

// These sizes add up to 118 bytes; the length handed to the driver for this table is
// DICT_FIELD_BUF.
dict_layout_field field_fields[] = {
    {"fld_name", 0x001e, 'S', 1, 0, 0},  {"fld_id", U2, 'N', 1, 0, 0},
    {"fld_old_id", U2, 'N', 1, 0, 0},    {"fld_like_id", U2, 'N', 1, 0, 0},
    {"fld_size", U2, 'N', 1, 0, 0},      {"fld_desc", U2, 'N', 1, 0, 0},
    {"fld_type", 0x0001, 'S', 1, 0, 0},  {"fld_filler1", 0x0001, 'S', 1, 0, 0},
    {"fld_sec", D1, 'N', 1, 0, 0},       {"fld_occurs", U2, 'N', 1, 0, 0},
    {"fld_doc", 0x0028, 'S', 1, 0, 0},   {"fld_col_name", 0x0010, 'S', 1, 0, 0},
    {"fld_flags", U2, 'N', 1, 0, 0},     {"fld_date", U2, 'D', 1, 0, 0},
    {"fld_time", TM, 'T', 1, 0, 0},      {"fld_user", 0x0008, 'S', 1, 0, 0},
};
const dict_layout_key field_keys[] = {
    {{{"fld_name", 0}}, 0},
    {{{"fld_id", 1}}, 0},
    {{{"fld_like_id", 0}}, 1},
};

dict_layout_field record_fields[] = {
    {"obj_id", U2, 'N', 1, 0, 0}, {"fld_id", U2, 'N', 1, 0, 0}, {"rec_offset", U2, 'N', 1, 0, 0},
};
// Key 1 lists the fields of one object in the order of their offsets; key 2 goes the other way,
// from a field to the objects that contain it.
const dict_layout_key record_keys[] = {
    {{{"obj_id", 0}, {"rec_offset", 0}}, 0},
    {{{"fld_id", 0}, {"obj_id", 0}}, 0},
};

// The last two entries are arrays of eight, so one index has room for at most eight fields. The
// record takes 8 + 16 + 8 = 32 bytes.
dict_layout_field key_fields[] = {
    {"obj_id", U2, 'N', 1, 0, 0},     {"index_no", U2, 'N', 1, 0, 0},
    {"key_flags", U2, 'N', 1, 0, 0},  {"num_fields", U2, 'N', 1, 0, 0},
    {"k_fld_id", U2, 'N', 8, 0, 0},   {"k_desc_flag", 0x0001, 'A', 8, 0, 0},
};
const dict_layout_key key_keys[] = {
    {{{"obj_id", 0}, {"index_no", 0}}, 0},
    {{{"obj_id", 0}}, 1},
};

dict_layout_field obj_rel_fields[] = {
    {"obj_id", U2, 'N', 1, 0, 0},          {"to_obj_id", U2, 'N', 1, 0, 0},
    {"from_relation", 0x0001, 'A', 1, 0, 0}, {"to_relation", 0x0001, 'A', 1, 0, 0},
    {"from_index_no", U2, 'N', 1, 0, 0},   {"to_index_no", U2, 'N', 1, 0, 0},
};
const dict_layout_key obj_rel_keys[] = {
    {{{"obj_id", 0}}, 1},
};

dict_layout_field prog_rel_fields[] = {
    {"prog_name", 0x000a, 'A', 1, 0, 0}, {"sys_name", 0x000e, 'A', 1, 0, 0},
    {"prog_id", U2, 'N', 1, 0, 0},
};
// Key 1 puts sys_name before prog_name although the record stores them the other way round, so the
// programs of one system lie together.
const dict_layout_key prog_rel_keys[] = {
    {{{"sys_name", 0}, {"prog_name", 0}}, 0},
    {{{"prog_id", 0}}, 0},
};

dict_layout_field prog_obj_fields[] = {
    {"prog_id", U2, 'N', 1, 0, 0}, {"obj_id", U2, 'N', 1, 0, 0}, {"prog_flags", U2, 'N', 1, 0, 0},
};
// Key 1 finds the objects of a program, key 2 the programs that use an object.
const dict_layout_key prog_obj_keys[] = {
    {{{"prog_id", 0}, {"obj_id", 0}}, 0},
    {{{"obj_id", 0}}, 1},
};

dict_layout_field doc_fields[] = {
    {"doc_type", D1, 'N', 1, 0, 0},     {"doc_id", U2, 'N', 1, 0, 0},
    {"doc_line_no", U2, 'N', 1, 0, 0},  {"doc_line", 0x0050, 'S', 1, 0, 0},
};
// Because the line number is the last part, a scan that starts at a type and id meets that item's
// lines in sequence. dict_doc_line_read fills all three parts.
const dict_layout_key doc_keys[] = {
    {{{"doc_type", 0}, {"doc_id", 0}, {"doc_line_no", 0}}, 0},
};

struct layout {
    dict_layout_field* fields;
    int field_count;
    const dict_layout_key* keys;
    int key_count;
};
// Taking the arrays by reference lets the compiler deduce both counts, so a row added to a field
// or key array is counted without any other edit.
template <size_t F, size_t K>
constexpr layout layout_of(dict_layout_field (&f)[F], const dict_layout_key (&k)[K]) {
    return {f, int(F), k, int(K)};
}
const layout layouts[DT_COUNT] = {
    layout_of(object_fields, object_keys),     layout_of(field_fields, field_keys),
    layout_of(record_fields, record_keys),     layout_of(key_fields, key_keys),
    layout_of(obj_rel_fields, obj_rel_keys),   layout_of(prog_rel_fields, prog_rel_keys),
    layout_of(prog_obj_fields, prog_obj_keys), layout_of(doc_fields, doc_keys),
};

// One image and one key description per table serve all dictionaries. They stay null until first
// use and are then kept for the life of the process.
unsigned char* images[DT_COUNT];
keydesc* key_descs[DT_COUNT];

dict_layout_obj version_obj{"dict_version", 'T', ' ', 0};
dict_layout_field version_fields[] = {{"version", 19, 'A', 1, 0, 0}};
unsigned char* version_image;

// Every buffer has the size of an object record, so no table's record may be longer than
// DICT_OBJECT_LEN; a longer one would run into the next table's buffer.
unsigned char default_buffers[DT_COUNT][DICT_OBJECT_LEN];

[[noreturn]] void define_failed(const char* file_name) {
    msg_printf("Internal error defining '%s'", file_name);
    tidy_up(-1);
}

}  // namespace

// The version character is not part of letters; open_dict appends it when it forms the file name.
const dict_table_def dict_tables[DT_COUNT] = {
    {"O", DICT_MASK_OBJECT, DICT_OBJECT_LEN},     {"F", DICT_MASK_FIELD, DICT_FIELD_BUF},
    {"R", DICT_MASK_RECORD, DICT_RECORD_LEN},     {"K", DICT_MASK_KEY, DICT_KEY_LEN},
    {"OR", DICT_MASK_OBJ_REL, DICT_OBJ_REL_LEN},  {"PR", DICT_MASK_PROG_REL, DICT_PROG_REL_LEN},
    {"PO", DICT_MASK_PROG_OBJ, DICT_PROG_OBJ_LEN}, {"D", DICT_MASK_DOC, DICT_DOC_LEN},
};

unsigned char* dict_table_image(int t, const char* file_name) {
    if (!images[t]) {
        const layout& l = layouts[t];
        unsigned char* image = make_obj_desc(file_name, &objects[t], l.fields, l.field_count, l.keys,
                                             l.key_count);
        // The key descriptions are derived from the finished image. Both pointers are stored only
        // when both steps succeed, so a non-null image guarantees non-null keys.
        keydesc* keys = image ? make_keydesc(image) : nullptr;
        if (!keys) {
            // Reached with a null image too, if the first step failed; free accepts that.
            free(image);
            define_failed(file_name);
        }
        images[t] = image;
        key_descs[t] = keys;
    }
    return images[t];
}

// Null until dict_table_image has been called for the table, so callers must fetch the image
// first.
keydesc* dict_table_keys(int t) { return key_descs[t]; }
// Comes from the static layout and is valid before the image exists.
int dict_table_key_count(int t) { return layouts[t].key_count; }
unsigned char* dict_default_buffer(int t) { return default_buffers[t]; }

unsigned char* dict_version_image(const char* file_name) {
    if (!version_image) {
        // The version file is plain text read in sequence, so its image has one field and no keys.
        version_image = make_obj_desc(file_name, &version_obj, version_fields, 1, nullptr, 0);
        if (!version_image) define_failed(file_name);
    }
    return version_image;
}
