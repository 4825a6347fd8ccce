// Relational tables through the object layer: create, insert in a transaction, sequential
// reads, keyed reads and rewrites of an object of file type I.
#include "tests/records/objects_fixture.h"
#include "tests/files/rdbms_support.h"
#include "foundation/install.h"
#include "foundation/value.h"
#include "records/obj_locks.h"
#include "records/obj_layer.h"

#include <filesystem>

namespace {

class table_objects : public objects_test {
protected:
    scoped_env talvex{"TALVEX", dir.str().c_str()};
    scoped_env database{"TVXDATABASE", "@objects"};
    scoped_env engine{"TVXDBENGINE", nullptr};
    uint32_t items = 0;
    uint32_t name_only = 0;
    const uint16_t code_size = fld_number_size(FLD_BINARY, 7, 0, true);

    void SetUp() override {
        objects_test::SetUp();
        std::filesystem::create_directories(dir.path() / "lib");
        install_root();
        rdbms_reset();
        b.field("code", code_size, 'N');
        b.field("name", 12, 'A');
        b.field("qty", fld_number_size(FLD_BINARY, 9, 2, true), 'N');
        items = b.object({.name = "items",
                          .file = "/data/stock/items",
                          .letter = 'I',
                          .fields = {"code", "name", "qty"},
                          .keys = {{{{"code", false}}, 1}, {{{"name", true}, {"code", false}}, 0}}});
        name_only = b.field_list({{"name", 0}});
        load();
    }
    void TearDown() override {
        objects_test::TearDown();
        rdbms_reset();
    }
    void set(int code, const std::string& name) {
        double c = code;
        num_pack(&c, code_size, record(items) + b.member_offset(items, "code"));
        set_text(record(items), items, "name", name, 12);
    }
    int code() {
        double c;
        num_unpack(record(items) + b.member_offset(items, "code"), code_size, &c);
        return static_cast<int>(c);
    }
};

TEST_F(table_objects, create_insert_in_a_transaction_and_read_back) {
    ASSERT_EQ(do_open(obj(items), 0, OPEN_CREATE, 0, 1), 0) << iserrno;
    ASSERT_EQ(begin_trans(0, 0), 0) << iserrno;
    for (int i = 1; i <= 30; ++i) {
        set(i * 10, "n" + std::to_string(i % 7));
        ASSERT_EQ(obj_insert(obj(items), 0, nullptr), 0) << i << " " << iserrno;
    }
    ASSERT_EQ(commit_trans(), 0) << iserrno;
    ASSERT_EQ(obj_start(obj(items), NAV_FIRST, nullptr, 0), 0) << iserrno;
    std::vector<int> seen;
    while (obj_read_seq(obj(items), NAV_NEXT, nullptr, 0) == 0) seen.push_back(code());
    ASSERT_EQ(seen.size(), 30u) << iserrno;
    EXPECT_EQ(seen.front(), 10);
    EXPECT_EQ(seen.back(), 300);
    EXPECT_EQ(iserrno, ISE_END);
    set(150, "");
    ASSERT_EQ(obj_read_key(obj(items), 0, nullptr, 0), 0) << iserrno;
    EXPECT_EQ(text_at(record(items), items, "name", 12), "n1");
    set_text(record(items), items, "name", "changed", 12);
    ASSERT_EQ(obj_update(obj(items), 0, nullptr, 0), 0) << iserrno;
    set(155, "");
    EXPECT_EQ(obj_read_key(obj(items), 0, nullptr, 0), -1);
    EXPECT_EQ(iserrno, ISE_NO_RECORD);
    set(150, "");
    ASSERT_EQ(obj_read_key(obj(items), 0, nullptr, 0), 0);
    EXPECT_EQ(text_at(record(items), items, "name", 12), "changed");
    // a rewrite of listed fields only
    set_text(record(items), items, "name", "listed", 12);
    ASSERT_EQ(obj_update(obj(items), 0, nullptr, name_only), 0) << iserrno;
    set(150, "");
    ASSERT_EQ(obj_read_key(obj(items), 0, nullptr, 0), 0);
    EXPECT_EQ(text_at(record(items), items, "name", 12), "listed");
}

}  // namespace
