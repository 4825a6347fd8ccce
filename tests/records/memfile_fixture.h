// A memory file of 20-byte records: id (4-byte binary, key 1, unique unless asked otherwise)
// at 0, name (10 characters, key 2, duplicates) at 4; work files go to a private TEMP folder.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/io.h"
#include "format/bigendian.h"
#include "foundation/iserrno.h"
#include "foundation/op_image.h"
#include "records/memfile.h"
#include "tests/records/desc_image.h"
#include "tests/support/support.h"

inline std::string rec(int id, const std::string& name) {
    std::string r(20, '\0');
    put_be32(r.data(), id);
    std::string padded = name;
    padded.resize(10, ' ');
    std::memcpy(r.data() + 4, padded.data(), 10);
    return r;
}

inline int rec_id(const std::string& r) { return get_be32(r.data()); }

class memfile_test : public ::testing::Test {
protected:
    temp_dir tmp;
    scoped_env temp_env{"TEMP", tmp.str().c_str()};
    desc_image desc = make_desc(1);

    static desc_image make_desc(int id_flags, int length = 20) {
        desc_image d(length);
        uint32_t id = d.int32(0);
        uint32_t name = d.text(4, 10);
        d.key(1, id_flags, {{id, false}});
        d.key(2, 0, {{name, false}});
        return d;
    }

    void SetUp() override {
        reset_hooks();
        iserrno = 0;
        op_table_base = desc.base();
    }
    void TearDown() override { memfile_close_all(1); }
    // A layout of record_length bytes keyed (key 1) on a text field of text_length at its start.
    static desc_image text_keyed(int record_length, int text_length) {
        desc_image d(record_length);
        uint32_t f = d.text(0, text_length);
        d.key(1, 0, {{f, false}});
        return d;
    }
    // Opens file name with the flags in layout d, which becomes the current table.
    int open_in(desc_image& d, const char* name, int flags = 0) {
        op_table_base = d.base();
        return call(IO_OPEN, flags, 0, const_cast<char*>(name), 0, 0, d.obj());
    }
    // The fixture's file with duplicate ids allowed on key 1.
    void allow_duplicate_ids() {
        desc = make_desc(0);
        op_table_base = desc.base();
    }

    int call(int op, int flags, int handle, void* buf, int len, int key_no, unsigned char* d = nullptr) {
        return memfile_call(op, flags, handle, buf, len, nullptr, key_no, d, 0);
    }
    int create(const char* name) { return call(IO_OPEN, IOF_CREATE, 0, const_cast<char*>(name), 0, 0, desc.obj()); }
    int open(const char* name) { return call(IO_OPEN, 0, 0, const_cast<char*>(name), 0, 0, desc.obj()); }
    int write(int h, int id, const std::string& name) {
        std::string r = rec(id, name);
        return call(IO_WRITE, 0, h, r.data(), 20, 0);
    }
    // Reads with the flags on the key; the record's id, or -1 with iserrno.
    int read(int h, int flags, int key_no = 1, std::string key = std::string(20, '\0')) {
        std::string buf = key;
        if (call(IO_READ, flags, h, buf.data(), 20, key_no) < 0) return -1;
        last = buf;
        return rec_id(buf);
    }
    int start(int h, int flags, int key_no, const std::string& key) {
        std::string buf = key;
        return call(IO_POSITION, flags, h, buf.data(), 20, key_no);
    }
    // Every id in order on the key, reading with next from the start.
    std::vector<int> ids(int h, int key_no) {
        std::vector<int> out;
        if (start(h, IOF_FIRST, key_no, rec(0, "")) < 0) {
            EXPECT_EQ(iserrno, ISE_END);
            return out;
        }
        for (int id; (id = read(h, IOF_NEXT, key_no)) != -1;) out.push_back(id);
        EXPECT_EQ(iserrno, ISE_END);
        return out;
    }
    // Byte 11 of each record of a file of 12-byte records, in order on key 1.
    std::vector<int> tags_in_key_order(int h) {
        std::vector<int> got;
        std::string buf(12, '\0');
        EXPECT_EQ(call(IO_POSITION, IOF_FIRST, h, buf.data(), 12, 1), 0);
        while (call(IO_READ, IOF_NEXT, h, buf.data(), 12, 1) == 0) got.push_back(buf[11]);
        return got;
    }
    std::string last;
};
