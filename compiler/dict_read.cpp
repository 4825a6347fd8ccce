// Field records by name and documentation lines, read from the open dictionaries.
#include "compiler/dict_read.h"

#include <cstring>

#include "files/dict.h"
#include "format/bigendian.h"

namespace {

constexpr int NAME_SIZE = 30;

unsigned char last_rec[DICT_FIELD_BUF];
char last_name[NAME_SIZE + 1] = "";
int last_dict = -1;
bool last_valid = false;

}  // namespace

int dict_field_named(const char* name, unsigned char* rec) {
    if (!last_valid || std::strncmp(last_name, name, NAME_SIZE) != 0) {
        std::memset(last_rec, 0, sizeof last_rec);
        size_t len = std::strlen(name);
        if (len > NAME_SIZE) len = NAME_SIZE;
        std::memcpy(last_rec + DF_NAME, name, len);
        last_dict = dict_field_read(-1, last_rec, 1);
        std::memcpy(last_name, name, len);
        last_name[len] = 0;
        last_valid = true;
    }
    std::memcpy(rec, last_rec, DICT_FIELD_BUF);
    return last_dict;
}

int dict_doc_text(int dict, int type, uint16_t field_id, char* text) {
    unsigned char doc[DICT_DOC_LEN] = {};
    put_be16(doc + DD_TYPE, static_cast<uint16_t>(type));
    put_be16(doc + DD_ID, field_id);
    put_be16(doc + DD_LINE_NO, 0);
    text[0] = 0;
    if (dict_documentation_read(dict, doc, 1) < 0) return -1;
    std::memcpy(text, doc + DD_LINE, 80);
    text[80] = 0;
    return 0;
}

void reset_dict_reads() {
    last_valid = false;
    last_dict = -1;
    last_name[0] = 0;
}
