// Relational tables through the object layer: create, insert in a transaction, sequential
// reads, keyed reads and rewrites of an object of file type I.
#include "tests/records/objects_fixture.h"
#include "tests/files/rdbms_support.h"
#include "foundation/install.h"
#include "foundation/value.h"
#include "records/obj_locks.h"
#include "records/obj_layer.h"
#include "records/obj_close.h"
#include "records/obj_open.h"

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
        table_driver_site(dir.path());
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
    double qty() {
        double q;
        num_unpack(record(items) + b.member_offset(items, "qty"), fld_number_size(FLD_BINARY, 9, 2, true), &q);
        return q;
    }
    // Runs a statement through a second session of the same database.
    bool run_sql(const std::string& sql) {
        db_session s;
        db_cursor c;
        bool done = s.logon("@objects", db_site_options(dir.str())) == 0 && s.open(c) == 0 &&
                    c.parse(sql) == 0 && c.execute() == 0;
        if (!done) ADD_FAILURE() << s.message();
        return done;
    }
    void insert_rows(std::initializer_list<int> codes) {
        ASSERT_EQ(begin_trans(0, 0), 0) << iserrno;
        for (int c : codes) {
            set(c, "n" + std::to_string(c));
            double q = c + 0.5;
            num_pack(&q, fld_number_size(FLD_BINARY, 9, 2, true), record(items) + b.member_offset(items, "qty"));
            ASSERT_EQ(obj_insert(obj(items), 0, nullptr), 0) << c << " " << iserrno;
        }
        ASSERT_EQ(commit_trans(), 0) << iserrno;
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

// A null column reads as blanks into a text field and as 0 into a numeric field, whatever an
// earlier read left in the record or in the row buffer.
TEST_F(table_objects, null_columns_read_as_blanks_and_zero) {
    ASSERT_EQ(do_open(obj(items), 0, OPEN_CREATE, 0, 1), 0) << iserrno;
    insert_rows({10, 20, 30});
    ASSERT_TRUE(run_sql("update \"stock.items\" set f2 = null, f3 = null where f1 = 20"));
    // keyed reads: the row with values first, then the one with nulls
    set(10, "");
    ASSERT_EQ(obj_read_key(obj(items), 0, nullptr, 0), 0) << iserrno;
    EXPECT_EQ(text_at(record(items), items, "name", 12), "n10");
    set(20, "");
    ASSERT_EQ(obj_read_key(obj(items), 0, nullptr, 0), 0) << iserrno;
    EXPECT_EQ(text_at(record(items), items, "name", 12), "");
    EXPECT_EQ(qty(), 0);
    // a scan over the rows, each through the same row buffer
    ASSERT_EQ(obj_start(obj(items), NAV_FIRST, nullptr, 0), 0) << iserrno;
    std::vector<std::pair<std::string, double>> seen;
    while (obj_read_seq(obj(items), NAV_NEXT, nullptr, 0) == 0)
        seen.emplace_back(text_at(record(items), items, "name", 12), qty());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, double>>{{"n10", 10.5}, {"", 0}, {"n30", 30.5}}));
}

// OPEN with create makes the table new: a second run inserting the same rows succeeds. OPEN
// creating only a missing table keeps the rows of an existing one.
TEST_F(table_objects, create_empties_an_existing_table_and_create_missing_keeps_it) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(do_open(obj(items), 0, OPEN_CREATE, 0, 1), 0) << iserrno;
        insert_rows({1, 2});
        ASSERT_EQ(close_object(obj(items), 0), 0) << iserrno;
    }
    ASSERT_EQ(do_open(obj(items), 0, OPEN_CREATE_MISSING, 0, 1), 0) << iserrno;
    set(1, "again");
    EXPECT_EQ(obj_insert(obj(items), 0, nullptr), -1);
    EXPECT_EQ(iserrno, ISE_DUPLICATE);
    ASSERT_EQ(obj_start(obj(items), NAV_FIRST, nullptr, 0), 0) << iserrno;
    std::vector<int> seen;
    while (obj_read_seq(obj(items), NAV_NEXT, nullptr, 0) == 0) seen.push_back(code());
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
