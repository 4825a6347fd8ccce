// Whether a table exists, by a keyed read of the database catalogue ("dba_tables": owner and
// table name). A catalogue that cannot be used once answers 1 for the rest of the process.
#include "files/desc.h"
#include "files/io.h"
#include "files/rdbms_slot.h"
#include "foundation/iserrno.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool unusable = false;
unsigned char* image = nullptr;
dict_layout_obj obj = {"dba_tables", 'I', 0, 0};
dict_layout_field fields[] = {
    {"owner", 30, 'A', 1, 0, 0},
    {"table_name", 30, 'A', 1, 0, 0},
};
const dict_layout_key keys[] = {{{{"owner", 0}, {"table_name", 0}}, 0}};

void put_padded(unsigned char* to, const std::string& text, int width) {
    std::memset(to, ' ', width);
    for (int i = 0; i < width && i < static_cast<int>(text.size()); ++i)
        to[i] = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(text[i])));
}

}  // namespace

int rdbms_table_exists(const char* table) {
    if (rdbms_session_open(false) != 0 || unusable) return 1;
    if (rdbms_catalogue < 0) {
        if (!image) {
            image = make_obj_desc("/dba_tables", &obj, fields, 2, keys, 1);
            if (!image || obj.reclen > 100) {
                unusable = true;
                return 1;
            }
        }
        int keep = iserrno;
        int h = io_dispatch(IO_OPEN, IOF_NO_ROWID | IOF_LOCAL, 0, const_cast<char*>("/dba_tables"),
                            0, nullptr, 0, image);
        iserrno = keep;
        if (h < 0) {
            unusable = true;
            return 1;
        }
        rdbms_catalogue = h;
    }
    std::string name = table ? table : "";
    size_t dot = name.find('.');
    if (dot == std::string::npos) return 1;
    unsigned char record[100] = {};
    put_padded(record + fields[0].rec_offset, name.substr(0, dot), 30);
    put_padded(record + fields[1].rec_offset, name.substr(dot + 1), 30);
    int keep = iserrno;
    int r = io_dispatch(IO_READ, IOF_LOCAL, rdbms_catalogue, record, 0, nullptr, 1, image);
    iserrno = keep;
    return r == 0 ? 0 : -1;
}
