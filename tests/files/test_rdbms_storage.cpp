// Storage clauses of the tables and indexes the driver creates: each from the storage file of
// the table's own directory, also for indexes made at the close of a bulk load.
#include "files/sql_build.h"
#include "tests/files/rdbms_support.h"

namespace {

class rdbms_storage : public rdbms_engines {
protected:
    void SetUp() override {
        rdbms_engines::SetUp();
        root.write("lib/storage_stock.ini", "[default.index]\n\"tablespace ix_stock\"\n");
        root.write("lib/storage_sales.ini", "[default.index]\n\"tablespace ix_sales\"\n");
    }
};

TEST_P(rdbms_storage, indexes_made_at_close_take_their_own_tables_clause) {
    items_table items;  // /data/stock/items
    int h = open_items(items, IOF_CREATE | 0x80000);
    ASSERT_GE(h, 0) << iserrno;
    ASSERT_TRUE(rdbms_slots[h].flags & RS_INDEX_LATER);

    // Another table, of another directory, is created meanwhile with its indexes.
    dict_layout_obj obj{"orders", 'I', ' ', 0};
    dict_layout_field fields[1] = {{"ord", fld_number_size(FLD_BINARY, 4, 0, true), 'N', 1, 0, 0}};
    dict_layout_key keys[1] = {{{{"ord", 0}}, 0}};
    unsigned char* image = make_obj_desc("/data/sales/orders", &obj, fields, 1, keys, 1);
    {
        desc_base_scope base(image);
        int o = io_rdbms(IO_OPEN, IOF_CREATE | IOF_LOCAL, 0, const_cast<char*>("/data/sales/orders"), obj.reclen,
                         nullptr, 0, image, 0);
        EXPECT_GE(o, 0) << iserrno;
        EXPECT_STREQ(sql_text(), "create unique index sales.ordersA on sales.orders (ord ) tablespace ix_sales");
        if (o >= 0) io_rdbms(IO_CLOSE, IOF_LOCAL, o, nullptr, obj.reclen, nullptr, 0, image, 0);
    }
    free(image);

    ASSERT_EQ(rio(items, IO_CLOSE, 0, h, nullptr), 0) << iserrno;
    EXPECT_STREQ(sql_text(), "create index stock.itemsC on stock.items (name ) tablespace ix_stock");
}

INSTANTIATE_TEST_SUITE_P(engines, rdbms_storage, ::testing::Values(false),
                         [](const auto&) { return "sqlite"; });

}  // namespace
