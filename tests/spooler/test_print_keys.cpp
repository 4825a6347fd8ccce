// The report manager's print commands on the recording back end: the print settings dialog of
// the list screen and its field checks, "Other" with the sorted printer list and type-ahead,
// the reprint question, and tagged prints with the removal question only after every tagged
// report was printed. The printers are two file devices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/foundation/fake_mail.h"
#include "tests/spooler/spooler_mail.h"
#include "tests/spooler/spooler_run.h"

namespace {

using session = spooler_session;

class print_keys : public ::testing::Test {
protected:
    spooler_root root;
    void SetUp() override {
        std::ofstream(root.root() + "/lib/printers")
            << "file|a file device, dev=" << root.root() << "/file.out,\n"
            << "fax|a second file device, dev=" << root.root() << "/fax.out,\n";
    }
    session play(const std::string& script) { return play_keys(root, script); }
    // Plays the script; the manager must end with 0.
    session played(const std::string& script) {
        session s = play(script);
        EXPECT_EQ(s.result.status, 0) << s.result.output << s.log;
        return s;
    }
    std::string printed(const std::string& device) { return read_file(root.root() + "/" + device + ".out"); }
    // The device printed `text` twice: two copies of a report.
    void expect_two_copies(const std::string& device, const std::string& text) {
        std::string out = printed(device);
        size_t first = out.find(text);
        ASSERT_NE(first, std::string::npos) << out;
        EXPECT_NE(out.find(text, first + 1), std::string::npos) << "two copies\n" << out;
    }
    char mark(const std::string& name) { return read_file(root.report(name))[0]; }
    void three_reports(char third = ' ') {
        root.put("#P00001", plain_spool(' ', "Oldest", 1, "first report\n"), 3);
        root.put("#P00002", plain_spool(' ', "Middle", 1, "second report\n"), 2);
        root.put("#P00003", plain_spool(third, "Newest", 1, "third report\n"), 1);
    }
};

// "Other" on the single-report menu: the sorted printer list, "fa" positions on fax.
TEST_F(print_keys, OtherChoosesFromTheSortedPrinterList) {
    root.put("#P00001", plain_spool(' ', "Only one", 1, "the text\n"));
    session s = played("\"o\" \"f\" \"a\" Enter \"n\" Esc");
    EXPECT_NE(s.log.find("TALVEX Printers"), std::string::npos) << s.log;
    EXPECT_NE(printed("fax").find("the text"), std::string::npos) << s.log;
    EXPECT_EQ(printed("file"), "");
    EXPECT_EQ(mark("#P00001"), 'P');
    EXPECT_NE(s.log.find("Remove the report ?"), std::string::npos) << s.log;
    EXPECT_TRUE(root.exists("#P00001"));
}

// Print in the list screen: the dialog with the report's values, its checks, then the print.
TEST_F(print_keys, ListPrintGoesThroughTheSettingsDialog) {
    three_reports();
    // Print (the first button); form and printer as offered; from page 5 is beyond the one
    // page (refused, the field becomes 1); to page; copies 0 (refused), then 2 (the page length
    // is closed: the report is paged by form feeds); Accept; keep the report.
    session s = played("Enter Enter Enter \"5\" Enter Enter Enter \"0\" Enter \"2\" Enter Enter \"n\" Esc");
    EXPECT_NE(s.log.find("Print a report"), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("Must be in range from 0 to 1 inclusive"), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("Number of copies must be between 1 and 999"), std::string::npos) << s.log;
    expect_two_copies("file", "third report");
    EXPECT_EQ(mark("#P00003"), 'P');
    EXPECT_EQ(mark("#P00002"), ' ');
}

// With the reprint confirmation on, a printed report is printed again only after a yes.
TEST_F(print_keys, PrintedReportIsPrintedAgainOnlyAfterTheQuestion) {
    scoped_env confirm("TVXPRINT_CONFIRM_REPRINT", "Y");
    root.put("#P00001", plain_spool('P', "Done before", 1, "old text\n"));
    session no = played("\"p\" \"n\" Esc");
    EXPECT_NE(no.log.find("Report has previously been printed, reprint it?"), std::string::npos) << no.log;
    EXPECT_EQ(printed("file"), "");
    session yes = play("\"p\" \"y\" \"n\" Esc");
    EXPECT_NE(printed("file").find("old text"), std::string::npos) << yes.log;
}

// Tagged reports: one still being spooled is skipped, so the removal question is not asked
// (it would remove the skipped report's only copy with the rest).
TEST_F(print_keys, TaggedPrintAsksRemovalOnlyWhenAllWerePrinted) {
    three_reports('S');
    // The cursor starts on the newest: tag it and the middle one, Print; form, printer and
    // copies as offered (the page fields are closed for a tagged set); Accept.
    session s = played("\"t\" Up \"t\" \"p\" Enter Enter Enter Enter Esc");
    EXPECT_NE(s.log.find("Print all tagged reports"), std::string::npos) << s.log;
    EXPECT_NE(printed("file").find("second report"), std::string::npos) << s.log;
    EXPECT_EQ(printed("file").find("third report"), std::string::npos);
    EXPECT_EQ(s.log.find("Remove all tagged reports ?"), std::string::npos) << s.log;
    EXPECT_EQ(mark("#P00002"), 'P');
    EXPECT_TRUE(root.exists("#P00003"));

    // All tagged printed: the question comes, and yes removes them. The unprinted list shows
    // the oldest, the one being spooled and a new one; the newest and the oldest are tagged.
    root.put("#P00004", plain_spool(' ', "Fourth", 1, "fourth report\n"), 0.5);
    session all = play("\"t\" Up Up \"t\" \"p\" Enter Enter Enter Enter \"y\" Esc");
    EXPECT_NE(all.log.find("Remove all tagged reports ?"), std::string::npos) << all.log;
    EXPECT_FALSE(root.exists("#P00001")) << all.log;
    EXPECT_FALSE(root.exists("#P00004"));
    EXPECT_TRUE(root.exists("#P00003"));
}

}  // namespace

