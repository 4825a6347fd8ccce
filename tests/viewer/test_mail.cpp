// Mailing a report: the mail's files in the work folder, the zip archive (entries by base
// name), the packed report, and the compose program (a stand-in xdg-email on the path that
// records its arguments and keeps copies of the attachments).
#include "pages_fixture.h"
#include "tests/engine/engine_run.h"
#include "tests/support/lines_of.h"
#include "viewer/program/mail.h"
#include "viewer/program/tqr.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the mail functions against a shell script named xdg-email, so a test can read back what
// would have been sent. SetUp lays out bin, got and work in the run's folder and writes the stock
// report; the script then logs its arguments, one per line, and copies the attachments into got.
// Tests compare the log, those copies and the work folder. The script appends to its log, so a
// test that reads it after a second send must remove it before that send.
class mail : public viewer_run {
protected:
    void SetUp() override {
        viewer_run::SetUp();
        fs::create_directories(dir.path() / "bin");
        fs::create_directories(dir.path() / "got");
        fs::create_directories(dir.path() / "work");
        // The first loop logs all arguments before the second one shifts them away. After --attach
        // the extra shift skips the path, so a path is never taken for an option. The exit code is
        // STUB_MAIL_EXIT, or 0 when that is unset or empty.
        const std::string stub = dir.write("bin/xdg-email",
                                           "#!/bin/sh\n"
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$STUB_MAIL_LOG\"; done\n"
                                           "while [ $# -gt 0 ]; do\n"
                                           "  if [ \"$1\" = --attach ]; then cp \"$2\" \"$STUB_MAIL_DIR/\"; shift; fi\n"
                                           "  shift\ndone\nexit ${STUB_MAIL_EXIT:-0}\n");
        fs::permissions(stub, fs::perms::owner_all);
        xml = dir.write("reports/stock.xml", pages_text("stock.xml"));
        xsl = dir.write("reports/stock.xsl", pages_text("stock.xsl"));
    }
    std::string got(const std::string& name) const { return dir.str() + "/got/" + name; }
    std::string folder() const { return dir.str() + "/work"; }

    std::string xml, xsl;
    // Members are initialised in declaration order, so each string must stand before the
    // scoped_env that takes its c_str(). The script's folder comes first in PATH to win over an
    // installed xdg-email, and the old PATH stays behind it for cp and unzip.
    std::string path_value = dir.str() + "/bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    scoped_env path{"PATH", path_value.c_str()};
    std::string log = dir.str() + "/mail.log";
    scoped_env log_env{"STUB_MAIL_LOG", log.c_str()};
    std::string got_dir = dir.str() + "/got";
    scoped_env got_env{"STUB_MAIL_DIR", got_dir.c_str()};
};

TEST(mail_name, blanks_and_other_characters_are_made_safe) {
    // A blank becomes _ and other unsafe characters become x, byte by byte: Ü is two bytes in
    // UTF-8, hence xx. The third title fills 17 places with Sales_by_customer, then x, _ and e
    // make 20, and the rest is cut.
    struct { const char* title; const char* name; } cases[] = {
        {"", "no_name"},
        {"Sales & returns/week", "Sales_x_returnsxweek"},  // exactly 20: all kept
        {"Sales by customer, every region", "Sales_by_customerx_e"},
        {"Ümlaut 1", "xxmlaut_1"},
    };
    for (auto& c : cases) EXPECT_EQ(sanitize_mail_name(c.title), c.name) << c.title;
}

