// Profile files, the field splitter, personal defaults and the report directories.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "foundation/install.h"
#include "foundation/user.h"
#include "spooler/forms.h"
#include "spooler/printers.h"
#include "spooler/profile.h"
#include "spooler/report_dirs.h"
#include "spooler/user_defaults.h"
#include "tests/support/support.h"
#include "tests/support/private_root.h"

namespace {

// The profile code holds a copy of the file between calls, and login_name is a global. The call
// with null arguments drops that copy at both ends of a test, so no test reads the settings of the
// one before.
class Profile : public ::testing::Test, protected private_root {
protected:
    scoped_env confirm{"TVXPRINT_CONFIRM_REPRINT", nullptr};
    // Initialized when the fixture is constructed, before SetUp overwrites login_name.
    std::string saved_login = login_name;
    void SetUp() override {
        install_root_reset();
        std::filesystem::create_directories(root.path() / "lib");
        std::snprintf(login_name, sizeof login_name, "%s", "ann");
        ini_profile_path(nullptr, nullptr, nullptr, nullptr, 0);
    }
    void TearDown() override {
        ini_profile_path(nullptr, nullptr, nullptr, nullptr, 0);
        std::snprintf(login_name, sizeof login_name, "%s", saved_login.c_str());
        printer_names.clear();
        forms_free();
        personal_defaults.clear();
    }
    // "dflt" in a result means that the key was not found. The size counts the terminating zero
    // and must not exceed the 200 bytes of the buffer.
    std::string get(const char* section, const char* key, int size = 100) {
        char buf[200];
        ini_profile_path(section, key, "dflt", buf, size);
        return buf;
    }
    std::string own() { return root.str() + "/lib/talvex_ann.ini"; }
};

TEST_F(Profile, KeysSectionsAndEmptyLines) {
    // The first match wins, both for a key repeated in its section and for a repeated section, so
    // laser9 and second are never returned. Blanks before a key are dropped, and a tab ends the
    // value.
    root.write("lib/talvex_ann.ini",
               "[Global]\nPrinter=laser2\n\nPrinter=laser9\n\n[tvxspooler]\n  List Sort =D\nList Filter=N\tcomment\n"
               "; a comment\nDefault Scale=70\n\n[Global]\nPrinter=second\n");
    EXPECT_EQ(get("Global", "Printer"), "laser2");
    EXPECT_EQ(get("tvxspooler", "List Sort"), "dflt");  // the blank belongs to the key
    EXPECT_EQ(get("tvxspooler", "List Sort "), "D");
    EXPECT_EQ(get("tvxspooler", "List Filter"), "N");
    // Two bytes hold one character and the terminating zero, so 70 is cut to 7.
    EXPECT_EQ(get("tvxspooler", "Default Scale", 2), "7");
    EXPECT_EQ(get("nosuch", "Printer"), "dflt");
}

TEST_F(Profile, WritesChangeTheCopyAndReplaceTheFile) {
    std::string text = "[Global]\nPrinter=laser2\n\n[tvxspooler]\nList Sort=U\n\n[Other]\nX=1\n";
    root.write("lib/talvex_ann.ini", text);
    // The puts with a section only change the copy in memory; the call with three nulls writes it
    // to the user's file and returns 1.
    user_profile_put("tvxspooler", "Default Scale", "90");
    user_profile_put("tvxspooler", "List Sort", "D");
    // A null value removes a key. Here there is nothing to remove, and the section must not be
    // created by the attempt.
    user_profile_put("Missing", "Form Id", nullptr);
    user_profile_put("New", "Key", "v");
    ASSERT_EQ(user_profile_put(nullptr, nullptr, nullptr), 1);
    // A changed key keeps its place, a new key goes after the last one of its section and before
    // the empty line, and a new section goes to the end behind an empty line.
    EXPECT_EQ(read_file(own()),
              "[Global]\nPrinter=laser2\n\n[tvxspooler]\nList Sort=D\nDefault Scale=90\n\n[Other]\nX=1\n\n[New]\nKey=v\n");
    // A null key removes the whole section, together with the empty line that set it apart.
    user_profile_put("Other", nullptr, nullptr);
    user_profile_put("New", nullptr, nullptr);
    ASSERT_EQ(user_profile_put(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(read_file(own()), "[Global]\nPrinter=laser2\n\n[tvxspooler]\nList Sort=D\nDefault Scale=90\n");
    EXPECT_EQ(user_profile_put(nullptr, nullptr, nullptr), 0);  // no copy held
}

TEST_F(Profile, CommonProfileUntilTheFirstSave) {
    root.write("lib/talvex.ini", "[Global]\nPrinter=common\n");
    EXPECT_EQ(get("Global", "Printer"), "common");
    ini_profile_path(nullptr, nullptr, nullptr, nullptr, 0);
    user_profile_put("Global", "Printer", "mine");
    // The save goes to the user's own file, although the value read before came from the common
    // one, which must stay as it was.
    ASSERT_EQ(user_profile_put(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(read_file(own()), "[Global]\nPrinter=mine\n");
    EXPECT_EQ(read_file(root.str() + "/lib/talvex.ini"), "[Global]\nPrinter=common\n");
}

// The files lie under the resolved install root, also when TALVEX is unset, and a login name
// cannot lead out of "lib/".
TEST_F(Profile, PathsFromTheResolvedRootAndASafeLoginName) {
    {
        scoped_env unset("TALVEX", nullptr);
        install_root_reset();
        install_root_once();
        // The root is joined without a separator, so tvx_root() has to end in a slash.
        std::string expected = std::string(tvx_root()) + "lib/talvex.ini";
        EXPECT_EQ(common_profile_file(), expected);
        // "(null)" is what the GNU printf family writes for a null string, as an unset root would
        // give.
        EXPECT_EQ(expected.find("(null)"), std::string::npos);
    }
    // TALVEX has its former value again, but the root resolved without it is still remembered; the
    // cases below need the private one.
    install_root_reset();
    struct {
        const char* login;
        // Slashes, backslashes and blanks each become an underscore while dots stay. A null file
        // name means that only the general checks on the path apply.
        const char* file;
    } cases[] = {{"ann", "talvex_ann.ini"}, {"../../etc/x", "talvex_.._.._etc_x.ini"}, {"a b\\c", "talvex_a_b_c.ini"},
                 {"", nullptr}};
    for (auto& c : cases) {
        std::snprintf(login_name, sizeof login_name, "%s", c.login);
        std::string path = user_profile_file();
        EXPECT_EQ(path.rfind(root.str() + "/lib/talvex_", 0), 0u) << path;
        // The five characters skipped after the root are "/lib/", so a slash found from there on
        // would lie in the file name itself.
        EXPECT_EQ(path.find('/', root.str().size() + 5), std::string::npos) << path;
        if (c.file) {
            EXPECT_EQ(path, root.str() + "/lib/" + c.file);
        }
    }
}

TEST_F(Profile, SplitField) {
    const char* text = "  12,'a,b',\"c\"";
    struct {
        int n;
        const char* value;
    } cases[] = {{0, "12"}, {1, "a,b"}, {2, "c"}, {3, ""}};
    char buf[20];
    for (auto& c : cases) {
        EXPECT_EQ(split_field(text, buf, sizeof buf, ',', c.n), int(std::strlen(c.value))) << c.n;
        EXPECT_STREQ(buf, c.value);
    }
    // The result is the length stored, not the length of the field: a size of 4 leaves 3
    // characters of the 6.
    EXPECT_EQ(split_field("abcdef,x", buf, 4, ',', 0), 3);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(split_field("a\tb,c", buf, sizeof buf, ',', 1), 0);  // a control character ends the line
}

TEST_F(Profile, PersonalDefaultsWithoutAProfile) {
    printer_names = {"laser1", "laser2"};
    user_defaults_screen();
    // With no default in a profile, the first entry of printer_names is taken, and print_selection
    // starts with the same printer.
    EXPECT_EQ(user_settings.default_printer, "laser1");
    EXPECT_EQ(user_settings.list_sort, "U");
    EXPECT_EQ(user_settings.list_filter, "Y");
    EXPECT_EQ(user_settings.print_option_first, "Y");
    EXPECT_EQ(user_settings.confirm_reprint, "N");
    EXPECT_EQ(user_settings.default_scale, "80");
    EXPECT_EQ(print_selection.form_name, "<none>");
    EXPECT_EQ(print_selection.printer_name, "laser1");
    scoped_env yes("TVXPRINT_CONFIRM_REPRINT", "Yes");
    user_defaults_screen();
    // The value from the environment is taken as it stands, not shortened to Y.
    EXPECT_EQ(user_settings.confirm_reprint, "Yes");
}

TEST_F(Profile, PersonalDefaultPairsRoundTripAndVanish) {
    // The two lines are parallel lists: the second id, 7, belongs to the second name, which needs
    // its quotes because it contains a comma.
    root.write("lib/talvex_ann.ini", "[tvxspooler]\nForm Id=3,7\nForm Name=INVOICE,'A,B'\nList Sort=D\n");
    user_defaults_screen();
    ASSERT_EQ(personal_defaults.size(), 2u);
    EXPECT_EQ(personal_defaults[1].form_id, 7);
    EXPECT_EQ(personal_defaults[1].form_name, "A,B");
    // Two entries of a name without a system default: the first becomes the user's default.
    printer_names = {"laser1", "laser2"};
    // Drops the pairs read from the profile, so the one found below can only come from the forms
    // file.
    personal_defaults.clear();
    std::string forms = root.write("lib/forms", "1,LABEL,laser2\n2,LABEL,laser1\n");
    FILE* f = std::fopen(forms.c_str(), "r");
    forms_load(f);
    std::fclose(f);
    auto list = build_default_forms();
    collect_personal_defaults(list);
    // Two entries share the name LABEL, but a name gets one pair.
    ASSERT_EQ(personal_defaults.size(), 1u);
    EXPECT_EQ(personal_defaults[0].form_id, 2);  // laser1 sorts first
    save_personal_defaults();
    ASSERT_EQ(user_profile_put(nullptr, nullptr, nullptr), 1);
    EXPECT_NE(read_file(own()).find("Form Id=2\nForm Name=LABEL\n"), std::string::npos);
    personal_defaults.clear();
    // With no pairs left, saving removes both keys instead of writing them empty, and the other
    // keys of the section stay.
    save_personal_defaults();
    ASSERT_EQ(user_profile_put(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(read_file(own()), "[tvxspooler]\nList Sort=D\n");
}

TEST_F(Profile, ReportDirectories) {
    temp_dir start;
    std::string cwd = std::filesystem::current_path().string();
    // The working directory belongs to the whole process and has to be set back at the end, before
    // the temporary directory is removed.
    ASSERT_EQ(chdir(start.str().c_str()), 0);
    start_dir = start.str();
    {
        scoped_env a("REPORTDIR", nullptr), b("SPOOLDIR", nullptr), c("ALTREPORTDIRS", nullptr);
        report_dirs(nullptr);
        EXPECT_EQ(report_dir_list, std::vector<std::string>{start.str()});
        // With none of the variables set the start directory itself is used, until it has a
        // "reports" subdirectory, which then takes its place.
        std::filesystem::create_directory(start.path() / "reports");
        report_dirs(nullptr);
        EXPECT_EQ(report_dir_list, std::vector<std::string>{start.str() + "/reports"});
    }
    {
        // Blanks before a directory are dropped. The alternates are split at semicolons and commas
        // but not at colons, so "d:/rep1" stays whole.
        scoped_env a("REPORTDIR", "  /data/rep"), c("ALTREPORTDIRS", "d:/rep1;d:/rep2, d:/rep3");
        report_dirs(nullptr);
        EXPECT_EQ(report_dir_list, (std::vector<std::string>{"/data/rep", "d:/rep1", "d:/rep2", "d:/rep3"}));
        // A directory given as the argument replaces the whole list, alternates included, even
        // with the variables set.
        report_dirs("host:/spool");
        EXPECT_EQ(report_dir_list, std::vector<std::string>{"host:/spool"});
    }
    {
        // An empty REPORTDIR counts as not set, so SPOOLDIR comes next. The doubled semicolon
        // leaves an empty entry in the list.
        scoped_env a("REPORTDIR", ""), b("SPOOLDIR", "/spool"), c("ALTREPORTDIRS", "d:/rep1;;d:/rep2");
        report_dirs(nullptr);
        EXPECT_EQ(report_dir_list, (std::vector<std::string>{"/spool", "d:/rep1", "", "d:/rep2"}));
    }
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

}  // namespace
