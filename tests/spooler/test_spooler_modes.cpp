// The spooler program's command-line modes, run as bin/tvxspooler on fixture spool files: the
// usage, printing the unprinted reports to a queue of the private CUPS scheduler, removal by
// age and status, conversion to text and HTML, and mailing to a fake SMTP server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/foundation/fake_mail.h"
#include "tests/spooler/spooler_mail.h"
#include "tests/spooler/spooler_run.h"
#include "tests/support/cups_server.h"
#include "tests/support/golden.h"
#include "tests/support/need_cups.h"

namespace {

// Runs the spooler program on a private root folder and judges it from outside: by exit status,
// printed messages, and what is left in the spool files, the output device, the print queue or the
// fake mail server. A test puts reports with a chosen status mark into a spooler_root, calls run
// with the command line, then reads the files back. Status 0 stands for a run that did its work,
// 254 for wrong usage and 255 for a failure. The first byte of a plain report shows whether it was
// marked printed.
const std::string report_text = "Line one of page 1\nSecond line\n\fPage two <b>&\n";

}  // namespace

TEST(spooler_modes, UsageExits254WithTheLines) {
    spooler_root root;
    spooler_result r = root.run({"-?"});
    EXPECT_EQ(r.status, 254);
    expect_folder_golden("usage.txt", r.output);
}

TEST(spooler_modes, WrongArgumentsGiveTheUsage) {
    spooler_root root;
    // Neither "#" nor ".xml": not a spool file name.
    spooler_result r = root.run({"12345", "lp1"});
    EXPECT_EQ(r.status, 254);
    // rfind with position 0 matches only at the very start, so the usage must be the first thing
    // printed.
    EXPECT_EQ(r.output.rfind("Usage: tvxspooler\n", 0), 0u) << r.output;
    // -d does not accept three values, and -t below lacks its output file; both count as wrong
    // usage.
    EXPECT_EQ(root.run({"-d", "1", "2", "3"}).status, 254);
    EXPECT_EQ(root.run({"-t", "#P00001"}).status, 254);
}

TEST(spooler_modes, NoPrintersExits255) {
    spooler_root root(3, "# no printers\n");
    // Points at a socket that does not exist, so queues of a scheduler running on the machine
    // cannot stand in for the empty printer file.
    scoped_env cups("CUPS_SERVER", "/nonexistent/cups.sock");
    spooler_result r = root.run({"-p", "lp1"});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("No printers have been defined"), std::string::npos) << r.output;
}

// The forms file cannot be read under its lock: the set-up ends the run with -1.
TEST(spooler_modes, FormsLockNotObtainedExits255) {
    spooler_root root;
    // A directory takes the place of the lock file. It cannot be opened for writing, even by root,
    // so the lock fails whoever runs the test.
    std::filesystem::create_directories(root.root() + "/lib/forms.lok");
    spooler_result r = root.run({"-d", "10"});
    // An exit status keeps the low eight bits, so -1 is seen as 255.
    EXPECT_EQ(r.status, 255) << r.output;
}