// A compressed xml mail: one zip attachment whose entries are the two files' base names.
TEST_F(mail, a_compressed_mail_carries_a_zip_of_base_names) {
    std::string error, zip_path;
    send_report_mail(mail_xml, "", xml, xsl, "Stock list", 1, folder(),
                     [&](temp_file_set& p) {
                         // The package is reachable only inside this callback, so the archive's
                         // path is kept here for the checks after the send.
                         zip_path = p.zip_file;
                         std::string e;
                         zip_mail_package(p, nullptr, e);
                         return e.empty();
                     },
                     error);
    ASSERT_EQ(error, "");
    const std::string pid = std::to_string(getpid());
    ASSERT_EQ(fs::path(zip_path).parent_path(), folder());
    const std::string zip_name = fs::path(zip_path).filename().string();
    // rfind with position 0 can match only at the start, so this is a prefix test. What follows
    // the process id is left open.
    ASSERT_EQ(zip_name.rfind("Stock_list_" + pid + "_", 0), 0u) << zip_name;
    // One argument per log line: the body keeps its blank and is still a single argument, while
    // the subject is the cleaned title, not "Stock list".
    EXPECT_EQ(lines_of(read_file(log)),
              (std::vector<std::string>{"--subject", "Stock_list", "--body", "Xml Report:", "--attach", zip_path}));
    // Cuts the four characters of ".zip"; the entries share the archive's stem.
    const std::string entry = zip_name.substr(0, zip_name.size() - 4);
    std::string listing;
    ASSERT_EQ(run_command("unzip -Z1 '" + got(zip_name) + "'", &listing), 0) << listing;
    EXPECT_EQ(lines_of(listing), (std::vector<std::string>{entry + ".xml", entry + ".xsl"}));
    std::string shown;  // unzip -l: the names without any folder of this machine
    // The first line of unzip -l shows the archive's own path, which holds the folder searched for
    // below, so sed drops it.
    ASSERT_EQ(run_command("unzip -l '" + got(zip_name) + "' | sed 1d", &shown), 0);
    EXPECT_EQ(shown.find(dir.str()), std::string::npos) << shown;
    std::string content;
    ASSERT_EQ(run_command("unzip -p '" + got(zip_name) + "' '" + entry + ".xml'", &content), 0);
    EXPECT_EQ(content, read_file(folder() + "/" + entry + ".xml"));
    // Two empty texts would also pass the comparison above; this rules that out.
    EXPECT_NE(content.find("Bolts"), std::string::npos);
}

TEST_F(mail, each_kind_sends_its_attachments) {
    // A packed report: one .tqr that unpacks into the report and its stylesheet.
    std::string error;
    send_report_mail(mail_packed, "", xml, xsl, "Stock", 0, folder(), nullptr, error);
    ASSERT_EQ(error, "");
    std::vector<std::string> args = lines_of(read_file(log));
    // Subject, body and one attachment make three pairs, so the path is args[5]. A second
    // attachment adds a pair and puts its path in args[7].
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(fs::path(args[5]).extension(), ".tqr");
    std::string back_xml = dir.str() + "/back.xml", back_xsl = dir.str() + "/back.xsl";
    read_tqr(got(fs::path(args[5]).filename().string()), back_xml, back_xsl, error);
    ASSERT_EQ(error, "");
    EXPECT_NE(read_file(back_xml).find("Bolts"), std::string::npos);

    // Xml and xsl: two attachments, copies in the work folder; the report itself stays.
    fs::remove(log);
    send_report_mail(mail_xml, "", xml, xsl, "Stock", 0, folder(), nullptr, error);
    ASSERT_EQ(error, "");
    // Without the removal before this send the log would hold 6 + 8 = 14 lines.
    args = lines_of(read_file(log));
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(fs::path(args[5]).extension(), ".xml");
    EXPECT_EQ(fs::path(args[7]).extension(), ".xsl");
    EXPECT_EQ(fs::path(args[5]).parent_path(), folder());
    EXPECT_TRUE(fs::exists(xml));

    // Html: the print html is moved into the mail's name.
    fs::remove(log);
    const std::string html = dir.write("print.html", "<html><body>Bolts</body></html>");
    send_report_mail(mail_html, html, "", "", "Stock", 0, folder(), nullptr, error);
    ASSERT_EQ(error, "");
    args = lines_of(read_file(log));
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(fs::path(args[5]).extension(), ".html");
    EXPECT_FALSE(fs::exists(html));
    // The source has been moved away, so its text is checked in the script's copy.
    EXPECT_EQ(read_file(got(fs::path(args[5]).filename().string())), "<html><body>Bolts</body></html>");
}

