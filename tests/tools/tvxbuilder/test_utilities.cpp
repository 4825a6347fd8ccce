// The data browser and the utility menus of tvxbuilder on scripted keys: the programs they start
// are stand-ins that record their arguments.
#include <regex>

#include "tests/tools/tvxbuilder/builder_site.h"

namespace {

// The log with the folders of absolute paths left out (the objects' files are found in the
// run's folder).
std::string without_folders(const std::string& log) {
    return std::regex_replace(log, std::regex("/[^ \n]*/"), "");
}

}  // namespace

// Both objects chosen in the browser (Enter chooses and moves down), then C, S and N on the
// first, R and N on the second: the checker of the site and tvxstat get each object's file.
TEST(builder_utilities, integrity_menu_walks_the_chosen_objects) {
    builder_site site;
    site.stand_in_tools({"tvxstat"});
    std::string checker = site.top.str() + "/bcheck";
    site.stand_in(checker);
    scoped_env c("TVXBCHECK", checker.c_str());
    builder_run r = site.run_ok({"-i"}, "Enter Enter PgDn \"c\" Enter \"s\" Enter \"n\" Enter \"r\" Enter \"x\" Enter Enter \"n\" Enter");
    EXPECT_TRUE(contains(r.log, "INTEGERITY CHECKING")) << r.log;
    EXPECT_TRUE(contains(r.log, "Invalid option")) << r.log;
    EXPECT_EQ(without_folders(site.tools_log()), "bcheck -n gen_members4\ntvxstat gen_members4\nbcheck -y gen_wide4\n");
}

// Without a checker named by the site, C says so and starts nothing.
TEST(builder_utilities, integrity_menu_without_a_checker_says_so) {
    builder_site site;
    site.stand_in_tools({"tvxstat"});
    scoped_env c("TVXBCHECK", nullptr);
    builder_run r = site.run_ok({"-i"}, "Enter PgDn \"c\" Enter Enter \"n\" Enter");
    EXPECT_TRUE(contains(r.log, "The file checker is not available")) << r.log;
    EXPECT_EQ(site.tools_log(), "");
}

// One object at a time goes to tvxtable with the dictionary in use; Escape in the browser ends.
TEST(builder_utilities, object_files_menu_hands_each_object_to_the_table_program) {
    builder_site site;
    site.stand_in_tools({"tvxtable"});
    builder_run r = site.run_ok({"-o"}, "Enter Down Enter Esc");
    EXPECT_EQ(site.tools_log(), "tvxtable -o members -d " + site.dict + "\ntvxtable -o wide -d " + site.dict + "\n");
}

// O to an existing file is refused; F copies an existing flat file into an object and the menu
// then offers to remove it (yes removes it); O then copies an object to that name, offered as
// the default.
TEST(builder_utilities, file_copy_menu_copies_and_offers_removal) {
    builder_site site;
    site.stand_in_tools({"tvxtransfer"});
    std::string flat = site.top.write("in.txt", "1 one\n");
    builder_run r = site.run_ok({"-c"}, "\"o\" Enter \"" + flat + "\" Enter Enter Esc \"f\" Enter \"" + flat +
                                            "\" Enter Down Enter \"y\" Enter \"o\" Enter Enter Enter Esc");
    EXPECT_TRUE(contains(r.log, "already exists")) << r.log;
    EXPECT_EQ(site.tools_log(), "tvxtransfer - " + flat + " wide\ntvxtransfer members - " + flat + "\n");
    EXPECT_FALSE(fs::exists(flat));
}

// G: the target file, all fields of an object, the conversion dialog; the procedure is
// appended and compiles.
TEST(builder_utilities, file_copy_menu_generates_a_conversion) {
    builder_site site;
    builder_run r = site.run_ok({"-c", "prog.spl"},
                                "\"g\" Enter Enter Enter Enter \"y\" Enter \"flat.dat\" Enter Enter Enter Enter Enter Esc");
    EXPECT_TRUE(contains(r.appended, "procedure convert-members")) << r.appended << r.log;
    EXPECT_TRUE(contains(r.appended, "file is \"flat.dat\"")) << r.appended;
    EXPECT_EQ(compile_errors(object_source() + r.appended), "");
}

// The browse jobs need security level 8; -v alone only looks (Enter in the field list only
// moves) and takes no operand.
TEST(builder_utilities, browse_jobs_and_view_only) {
    builder_site site;
    site.top.write("root/lib/tvxuser", std::string(std::getenv("USER") ? std::getenv("USER") : "root") +
                                           ":5:E::Test User::A:::0:\nroot:5:E::Test User::A:::0:\n");
    builder_run low = site.run({"-b"}, "Enter");
    EXPECT_EQ(low.result.code, 255);
    EXPECT_TRUE(contains(low.log, "Security must be level 8")) << low.log;
    builder_run view = site.run({"-v"}, "Enter Enter Enter Esc Esc");
    EXPECT_EQ(view.result.code, 0) << view.result.err << view.log;
    EXPECT_TRUE(contains(view.log, "FIELDS IN OBJECT")) << view.log;
    EXPECT_FALSE(contains(view.log, "Select all fields")) << view.log;
    builder_run operand = site.run({"-v", "x"}, "Enter");
    EXPECT_EQ(operand.result.code, 255);
    EXPECT_TRUE(contains(operand.log, "TVXBUILDER USAGE")) << operand.log;
}