namespace {

// The main screen: Correct enters the fields again keeping the values; a printer typed there
// and two copies are what Print then uses, without a dialog.
TEST_F(print_keys, MainScreenValuesAreWhatPrintUses) {
    root.put("#P00001", plain_spool(' ', "Only one", 1, "the text\n"));
    // Correct; pattern, form as they are; printer fax; pages; copies 2 (the page length is
    // closed); then Print, keep the report, leave.
    session s = played("\"c\" Enter Enter \"fax\" Enter Enter Enter \"2\" Enter \"p\" \"n\" Esc");
    EXPECT_NE(s.log.find("'Report size    :'"), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("'1 page, "), std::string::npos) << s.log;
    expect_two_copies("fax", "the text");
    EXPECT_EQ(printed("file"), "");
    EXPECT_EQ(s.log.find("Print a report"), std::string::npos) << "no dialog on the main screen";
}

// A full report name that is not there: the name and the message; with no report found the
// main screen's own menu comes, and escape ends.
TEST_F(print_keys, MissingFullNameIsRefused) {
    session s = played("\"#p00009\" Enter Esc Esc");
    EXPECT_NE(s.log.find("'#P00009' does not exist or insufficient privileges"), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("Forms-Ma&int"), std::string::npos) << s.log;
}

// The extra menu: a text file of the current report, replacing an existing file after the
// question (the user is above level 7), with form feeds removed and no HTML.
TEST_F(print_keys, ExtraMenuWritesATextFile) {
    spooler_root admin(9);
    std::ofstream(admin.root() + "/lib/printers") << "file|a file device, dev=" << admin.root() << "/file.out,\n";
    admin.put("#P00001", plain_spool(' ', "Only one", 1, "the text\n"));
    const std::string target = admin.root() + "/out.txt";
    std::ofstream(target) << "old";
    session s = play_keys(admin, "\"x\" Enter \"" + target + "\" Enter \"y\" Enter Enter Enter Esc");
    const spooler_result& r = s.result;
    const std::string& log = s.log;
    EXPECT_EQ(r.status, 0) << r.output << log;
    EXPECT_NE(log.find("WARNING: File exists, Overwrite ?"), std::string::npos) << log;
    EXPECT_NE(read_file(target).find("the text"), std::string::npos) << log;
    EXPECT_EQ(read_file(target).find("old"), std::string::npos);
    EXPECT_NE(log.find("created"), std::string::npos) << log;
}

}  // namespace