TEST(spooler_modes, PrintModePrintsUnprintedToTheQueue) {
    NEED_CUPS(server);
    server->clear("q1");
    // Jobs ended earlier are still counted by the scheduler, so the check below compares with this
    // number instead of expecting exactly 1.
    int before = server->ended_jobs("q1");
    spooler_root root;
    root.put("#P00001", plain_spool(' ', "Sales by region", 2, report_text));
    root.put("#P00002", plain_spool('P', "Already printed", 1, "old\n"));
    root.put("#P00003", plain_spool('S', "Still running", 1, "partial\n"));
    spooler_result r = root.run({"-p", "lp1"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Now printing #P00001 - Sales by region"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 report printed"), std::string::npos) << r.output;
    // Printing goes on after the program has ended; the queue must be idle before its output is
    // complete enough to compare.
    ASSERT_TRUE(server->idle());
    EXPECT_EQ(server->ended_jobs("q1"), before + 1);
    expect_folder_golden("print_mode.bytes", read_file(server->device("q1")));
    // Marked printed; the others are untouched.
    EXPECT_EQ(read_file(root.report("#P00001"))[0], 'P');
    EXPECT_EQ(read_file(root.report("#P00002")), plain_spool('P', "Already printed", 1, "old\n"));
    // A report still being written is passed over and keeps its S, as it is neither finished nor
    // unprinted in the sense of this mode.
    EXPECT_EQ(read_file(root.report("#P00003"))[0], 'S');
}

TEST(spooler_modes, FileModeOnAnUnknownPrinterExits255) {
    spooler_root root;
    root.put("#P00001", plain_spool(' ', "Sales", 1, report_text));
    spooler_result r = root.run({"#P00001", "nosuch"});
    EXPECT_EQ(r.status, 255) << r.output;
    // The mark changes after a successful print, so a run that found no printer leaves the report
    // unprinted.
    EXPECT_EQ(read_file(root.report("#P00001"))[0], ' ');
}

TEST(spooler_modes, FileModePrintsToADevice) {
    spooler_root root;
    root.put("#P00001", plain_spool(' ', "Sales", 1, "one\ntwo\n"));
    spooler_result r = root.run({"#P00001", "file"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Now printing #P00001-Sales"), std::string::npos) << r.output;
    // The device gets CR LF for each line feed, and a form feed closes the last page although the
    // spool text has none.
    EXPECT_EQ(read_file(root.root() + "/device.out"), "one\r\ntwo\r\n\f");
    EXPECT_EQ(read_file(root.report("#P00001"))[0], 'P');
}

// -b prints only the batched reports; any second argument, also one with a '-', is the printer.
TEST(spooler_modes, BatchModePrintsBatchedReports) {
    spooler_root root;
    root.put("#P00001", plain_spool('B', "Night run", 1, "batched\n"));
    root.put("#P00002", plain_spool(' ', "Day run", 1, "interactive\n"));
    spooler_result r = root.run({"-b", "file"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(root.root() + "/device.out"), "batched\r\n\f");
    EXPECT_EQ(read_file(root.report("#P00001"))[0], 'P');
    EXPECT_EQ(read_file(root.report("#P00002"))[0], ' ');
    // A batched report is waiting, so the 0 in the message below comes from the printer name and
    // not from a lack of reports.
    root.put("#P00003", plain_spool('B', "Second night", 1, "again\n"));
    r = root.run({"-b", "-x"});
    // The argument looks like an option but is taken as the printer's name and quoted back in the
    // message.
    EXPECT_NE(r.output.find("for '-x'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("0 reports printed"), std::string::npos) << r.output;
}

// Removal by age and status: which fixtures each command line removes.
TEST(spooler_modes, RemoveModeByAgeAndStatus) {
    struct fixture {
        const char* name;
        char status;
        double days;
    };
    // Ages lie on both sides of the limits used below, 7, 10 and 15 days: 20 is beyond each of
    // them, 9 is beyond 7 alone, and 2 is within them.
    const fixture files[] = {{"#P00001", 'P', 20}, {"#P00002", 'P', 2}, {"#P00003", ' ', 20},
                             {"#P00004", 'B', 9},  {"#P00005", 'S', 0.01}};
    struct row {
        std::vector<std::string> args;
        std::string kept;  // the fixtures left, by their last digit
        const char* message;
    };
    // Without -a only printed reports go, so a limit of 10 removes #P00001 and keeps the unprinted
    // #P00003 of the same age. With -a the status no longer protects them: at 7 days #P00001,
    // #P00003 and #P00004 go, at 15 days #P00004 with its 9 days stays.
    const row rows[] = {
        {{"-d", "10"}, "2345", "1 report deleted"},
        {{"-d", "-a"}, "25", "3 reports deleted"},
        {{"-d", "10", "-a"}, "25", "3 reports deleted"},  // -a sets 7 days
        {{"-d", "-a", "15"}, "245", "2 reports deleted"},
        {{"-d"}, "345", "2 reports deleted"},  // every printed report
    };
    for (const row& r : rows) {
        // A new root for each row, since the row before has already removed some of the fixtures.
        spooler_root root(9);
        for (const fixture& f : files) root.put(f.name, plain_spool(f.status, "Report", 1, "x\n"), f.days);
        spooler_result out = root.run(r.args);
        EXPECT_EQ(out.status, 0) << out.output;
        EXPECT_NE(out.output.find(r.message), std::string::npos) << r.args.back() << ": " << out.output;
        std::string kept;
        for (const fixture& f : files)
            if (root.exists(f.name)) kept += f.name[6];
        // Comparing the names left over catches a wrong removal as well as a missed one; the
        // message above only gives the number.
        EXPECT_EQ(kept, r.kept) << r.args.size() << " " << r.args.back();
    }
}

// Every report of any age: a report whose run is still writing it stays, and the closing
// message says so.
TEST(spooler_modes, RemoveAllKeepsReportsBeingSpooled) {
    spooler_root root(9);
    root.put("#P00001", plain_spool('P', "Done", 1, "x\n"), 0.5);
    root.put("#P00002", plain_spool(' ', "Done", 1, "x\n"), 0.5);
    // About 14 minutes old, so it is past the limit of 0 days as well: its status keeps it, not
    // its age.
    root.put("#P00003", plain_spool('S', "Running", 1, "x\n"), 0.01);
    spooler_result r = root.run({"-d", "-a", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(root.exists("#P00001"));
    EXPECT_FALSE(root.exists("#P00002"));
    EXPECT_TRUE(root.exists("#P00003"));
    EXPECT_NE(r.output.find("2 reports deleted\n1 report/s still being spooled were not deleted"), std::string::npos)
        << r.output;
}

TEST(spooler_modes, NoReportsFound) {
    spooler_root root(9);
    spooler_result r = root.run({"-d", "5"});
    // Nothing to remove is no failure, so the run still ends with 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("No reports found for user"), std::string::npos) << r.output;
}

// Attribute codes (bold, none, underline), a vertical line and ten horizontal ones.
const std::string attr_text = "Name  \x01\x02" "Bold<b>\x01\x08" " plain & \x01\x01" "under\n"
                              "\fSecond page \x19\x8a\x1a.\n";

TEST(spooler_modes, TextModeWritesTheTextFile) {
    spooler_root root;
    root.put("#P00007", plain_spool(' ', "Title & <co>", 2, attr_text));
    // The output goes to a folder of its own, apart from the private root, and is therefore given
    // by its full path.
    temp_dir out;
    spooler_result r = root.run({"-t", "#P00007", out.str() + "/out.txt"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Text file '" + out.str() + "/out.txt' created"), std::string::npos) << r.output;
    expect_folder_golden("text_mode.txt", read_file(out.str() + "/out.txt"));
}

// The HTML file escapes the report's text and title and closes every tag it opens.
TEST(spooler_modes, HtmlModeEscapesAndClosesTags) {
    spooler_root root;
    // attr_text ends its first line with the underline still on, so that tag has to be closed by
    // the end of the line. The title adds quotes and the last line a script element, both of which
    // must come out as plain text.
    root.put("#P00007", plain_spool(' ', "Title & <co> \"q\"", 2, attr_text + "<script>alert(1)</script>\n"));
    temp_dir out;
    // The report is named by its full path here, where the text test gives the bare file name;
    // both forms are accepted.
    spooler_result r = root.run({"-t", "-h", "-q", root.report("#P00007"), out.str() + "/out.htm"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");  // quiet
    expect_folder_golden("html_mode.htm", read_file(out.str() + "/out.htm"));
}

TEST(spooler_modes, TextModeQuietOnFailure) {
    spooler_root root;
    // Two different failures under -q: first the report does not exist, then it exists but the
    // output folder does not. Neither may print a word.
    spooler_result r = root.run({"-t", "-q", "#P00099", "/nonexistent/dir/out.txt"});
    EXPECT_EQ(r.output, "");
    root.put("#P00001", plain_spool(' ', "T", 1, "x\n"));
    r = root.run({"-t", "-q", "#P00001", "/nonexistent/dir/out.txt"});
    // With the messages suppressed, the exit status is what tells a caller that the conversion
    // failed.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.output, "");
}

// -b -m: the batched reports mailed, each alone, to the addresses and the users named.
TEST(spooler_modes, BatchMailReachesTheServer) {
    spooler_mail mail;
    fake_mail::fake_server& smtp = mail.smtp;
    spooler_root root;
    root.put("#P00001", plain_spool('B', "Batched run", 1, "Total 42\n"));
    root.put("#P00002", plain_spool(' ', "Interactive run", 1, "not mailed\n"));
    spooler_result r = root.run({"-b", "-m", "boss@example.com", "smith"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("1 report mailed"), std::string::npos) << r.output;
    std::string log = smtp.log();
    EXPECT_NE(log.find("RCPT TO:<boss@example.com>"), std::string::npos) << log;
    EXPECT_NE(log.find("RCPT TO:<smith@mail.example>"), std::string::npos) << log;
    // In batch mode the subject holds file name and title; a report mailed by name has the title
    // alone.
    EXPECT_NE(smtp.data.find("Subject: #P00001 - Batched run"), std::string::npos) << smtp.data;
    EXPECT_NE(smtp.data.find("Total 42"), std::string::npos) << smtp.data;
    EXPECT_EQ(smtp.data.find("not mailed"), std::string::npos);
}

// A named spool file mailed: its title is the subject.
TEST(spooler_modes, FileModeMailsTheReport) {
    spooler_mail mail;
    fake_mail::fake_server& smtp = mail.smtp;
    spooler_root root;
    root.put("#P00004", plain_spool(' ', "Stock list", 1, "Widgets 7\n"));
    spooler_result r = root.run({"#P00004", "-m", "clerk@example.com"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(smtp.log().find("RCPT TO:<clerk@example.com>"), std::string::npos) << smtp.log();
    EXPECT_NE(smtp.data.find("Subject: Stock list"), std::string::npos) << smtp.data;
    EXPECT_NE(smtp.data.find("Widgets 7"), std::string::npos) << smtp.data;
    // -m with no recipient after it is wrong usage, not a mail to nobody.
    EXPECT_EQ(root.run({"#P00004", "-m"}).status, 254);
}

// An XML report goes through its stylesheet: -t -h gives the transformed HTML, -t its text;
// no temporary file is left beside the report. A damaged stylesheet fails the conversion.
TEST(spooler_modes, XmlReportConvertsThroughItsStylesheet) {
    spooler_root root;
    root.put("12345.xml",
             "<?xml version=\"1.0\"?>\n<report><report_info><title>Sales</title><page_count>1</page_count>"
             "<printed>N</printed></report_info><detail>Total &amp; 42</detail></report>\n");
    root.put("12345.xsl",
             "<?xml version=\"1.0\"?>\n<xsl:stylesheet version=\"1.0\" "
             "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:template match=\"/\"><html><body><pre>"
             "<xsl:value-of select=\"report/detail\"/></pre></body></html></xsl:template></xsl:stylesheet>\n");
    temp_dir out;
    spooler_result html = root.run({"-t", "-h", "-q", "12345.xml", out.str() + "/out.htm"});
    ASSERT_EQ(html.status, 0) << html.output;
    std::string page = read_file(out.str() + "/out.htm");
    // The stylesheet selects only the detail element. Its ampersand is escaped again in the HTML,
    // while the text form below has it as a plain character.
    EXPECT_NE(page.find("<pre>Total &amp; 42</pre>"), std::string::npos) << page;
    spooler_result text = root.run({"-t", "-q", "12345.xml", out.str() + "/out.txt"});
    ASSERT_EQ(text.status, 0) << text.output;
    EXPECT_NE(read_file(out.str() + "/out.txt").find("Total & 42"), std::string::npos) << read_file(out.str() + "/out.txt");
    // The folder is searched after both conversions, so a temporary file left by either would be
    // found.
    for (const auto& e : std::filesystem::directory_iterator(root.reports()))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    // Replaces the good stylesheet with an unfinished tag. The run below leaves out -q because its
    // error message is checked too.
    root.put("12345.xsl", "<xsl:stylesheet broken");
    spooler_result bad = root.run({"-t", "12345.xml", out.str() + "/bad.txt"});
    EXPECT_NE(bad.status, 0) << bad.output;
    EXPECT_NE(bad.output.find("Can't send report"), std::string::npos) << bad.output;
    // Repeated after the failure, since the temporary files must be removed on that path as well.
    for (const auto& e : std::filesystem::directory_iterator(root.reports()))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}
