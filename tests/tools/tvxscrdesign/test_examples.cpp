// Every ".spl" under examples/ is read by the first pass and each of its objects is read for
// painting without an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/tvxscrdesign/painter_fixture.h"

namespace fs = std::filesystem;

TEST(scrdesign_examples, every_example_loads_without_an_error) {
    fs::path examples = fs::path(TVX_TEST_DATA) / ".." / ".." / ".." / "examples";
    int files = 0, objects = 0;
    for (const auto& e : fs::recursive_directory_iterator(examples)) {
        if (e.path().extension() != ".spl") continue;
        SCOPED_TRACE(e.path().string());
        painter_fixture f;
        f.path = e.path().string();
        ASSERT_TRUE(scan_file(f.path)) << f.reports();
        EXPECT_FALSE(pm.objects.empty());
        for (size_t i = 0; i < pm.objects.size(); ++i) {
            SCOPED_TRACE(pm.objects[i].name);
            EXPECT_EQ(f.load(int(i)), 1) << f.reports();
            EXPECT_EQ(ld.error_count, 0) << f.reports();
            ++objects;
        }
        ++files;
    }
    EXPECT_GE(files, 14);
    EXPECT_GT(objects, files);
}
