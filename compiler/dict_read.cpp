// Field records by name and documentation lines, read from the open dictionaries.
#include "compiler/dict_read.h"

#include <cctype>
#include <cstring>
#include <string>

#include "files/dict.h"
#include "format/bigendian.h"

namespace {

// A name counts to 30 bytes at most; text buffers add one byte for the terminator.
constexpr int NAME_SIZE = 30;

// The one record kept. These four variables change together and count only while last_valid is
// true; a failed look-up is kept too, as last_dict -1.
unsigned char last_rec[DICT_FIELD_BUF];
char last_name[NAME_SIZE + 1] = "";
int last_dict = -1;
bool last_valid = false;

}  // namespace

void (*dict_name_form)(char* name) = nullptr;

int dict_read_forms(const char* name, const std::function<int(const char*)>& read) {
    int r = read(name);
    if (r >= 0 || !dict_name_form) return r;
    // Zeroed and one byte longer than the copy, so a name of 30 or more characters still ends in a
    // null.
    char form[NAME_SIZE + 1] = {};
    std::strncpy(form, name, NAME_SIZE);
    dict_name_form(form);
    // A form equal to the name is not read again; r then keeps the first answer.
    if (std::strcmp(form, name) != 0 && (r = read(form)) >= 0) return r;
    std::string upper = form;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != form) r = read(upper.c_str());
    return r;
}

int dict_field_named(const char* name, unsigned char* rec) {
    if (!last_valid || std::strncmp(last_name, name, NAME_SIZE) != 0) {
        // Each form tried starts from a zeroed record with that form as its key, so nothing of a
        // failed attempt stays in it. last_name below keeps the caller's spelling instead, so the
        // same spelling hits next time.
        last_dict = dict_read_forms(name, [](const char* form) {
            std::memset(last_rec, 0, sizeof last_rec);
            std::memcpy(last_rec + DF_NAME, form, strnlen(form, NAME_SIZE));
            return dict_field_read(-1, last_rec, 1);
        });
        size_t len = strnlen(name, NAME_SIZE);
        std::memcpy(last_name, name, len);
        last_name[len] = 0;
        last_valid = true;
    }
    // Copied even when the answer is -1; rec then holds what the last failed attempt left.
    std::memcpy(rec, last_rec, DICT_FIELD_BUF);
    return last_dict;
}

std::string dict_field_form(const char* name) {
    unsigned char rec[DICT_FIELD_BUF];
    if (dict_field_named(name, rec) < 0) return {};
    return std::string(reinterpret_cast<const char*>(rec + DF_NAME), strnlen(reinterpret_cast<const char*>(rec + DF_NAME), NAME_SIZE));
}

int dict_doc_text(int dict, int type, uint16_t field_id, char* text) {
    unsigned char doc[DICT_DOC_LEN];
    // Emptied first, so a failed read leaves an empty string.
    text[0] = 0;
    if (dict_doc_line_read(dict, static_cast<uint16_t>(type), field_id, 0, doc) < 0) return -1;
    std::memcpy(text, doc + DD_LINE, 80);
    text[80] = 0;
    return 0;
}

void reset_dict_reads() {
    last_valid = false;
    last_dict = -1;
    last_name[0] = 0;
}
