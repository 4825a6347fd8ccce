// Key images: movekeys, fill_key, is_same and restore_key_fields.
#include <cstring>
#include <string>

#include "format/op_layout.h"
#include "foundation/value.h"
#include "objects_fixture.h"
#include "records/key_image.h"
#include "records/obj_layer.h"
#include "screen/runtime.h"

namespace {

// One byte for each digit, so the value 42 is the text "0042" in records and key images.
const uint16_t NUM4 = fld_number_size(FLD_ZONED, 4, 0, false);

class key_images : public objects_test {
protected:
    uint32_t line = 0, copy = 0;

    void SetUp() override {
        objects_test::SetUp();
        b.field("region", 2, 'A');
        b.field("num", NUM4, 'N');
        b.field("item", 3, 'A');
        // Key 1 has region, num and item, all ascending. Key 2 has region and a descending item
        // and leaves num out, so it serves the tests of reversed limits.
        line = b.object({.name = "line",
                         .file = "lines",
                         .fields = {"region", "num", "item"},
                         .keys = {{{{"region", false}, {"num", false}, {"item", false}}, 1},
                                  {{{"region", false}, {"item", true}}, 0}}});
        // Shares the field item with line, which is what joins the two records.
        copy = b.object({.name = "copy", .file = "copies", .fields = {"item"}, .keys = {}});
    }

    // Operands are built before the level is loaded.
    uint32_t operand(int parts, int key_no, int mode) { return b.get_operand(line, parts, key_no, mode); }

