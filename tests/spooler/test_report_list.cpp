// The report list over a fixture report folder: entries, states, order, filter, tags, the
// printed mark, removal and ownership; the same folder through the file server.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "files/srv.h"
#include "foundation/user.h"
#include "spooler/report_list.h"
#include "spooler/spool_io.h"
#include "tests/spooler/spool_support.h"
#include "tests/support/support.h"

namespace {

// Builds a report folder with known contents, times and owners, then checks what the report list
// makes of it. make_fixture writes the files, scan_as rebuilds the list under one sort option and
// filter, and listing turns the result into text that is compared whole. The tested code keeps its
// state in globals such as report_dir, report_pattern, remote_reports and current_report, so the
// ReportList fixture resets several of them around a test. Work on a single report has a fixed
// order: stat_report loads current_report, then mark_printed or delete_report_file acts on it.
const std::string form40 = "FORMTYPE-OF-FORTY-CHARACTERS-0123456789A";

// The mark is the file's first byte, the one mark_printed later rewrites in place, and the title
// shares its line. rest begins with the size line, page count and form type where a test needs
// them.
std::string plain(char mark, const std::string& title, const std::string& rest) {
    return std::string(1, mark) + title + "\n" + rest;
}

std::string xml(const std::string& info) {
    return "<?xml version=\"1.0\"?>\r\n<report>\r\n<report_info>\r\n" + info +
           "</report_info>\r\n<detail>\r\nbody\r\n</detail>\r\n</report>\r\n";
}

// The fixture: plain reports in each state, XML reports with their siblings, names that are no
// reports, and one report nobody but its owner may read.
void make_fixture(const temp_dir& dir, bool with_owners) {
    std::string blank80(80, ' ');
    // The last argument comes back as the entry's created value, so distinct numbers fix the date
    // order: #P100 at 1000 comes before #P102 at 2000.
    put_file(dir.str() + "/#P100", plain('P', "Sales by region", "66,132\n0000000012\nINVOICE\n" + blank80 + "\n\fpage 1\n"), 1000);
    put_file(dir.str() + "/#P101", plain('B', "Nightly run", "66,80\n0000000003\n" + form40 + "\n" + blank80 + "\n\f"), 3000);
    // The form feed directly after the title ends the header early, so this report is listed with
    // 0 pages and a placeholder form type; the mark S gives status -1.
    put_file(dir.str() + "/#P102", plain('S', "Running", "\fstill writing"), 2000);
    put_file(dir.str() + "/#p103", plain(' ', "lower-case p", "66,80\n"), 2500);
    // The amp, lt and gt entities in the title are decoded for the list, while the bare ampersand
    // before x is no entity and is kept as it stands.
    put_file(dir.str() + "/12345.xml",
             xml("<page_count>00000004</page_count>\r\n<printed>N</printed>\r\n<title>Q&amp;A &lt;1&gt; &x</title>\r\n"
                 "<form_type>STATEMENT</form_type>\r\n<length>60</length>\r\n<width>100</width>\r\n"),
             5000);
    put_file(dir.str() + "/12345.xsl", "<xsl/>", 5000);
    put_file(dir.str() + "/12345.acl", "acl", 5000);
    put_file(dir.str() + "/report.XmL", xml("<printed>Y</printed>\r\n<title>Upper</title>\r\n"), 4000);
    put_file(dir.str() + "/notes.txt", "not a report", 100);
    put_file(dir.str() + "/#P104", plain(' ', "Secret", "66,80\n"), 6000);
    // Mode 0 does not stop root from reading, which is why the tests that expect an unreadable
    // report scan inside run_unprivileged.
    chmod((dir.str() + "/#P104").c_str(), 0);
    // The unprivileged scanning user must be able to list and enter the folder, whatever mode it
    // was created with.
    chmod(dir.str().c_str(), 0755);
    if (with_owners) {
        // Giving a file away needs root, hence the with_owners switch. The other user gets one
        // plain and one XML report, enough to tell the order by owner from the order by date.
        EXPECT_EQ(chown((dir.str() + "/#P101").c_str(), other_uid, other_uid), 0);
        EXPECT_EQ(chown((dir.str() + "/report.XmL").c_str(), other_uid, other_uid), 0);
    }
}

// The shown list, one entry a line, and the scan's totals.
std::string listing() {
    std::string out;
    char line[300];
    for (int i = 0; i < report_count(); i++) {
        report_entry* e = report_at(i);
        std::snprintf(line, sizeof line, "%s|%s|%s|%s|%u|%u|%d|%u\n", e->file_name, e->owner, e->title, e->form_type,
                      e->pages, e->created, e->status, e->is_xml);
        out += line;
    }
    // The totals come from the scan and not from the entries shown, so after a filter this line
    // still counts the reports left out.
    std::snprintf(line, sizeof line, "total %d inaccessible %d kb %d\n", total_reports, inaccessible_reports, total_kb);
    return out + line;
}

// Builds the list with the sort option and, when asked, the unprinted-only filter.
std::string scan_as(char sort, bool filter, const char* pattern = "") {
    std::snprintf(report_pattern, sizeof report_pattern, "%s", pattern);
    // scan_reports keeps a list that was built with the same keys. Without this call a second scan
    // with the same pattern would give back the earlier list, already filtered and sorted.
    free_report_list();
    scan_reports();
    list_sort_option = sort;
    if (filter) filter_reports(is_unprinted);
    sort_reports();
    return listing();
}

// Gives the owner as the list shows it: the login name cut to 9 characters, or the uid as text
// when there is no password entry.
std::string owner_of(uid_t uid) {
    const passwd* pw = getpwuid(uid);
    return pw ? std::string(pw->pw_name).substr(0, 9) : std::to_string(uid);
}

// Puts the scan's globals and the server connection into a known state before and after a test.
// report_user, report_pattern and confirm_spooling_change are not among them, so tests must set or
// restore those themselves.
class ReportList : public ::testing::Test {
protected:
    void SetUp() override {
        srv_reset();
        remote_reports = 0;
        report_srv_slot = 0;
        free_report_list();
    }
    void TearDown() override {
        free_report_list();
        report_dir.clear();
        remote_reports = 0;
        srv_reset();
        security_level = 0;
    }
};

TEST_F(ReportList, FixtureFolderEntriesStatesOrderAndFilter) {
    temp_dir dir;
    bool root = geteuid() == 0;
    make_fixture(dir, root);
    std::string me = owner_of(root ? other_uid : geteuid());  // the scanning user
    // Without root no file changes hands, so the three names are the same, and the order by owner
    // equals the order by date with the unreadable report first in both.
    std::string other = root ? owner_of(other_uid) : me;
    std::string owner0 = root ? owner_of(0) : me;
    std::string result = run_unprivileged([&] {
        report_dir = dir.str();
        return scan_as('D', false) + "--\n" + scan_as('U', false) + "--\n" + scan_as('D', true) + "--\n" +
               scan_as('D', false, "12345") + "--\n" + scan_as('D', false, "#P100");
    });
    // The 40-character form type is listed cut to 29 characters, which ends it at the hyphen after
    // CHARACTERS.
    std::string f29 = form40.substr(0, 29);
    std::string p100 = "#P100|" + owner0 + "|Sales by region|INVOICE|12|1000|1|0\n";
    std::string p101 = "#P101|" + other + "|Nightly run|" + f29 + "|3|3000|2|0\n";
    std::string p102 = "#P102|" + owner0 + "|Running|<none>|0|2000|-1|0\n";
    std::string x1 = "12345.xml|" + owner0 + "|Q&A <1> &x|STATEMENT|4|5000|0|1\n";
    std::string x2 = "report.XmL|" + other + "|Upper||0|4000|1|1\n";
    std::string p104 = "#P104|0|||0|0|0|0\n";  // unreadable: listed, nothing known of it
    // Six entries, one of them unreadable. Five small readable files make 5 KB and a single one
    // makes 1 KB below, so a file far smaller than 1 KB still counts as one.
    std::string totals = "total 6 inaccessible 1 kb 5\n";
    std::string by_date = p104 + p100 + p102 + p101 + x2 + x1 + totals;
    // By owner then date; the owners compare as text ("0" for the unreadable report first).
    std::string by_owner = root ? p104 + p101 + x2 + p100 + p102 + x1 : p104 + p100 + p102 + p101 + x2 + x1;
    // #P100 and report.XmL have status 1 and drop out. Spooling (-1), batched (2) and unreadable
    // (0) entries pass as unprinted, and the totals still say 6.
    std::string unprinted = p104 + p102 + p101 + x1 + totals;
    // The pattern 12345 is completed to 12345.xml$, so the .xsl and .acl siblings do not match.
    std::string only_xml = x1 + "total 1 inaccessible 0 kb 1\n";
    std::string only_plain = p100 + "total 1 inaccessible 0 kb 1\n";
    EXPECT_EQ(result, by_date + "--\n" + by_owner + totals + "--\n" + unprinted + "--\n" + only_xml + "--\n" + only_plain);
}

TEST_F(ReportList, SameFolderThroughTheFileServerGivesTheSameList) {
    temp_dir dir;
    make_fixture(dir, geteuid() == 0);
    std::string result = run_unprivileged([&] {
        std::string out;
        report_dir = dir.str();
        remote_reports = 0;
        std::string local = scan_as('U', false) + scan_as('D', true);
        spool_file_server server;
        setenv("TVXSERVER", server.host().c_str(), 1);
        remote_reports = 1;
        std::string remote = scan_as('U', false) + scan_as('D', true);
        // Every call went over the wire: the driver letters reached the server.
        bool saw_b = false, saw_x = false;
        // Equal lists alone would not show that the server was used, since a scan that stayed
        // local gives the same text. The letter is the first two payload bytes, high byte first: 0
        // and 66 make 'B'.
        for (auto& rq : server.wire().with_op(IO_OPEN)) {
            int letter = (rq.payload[0] << 8) | rq.payload[1];
            saw_b |= letter == 'B';
            saw_x |= letter == 'X';
        }
        // Back to local and disconnected while the server object still exists.
        remote_reports = 0;
        srv_reset();
        unsetenv("TVXSERVER");
        return local + "==\n" + remote + "==\n" + (saw_b && saw_x ? "wire" : "no wire");
    });
    size_t a = result.find("==\n");
    ASSERT_NE(a, std::string::npos) << result;
    size_t b = result.find("==\n", a + 3);
    ASSERT_NE(b, std::string::npos) << result;
    // The separator is three characters long, hence the 3 in these offsets.
    std::string local = result.substr(0, a), remote = result.substr(a + 3, b - a - 3);
    // Two empty lists would compare equal too, so the local one must first be seen to hold a
    // report.
    EXPECT_NE(local.find("#P100|"), std::string::npos);
    EXPECT_EQ(remote, local);
    EXPECT_EQ(result.substr(b + 3), "wire");
}

// The list is tied to the keys it was built with, among them the pattern and the user. A repeated
// scan with equal keys keeps it as it is, so #P2 goes unseen until report_user changes and the
// count moves from 1 to 2.
TEST_F(ReportList, SameKeysKeepTheBuiltList) {
    temp_dir dir;
    report_dir = dir.str();
    put_file(dir.str() + "/#P1", plain(' ', "one", "1,1\n"), 100);
    std::snprintf(report_pattern, sizeof report_pattern, "%s", "#P");
    scan_reports();
    ASSERT_EQ(report_count(), 1);
    put_file(dir.str() + "/#P2", plain(' ', "two", "1,1\n"), 100);
    scan_reports();
    EXPECT_EQ(report_count(), 1);
    std::snprintf(report_user, sizeof report_user, "%s", "ann");
    scan_reports();
    EXPECT_EQ(report_count(), 2);
    // TearDown leaves report_user alone, so a later test would otherwise inherit this value.
    report_user[0] = '\0';
}

// An empty pattern becomes ?*, and one already ending in $ or * is left as typed. The bare prefix
// #P is opened with *, while the full name #P12345 and a name with a dot are closed with $. Digits
// alone are taken for an XML report, so 12345 turns into 12345.xml$.
TEST_F(ReportList, PatternsAreCompletedForTheSearch) {
    struct {
        const char* typed;
        const char* searched;
    } cases[] = {{"", "?*"}, {"abc$", "abc$"}, {"ab*", "ab*"}, {"#P", "#P*"}, {"#P12345", "#P12345$"},
                 {"x.y", "x.y$"}, {"12345", "12345.xml$"}};
    for (auto& c : cases) EXPECT_EQ(normalise_pattern(c.typed), c.searched) << c.typed;
}

TEST_F(ReportList, TagNumbersKeepTheirGaps) {
    temp_dir dir;
    // Times 100, 101 and 102 make the date order equal to the number in the name, so a, b and c
    // below are #P0, #P1 and #P2.
    for (int i = 0; i < 3; i++) put_file(dir.str() + "/#P" + std::to_string(i), plain(' ', "t", "1,1\n"), 100 + i);
    report_dir = dir.str();
    scan_as('D', false);
    report_entry *a = report_at(0), *b = report_at(1), *c = report_at(2);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(toggle_tag(0), 1);
    EXPECT_EQ(toggle_tag(1), 1);
    EXPECT_EQ(toggle_tag(2), 1);
    // Checks three numbers at once: 1 * 100 + 2 * 10 + 3 = 123, the order of tagging.
    EXPECT_EQ(a->tag_seq * 100 + b->tag_seq * 10 + c->tag_seq, 123);
    EXPECT_EQ(toggle_tag(1), 0);
    EXPECT_EQ(a->tag_seq, 1);
    EXPECT_EQ(c->tag_seq, 3);
    EXPECT_EQ(reports->first_tagged, a);
    // The chain closes over the untagged entry although the numbers 1 and 3 keep their gap.
    EXPECT_EQ(a->next_tagged, c);
    untag_report(a);
    untag_report(c);
    tag_report(b);
    // Once no tag is left the numbering starts over, so b gets 1 and not 4.
    EXPECT_EQ(b->tag_seq, 1);
    EXPECT_EQ(reports->tagged_count, 1);
    // A filter starts with no tags.
    filter_reports(is_unprinted);
    // b is unprinted and stays in the filtered list, so the pointer can still be read here.
    EXPECT_EQ(b->tag_seq, 0);
    EXPECT_EQ(reports->tagged_count, 0);
}

// Marking printed changes the mark's bytes and nothing else: a file shorter than the read
// buffer keeps its length, marks beyond the first 1000 bytes stay.
TEST_F(ReportList, MarkingPrintedChangesExactlyTheMarks) {
    temp_dir dir;
    report_dir = dir.str();
    // Two marks in one header, holding N and B: both become Y.
    std::string head = xml("<printed>N</printed>\r\n<title>T</title>\r\n<printed>B</printed>\r\n");
    std::string small = head;
    std::string big = head + std::string(1000, 'x') + "<printed>N</printed>\r\n";
    // Marks at 982 (ten bytes left in the buffer: changed) and at 991 (nine left: kept).
    std::string at982 = std::string(982, 'y') + "<printed>N</printed>" + std::string(100, 'z');
    std::string at991 = std::string(991, 'y') + "<printed>N</printed>" + std::string(100, 'z');
    put_file(dir.str() + "/1.xml", small, 100);
    put_file(dir.str() + "/2.xml", big, 100);
    put_file(dir.str() + "/3.xml", at982, 100);
    put_file(dir.str() + "/4.xml", at991, 100);
    put_file(dir.str() + "/#P9", plain(' ', "Plain", "66,80\n0000000001\n\n" + std::string(80, ' ') + "\n\ftext"), 100);

    // stat_report loads the report that mark_printed then changes. before is a copy, edited below
    // into the content expected afterwards, so the caller's string stays as written to disk.
    auto expect_marked = [&](const char* name, std::string before, int status) {
        ASSERT_EQ(stat_report(name, 0, 0), 0) << name;
        EXPECT_EQ(mark_printed(1), 1) << name;
        std::string after = read_file(dir.str() + "/" + name);
        ASSERT_EQ(after.size(), before.size()) << name;
        size_t limit = std::min<size_t>(before.size(), 1000);
        // A mark changes only if its nine-character tag and the value byte both lie in the first
        // 1000 bytes. From 982 the value is at 991 and i + 10 is 992, so it changes. From 991 the
        // tag fills 991 to 999, the value is at 1000 and i + 10 is 1001, so it stays.
        for (size_t i = 0; i + 10 <= limit; i++)
            if (before.compare(i, 9, "<printed>") == 0) before[i + 9] = 'Y';
        EXPECT_EQ(after, before) << name;
        EXPECT_EQ(current_report.status, status) << name;
    };
    expect_marked("1.xml", small, RPT_PRINTED);
    expect_marked("2.xml", big, RPT_PRINTED);
    EXPECT_NE(read_file(dir.str() + "/2.xml").find("<printed>N</printed>\r\n", 1000), std::string::npos);
    // The header reader takes lines of at most 499 characters: these marks are not part of it.
    expect_marked("3.xml", at982, RPT_UNPRINTED);
    EXPECT_EQ(read_file(dir.str() + "/3.xml")[991], 'Y');
    expect_marked("4.xml", at991, RPT_UNPRINTED);
    EXPECT_EQ(read_file(dir.str() + "/4.xml"), at991);
    std::string p9 = read_file(dir.str() + "/#P9");
    ASSERT_EQ(stat_report("#P9", 0, 0), 0);
    EXPECT_EQ(mark_printed(1), 1);
    p9[0] = 'P';
    EXPECT_EQ(read_file(dir.str() + "/#P9"), p9);
    // Acts on the report still loaded from the stat_report above; clearing the flag writes a space
    // into the first byte.
    EXPECT_EQ(mark_printed(0), 1);
    p9[0] = ' ';
    EXPECT_EQ(read_file(dir.str() + "/#P9"), p9);
    EXPECT_EQ(current_report.status, RPT_UNPRINTED);
}

// With no callback set, changing a report that is still being spooled counts as refused: -1 and an
// untouched file. With a callback that answers true the same call goes through and the S becomes
// P.
TEST_F(ReportList, StillSpoolingNeedsConfirmation) {
    temp_dir dir;
    report_dir = dir.str();
    std::string text = plain('S', "Busy", "66,80\n");
    put_file(dir.str() + "/#P5", text, 100);
    ASSERT_EQ(stat_report("#P5", 0, 0), 0);
    confirm_spooling_change = nullptr;
    EXPECT_EQ(mark_printed(1), -1);
    EXPECT_EQ(read_file(dir.str() + "/#P5"), text);
    confirm_spooling_change = [](const char*, const char*) { return true; };
    EXPECT_EQ(mark_printed(1), 1);
    // This global outlives the test, and a callback left in it would go on agreeing in later ones.
    confirm_spooling_change = nullptr;
    EXPECT_EQ(read_file(dir.str() + "/#P5")[0], 'P');
}

TEST_F(ReportList, DeletingAnXmlReportRemovesItsSiblings) {
    temp_dir dir;
    report_dir = dir.str();
    make_fixture(dir, false);
    scan_as('D', false);
    int total = total_reports;
    ASSERT_EQ(stat_report("12345.xml", 0, 0), 0);
    EXPECT_EQ(delete_report_file(), 0);
    for (const char* gone : {"12345.xml", "12345.xsl", "12345.acl"}) EXPECT_NE(access((dir.str() + "/" + gone).c_str(), F_OK), 0) << gone;
    EXPECT_EQ(access((dir.str() + "/#P100").c_str(), F_OK), 0);
    // One fewer, not three: the .xsl and .acl siblings were not counted as reports.
    EXPECT_EQ(total_reports, total - 1);
}

// A report belongs to the user who owns its file; another user's report needs level 9.
TEST_F(ReportList, AnotherUsersReportNeedsSecurityLevelNine) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file another owner";
    temp_dir dir;
    report_dir = dir.str();
    put_file(dir.str() + "/#P1", plain(' ', "Mine", "66,80\n"), 100);
    put_file(dir.str() + "/#P2", plain(' ', "Theirs", "66,80\n"), 100);
    ASSERT_EQ(chown((dir.str() + "/#P2").c_str(), other_uid, other_uid), 0);
    // Levels 8 and 9 enclose the limit. The last row asks for #P2 at level 0 right after it was
    // allowed at level 9, so an earlier success must not carry over.
    struct {
        int level;
        const char* name;
        int result;
    } cases[] = {{0, "#P1", 0}, {8, "#P2", -1}, {9, "#P2", 0}, {0, "#P2", -1}};
    for (auto& c : cases) {
        security_level = c.level;
        EXPECT_EQ(stat_report(c.name, 0, 1), c.result) << c.name << " at level " << c.level;
    }
    // Without the check (listing) every report is read.
    security_level = 0;
    EXPECT_EQ(stat_report("#P2", 0, 0), 0);
    EXPECT_STREQ(current_report.title, "Theirs");
}

}  // namespace
