// Fields the program does not define come from the data dictionary: their type, size word and
// occurrences size the painted field; a field in neither is unknown.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/install.h"
#include "foundation/value.h"
#include "tests/files/dict_support.h"
#include "tests/tools/tvxscrdesign/painter_fixture.h"

namespace fs = std::filesystem;

TEST(scrdesign_dictionary, fields_of_the_dictionary_are_known) {
    temp_dir top;
    scoped_env talvex("TALVEX", top.str().c_str());
    scoped_env database("TVXDATABASE", "@painter");
    scoped_env engine("TVXDBENGINE", nullptr);
    fs::create_directories(top.path() / "lib");
    fs::create_directories(top.path() / "data");
    fs::create_directories(top.path() / "dict");
    install_root();
    rdbms_reset();
    std::string prefix = (top.path() / "dict" / "d_").string();
    dict_content c;
    c.fields = {{"cust_name", 1, 24, -1, 'A', 1, ""},
                {"cust_total", 2, int(fld_number_size(FLD_BINARY, 7, 2, true)), -1, 'N', 3, ""}};
    ASSERT_EQ(c.make(prefix), 0);
    rdbms_reset();
    close_dictionaries();
    ASSERT_EQ(open_dict(prefix.c_str(), 1), 0);
    {
        painter_fixture f;
        ASSERT_TRUE(f.scan("field qty pic 9(4)\nscreen s\n  accept cust_name @ 1, 1\n  accept cust_total @ 2, 1\n"
                           "  accept qty @ 3, 1\n  accept nowhere @ 4, 1\nend-screen\n"))
            << f.reports();
        ASSERT_EQ(f.load(0), 1) << f.reports();
        ASSERT_EQ(pm.fields.size(), 4u);
        EXPECT_EQ(pm.fields[0].type, 'A');
        EXPECT_EQ(pm.fields[0].size, 24);
        EXPECT_EQ(pm.fields[0].width, 24);
        EXPECT_EQ(pm.fields[0].flags, SECT_DETAIL);
        EXPECT_EQ(pm.fields[1].type, 'N');
        EXPECT_EQ(pm.fields[1].size, fld_number_size(FLD_BINARY, 7, 2, true));
        EXPECT_EQ(pm.fields[1].width, 11);  // 7 digits, 2 decimals, the point and the sign
        EXPECT_EQ(pm.fields[2].flags, SECT_DETAIL | ITF_IN_CODE);
        EXPECT_EQ(pm.fields[3].flags, SECT_DETAIL | ITF_UNKNOWN);
        ASSERT_EQ(lookup_field("cust_total"), 1);
        EXPECT_EQ(cur_field.occurs, 3);
        EXPECT_EQ(cur_field.in_dict, 1);
    }
    rdbms_reset();
    close_dictionaries();
    install_root_reset();
}