namespace {

// The window over a plain report: pages by form feeds, the page and screen number in the top
// line, search across pages in any case, skip backwards to page 1, held lines, the end mark,
// and the removal question when the window closes.
TEST_F(print_keys, ReportWindowPagesSearchesAndHolds) {
    root.put("#P00001", plain_spool(' ', "Three pages", 3,
                                    "heading\nfirst page\n\fheading\nsecond page Grand Total\n\fheading\nthird page\n"));
    // Show; Find "total" and Accept; Skip -5 and Accept; Hold 1 and Accept; Next-Page twice;
    // leave the window keeping the report; leave.
    session s = played("\"s\" \"f\" \"total\" Enter Enter \"s\" \"-5\" Enter Enter \"h\" \"1\" Enter Enter "
                       "\"t\" \"t\" Esc \"n\" Esc");
    EXPECT_NE(s.log.find("'Show Report File:: #P00001  -  Three pages"), std::string::npos) << s.log;
    // The match is at the top of page 2.
    size_t found = s.log.find("row=1 col=0 'second page Grand Total");
    ASSERT_NE(found, std::string::npos) << s.log;
    EXPECT_NE(s.log.rfind(" Page 2.", found), std::string::npos) << s.log;
    // Skipping five back from page 2 gives page 1; the held heading then stays on row 1 while
    // the page's next lines follow it.
    size_t page1 = s.log.find(" Page 1.", found);
    ASSERT_NE(page1, std::string::npos) << s.log;
    size_t held = s.log.find("'Hold 1 ", page1);
    ASSERT_NE(held, std::string::npos) << s.log;
    EXPECT_NE(s.log.find("row=2 col=0 'third page", held), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("*** End of Report ***", held), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("Remove the report ?", held), std::string::npos) << s.log;
    EXPECT_TRUE(root.exists("#P00001"));
}

}  // namespace

namespace {

// Mail from the extra menu: the recipient picker on F2 (type-ahead "sm", Enter picks smith,
// Escape ends it), the subject as offered, a line of text; the mail reaches the server.
TEST_F(print_keys, MailDialogPicksRecipientsAndSends) {
    spooler_mail mail;
    fake_mail::fake_server& smtp = mail.smtp;
    root.put("#P00001", plain_spool(' ', "Stock list", 1, "Widgets 7\n"));
    session s = played("\"x\" \"m\" F2 \"sm\" Enter Esc Enter Enter \"Please see\" Enter Enter Enter Enter Enter "
                       "Enter Esc");
    EXPECT_NE(s.log.find("TALVEX user names"), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("'*smith"), std::string::npos) << s.log;
    EXPECT_NE(smtp.log().find("RCPT TO:<smith@mail.example>"), std::string::npos) << smtp.log() << s.log;
    EXPECT_NE(smtp.data.find("Subject: Stock list"), std::string::npos) << smtp.data;
    EXPECT_NE(smtp.data.find("Please see"), std::string::npos) << smtp.data;
    EXPECT_NE(smtp.data.find("Widgets 7"), std::string::npos) << smtp.data;
}

}  // namespace

namespace {

// The PCL conversion from the extra menu: a name with a backslash becomes forms/pcl.prn and
// fills the form file forms/pcl.frm; the form file holds the data between the printer resets
// and the closing sequence of a normal form.
TEST_F(print_keys, PclDialogFillsTheFormFileAndConverts) {
    root.put("#P00001", plain_spool(' ', "Only one", 1, "the text\n"));
    std::filesystem::create_directories(root.reports() + "/forms");
    std::ofstream(root.reports() + "/forms/pcl.prn", std::ios::binary) << "\x1b" "Eform body\x1b" "Eignored";
    session s = played("\"x\" \"h\" \"forms\\\\pcl.prn\" Enter Enter Enter Enter Esc");
    EXPECT_NE(s.log.find("'forms/pcl.frm'"), std::string::npos) << s.log;
    std::string form = read_file(root.reports() + "/forms/pcl.frm");
    EXPECT_EQ(form.rfind("form body\x1b*p0X", 0), 0u) << form;
    EXPECT_EQ(form.find("ignored"), std::string::npos) << form;
    EXPECT_NE(s.log.find("TALVEX form file 'forms/pcl.frm' created"), std::string::npos) << s.log;
}

}  // namespace

namespace {

// Form Type from the extra menu: a file device is refused (only a printer of the system's print
// queue takes a form), the queue printer's record gets the new form type.
TEST_F(print_keys, FormTypeIsRecordedForAQueuePrinter) {
    std::ofstream(root.root() + "/lib/printers") << "file|a file device, dev=" << root.root() << "/file.out,\n"
                                                 << "lp1|the test queue, sysname=q1, no_form_type,\n";
    root.put("#P00001", plain_spool(' ', "Only one", 1, "the text\n"));
    session s = played("\"x\" \"o\" Enter \"lp1\" Enter \"invoices\" Enter Enter Esc");
    EXPECT_NE(s.log.find("Slave printers may not be linked to a form"), std::string::npos) << s.log;
    EXPECT_NE(s.log.find("Form type changed"), std::string::npos) << s.log;
    std::string record = read_file(root.root() + "/lib/formtype");
    EXPECT_EQ(record.rfind("q1", 0), 0u) << record;
    EXPECT_NE(record.find("invoices"), std::string::npos) << record;
}

}  // namespace

