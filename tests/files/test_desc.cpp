// Descriptor images of system files and their key descriptions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/desc.h"
#include "files/desc_base.h"

namespace {

const char* name_at(unsigned char* image, uint32_t off) { return reinterpret_cast<const char*>(image + off); }

struct image_owner {
    unsigned char* p;
    ~image_owner() { free(p); }
};

TEST(Desc, ImageRecordsOffsetsAndLayoutWriteBack) {
    dict_layout_obj obj{"things", 'I', 'a', 0};
    dict_layout_field fields[] = {
        {"code", 3, 'A', 1, 0, 0},             // odd-sized text first
        {"count", 0x2000 | (4 << 5), 'N', 2, 0, 0},  // 2-byte unsigned binary, two elements
        {"amount", 0x2000 | 0x0400 | (6 << 5) | 2, 'N', 1, 0, 0},  // 4-byte signed binary
        {"ratio", 0x4000 | (10 << 5), 'N', 1, 0, 0},              // double
    };
    dict_layout_key keys[2] = {};
    keys[0].part[0] = {"code", 0};
    keys[0].part[1] = {"amount", 1};
    keys[0].flags = 0;  // unique
    keys[1].part[0] = {"ratio", 0};
    keys[1].flags = 1 | 4;  // duplicates, compressed

    const unsigned char* before = op_table_base;
    image_owner img{make_obj_desc("/data/things", &obj, fields, 4, keys, 2)};
    ASSERT_NE(img.p, nullptr);
    EXPECT_EQ(op_table_base, before);  // the base is restored

    // Record offsets are plain sums: 3, then 2 x 2, then 4, then 8.
    EXPECT_EQ(fields[0].rec_offset, 0);
    EXPECT_EQ(fields[1].rec_offset, 3);
    EXPECT_EQ(fields[2].rec_offset, 7);
    EXPECT_EQ(fields[3].rec_offset, 11);
    EXPECT_EQ(obj.reclen, 19);

    unsigned char* d = img.p;
    EXPECT_EQ(get_be16(d + OBJ_RECLEN), 19);
    EXPECT_EQ(get_be16(d + OBJ_FLAGS), 0x0010);
    EXPECT_EQ(d[OBJ_FILE_TYPE], 'I');
    EXPECT_EQ(d[OBJ_VERSION], 'a');
    EXPECT_STREQ(name_at(d, get_be24(d + OBJ_NAME)), "things");
    EXPECT_STREQ(name_at(d, get_be24(d + OBJ_FILE)), "/data/things");

    // Walk the members: each points at its field, the field back at it.
    int i = 0;
    for (uint32_t m = get_be24(d + OBJ_MEMBERS); m; m = get_be24(d + m + RECF_NEXT_OBJ), i++) {
        uint32_t fd = get_be24(d + m + RECF_FIELD);
        EXPECT_EQ(fd, fields[i].desc_offset);
        EXPECT_EQ(get_be24(d + fd + FD_MEMBERS), m);
        EXPECT_EQ(get_be16(d + m + RECF_POS), fields[i].rec_offset);
        EXPECT_STREQ(name_at(d, get_be24(d + fd + FD_NAME)), fields[i].name);
        EXPECT_EQ(get_be24(d + fd + FD_COLUMN), get_be24(d + fd + FD_NAME));
        EXPECT_EQ(get_be16(d + fd + FD_OCCURS), fields[i].occurs);
        EXPECT_EQ(get_be16(d + fd + FD_SIZEWORD) & 0xFFFF, fields[i].size);
        EXPECT_EQ(d[fd + FD_TYPE], fields[i].type);
        EXPECT_EQ(get_be16(d + fd + FD_DICT) & 0xFFFF, DICT_PROGRAM);
        EXPECT_EQ(get_be16(d + fd + FD_DOC_DICT) & 0xFFFF, DOC_DICT_NONE);
        // Even-sized records start on a multiple of four.
        EXPECT_EQ(m % 2, 0u);
    }
    EXPECT_EQ(i, 4);
    EXPECT_EQ(get_be16(d + fields[1].desc_offset + FD_ELEMENT), 2);
    EXPECT_EQ(get_be16(d + fields[2].desc_offset + FD_ELEMENT), 4);

    uint32_t k1 = get_be24(d + OBJ_KEYS);
    ASSERT_NE(k1, 0u);
    EXPECT_EQ(d[k1 + KEY_NUMBER], 1);
    EXPECT_EQ(get_be16(d + k1 + KEY_FLAGS), KEYF_UNIQUE);
    uint32_t k2 = get_be24(d + k1 + KEY_NEXT);
    EXPECT_EQ(d[k2 + KEY_NUMBER], 2);
    EXPECT_EQ(get_be16(d + k2 + KEY_FLAGS), KEYF_COMPRESS);

    keydesc* kd = make_keydesc(d);
    ASSERT_NE(kd, nullptr);
    EXPECT_EQ(kd[0].k_flags, 0);
    EXPECT_EQ(kd[0].k_nparts, 2);
    EXPECT_EQ(kd[0].k_part[0].kp_start, 0);
    EXPECT_EQ(kd[0].k_part[0].kp_leng, 3);
    EXPECT_EQ(kd[0].k_part[0].kp_type, 0);
    EXPECT_EQ(kd[0].k_part[1].kp_start, 7);
    EXPECT_EQ(kd[0].k_part[1].kp_leng, 4);
    EXPECT_EQ(kd[0].k_part[1].kp_type, 2 + 0x80);
    EXPECT_EQ(kd[1].k_flags, 1 + 0x0E);
    EXPECT_EQ(kd[1].k_part[0].kp_type, 3);
    EXPECT_EQ(kd[1].k_len, 0);
    EXPECT_EQ(kd[1].k_rootnode, 0);
    free(kd);
    EXPECT_EQ(op_table_base, before);
}

TEST(Desc, KeyPartTypes) {
    struct {
        int size, elem, type;
    } cases[] = {
        {0x4000 | (5 << 5), 4, 4},            // float
        {0x4000 | (10 << 5), 8, 3},           // double
        {0x2000 | 0x0400 | (3 << 5), 2, 1},   // signed 2-byte
        {0x2000 | 0x0400 | (8 << 5), 4, 2},   // signed 4-byte
        {0x2000 | 0x0400 | (12 << 5), 6, 0},  // signed 6-byte compares as characters
        {0x2000 | (4 << 5), 2, 0},            // unsigned binary compares as characters
        {0x1000 | (6 << 5), 6, 0},            // zoned
        {20, 20, 0},                          // text
    };
    for (auto& c : cases) EXPECT_EQ(key_part_type(c.size, c.elem), c.type) << std::hex << c.size;
}

TEST(Desc, FailuresReturnNull) {
    dict_layout_obj obj{"t", 'T', ' ', 0};
    dict_layout_field fields[] = {{"a", 4, 'A', 1, 0, 0}, {"b", 6, 'A', 1, 0, 0}};
    EXPECT_EQ(layout_field_index("b", fields, 2), 1);
    EXPECT_EQ(layout_field_index("c", fields, 2), -1);

    // No keys: an image, but no key descriptions.
    image_owner plain{make_obj_desc(nullptr, &obj, fields, 2, nullptr, 0)};
    ASSERT_NE(plain.p, nullptr);
    EXPECT_EQ(get_be24(plain.p + OBJ_FILE), 0u);
    EXPECT_EQ(make_keydesc(plain.p), nullptr);

    // A key part naming no field.
    dict_layout_key bad{};
    bad.part[0] = {"missing", 0};
    EXPECT_EQ(make_obj_desc(nullptr, &obj, fields, 2, &bad, 1), nullptr);

    // Sixteen keys are accepted, seventeen are not.
    dict_layout_key many[17] = {};
    for (auto& k : many) k.part[0] = {"a", 0};
    image_owner sixteen{make_obj_desc(nullptr, &obj, fields, 2, many, 16)};
    ASSERT_NE(sixteen.p, nullptr);
    keydesc* kd = make_keydesc(sixteen.p);
    EXPECT_NE(kd, nullptr);
    free(kd);
    image_owner seventeen{make_obj_desc(nullptr, &obj, fields, 2, many, 17)};
    ASSERT_NE(seventeen.p, nullptr);
    EXPECT_EQ(make_keydesc(seventeen.p), nullptr);
}

TEST(Desc, AllocAlignsEvenSizes) {
    dict_layout_obj obj{"t", 'T', ' ', 0};
    dict_layout_field f{"a", 4, 'A', 1, 0, 0};
    // Build an image and continue allocating in a fresh arena to see the alignment rule.
    image_owner img{make_obj_desc(nullptr, &obj, &f, 1, nullptr, 0)};
    ASSERT_NE(img.p, nullptr);
    const unsigned char* saved = op_table_base;
    int a = desc_alloc(3);   // odd: not aligned
    int b = desc_alloc(4);   // even: next multiple of four
    int c = desc_alloc(1);
    int d = desc_alloc(2);
    EXPECT_EQ(b % 4, 0);
    EXPECT_EQ(b, ((a + 3) + 3) / 4 * 4);
    EXPECT_EQ(c, b + 4);
    EXPECT_EQ(d % 4, 0);
    int s = desc_strsave("abc");
    EXPECT_STREQ(reinterpret_cast<const char*>(op_table_base + s), "abc");
    free(const_cast<unsigned char*>(op_table_base));
    op_table_base = saved;
        data_base = nullptr;
}

}  // namespace
