// Quick Links of a data grid's rows, run in process: the key text of the current row, and the
// checks against a Quick Links table written through the file layer, which set the window's
// flags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/screen_rt/grid_export.h"
#include "files/desc.h"
#include "files/io.h"
#include "foundation/iserrno.h"
#include "tests/screen_rt/grid_fixture.h"

namespace {

constexpr uint32_t WF_QL_ADMIN = 0x80000;
constexpr uint32_t WF_QL_ROW = 0x100000;

struct link {
    const char* area;
    const char* table;
    const char* key;
};

// Writes "sysinfo/QLINKS0" under the install root in the table's published layout: one link
// for each entry, numbered from 1 within its key.
void write_links(const std::string& root, const std::vector<link>& links) {
    std::string path = root + "/sysinfo/QLINKS0";
    unsigned char* image = quick_links_desc(path.c_str());
    ASSERT_NE(image, nullptr);
    keydesc* kd = make_keydesc(image);
    ASSERT_NE(kd, nullptr);
    int h = io_dispatch(IO_OPEN, IOF_CREATE, 0, const_cast<char*>(path.c_str()), 0, kd, 1, image);
    ASSERT_GE(h, 0) << iserrno;
    int n = 0;
    for (const link& l : links) {
        unsigned char rec[QL_RECORD];
        std::memset(rec, ' ', sizeof rec);
        auto put = [&](int at, const char* text, int size) { std::memcpy(rec + at, text, std::min<size_t>(std::strlen(text), size_t(size))); };
        put(QL_AREA, l.area, QL_AREA_LEN);
        put(QL_TABLE, l.table, QL_TABLE_LEN);
        put(QL_KEY, l.key, QL_KEY_LEN);
        ++n;
        rec[QL_SEQUENCE] = 0;
        rec[QL_SEQUENCE + 1] = static_cast<unsigned char>(n);
        put(QL_PATH, "/docs/note.txt", QL_PATH_LEN);
        std::memset(rec + QL_DATES, 0, QL_DATES_LEN);
        std::memset(rec + QL_NUMBERS, 0, QL_NUMBERS_LEN);
        EXPECT_EQ(io_dispatch(IO_WRITE, 0, h, rec, QL_RECORD, nullptr, 0, image), 0) << iserrno;
    }
    io_dispatch(IO_CLOSE, 0, h, nullptr, 0, nullptr, 0, image);
    std::free(kd);
    std::free(image);
}

bool row_flag(const grid_fixture& g) { return (g.frame.window->flags & WF_QL_ROW) != 0; }

}  // namespace

// A key of a number 12.50 and a text "A1" followed by blanks: "12.50/A1".
TEST(quick_links, the_key_text_of_a_row_joins_its_key_values) {
    grid_fixture g("price-grid");
    write_links(g.root.root(), {});
    g.run("find_price");
    EXPECT_EQ(load_quick_links(g.sel, 0, 1), 0);
    EXPECT_STREQ(quick_links_key_text(g.sel), "12.50/A1");
    EXPECT_TRUE(g.frame.window->flags & WF_QL_ADMIN);
}

// A link of one record: the table has links, that row has, another row has none.
TEST(quick_links, a_link_of_a_record_marks_only_its_row) {
    grid_fixture g("price-grid");
    write_links(g.root.root(), {{"data", "prices", "12.50/A1"}, {"data", "other", "7.00/B"}});
    EXPECT_EQ(load_quick_links(g.sel, 1, 0), 1);
    g.run("find_price");
    EXPECT_EQ(load_quick_links(g.sel, 0, 0), 1);
    EXPECT_TRUE(row_flag(g));
    g.run("find_other_price");
    EXPECT_EQ(load_quick_links(g.sel, 0, 0), 0);
    EXPECT_STREQ(quick_links_key_text(g.sel), "7.00/B");
    EXPECT_FALSE(row_flag(g));
}

// A link of the whole table: every row has links.
TEST(quick_links, a_whole_table_link_marks_every_row) {
    grid_fixture g("price-grid");
    write_links(g.root.root(), {{"data", "prices", "/////IMPLIED"}});
    EXPECT_EQ(load_quick_links(g.sel, 1, 0), 1);
    g.run("find_other_price");
    load_quick_links(g.sel, 0, 0);
    EXPECT_TRUE(row_flag(g));
}

// No Quick Links table: Quick Links are off without a message.
TEST(quick_links, without_a_table_quick_links_are_off) {
    grid_fixture g("price-grid");
    g.run("find_price");
    EXPECT_EQ(load_quick_links(g.sel, 0, 0), 0);
    EXPECT_FALSE(row_flag(g));
    EXPECT_EQ(g.calls().find("Quick Links"), std::string::npos) << g.calls();
}

// A memory object has no links: the row flag is cleared, the administration stays possible,
// and the menu command starts nothing for it.
TEST(quick_links, an_object_that_is_no_database_table_has_no_links) {
    grid_fixture g("stock-grid");
    win_set_flags(g.frame.window, 0, WF_QL_ROW);
    EXPECT_EQ(load_quick_links(g.sel, 0, 0), 0);
    EXPECT_FALSE(row_flag(g));
    EXPECT_TRUE(g.frame.window->flags & WF_QL_ADMIN);
    EXPECT_EQ(quick_links_command(0), 0);
    EXPECT_EQ(g.calls().find("Can't execute"), std::string::npos) << g.calls();
}

// Without a SELECT nothing is checked and no flag changes.
TEST(quick_links, a_screen_without_a_select_has_no_quick_links) {
    grid_fixture g("price-grid");
    EXPECT_EQ(load_quick_links(nullptr, 0, 0), 0);
    EXPECT_FALSE(g.frame.window->flags & WF_QL_ADMIN);
    EXPECT_STREQ(quick_links_key_text(nullptr), "");
}