namespace {

std::string profile_text(const std::string& root) {
    std::string all;
    for (const auto& e : std::filesystem::directory_iterator(root + "/lib"))
        if (e.path().filename().string().rfind("talvex_", 0) == 0) all += read_file(e.path().string());
    return all;
}

// Personal Defaults from the extra menu: a scale of 49 is refused, 60 taken; the settings are
// written to the user's profile when the form is left.
TEST_F(print_keys, PersonalDefaultsAreCheckedAndSaved) {
    root.put("#P00001", plain_spool(' ', "Only one", 1, "the text\n"));
    session s = played("\"x\" \"d\" Enter Enter Enter \"49\" Enter \"60\" Enter \"y\" Enter \"d\" Enter Enter Esc Esc");
    EXPECT_NE(s.log.find("Scale factor must be between 50 and 100"), std::string::npos) << s.log;
    std::string profile = profile_text(root.root());
    EXPECT_NE(profile.find("Default Scale=60"), std::string::npos) << profile;
    EXPECT_NE(profile.find("Confirm Reprint=Y"), std::string::npos) << profile;
    EXPECT_NE(profile.find("List Sort=D"), std::string::npos) << profile;
}

// Personal Default Forms: a form name with two entries and no system default gets the first
// one (in sort order) as the user's default, saved as a personal default pair; Maintain moves
// it to the other entry.
TEST_F(print_keys, DefaultFormsPickTheUsersEntry) {
    std::ofstream(root.root() + "/lib/forms") << "1,INVOICE,file,\"on file\"\n2,INVOICE,fax,\"on fax\"\n";
    root.put("#P00001", plain_spool(' ', "Only one", 1, "the text\n", "INVOICE"));
    session first = played("\"x\" \"i\" Esc Esc");
    EXPECT_NE(profile_text(root.root()).find("Form Id=2"), std::string::npos) << profile_text(root.root()) << first.log;
    // Maintain on the row, choose the second entry (file), leave.
    session second = play("\"x\" \"i\" \"m\" Down Enter Esc Esc");
    EXPECT_NE(second.log.find("TALVEX System Form - 'INVOICE'"), std::string::npos) << second.log;
    EXPECT_NE(profile_text(root.root()).find("Form Id=1"), std::string::npos) << profile_text(root.root()) << second.log;
}

}  // namespace

namespace {

// Host mode: a host:path report directory is read through the file server on that host (the
// test's server on loopback serves the spool-file drivers on local files).
TEST_F(print_keys, HostModeReadsTheReportsThroughTheFileServer) {
    temp_dir remote;
    put_file(remote.str() + "/#P00007", plain_spool(' ', "Remote one", 1, "far away\n"), std::time(nullptr) - 3600);
    spool_file_server server;
    session s = play_keys(root, "Esc", {"-h", server.host() + ":" + remote.str()});
    const spooler_result& r = s.result;
    const std::string& log = s.log;
    EXPECT_EQ(r.status, 0) << r.output << log;
    EXPECT_NE(log.find("Remote one"), std::string::npos) << r.output << log;
    bool opened_remotely = false;
    for (auto& rq : server.wire().with_op(IO_OPEN)) opened_remotely |= ((rq.payload[0] << 8) | rq.payload[1]) == 'B';
    EXPECT_TRUE(opened_remotely);
}

}  // namespace

namespace {

// The list screen with every report printed and only unprinted ones listed: the menu of an
// empty list comes, and its "All" lists the printed reports.
TEST_F(print_keys, EmptyListOffersAllReports) {
    root.put("#P00001", plain_spool('P', "Printed one", 1, "a\n"), 2);
    root.put("#P00002", plain_spool('P', "Printed two", 1, "b\n"), 1);
    session s = played("\"a\" Esc");
    size_t menu = s.log.find("Forms-Ma&int");
    ASSERT_NE(menu, std::string::npos) << s.log;
    EXPECT_NE(s.log.find("Printed two", menu), std::string::npos) << s.log;
}

}  // namespace
