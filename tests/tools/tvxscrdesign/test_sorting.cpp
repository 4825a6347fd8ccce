// The painted object written back sorted by row or by column: the golden files hold what each
// mode gives (a BEFORE section always by row, an AFTER section as it is); statements that are
// not sorted stay with the statement before them, and the text's characters are all kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/keywords.h"
#include "tests/support/golden.h"
#include "tests/tools/tvxscrdesign/painter_fixture.h"
#include "tools/tvxscrdesign/sorter.h"

TEST(scrdesign_sorting, each_mode_gives_its_golden_text) {
    struct {
        int object, mode;
        const char* key;
        const char* golden;
    } cases[] = {
        {0, 2, "accept", "sorted_by_row.spl"},
        {0, 3, "accept", "sorted_by_column.spl"},
        {0, 2, "display", "sorted_displays_by_row.spl"},
        {1, 3, "option", "sorted_options_by_column.spl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        painter_fixture f;
        ASSERT_TRUE(f.scan(fixture("sorting.spl"))) << f.reports();
        ASSERT_EQ(f.load(c.object), 1) << f.reports();
        std::string plain;
        for (const std::string& l : pm.src_lines) plain += l;
        std::string sorted = sorted_object_text(c.mode, keyword_lookup(c.key));
        expect_folder_golden(c.golden, sorted);
        std::string a = plain, b = sorted;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }
}
