// The data browser on scripted keys: pages of 26, hidden objects, the information windows, the
// help key, Find, and the choice of fields; the index-number window of the selective browse.
#include "tests/tools/tvxbuilder/builder_site.h"

namespace {

// 25 further objects "obj01" to "obj25" (27 in all, two pages), a hidden "~old" one, "Aupper"
// (sorts before "a") and "secret" above the user's security level.
std::vector<dict_obj_row> many_objects() {
    std::vector<dict_obj_row> v;
    for (int i = 1; i <= 25; i++) {
        char name[8];
        std::snprintf(name, sizeof name, "obj%02d", i);
        v.push_back({name, 100 + i, 10, name, 'I', ' ', ' ', ' '});
    }
    v.push_back({"~old", 200, 10, "old", 'I', ' ', ' ', ' '});
    v.push_back({"Aupper", 201, 10, "upper", 'I', ' ', ' ', ' '});
    dict_obj_row secret{"secret", 202, 10, "secret", 'I', ' ', ' ', ' '};
    secret.security = 9;
    v.push_back(secret);
    return v;
}

// The user of the tests at security level 8.
void level_8(const builder_site& site) {
    const char* user = std::getenv("USER");
    site.top.write("root/lib/tvxuser", std::string(user ? user : "root") + ":8:E::Test User::A:::0:\nroot:8:E::Test User::A:::0:\n");
}

}  // namespace

// 27 objects: the right column of the first page turns to the second, which holds "wide"; Left
// turns back. "~old", "Aupper" and the object above the user's level are not listed until
// ~Old lists the first two.
TEST(builder_browser, pages_and_hidden_objects) {
    builder_site site(many_objects());
    level_8(site);
    // Object mode (-o, one object): Right to the right column, Right again to the next page,
    // Left back; ~ lists the old names (the first page stays); Right Right to the second page.
    builder_run r = site.run_ok({"-o"}, "Right Right Left \"~\" Right Right Esc");
    size_t tilde = r.log.find("' ~old ");
    ASSERT_NE(tilde, std::string::npos) << r.log;
    std::string before = r.log.substr(0, tilde);
    EXPECT_TRUE(contains(before, "row=2 col=2 ' wide ")) << r.log;  // the one entry of page 2 at first
    EXPECT_TRUE(contains(before, "' <-- '")) << r.log;
    EXPECT_TRUE(contains(r.log, "row=4 col=2 ' ~old ")) << r.log;  // behind obj25 and wide
    size_t upper = r.log.find("' Aupper ");
    ASSERT_NE(upper, std::string::npos) << r.log;
    EXPECT_GT(upper, r.log.find("row=2 col=2 ' wide ")) << r.log;  // listed only after ~
    EXPECT_FALSE(contains(r.log, "' secret ")) << r.log;
}

// The help key shows the object's record in the lower panel; Keys and Doc open their windows.
TEST(builder_browser, information_windows) {
    builder_site site;
    builder_run r = site.run_ok({"-v"}, "F2 \"k\" Enter \"d\" Enter Down \"k\" Enter Enter Esc");
    EXPECT_TRUE(contains(r.log, "'      Object Name:'")) << r.log;
    EXPECT_TRUE(contains(r.log, "'Index no.'")) << r.log;
    EXPECT_TRUE(contains(r.log, "'Members of the club'")) << r.log;
    EXPECT_TRUE(contains(r.log, "'one record a member'")) << r.log;
    // "wide" has two indexes; the second is not unique and its w3 descends.
    EXPECT_TRUE(contains(r.log, "row=3 col=33 'w3'")) << r.log;
}

// Find with a prefix moves the cursor; with the exact name it chooses the object at once
// (object mode: one object ends the choosing).
TEST(builder_browser, find_moves_or_chooses) {
    builder_site site;
    site.stand_in_tools({"tvxtable"});
    builder_run r = site.run_ok({"-o"}, "\"f\" \"wi\" Enter \"f\" \"members\" Enter Esc");
    EXPECT_EQ(site.tools_log(), "tvxtable -o members -d " + site.dict + "\n");
}