    void fill_record() {
        unsigned char* r = record(line);
        std::memcpy(r + b.member_offset(line, "region"), "NO", 2);
        std::memcpy(r + b.member_offset(line, "num"), "0042", 4);
        std::memcpy(r + b.member_offset(line, "item"), "abc", 3);
    }
    // Key parts lie in key_image at the offsets their fields have in the record, not packed
    // together. The same member offset therefore serves for both.
    std::string part(const char* field, int n) {
        return std::string(reinterpret_cast<char*>(key_image) + b.member_offset(line, field), n);
    }
    // Works out the expected filler for an open part from the size and type in the field's
    // descriptor. The 8-byte buffer is enough, as no field here is longer than 4 bytes.
    std::string limit(const char* field, bool high) {
        const unsigned char* f = level.ops.data() + b.field_offset(field);
        unsigned char buf[8] = {};
        uint16_t size = get_be16(f + FD_SIZEWORD);
        if (high) fld_high_value(buf, size, f[15]);
        else fld_low_value(buf, size, f[15]);
        return std::string(reinterpret_cast<char*>(buf), get_be16(f + FD_ELEMENT));
    }
};

TEST_F(key_images, MovekeysFillsGivenPartsAndLimitsTheRest) {
    struct row {
        int parts, key_no, mode;
        // Null where num is not a part of the key, which skips the check.
        const char* num;   // expected: a value, or "low"/"high"
        const char* item;
    };
    // With 0 parts the whole key comes from the record. Otherwise parts beyond the count get a
    // limit: lowest by default, highest for NAV_PREVIOUS and NAV_AFTER, and the other way round
    // for a descending part.
    const row rows[] = {
        {2, 1, 0, "0042", "low"},                  // third part at its lowest
        {2, 1, NAV_PREVIOUS, "0042", "high"},      // previous: at its highest
        {2, 1, NAV_AFTER, "0042", "high"},
        {1, 1, 0, "low", "low"},
        {0, 1, 0, "0042", "abc"},                  // all parts from the record
        {1, 2, 0, nullptr, "high"},                // a descending part left open: highest
        {1, 2, NAV_PREVIOUS, nullptr, "low"},
    };
    std::vector<uint32_t> ops;
    for (const row& r : rows) ops.push_back(operand(r.parts, r.key_no, r.mode));
    load();
    fill_record();
    for (size_t i = 0; i < std::size(rows); i++) {
        const row& r = rows[i];
        // The '?' filler shows up if movekeys leaves a part unwritten.
        std::memset(key_image, '?', 64);
        movekeys(ops[i]);
        EXPECT_EQ(part("region", 2), "NO") << i;
        if (r.num) {
            EXPECT_EQ(part("num", 4), std::strcmp(r.num, "low") == 0 ? limit("num", false) : r.num) << i;
        }
        std::string item = std::strcmp(r.item, "low") == 0 ? limit("item", false)
                           : std::strcmp(r.item, "high") == 0 ? limit("item", true) : r.item;
        EXPECT_EQ(part("item", 3), item) << i;
    }
}

TEST_F(key_images, TheEntryFieldGivesTheTypedValue) {
    uint32_t all = operand(0, 1, 0);
    load();
    fill_record();
    // Set after load(), since it points into the loaded operations. While it names the field item,
    // the typed "xyz" takes the place of the record's "abc".
    field_under_validation = {level.ops.data() + b.field_offset("item"), nullptr, "xyz", 3, 3};
    movekeys(all);
    field_under_validation = {};
    EXPECT_EQ(part("item", 3), "xyz");
    movekeys(all);
    EXPECT_EQ(part("item", 3), "abc") << "with no field under validation the record gives it";
}

TEST_F(key_images, AnUnknownKeyNumberIsAnInternalError) {
    // The object has keys 1 and 2 only. Building the operand succeeds, and the error comes when
    // movekeys runs.
    uint32_t bad = operand(0, 7, 0);
    load();
    try {
        // The internal error leaves by an exception, so reaching the next line means that the key
        // number was accepted.
        movekeys(bad);
        FAIL() << "returned";
    } catch (const tidy_up_exit& e) {
        EXPECT_EQ(hooks_seen.fatal_text, "Internal error - movekeys");
    }
}

TEST_F(key_images, IsSameComparesOnlyTheLeadingParts) {
    load();
    // The comparison is between the field values and key_image. Region and num agree and item
    // differs ("abc" against "zzz"), so one or two parts match and three do not.
    std::memcpy(value("region"), "NO", 2);
    std::memcpy(value("num"), "0042", 4);
    std::memcpy(value("item"), "abc", 3);
    std::memcpy(key_image + b.member_offset(line, "region"), "NO", 2);
    std::memcpy(key_image + b.member_offset(line, "num"), "0042", 4);
    std::memcpy(key_image + b.member_offset(line, "item"), "zzz", 3);
    EXPECT_EQ(is_same(obj(line), 1), 1);
    EXPECT_EQ(is_same(obj(line), 2), 1);
    EXPECT_EQ(is_same(obj(line), 3), 0);
    EXPECT_EQ(is_same(obj(line), 0), 0) << "0: every part";
    std::memcpy(key_image + b.member_offset(line, "num"), "0043", 4);
    EXPECT_EQ(is_same(obj(line), 1), 1) << "the second part is not looked at";
    EXPECT_EQ(is_same(obj(line), 2), 0);
}

TEST_F(key_images, FillKeyCopiesLeadingPartsAndLimitsTheRest) {
    load();
    fill_record();
    // Copies one part and, with the last argument 1, fills num and item with their lowest values.
    // The second call copies two parts and, with 0, gives item its highest.
    fill_key(obj(line), 1, 1);
    EXPECT_EQ(part("region", 2), "NO");
    EXPECT_EQ(part("num", 4), limit("num", false));
    EXPECT_EQ(part("item", 3), limit("item", false));
    fill_key(obj(line), 2, 0);
    EXPECT_EQ(part("num", 4), "0042");
    EXPECT_EQ(part("item", 3), limit("item", true));
    // fill_key takes the key from cur_key. In key 2 item is descending, so what comes first in key
    // order is its highest value.
    info(line)->cur_key = 2;
    fill_key(obj(line), 1, 1);
    EXPECT_EQ(part("item", 3), limit("item", true)) << "descending: the low flag gives its highest";
}

TEST_F(key_images, RestoreKeyFieldsCopiesIntoTheFieldsAndTheirJoins) {
    // Two parts of key 2 are region and item, so these are the ones put into key_image before the
    // restore.
    uint32_t two = operand(2, 2, 0);
    load();
    std::memcpy(key_image + b.member_offset(line, "region"), "SE", 2);
    std::memcpy(key_image + b.member_offset(line, "item"), "qrs", 3);
    restore_key_fields(two);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(value("region")), 2), "SE");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(value("item")), 3), "qrs");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record(copy)) + b.member_offset(copy, "item"), 3), "qrs")
        << "joined into the other object's record";
}

}  // namespace