TEST_F(mail, failures_are_error_texts) {
    std::string error;
    struct { int kind; std::string html, xml, folder, error; } cases[] = {
        {4, "", xml, folder(), "Can't find mail type"},
        {mail_xml, "", xml, "", "Can't find mail path"},
        {mail_html, dir.str() + "/none.html", "", folder(), "Can't find html Mail file."},
        {mail_xml, "", dir.str() + "/none.xml", folder(), "Can't find xml mail file."},
    };
    for (auto& c : cases) {
        // A fresh package for each case keeps the paths of one case out of the next.
        temp_file_set p;
        build_mail_package(p, c.kind, c.html, c.xml, xsl, "T", 0, c.folder, error);
        EXPECT_EQ(error, c.error) << c.kind;
    }
    {
        // Both report files exist here, so the error text follows from the exit code 2 alone.
        scoped_env code{"STUB_MAIL_EXIT", "2"};
        send_report_mail(mail_xml, "", xml, xsl, "T", 0, folder(), nullptr, error);
        EXPECT_EQ(error, "The specified attachment was not found. No message was sent.");
    }
    {
        scoped_env no_path{"PATH", "/nonexistent"};
        // The title T gives file names that begin with T_, the prefix the folder check below looks
        // for.
        send_report_mail(mail_xml, "", xml, xsl, "T", 0, folder(), nullptr, error);
        EXPECT_EQ(error, "Have not find MAPI on the system.");
    }
    // A mail that failed leaves nothing of its own in the work folder.
    for (const auto& e : fs::directory_iterator(folder()))
        EXPECT_EQ(e.path().filename().string().rfind("T_", 0), std::string::npos) << e.path();
}

TEST_F(mail, zipping_replaces_or_adds_to_an_archive) {
    const std::string a = dir.write("work/a.txt", "first"), b = dir.write("work/b.txt", std::string(40000, 'b'));
    const std::string archive = dir.str() + "/work/x.zip";
    std::string error, listing;
    std::vector<std::pair<int, long>> progress;
    // The 1 starts a new archive where 0 adds to an existing one; the -1 is zlib's default
    // compression level.
    zip_files([&](int i, long n) { progress.emplace_back(i, n); }, 1, -1, nullptr, archive, {a, b}, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(progress.front(), (std::pair<int, long>{0, 5}));
    // The byte count belongs to the current file: b ends at 40000, not at 40005 with the 5 bytes
    // of a.
    EXPECT_EQ(progress.back(), (std::pair<int, long>{1, 40000}));
    zip_files(nullptr, 1, 0, nullptr, archive, {a}, error);  // replaced, stored
    ASSERT_EQ(error, "");
    ASSERT_EQ(run_command("unzip -Z1 '" + archive + "'", &listing), 0);
    // The first call had packed b.txt too, so its absence shows that the old archive was replaced.
    EXPECT_EQ(lines_of(listing), std::vector<std::string>{"a.txt"});
    listing.clear();
    zip_files(nullptr, 0, -1, nullptr, archive, {b}, error);  // added
    ASSERT_EQ(error, "");
    ASSERT_EQ(run_command("unzip -Z1 '" + archive + "'", &listing), 0);
    EXPECT_EQ(lines_of(listing), (std::vector<std::string>{"a.txt", "b.txt"}));
    // An archive that cannot be deleted.
    fs::create_directories(dir.path() / "work" / "held.zip" / "inside");
    // held.zip is a folder with something in it, which a plain delete refuses whatever rights the
    // user has.
    zip_files(nullptr, 1, -1, nullptr, dir.str() + "/work/held.zip", {a}, error);
    EXPECT_EQ(error, "Can't delete old file(" + dir.str() + "/work/held.zip).");
    zip_files(nullptr, 1, -1, nullptr, archive, {dir.str() + "/work/none.txt"}, error);
    EXPECT_EQ(error, "error in opening " + dir.str() + "/work/none.txt for reading\n");
}

}  // namespace
