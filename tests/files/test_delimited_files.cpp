// E and P files through their drivers: records converted to lines and back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/desc.h"
#include "files/desc_base.h"
#include "files/io.h"
#include "format/bigendian.h"
#include "foundation/iserrno.h"
#include "records/delim.h"
#include "tests/files/drivers_support.h"
#include "tests/support/support.h"

namespace {

enum : int { NAME = 0, QTY = 5, AMOUNT = 7, RECLEN = 11 };

struct item {
    std::string name;
    int qty;
    int cents;
};

std::string record_of(const item& it) {
    std::string r(RECLEN, '\0');
    memcpy(r.data(), (it.name + "     ").data(), 5);
    put_be16(r.data() + QTY, it.qty);
    put_be32(r.data() + AMOUNT, it.cents);
    return r;
}

struct items_file {
    dict_layout_field fields[3] = {
        {"name", 5, 'A', 1, 0, 0},
        {"qty", 0x2000 | (4 << 5), 'N', 1, 0, 0},
        {"amount", 0x2000 | 0x0400 | (6 << 5) | 2, 'N', 1, 0, 0},
    };
    desc_image img;
    const unsigned char* saved_base;
    explicit items_file(unsigned char type) : img(type, fields, 3) {
        img.p[OBJ_SEPARATOR] = '|';
        saved_base = op_table_base;
        op_table_base = data_base = img.p;
        cur_obj_desc = img.p;
    }
    ~items_file() {
        op_table_base = saved_base;
        data_base = nullptr;
        cur_obj_desc = nullptr;
    }
};

TEST(DelimitedFiles, GoldenLinesAndReadingBack) {
    struct {
        const char* golden;
        io_driver driver;
        unsigned char type;
        std::vector<item> items;
    } cases[] = {
        {"records.E", io_text_e, 'E', {{"Bolt", 12, 123450}, {"Nut", 0, -325}, {"", 7, 0}}},
        {"records.P", io_text_p, 'P', {{"Bolt", 12, 123450}, {"a\"b\"c", 0, -325}, {"", 7, 0}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.golden);
        items_file layout(c.type);
        ASSERT_EQ(get_be16(layout.img.p + OBJ_RECLEN), RECLEN);
        temp_dir dir;
        std::string path = (dir.path() / c.golden).string();
        int fd = call_path(c.driver, IO_OPEN, IOF_CREATE, path, RECLEN);
        ASSERT_GE(fd, 0);
        for (auto& it : c.items) {
            std::string r = record_of(it);
            ASSERT_EQ(call(c.driver, IO_WRITE, 0, fd, r.data(), RECLEN), 0);
        }
        EXPECT_EQ(read_file(path), read_file(std::string(TVX_TEST_DATA) + "/golden/" + c.golden));

        std::vector<std::string> want;
        for (auto& it : c.items) want.push_back(record_of(it));
        std::vector<std::string> got;
        char buf[RECLEN];
        for (int mode = IOF_FIRST; call(c.driver, IO_READ, mode, fd, buf, RECLEN) == 0; mode = IOF_NEXT)
            got.emplace_back(buf, RECLEN);
        EXPECT_EQ(got, want);
        got.clear();
        for (int mode = IOF_LAST; call(c.driver, IO_READ, mode, fd, buf, RECLEN) == 0; mode = IOF_PREV)
            got.emplace_back(buf, RECLEN);
        EXPECT_EQ(std::vector<std::string>(got.rbegin(), got.rend()), want);
        EXPECT_EQ(call(c.driver, IO_CLOSE, 0, fd, nullptr, RECLEN), 0);
    }
}

}  // namespace
