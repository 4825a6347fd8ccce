// Descriptor images built from the dictionary: a golden image of an indexed object with keys
// and a repeated field, the definitions taken from a higher-priority dictionary, and the
// definitions that are refused.
#include "format/op_layout.h"
#include "tests/files/dict_support.h"
#include "files/rec_desc.h"

#include <fstream>

namespace {

// The tests below count on an element size of 4 for this size word: three occurrences fill bytes 4
// to 15 of the order line, and item follows at 16.
const uint16_t QTY = fld_number_size(FLD_BINARY, 7, 0, true);

// Base dictionary of the tests in this file; each changes its own copy. Ids tie it together:
// members are object, field and offset, and key parts are a field id and a descending mark.
// Objects 21 and 22 share field 5.
dict_content order_lines() {
    dict_content c;
    c.objects = {{"order-line", 20, 26, "/data/sales/ordline", 'I', '4', ',', 'Y'},
                 {"log", 21, 10, "/data/sales/log", 'S'},
                 {"csv", 22, 10, "/data/sales/csv", 'E', '1', ';'}};
    // The last entry is the column name, in three forms that the golden test tells apart: equal to
    // the field name, empty, and different.
    c.fields = {{"ord_no", 1, 0x2080, -1, 'N', 1, "ord_no"},
                {"line", 2, 0x2080, -1, 'N', 1, ""},
                {"qty", 3, QTY, -1, 'N', 3, "quantity"},
                {"item", 4, 10, -1, 'A', 1, "item"},
                {"note", 5, 10, -1, 'A', 1, ""}};
    c.members = {{20, 1, 0}, {20, 2, 2}, {20, 3, 4}, {20, 4, 16}, {21, 5, 0}, {22, 5, 0}};
    c.keys = {{20, 1, 0, {{1, false}, {2, false}}}, {20, 2, 5, {{4, true}, {1, false}}}};
    return c;
}

// One past the last byte of every record and text the image reaches.
size_t image_end(const unsigned char* im) {
    // The image comes as a bare pointer with no length, so its size is found by following the
    // offsets to the farthest byte. The fixed header at offset 0 is the least it can be.
    size_t end = OBJ_SIZE;
    auto text = [&](uint32_t at) {
        // Offset 0 means no text. The added 1 keeps the terminator: "item" at 200 ends at 205.
        if (at) end = std::max(end, at + std::strlen(reinterpret_cast<const char*>(im + at)) + 1);
    };
    auto node = [&](uint32_t at, int size) { end = std::max(end, size_t(at) + size); };
    text(get_be24(im + OBJ_NAME));
    text(get_be24(im + OBJ_FILE));
    for (uint32_t m = get_be24(im + OBJ_MEMBERS); m; m = get_be24(im + m + RECF_NEXT_OBJ)) {
        node(m, RECF_SIZE);
        uint32_t fd = get_be24(im + m + RECF_FIELD);
        node(fd, FD_SIZE);
        text(get_be24(im + fd + FD_NAME));
        text(get_be24(im + fd + FD_COLUMN));
    }
    for (uint32_t k = get_be24(im + OBJ_KEYS); k; k = get_be24(im + k + KEY_NEXT)) {
        node(k, KEY_SIZE);
        for (uint32_t p = get_be24(im + k + KEY_PARTS); p; p = get_be24(im + p + KPART_NEXT)) node(p, KPART_SIZE);
    }
    return end;
}

// Owns a built image, which is released with free. Copying is deleted because two owners would
// free the same block; a refused build is fine here, since free accepts null.
struct image {
    unsigned char* p;
    explicit image(unsigned char* q) : p(q) {}
    ~image() { free(p); }
    image(const image&) = delete;
    image& operator=(const image&) = delete;
};

std::string field_name(const unsigned char* im, uint32_t fd) {
    return reinterpret_cast<const char*>(im + get_be24(im + fd + FD_NAME));
}

class rec_desc : public dict_engines {};

TEST_P(rec_desc, indexed_object_with_keys_and_a_repeated_field_matches_the_golden_image) {
    std::string p = prefix("main");
    ASSERT_EQ(order_lines().make(p), 0);
    ASSERT_EQ(open_dict(p.c_str(), 1), 0);
    // The builder must leave the global op_table_base as it found it, here and when it refuses a
    // definition.
    const unsigned char* ops_before = op_table_base;
    image im(build_rec_desc("order-line"));
    ASSERT_NE(im.p, nullptr);
    EXPECT_EQ(op_table_base, ops_before);

    const unsigned char* o = im.p;
    EXPECT_STREQ(reinterpret_cast<const char*>(o + get_be24(o + OBJ_NAME)), "order-line");
    EXPECT_STREQ(reinterpret_cast<const char*>(o + get_be24(o + OBJ_FILE)), "/data/sales/ordline");
    EXPECT_EQ(get_be16(o + OBJ_FLAGS), 0x0010);
    EXPECT_EQ(get_be16(o + OBJ_RECLEN), 26);
    EXPECT_EQ(get_be16(o + OBJ_DICT_ID), 20);
    EXPECT_EQ(o[OBJ_FILE_TYPE], 'I');
    EXPECT_EQ(o[OBJ_VERSION], '4');
    EXPECT_EQ(o[OBJ_SEPARATOR], 0);  // only E files carry the separator
    EXPECT_EQ(o[OBJ_ISAM_OPTION], 1);

    // Members in record order, the repeated field with its occurs and element size, and the
    // column names: the field's own name, a copy, or none.
    struct member {
        std::string name;
        int offset, occurs, elem, id;
        // "=" asks for the very offset of the field name, nullptr for no column at all, other text
        // for a string of its own.
        const char* column;
    } want[] = {{"ord_no", 0, 1, 2, 1, "="}, {"line", 2, 1, 2, 2, nullptr},
                {"qty", 4, 3, 4, 3, "quantity"}, {"item", 16, 1, 10, 4, "="}};
    size_t i = 0;
    for (uint32_t m = get_be24(o + OBJ_MEMBERS); m; m = get_be24(o + m + RECF_NEXT_OBJ), ++i) {
        // A list longer than expected must stop here, before want is read past its end; a shorter
        // one is caught by the count after the loop.
        ASSERT_LT(i, std::size(want));
        uint32_t fd = get_be24(o + m + RECF_FIELD);
        EXPECT_EQ(field_name(o, fd), want[i].name);
        EXPECT_EQ(get_be16(o + m + RECF_POS), want[i].offset);
        EXPECT_EQ(get_be16(o + fd + FD_OCCURS), want[i].occurs);
        EXPECT_EQ(get_be16(o + fd + FD_ELEMENT), want[i].elem);
        EXPECT_EQ(get_be16(o + fd + FD_DICT_ID), want[i].id);
        EXPECT_EQ(get_be24(o + fd + FD_MEMBERS), m);
        uint32_t col = get_be24(o + fd + FD_COLUMN);
        if (!want[i].column) {
            EXPECT_EQ(col, 0u);
        } else if (std::string(want[i].column) == "=") {
            // Offsets are compared, not texts: an equal column name must share the bytes of the
            // field name rather than repeat them.
            EXPECT_EQ(col, get_be24(o + fd + FD_NAME));
        } else {
            EXPECT_STREQ(reinterpret_cast<const char*>(o + col), want[i].column);
        }
        EXPECT_EQ(get_be16(o + fd + FD_DICT), 0);  // dictionary 0 supplied it
        EXPECT_EQ(get_be16(o + fd + FD_DOC_DICT), 0);
    }
    EXPECT_EQ(i, std::size(want));

    // The keys as the drivers see them.
    keydesc* kd = make_keydesc(im.p);
    ASSERT_NE(kd, nullptr);
    EXPECT_EQ(kd[0].k_flags, 0);
    ASSERT_EQ(kd[0].k_nparts, 2);
    EXPECT_EQ(kd[0].k_part[1].kp_start, 2);
    EXPECT_EQ(kd[1].k_flags, 1 + 0x0E);
    ASSERT_EQ(kd[1].k_nparts, 2);
    // The first part of key 2 is item: offset 16, 10 bytes, and the dictionary's descending mark
    // turned into 0x80.
    EXPECT_EQ(kd[1].k_part[0].kp_start, 16);
    EXPECT_EQ(kd[1].k_part[0].kp_leng, 10);
    EXPECT_EQ(kd[1].k_part[0].kp_type, 0x80);
    free(kd);

    std::string bytes(reinterpret_cast<const char*>(im.p), image_end(im.p));
    std::string golden_path = std::string(TVX_TEST_DATA) + "/golden/rec_desc_order_line.bin";
    // With the variable set, the golden file is rewritten from this very image before the
    // comparison. The stream is a temporary, closed at the end of the statement, so read_file sees
    // all of it.
    if (std::getenv("TVX_WRITE_GOLDEN")) std::ofstream(golden_path, std::ios::binary) << bytes;
    EXPECT_EQ(bytes, read_file(golden_path));
}

TEST_P(rec_desc, files_of_other_types_get_no_key_nodes) {
    std::string p = prefix("main");
    ASSERT_EQ(order_lines().make(p), 0);
    ASSERT_EQ(open_dict(p.c_str(), 1), 0);
    struct kind {
        const char* name;
        int type, sep;
    } cases[] = {{"log", 'S', 0}, {"csv", 'E', ';'}};
    for (auto& c : cases) {
        image im(build_rec_desc(c.name));
        ASSERT_NE(im.p, nullptr) << c.name;
        EXPECT_EQ(im.p[OBJ_FILE_TYPE], c.type);
        EXPECT_EQ(im.p[OBJ_SEPARATOR], c.sep);
        EXPECT_EQ(get_be24(im.p + OBJ_KEYS), 0u);
        EXPECT_EQ(im.p[OBJ_ISAM_OPTION], 0);
        EXPECT_EQ(field_name(im.p, get_be24(im.p + get_be24(im.p + OBJ_MEMBERS) + RECF_FIELD)), "note");
    }
}

TEST_P(rec_desc, a_field_defined_in_the_user_dictionary_is_taken_from_there) {
    std::string pu = prefix("user"), pm = prefix("main");
    dict_content user;
    // Only the id and the column name differ from main's item. Size, type and occurs must agree,
    // or the object is refused, as the last three cases of the next test show.
    user.fields = {{"item", 40, 10, -1, 'A', 1, "article"}};
    ASSERT_EQ(user.make(pu), 0);
    ASSERT_EQ(order_lines().make(pm), 0);
    // Opening order decides priority and number: user becomes dictionary 0 and wins, main becomes
    // 1.
    ASSERT_EQ(open_dict(pu.c_str(), 1), 0);
    ASSERT_EQ(open_dict(pm.c_str(), 1), 0);
    image im(build_rec_desc("order-line"));
    ASSERT_NE(im.p, nullptr);
    EXPECT_EQ(get_be16(im.p + OBJ_DICT), 1);  // the object's dictionary
    for (uint32_t m = get_be24(im.p + OBJ_MEMBERS); m; m = get_be24(im.p + m + RECF_NEXT_OBJ)) {
        uint32_t fd = get_be24(im.p + m + RECF_FIELD);
        bool item = field_name(im.p, fd) == "item";
        EXPECT_EQ(get_be16(im.p + fd + FD_DICT), item ? 0 : 1);
        EXPECT_EQ(get_be16(im.p + fd + FD_DOC_DICT), item ? 0 : 1);
        if (item) {
            EXPECT_EQ(get_be16(im.p + fd + FD_DICT_ID), 40);
            EXPECT_STREQ(reinterpret_cast<const char*>(im.p + get_be24(im.p + fd + FD_COLUMN)), "article");
        }
    }
    // The key on item still finds its member.
    keydesc* kd = make_keydesc(im.p);
    ASSERT_NE(kd, nullptr);
    // Main's key names field id 4 while the image now carries id 40; the part must still resolve
    // to offset 16.
    EXPECT_EQ(kd[1].k_part[0].kp_start, 16);
    free(kd);
}

TEST_P(rec_desc, inconsistent_definitions_are_refused) {
    struct refusal {
        const char* what;
        // Gets the main dictionary first, the user one second. The edits go by position in
        // order_lines: erasing the second field leaves member 2 without its definition, and key
        // part field 5 does exist, but only in objects 21 and 22.
        std::function<void(dict_content&, dict_content&)> change;
    } cases[] = {
        {"object in no dictionary", [](dict_content& m, dict_content&) { m.objects[0].name = "other"; }},
        {"member whose field is missing", [](dict_content& m, dict_content&) { m.fields.erase(m.fields.begin() + 1); }},
        {"occurs 0", [](dict_content& m, dict_content&) { m.fields[2].occurs = 0; }},
        {"occurs beyond 32767", [](dict_content& m, dict_content&) { m.fields[2].occurs = 40000; }},
        {"element size disagreeing with the size word", [](dict_content& m, dict_content&) { m.fields[3].elem = 12; }},
        {"indexed object without key 1", [](dict_content& m, dict_content&) { m.keys[0].index_no = 3; }},
        {"memory file without key 1", [](dict_content& m, dict_content&) { m.objects[0].type = 'M'; m.keys.clear(); }},
        {"key part that is no member", [](dict_content& m, dict_content&) { m.keys[1].parts[1].first = 5; }},
        {"user definition of another size", [](dict_content&, dict_content& u) { u.fields = {{"item", 40, 12, -1, 'A', 1, ""}}; }},
        {"user definition of another type", [](dict_content&, dict_content& u) { u.fields = {{"item", 40, 10, -1, 'S', 1, ""}}; }},
        {"user definition with other occurs", [](dict_content&, dict_content& u) { u.fields = {{"item", 40, 10, -1, 'A', 2, ""}}; }},
    };
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        dict_content main = order_lines(), user;
        c.change(main, user);
        // Fresh names per case, u0 and m0, then u1 and m1, so no case opens files made by an
        // earlier one.
        std::string pu = prefix("u" + std::to_string(n)), pm = prefix("m" + std::to_string(n));
        ++n;
        ASSERT_EQ(user.make(pu), 0);
        ASSERT_EQ(main.make(pm), 0);
        ASSERT_EQ(open_dict(pu.c_str(), 1), 0);
        ASSERT_EQ(open_dict(pm.c_str(), 1), 0);
        const unsigned char* ops_before = op_table_base;
        EXPECT_EQ(build_rec_desc("order-line"), nullptr);
        EXPECT_EQ(op_table_base, ops_before);
        // Without this the dictionaries of this case would stay open in front of the next case's
        // pair.
        close_dictionaries();
    }
}

INSTANTIATE_TEST_SUITE_P(engines, rec_desc, ::testing::Values(false),
                         [](const auto&) { return "sqlite"; });

}  // namespace
