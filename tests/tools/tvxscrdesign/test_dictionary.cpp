// Fields the program does not define come from the data dictionary: their type, size word,
// second type letter and occurrences size the painted field; a field in neither is unknown.
// Database objects of a screen's header know which dictionary holds them.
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
    dict_content c;
    c.fields = {{"cust_name", 1, 24, -1, 'A', 1, ""},
                {"cust_total", 2, int(fld_number_size(FLD_BINARY, 7, 2, true)), -1, 'N', 3, ""}};
    std::string prefix = make_dictionary_in(top.str(), c);
    ASSERT_FALSE(HasFailure());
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
        EXPECT_EQ(pm.fields[2].flags, int(SECT_DETAIL) | ITF_IN_CODE);
        EXPECT_EQ(pm.fields[3].flags, int(SECT_DETAIL) | ITF_UNKNOWN);
        ASSERT_EQ(lookup_field("cust_total"), 1);
        EXPECT_EQ(cur_field.occurs, 3);
        EXPECT_EQ(cur_field.in_dict, 1);
    }
    rdbms_reset();
    close_dictionaries();
    install_root_reset();
}

namespace {

// Two dictionaries under a private install root: the first (local) and the second (global).
struct two_dictionaries {
    temp_dir top;
    scoped_env talvex{"TALVEX", top.str().c_str()};
    scoped_env database{"TVXDATABASE", "@painter"};
    scoped_env engine{"TVXDBENGINE", nullptr};
    std::string local, global;
    bool made = false;
    two_dictionaries() {
        fs::create_directories(top.path() / "lib");
        fs::create_directories(top.path() / "data");
        fs::create_directories(top.path() / "dict");
        install_root();
        rdbms_reset();
        local = (top.path() / "dict" / "l_").string();
        global = (top.path() / "dict" / "g_").string();
        dict_content l, g;
        l.objects = {{"stock", 1, 12, "/data/stock", 'I'}};
        l.fields = {{"price", 1, int(fld_number_size(FLD_BINARY, 5, 2, true)), -1, 'N', 1, "", '1'}};
        l.members = {{1, 1, 0}};
        g.objects = {{"cust", 1, 30, "/data/cust", 'I'}};
        g.fields = {{"cust_name", 1, 24, -1, 'A', 1, ""}};
        g.members = {{1, 1, 0}};
        made = l.make(local) == 0 && g.make(global) == 0;
        rdbms_reset();
        close_dictionaries();
    }
    ~two_dictionaries() {
        rdbms_reset();
        close_dictionaries();
        install_root_reset();
    }
};

}  // namespace

// The second type letter of a dictionary field comes with its description and widens it.
TEST(scrdesign_dictionary, a_dictionary_field_brings_its_subtype) {
    two_dictionaries d;
    ASSERT_TRUE(d.made);
    ASSERT_EQ(open_dict(d.local.c_str(), 1), 0);
    painter_fixture f;
    ASSERT_TRUE(f.scan("screen s\n  accept price @ 1, 1\nend-screen\n")) << f.reports();
    ASSERT_EQ(f.load(0), 1) << f.reports();
    ASSERT_EQ(pm.fields.size(), 1u);
    EXPECT_EQ(pm.fields[0].subtype, '1');
    EXPECT_EQ(pm.fields[0].width, 10) << "5 digits, 2 decimals, the point, the sign and one for the subtype";
    ASSERT_EQ(lookup_field("price"), 1);
    EXPECT_EQ(cur_field.subtype, '1');
}

// An object of the first open dictionary is marked 1, of another 0; an object no dictionary
// holds takes the current-dictionary flag, which a primary object held by a dictionary sets.
TEST(scrdesign_dictionary, header_objects_know_their_dictionary) {
    two_dictionaries d;
    ASSERT_TRUE(d.made);
    ASSERT_EQ(open_dict(d.local.c_str(), 1), 0);
    ASSERT_EQ(open_dict(d.global.c_str(), 1), 0);
    int saved = dict_quiet;
    dict_quiet = 1;
    pm.cur_dict = 1;
    painter_fixture f;
    ASSERT_TRUE(f.scan("screen a\nprimary cust\nselect cust_name from stock cust nowhere\n"
                       "  accept cust_name @ 1, 1\nend-screen\n"
                       "screen b\nprimary nowhere\n  accept price @ 1, 1\nend-screen\n"
                       "screen c\nprimary stock\nselect price from nowhere\n  accept price @ 1, 1\nend-screen\n"))
        << f.reports();
    ASSERT_EQ(f.load(0), 1) << f.reports();
    std::vector<std::pair<std::string, int>> refs;
    for (const obj_ref& r : pm.objects[0].obj_refs) refs.push_back({r.name, r.dict});
    // cust is the primary object (global: the flag becomes 0), then the SELECT's objects.
    EXPECT_EQ(refs, (std::vector<std::pair<std::string, int>>{{"cust", 0}, {"stock", 1}, {"cust", 0}, {"nowhere", 0}}));
    EXPECT_EQ(pm.cur_dict, 0);
    ASSERT_EQ(f.load(1), 1) << f.reports();
    ASSERT_EQ(pm.objects[1].obj_refs.size(), 1u);
    EXPECT_EQ(pm.objects[1].obj_refs[0].dict, 0) << "held nowhere: the flag";
    EXPECT_EQ(pm.cur_dict, 0) << "an object no dictionary holds leaves the flag";
    ASSERT_EQ(f.load(2), 1) << f.reports();
    EXPECT_EQ(pm.cur_dict, 1) << "stock is in the first dictionary";
    ASSERT_EQ(pm.objects[2].obj_refs.size(), 2u);
    EXPECT_EQ(pm.objects[2].obj_refs[1].dict, 1) << "held nowhere: the flag, now 1";
    dict_quiet = saved;
    pm.cur_dict = 1;
}
