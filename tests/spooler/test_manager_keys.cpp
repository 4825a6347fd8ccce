// The report manager on the recording back end, driven by key scripts: one report gives the
// main screen with the single-report menu, three give the list screen; tagging, untagging,
// the printed flag, the unprinted-only filter and removal change the expected files.
#include <gtest/gtest.h>

#include <string>

#include "tests/spooler/spooler_run.h"

namespace {

using session = spooler_session;

session play(const spooler_root& root, const std::string& script, const std::vector<std::string>& args = {}) {
    return play_keys(root, script, args);
}

// Plays the script; the manager must end with 0.
session played(const spooler_root& root, const std::string& script, const std::vector<std::string>& args = {}) {
    session s = play_keys(root, script, args);
    EXPECT_EQ(s.result.status, 0) << s.result.output << s.log;
    return s;
}

char mark(const spooler_root& root, const std::string& name) { return read_file(root.report(name))[0]; }

// A spool folder holding three unprinted reports, the oldest first.
struct three_reports : spooler_root {
    three_reports() {
        put("#P00001", plain_spool(' ', "Oldest", 1, "a\n"), 3);
        put("#P00002", plain_spool(' ', "Middle", 1, "b\n"), 2);
        put("#P00003", plain_spool(' ', "Newest", 1, "c\n"), 1);
    }
};

}  // namespace

TEST(manager_keys, OneReportGivesTheSingleMenu) {
    spooler_root root;
    root.put("#P00001", plain_spool(' ', "Only one", 1, "a\n"));
    session s = played(root, "\"f\" Esc");
    EXPECT_NE(s.log.find("Only one"), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("Correct"), std::string::npos) << s.log;
    EXPECT_EQ(s.log.find("ntag-All"), std::string::npos) << s.log;  // not the list screen
    EXPECT_EQ(mark(root, "#P00001"), 'P');
}

TEST(manager_keys, ThreeReportsGiveTheListScreen) {
    three_reports root;
    // The cursor starts on the newest (last) report: tag the oldest and the middle one, untag
    // all, tag the newest and flag it; then "All" lists every report (the personal default lists
    // only unprinted ones), and again only the unprinted ones.
    session s = played(root, "Up Up \"t\" \"t\" \"n\" \"t\" \"f\" \"a\" \"a\" Esc");
    EXPECT_NE(s.log.find("ntag-All"), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("Oldest"), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("'Tagged = 2  '"), std::string::npos) << s.log;
    // The header marks the unprinted-only list with blanks where "All" stood.
    size_t all = s.log.find("row=0 col=77 'All'");
    ASSERT_NE(all, std::string::npos) << s.log;
    // Again only unprinted: the two left fill the bottom rows, the "All" mark goes.
    EXPECT_NE(s.log.find("row=19 col=1 '    #P00001", all), std::string::npos) << s.log;
    EXPECT_EQ(s.log.find("Newest", all), std::string::npos) << s.log;
    EXPECT_EQ(mark(root, "#P00001"), ' ');
    EXPECT_EQ(mark(root, "#P00002"), ' ');
    EXPECT_EQ(mark(root, "#P00003"), 'P');
}

TEST(manager_keys, RemoveTaggedAfterTheQuestion) {
    three_reports root;
    // Tag the middle and the newest, remove them answering Yes.
    session s = played(root, "Up \"t\" \"t\" \"r\" \"y\" Esc");
    EXPECT_NE(s.log.find("Remove all tagged reports ?"), std::string::npos) << s.log;
    EXPECT_TRUE(root.exists("#P00001"));
    EXPECT_FALSE(root.exists("#P00002"));
    EXPECT_FALSE(root.exists("#P00003"));
}

// An XML report goes to the report viewer library; without the library the program warns once
// and ends normally, the report untouched.
TEST(manager_keys, ViewWithoutTheViewerLibrary) {
    spooler_root root;
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<report><report_info><title>Sales</title><page_count>2</page_count>"
        "<printed>N</printed></report_info><detail>x</detail></report>\n";
    root.put("12345.xml", xml);
    session s = played(root, "Enter", {"-v", root.report("12345.xml")});
    EXPECT_NE((s.log + s.result.output).find("Can't find/load Util/libleafscope.so"), std::string::npos)
        << s.log << s.result.output;
    EXPECT_EQ(read_file(root.report("12345.xml")), xml);
    // A name that is not there: the message and -1.
    session missing = play(root, "Enter", {"-v", root.report("99999.xml")});
    EXPECT_EQ(missing.result.status, 255);
}
