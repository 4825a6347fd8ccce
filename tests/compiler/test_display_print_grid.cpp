// DISPLAY and PRINT of dictionary fields: the column title a data grid takes from a field's
// documentation, and the drill-back text PRINT gives a field.
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "tests/compiler/statement_table.h"
#include "tests/compiler/dict_compile.h"
#include "tests/files/dict_support.h"

namespace {

dict_content shop() {
    dict_content c;
    c.objects = {{"cust", 1, 54, "/data/shop/cust", 'I', '4', ' ', 'Y'}};
    c.fields = {{"custno", 1, fld_number_size(FLD_BINARY, 6, 0, false), -1, 'N', 1, "cust_no"},
                {"cname", 2, 30, -1, 'A', 1, ""},
                {"city", 3, 20, -1, 'A', 1, ""}};
    c.members = {{1, 1, 0}, {1, 2, 4}, {1, 3, 34}};
    c.keys = {{1, 1, 0, {{1, false}}}};
    c.docs = {{4, 2, 0, "Customer name"}, {4, 1, 0, "Number"}, {4, 3, 0, "City"}, {5, 2, 0, "Customers by %cname%"}};
    return c;
}

class display_grid : public dict_compile_test {
protected:
    dict_content dictionary() const override { return shop(); }
    // The title chain of a DISPLAY item, 0 when it has none (or no extended part to hold one).
    uint32_t title(uint32_t item) const {
        return (get_be16(at(item) + DPI_ATTR) & DPA_EXTENDED) ? be24(item, DPI_TITLE) : 0;
    }
};

}  // namespace

TEST_P(display_grid, GridColumnsTakeTheirTitlesFromTheDocumentation) {
    // The fields the grid's query selects become its read-only entries; the others stay displays.
    ASSERT_TRUE(compile("screen g\ndata-grid occurs 5\nselect custno cname from cust\ndetail\n"
                        "display cname @ 5, 2\ndisplay custno @ 5, 40 no-title\ndisplay cname @ 12, 2\n"
                        "display city @ 5, 50\ndisplay city @ 5, 60 title 'Town'\ndisplay city @ 12, 2\nend-screen\n"
                        "screen r\nprimary cust\nreview occurs 5\ndetail\ndisplay cname @ 5, 2\nend-screen\n"
                        "procedure p\nreport name r1\nprint cname on r1\nend-procedure\n"))
        << result.output;
    uint32_t g = find_in(be24(0, OPH_PROCS), PROC_NEXT, PROC_NAME, "g");
    std::vector<uint32_t> items, entries;
    for (uint32_t op = be24(g, PROC_DETAIL); op; op = be24(op, OPR_NEXT)) {
        if (at(op)[OPR_OPCODE] == OP_DISPLAY) items.push_back(be24(op, OPR_A));
        if (at(op)[OPR_OPCODE] == OP_ACCEPT) entries.push_back(op);
    }
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(get_be16(at(g) + PROC_REVIEW_ROW), 5);
    auto entry_title = [&](uint32_t op) {
        return get_be16(at(op) + OPR_W) >= ACD_TITLE + 3 ? be24(be24(op, OPR_A), ACD_TITLE) : 0u;
    };
    EXPECT_EQ(pushed_item(entry_title(entries[0])), "D Customer name");
    EXPECT_EQ(entry_title(entries[1]), 0u);  // NO-TITLE
    EXPECT_EQ(entry_title(entries[2]), 0u);  // below the grid's five rows
    EXPECT_EQ(pushed_item(title(items[0])), "D City");
    EXPECT_TRUE(get_be16(at(items[0]) + DPI_ATTR) & DPA_EXTENDED);
    EXPECT_EQ(pushed_item(title(items[1])), "D Town");  // its own title
    EXPECT_EQ(title(items[2]), 0u);  // below the grid's five rows
    // A REVIEW screen that is no data grid takes no titles.
    uint32_t r = find_in(be24(0, OPH_PROCS), PROC_NEXT, PROC_NAME, "r");
    uint32_t shown = be24(be24(r, PROC_DETAIL), OPR_A);
    EXPECT_EQ(title(shown), 0u);
    // PRINT gives the field its drill-back text.
    uint32_t cname = find_in(be24(0, OPH_FIELDS), FD_NEXT, FD_NAME, "cname");
    ASSERT_NE(cname, 0u);
    EXPECT_EQ(text(be24(cname, FD_DRILL_BACK)), "Customers by %cname%");
}

INSTANTIATE_TEST_SUITE_P(engines, display_grid, ::testing::Values(rdbms_engine::sqlite),
                         [](const auto& info) { return std::string(engine_name(info.param)); });
