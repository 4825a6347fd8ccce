// The merge of a rewrite with changes another process made to the same database record.
#include <cstring>
#include <string>

#include "objects_fixture.h"
#include "records/obj_layer.h"

namespace {

class merges : public objects_test {
protected:
    uint32_t fld = 0, t = 0;
    void SetUp() override {
        objects_test::SetUp();
        // Each value in the rows below is therefore 4 bytes long, and merge_field decides for each
        // 2-byte half separately: "aabb" is the elements "aa" and "bb".
        fld = b.field("pair", 2, 'A', 2);  // two elements of 2 bytes
        t = b.object({.name = "t", .file = "t", .fields = {"pair"}, .keys = {{{{"pair", false}}, 1}}});
        load();
    }
};

TEST_F(merges, EachElementKeepsTheOtherChangeOrConflicts) {
    struct row {
        const char* label;
        const char *mine, *before, *now;
        int strict;
        int result;
        const char* merged;
    };
    // In the last row "aa" became "xx" here and "bb" became "yy" in the record, so each element
    // has one change and "xxyy" keeps both. A conflict row has no merged value and expects -1.
    const row rows[] = {
        {"untouched here: the other change survives", "aabb", "aabb", "aaBB", 0, 0, "aaBB"},
        {"changed here only: taken", "xxbb", "aabb", "aabb", 0, 0, "xxbb"},
        {"both to the same value", "xxbb", "aabb", "xxbb", 0, 0, "xxbb"},
        {"both to the same value, strict", "xxbb", "aabb", "xxbb", 1, -1, nullptr},
        {"both, to different values", "xxbb", "aabb", "yybb", 0, -1, nullptr},
        {"different elements changed", "xxbb", "aabb", "aayy", 0, 0, "xxyy"},
    };
    for (const row& r : rows) {
        // merge_field writes its result over the record's present value, so each row needs a
        // writable copy.
        unsigned char now[4];
        std::memcpy(now, r.now, 4);
        // Cleared so that an error left by an earlier row cannot satisfy the ISE_CHANGED check.
        iserrno = 0;
        int result = merge_field(fld, reinterpret_cast<const unsigned char*>(r.mine),
                                 reinterpret_cast<const unsigned char*>(r.before), now, r.strict);
        EXPECT_EQ(result, r.result) << r.label;
        if (r.merged) EXPECT_EQ(std::string(reinterpret_cast<char*>(now), 4), r.merged) << r.label;
        else EXPECT_EQ(iserrno, ISE_CHANGED) << r.label;
    }
}

TEST_F(merges, TheKeyImageItselfCannotBeMerged) {
    EXPECT_EQ(merge_update(obj(t), 0, key_image, 0), nullptr);
    EXPECT_EQ(iserrno, ISE_NOT_LOCKED);
}

}  // namespace
