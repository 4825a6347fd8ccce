// Builds an object's descriptor image from its dictionary records: the obj_desc, a fld_desc
// and rec_fld per record member, and the key nodes of indexed objects.
#include "files/rec_desc.h"

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/dict.h"
#include "foundation/value.h"

#include <cstring>
#include <string>

namespace {

unsigned char* img() { return desc_arena(); }


// A text field of a dictionary record as a C string (up to n bytes, ending at a NUL).
std::string text_of(const unsigned char* p, int n) {
    int len = 0;
    while (len < n && p[len]) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

bool blank(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != '\0') return false;
    return true;
}

// The definition of the member's field: read by id in the object's dictionary, replaced by the
// same-named field of a dictionary searched before it, which must agree in size, type and
// occurs. The index of the dictionary that supplied it, or -1.
int field_definition(int obj_dict, int fld_id, unsigned char* fld) {
    std::memset(fld, 0, DICT_FIELD_BUF);
    put_be16(fld + DF_ID, fld_id);
    if (dict_field_read(obj_dict, fld, 2) < 0) return -1;
    for (int i = 0; i < obj_dict; ++i) {
        unsigned char other[DICT_FIELD_BUF] = {};
        std::memcpy(other + DF_NAME, fld + DF_NAME, 30);
        if (dict_field_read(i, other, 1) < 0) continue;
        if (get_u16(other + DF_DESC) != get_u16(fld + DF_DESC) || other[DF_TYPE] != fld[DF_TYPE] ||
            get_u16(other + DF_OCCURS) != get_u16(fld + DF_OCCURS))
            return -1;
        std::memcpy(fld, other, DICT_FIELD_BUF);
        return i;
    }
    return obj_dict;
}

// Adds one member: its fld_desc and rec_fld, linked after prev (0: from the obj_desc). The
// rec_fld's offset, or -1.
int add_member(int obj_dict, const unsigned char* member, int prev) {
    unsigned char fld[DICT_FIELD_BUF];
    int member_id = get_u16(member + DR_FLD_ID);
    int from = field_definition(obj_dict, member_id, fld);
    if (from < 0) return -1;
    uint16_t size = get_u16(fld + DF_DESC);
    int occurs = get_u16(fld + DF_OCCURS);
    if (fld_size_bytes(size) != get_u16(fld + DF_SIZE) || occurs < 1 || occurs > 32767) return -1;

    int fd = desc_alloc(FD_SIZE);
    if (fd < 0) return -1;
    std::string name = text_of(fld + DF_NAME, 30);
    int name_at = desc_strsave(name.c_str());
    if (name_at < 0) return -1;
    int column_at = 0;
    if (!blank(fld + DF_COL_NAME, 16)) {
        std::string column = text_of(fld + DF_COL_NAME, 16);
        while (!column.empty() && column.back() == ' ') column.pop_back();
        if (column == name.substr(0, 16)) {
            column_at = name_at;
        } else {
            column_at = desc_strsave(column.c_str());
            if (column_at < 0) return -1;
        }
    }
    // The member's own field id in FD_DOC_DICT until the keys have found their fields (then the
    // dictionary).
    fld_desc_from_dict(img() + fd, fld, name_at, occurs, column_at, from, member_id);

    int rf = desc_alloc(RECF_SIZE);
    if (rf < 0) return -1;
    put_be24(img() + (prev ? prev + RECF_NEXT_OBJ : OBJ_MEMBERS), rf);
    put_be24(img() + rf + RECF_FIELD, fd);
    put_be16(img() + rf + RECF_POS, get_u16(member + DR_OFFSET));
    put_be24(img() + fd + FD_MEMBERS, rf);
    return rf;
}

// The fld_desc of the member whose dictionary field id is fld_id, or 0.
uint32_t member_field(int fld_id) {
    for (uint32_t m = get_be24(img() + OBJ_MEMBERS); m; m = get_be24(img() + m + RECF_NEXT_OBJ)) {
        uint32_t fd = get_be24(img() + m + RECF_FIELD);
        if (get_u16(img() + fd + FD_DOC_DICT) == fld_id) return fd;
    }
    return 0;
}

// The key nodes from the object's dict_key records: 0, or -1.
int add_keys(int obj_dict, int obj_id) {
    int prev = 0;
    for (int index_no = 1;; ++index_no) {
        unsigned char key[DICT_KEY_LEN] = {};
        put_be16(key + DK_OBJ_ID, obj_id);
        put_be16(key + DK_INDEX_NO, index_no);
        if (dict_key_read(obj_dict, key, 1) < 0) return index_no == 1 ? -1 : 0;
        int kd = desc_alloc(KEY_SIZE);
        if (kd < 0) return -1;
        put_be24(img() + (prev ? prev + KEY_NEXT : OBJ_KEYS), kd);
        prev = kd;
        int kf = get_u16(key + DK_FLAGS);
        img()[kd + KEY_NUMBER] = static_cast<unsigned char>(index_no);
        put_be16(img() + kd + KEY_FLAGS, ((kf & 1) ? 0 : KEYF_UNIQUE) | (kf & KEYF_DB_ONLY) | (kf & KEYF_COMPRESS));
        int parts = get_u16(key + DK_NUM_FIELDS);
        if (parts > MAX_KEY_PARTS) return -1;
        int prev_part = 0;
        for (int j = 0; j < parts; ++j) {
            uint32_t fd = member_field(get_u16(key + DK_FLD_ID + 2 * j));
            if (!fd) return -1;
            int kp = desc_alloc(KPART_SIZE);
            if (kp < 0) return -1;
            put_be24(img() + (prev_part ? prev_part + KPART_NEXT : kd + KEY_PARTS), kp);
            prev_part = kp;
            put_be24(img() + kp + KPART_FIELD, fd);
            put_be16(img() + kp + KPART_FLAGS, key[DK_DESC_FLAG + j] == 'Y' ? KPARTF_DESCENDING : 0);
        }
    }
}

unsigned char* build(const char* object_name) {
    unsigned char obj[DICT_OBJECT_LEN] = {};
    std::strncpy(reinterpret_cast<char*>(obj + DO_NAME), object_name, 30);
    int obj_dict = dict_object_read(-1, obj, 1);
    if (obj_dict < 0) return nullptr;
    int obj_id = get_u16(obj + DO_ID);

    if (desc_alloc(OBJ_SIZE) != 0) return nullptr;
    int name_at = desc_strsave(object_name);
    int file_at = name_at < 0 ? -1 : desc_strsave(text_of(obj + DO_FILE, 40).c_str());
    if (file_at < 0) return nullptr;
    unsigned char* od = img();
    put_be24(od + OBJ_NAME, name_at);
    put_be24(od + OBJ_FILE, file_at);
    put_be16(od + OBJ_FLAGS, OBJF_DEFINED);
    put_be16(od + OBJ_RECLEN, get_u16(obj + DO_RECSIZE));
    put_be16(od + OBJ_DICT_ID, obj_id);
    put_be16(od + OBJ_DICT, obj_dict);
    int type = obj[DO_TYPE];
    od[OBJ_FILE_TYPE] = static_cast<unsigned char>(type);
    od[OBJ_VERSION] = obj[DO_VERSION];
    if (type == 'E') od[OBJ_SEPARATOR] = obj[DO_SEP];
    if (obj[DO_FILLER1] == 'Y') od[OBJ_ISAM_OPTION] = 1;

    unsigned char member[DICT_RECORD_LEN] = {};
    put_be16(member + DR_OBJ_ID, obj_id);
    int prev = 0;
    if (dict_record_start(obj_dict, member, 1) >= 0) {
        while (dict_record_next(obj_dict, member, 1) >= 0 && get_u16(member + DR_OBJ_ID) == obj_id) {
            prev = add_member(obj_dict, member, prev);
            if (prev < 0) return nullptr;
        }
    }
    if ((type == 'I' || type == 'M') && add_keys(obj_dict, obj_id) != 0) return nullptr;

    for (uint32_t m = get_be24(img() + OBJ_MEMBERS); m; m = get_be24(img() + m + RECF_NEXT_OBJ)) {
        unsigned char* fd = img() + get_be24(img() + m + RECF_FIELD);
        std::memcpy(fd + FD_DOC_DICT, fd + FD_DICT, 2);
    }
    return desc_arena_take();
}

}  // namespace

void fld_desc_from_dict(unsigned char* fd, const unsigned char* fld, uint32_t name_at, int occurs, uint32_t column_at,
                        uint16_t dict, uint16_t doc_dict) {
    uint16_t size = get_u16(fld + DF_DESC);
    put_be24(fd + FD_NAME, name_at);
    put_be16(fd + FD_OCCURS, occurs);
    put_be16(fd + FD_SIZEWORD, size);
    put_be16(fd + FD_ELEMENT, fld_size_bytes(size));
    fd[FD_TYPE] = fld[DF_TYPE];
    put_be16(fd + FD_DICT_ID, get_u16(fld + DF_ID));
    put_be24(fd + FD_COLUMN, column_at);
    put_be16(fd + FD_DICT, dict);
    put_be16(fd + FD_DOC_DICT, doc_dict);
}

unsigned char* build_rec_desc(const char* object_name) {
    // The dictionary reads switch the bases for each driver call; the caller's pair is kept
    // here and put back on every exit.
    const unsigned char* saved_ops = op_table_base;
    unsigned char* saved_data = data_base;
    desc_arena_reset();
    unsigned char* image = build(object_name);
    if (!image) desc_arena_free();
    op_table_base = saved_ops;
    data_base = saved_data;
    return image;
}