// Choosing a field a second time removes it, and its entry is reused by the next field chosen:
// mem_no chosen and removed, then mem_name and mem_no chosen give mem_name first.
TEST(builder_browser, choosing_a_field_again_removes_it) {
    builder_site site;
    builder_run r = site.run_ok({"-p", "prog.spl"},
                                "\"twice\" Enter Enter Enter Enter Enter Enter Enter Enter "
                                "Enter Enter PgDn Up Enter Enter Enter PgDn Enter Enter PgDn PgDn PgDn Enter");
    size_t name = r.appended.find("accept mem_name"), no = r.appended.find("accept mem_no");
    ASSERT_NE(name, std::string::npos) << r.appended;
    ASSERT_NE(no, std::string::npos) << r.appended;
    EXPECT_LT(name, no) << r.appended;
}

namespace {

// The selective browse of "wide" (tvxrun a stand-in): the keys `first` at the index question,
// then index 2; the program it wrote, which must read "wide" on index 2.
builder_run browse_wide_on_index_2(builder_site& site, const std::string& first, std::string& program) {
    site.stand_in_tools({"tvxrun"});
    std::string name = site.top.str() + "/wide";
    builder_run r = site.run_ok({"-f", name}, "Down Enter \"y\" Enter " + first + " \"2\" Enter Enter PgDn Esc Esc");
    program = read_file(name + ".spl");
    EXPECT_TRUE(contains(program, "\tprimary wide on index 2\n")) << program;
    return r;
}

}  // namespace

// The selective browse of "wide" asks the index: 3 is refused, 2 puts w2 and w3 first.
TEST(builder_browser, index_number_window_orders_the_fields) {
    builder_site site;
    std::string program;
    builder_run r = browse_wide_on_index_2(site, "\"3\" Enter Enter", program);
    EXPECT_TRUE(contains(r.log, "Index number invalid")) << r.log;
    size_t w2 = program.find("accept w2 "), w3 = program.find("accept w3 "), w1 = program.find("accept w1 ");
    EXPECT_TRUE(w2 < w3 && w3 < w1) << program;
}

// The help key outside the browser shows the development menu's help file.
TEST(builder_browser, help_key_shows_the_help_file) {
    builder_site site;
    site.stand_in_tools({});
    site.top.write("root/bin/tvxdevmenu.hlp", "Development menu help\nsecond line\n");
    builder_run r = site.run_ok({"-i"}, "Enter PgDn F1 Enter \"n\" Enter");
    EXPECT_TRUE(contains(r.log, "'Development menu help'")) << r.log;
    EXPECT_TRUE(contains(r.log, "'second line'")) << r.log;
}

// The help key in the index-number window shows the object's index list (a page per index,
// "wide" has two) and asks again.
TEST(builder_browser, help_key_in_the_index_number_window_shows_the_indexes) {
    builder_site site;
    std::string program;
    builder_run r = browse_wide_on_index_2(site, "F2 Enter Enter", program);
    size_t asked = r.log.find("'Index number to use ?'");
    ASSERT_NE(asked, std::string::npos) << r.log;
    size_t keys = r.log.find("'Index no.'", asked);
    ASSERT_NE(keys, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("row=3 col=33 'w3'", keys), std::string::npos) << r.log;
}

// In FIELDS IN OBJECT, k shows the object's indexes and o goes back to the object list (with
// -q and no field chosen, that ends the program).
TEST(builder_browser, keys_and_objects_letters_in_the_field_list) {
    builder_site site;
    builder_run r = site.run_ok({"-q", "wide"}, "\"k\" Enter Enter \"o\"");
    size_t list = r.log.find("'FIELDS IN OBJECT'");
    ASSERT_NE(list, std::string::npos) << r.log;
    size_t keys = r.log.find("'Index no.'", list);
    ASSERT_NE(keys, std::string::npos) << r.log;
    EXPECT_NE(r.log.find("row=3 col=33 'w3'", keys), std::string::npos) << r.log;
    EXPECT_FALSE(contains(r.log, "Invalid option")) << r.log;
}
