// The reader's dictionary interface over the dictionaries opened with open_dictionaries.
#include <cstring>

#include "files/dict.h"
#include "format/bigendian.h"
#include "tools/enq/dictionary.h"

namespace {

// A shorter name is padded with zero bytes; one of 30 characters or more fills the field with no
// terminator, so it must be read back by length, as name_of does.
void put_name(unsigned char* rec, const char* name) {
    std::memset(rec, 0, 30);
    std::strncpy(reinterpret_cast<char*>(rec), name, 30);
}

// Stops at the first zero byte or blank, or after 30 bytes when the name fills the field.
std::string name_of(const unsigned char* rec) {
    size_t n = 0;
    while (n < 30 && rec[n] && rec[n] != ' ') ++n;
    return std::string(reinterpret_cast<const char*>(rec), n);
}

int object_dict(const char* object) {
    unsigned char rec[DICT_OBJECT_LEN] = {};
    put_name(rec + DO_NAME, object);
    int d = dict_object_read(-1, rec, 1);
    return d < 0 ? -1 : d;
}

bool field(int dict, const char* name, enq_field_info* out) {
    unsigned char rec[DICT_FIELD_BUF] = {};
    put_name(rec + DF_NAME, name);
    if (dict_field_read(dict, rec, 1) < 0) return false;
    // The stored count is signed: 0xFFFF reads as -1 and, like 0, is reported as 1.
    int occurs = static_cast<int16_t>(get_be16(rec + DF_OCCURS));
    out->occurs = occurs > 0 ? occurs : 1;
    out->type = static_cast<char>(rec[DF_TYPE]);
    out->size = static_cast<uint16_t>(get_be16(rec + DF_DESC));
    return true;
}

int object_fields(int dict, const char* object, std::vector<std::string>* names) {
    unsigned char obj[DICT_OBJECT_LEN] = {};
    put_name(obj + DO_NAME, object);
    int d = dict_object_read(dict, obj, 1);
    // The reads below use d, the dictionary that answered, because dict itself may be -1.
    if (d < 0) return -1;
    int id = static_cast<int16_t>(get_be16(obj + DO_ID));
    unsigned char member[DICT_RECORD_LEN] = {};
    put_be16(member + DR_OBJ_ID, id);
    put_be16(member + DR_OFFSET, 0);
    if (dict_record_start(d, member, 1) < 0) return 0;
    while (dict_record_next(d, member, 1) >= 0) {
        // A record with another id ends the list. Names are appended as they are read, so on -2
        // the vector still holds the fields found before the failure.
        if (static_cast<int16_t>(get_be16(member + DR_OBJ_ID)) != id) break;
        unsigned char fld[DICT_FIELD_BUF] = {};
        put_be16(fld + DF_ID, get_be16(member + DR_FLD_ID));
        if (dict_field_read(d, fld, 2) < 0) return -2;
        names->push_back(name_of(fld + DF_NAME));
    }
    return 0;
}

const enq_dictionary files_dictionary = {object_dict, field, object_fields};

}  // namespace

const enq_dictionary* enq_files_dictionary() { return &files_dictionary; }
