// Report programs compiled by the real tvxcompile and run by the real tvxrun -b: page ends,
// the header and footer procedures, the channels opening and closing, and spool numbers taken
// by two programs at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        while (!l.empty() && l.back() == ' ') l.pop_back();
        v.push_back(l);
    }
    return v;
}

// The numbered plain spool files of a directory, by name.
std::vector<std::string> spool_files(const std::string& dir) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("#P", 0) == 0) v.push_back(e.path().string());
    std::sort(v.begin(), v.end());
    return v;
}

std::string header(const std::string& title, const std::string& geometry, int pages, const std::string& form = "") {
    std::string count = std::to_string(pages);
    return "B" + title + "\n" + geometry + "\n" + std::string(10 - count.size(), '0') + count + "\n" + form + "\n" +
           std::string(80, ' ') + "\n\f";
}

class report_programs : public ::testing::Test {
protected:
    run_result run(const std::string& name, const std::vector<std::string>& args = {}) {
        root.compiled_test_program("programs/" + name + ".spl");
        return root.run(name, args);
    }
    // The text of the one plain spool file the run left (its path in `path`); a failure, and no
    // text, when it left none or more.
    std::string only_spool_text(std::string* path = nullptr) {
        std::vector<std::string> files = spool_files(root.dir());
        EXPECT_EQ(files.size(), 1u);
        if (files.size() != 1) return "";
        if (path) *path = files[0];
        return read_file(files[0]);
    }
    // Runs the program, which must end with status 0: the text of the one plain spool file it left.
    std::string spooled(const std::string& name) {
        run_result r = run(name);
        EXPECT_EQ(r.status, 0) << r.output;
        return only_spool_text();
    }
    // The run ended the program (status 255) with the fault in the error log.
    void expect_ended_with(const run_result& r, const std::string& fault) {
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(root.error_log().find(fault), std::string::npos) << root.error_log();
    }
    engine_root root;
    scoped_env no_dir{"REPORTDIR", nullptr};
};

// Each report answers with its line and page numbers after the statements that move them.
TEST_F(report_programs, PageEnds) {
    run_result r = run("paging");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> expected = {
        "61",  // LENGTH 66 without DEPTH: depth 60
        "6",   // LENGTH 5: depth 5
        "61",  // SKIP 5 on line 58 with depth 60 ends three lines
        "1",   //   and starts no page
        "10",  // SKIP TO 3 on line 10 without a footer: the line stays
        "201", // DEPTH 0: SKIP never stops
        "1",   //   and NEED never starts a page
        "2",   // NEED 3 on line 9 of depth 10: a new page
        "1",   //   whose header ran
        "1",   // PAGE NO-HEADER runs no header
        "4",   // PAGE after it: one more page
    };
    EXPECT_EQ(lines_of(r.params), expected);
    EXPECT_EQ(spool_files(root.dir()).size(), 6u);
}

// The plain spool file of a report with a header and a footer procedure, byte for byte.
TEST_F(report_programs, HeaderAndFooterPages) {
    run_result r = run("pages");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string path, text = only_spool_text(&path);
    EXPECT_NE(r.output.find("SPOOLING: " + path + " - Paged list"), std::string::npos) << r.output;
    // PAGE on the empty first page: no form feed, the header's two lines; SKIP 3 stops at the
    // depth; NEED 4 ends the page: the footer skips to line 9, then the next header.
    std::string page = std::string(8, '\n') + "\f";
    std::string expected = header("Paged list", "10,40", 4, "A4") + page + page + page + "\n\n";
    EXPECT_EQ(text, expected);
}

// Two reports in turn: the one not current is closed and reopened at its end; a report never
// finished is completed when the program ends.
TEST_F(report_programs, ChannelsCloseAndReopen) {
    run_result r = run("two_reports");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<std::string> names = lines_of(r.params);
    ASSERT_EQ(names.size(), 2u);
    std::string one = root.dir() + "/" + names[0], two = root.dir() + "/" + names[1];
    EXPECT_EQ(read_file(one), header("One", "0,132", 2) + "\n\n\f\n");
    EXPECT_EQ(read_file(two), header("Two", "0,132", 1) + "\n\n\n\n");
}

// Spool files go to the "reports" folder of the working directory when there is one, else to
// REPORTDIR when set.
TEST_F(report_programs, ReportDirectory) {
    fs::create_directories(root.dir() + "/reports");
    run_result r = run("two_reports");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(spool_files(root.dir()).size(), 0u);
    EXPECT_EQ(spool_files(root.dir() + "/reports").size(), 2u);
    temp_dir elsewhere;
    scoped_env dir("REPORTDIR", elsewhere.str().c_str());
    r = root.run("two_reports", {});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(spool_files(elsewhere.str()).size(), 2u);
}

// A report statement on a report whose REPORT never ran ends the program.
TEST_F(report_programs, NotActive) {
    expect_ended_with(run("not_active"), "Report 'sales' is not active");
}

// A spool file that cannot be created: the error branch gets the system error number; without
// one the program ends naming the file.
TEST_F(report_programs, SpoolFileCannotBeCreated) {
    scoped_env dir("REPORTDIR", (root.dir() + "/missing").c_str());
    run_result r = run("no_spool", {"1"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(lines_of(r.params), (std::vector<std::string>{"1", "2"}));
    expect_ended_with(root.run("no_spool", {"0"}), "CAN'T CREATE SPOOL FILE '" + root.dir() + "/missing/#P");
}

// A named file: no header, form feeds between pages.
TEST_F(report_programs, NamedFile) {
    run_result r = run("named_file");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(read_file(root.dir() + "/listing.txt"), "\n\n\f\n\n\n");
    EXPECT_EQ(spool_files(root.dir()).size(), 0u);
}

// Two programs taking spool numbers from one directory at the same time never share one.
TEST_F(report_programs, ConcurrentSpoolNumbers) {
    ASSERT_TRUE(root.compiled_test_program("programs/spool_many.spl"));
    const int each = 150;
    std::string a = std::string(TVX_BIN_DIR) + "/tvxrun -b spool_many A " + std::to_string(each);
    std::string b = std::string(TVX_BIN_DIR) + "/tvxrun -b spool_many B " + std::to_string(each);
    std::string talvex = fs::path(root.dir()).parent_path().string() + "/root";
    std::string out;
    int rc = run_command("cd '" + root.dir() + "' && export TALVEX='" + talvex + "' && (" + a + " > a.out & " + b +
                             " > b.out & wait)",
                         &out);
    ASSERT_EQ(rc, 0) << out;
    std::vector<std::string> files = spool_files(root.dir());
    ASSERT_EQ(files.size(), static_cast<size_t>(2 * each));
    std::set<std::string> titles;
    for (const std::string& f : files) {
        std::string first = read_file(f).substr(0, read_file(f).find('\n'));
        titles.insert(first);
    }
    EXPECT_EQ(titles.size(), static_cast<size_t>(2 * each));
    int from_a = 0;
    for (const std::string& t : titles) from_a += t.rfind("BA", 0) == 0;
    EXPECT_EQ(from_a, each) << *titles.begin();
}

}  // namespace

namespace {

// The page image of a FULL-PAGE report: every line up to the last that holds anything.
TEST_F(report_programs, FullPage) {
    EXPECT_EQ(spooled("page_image"), header("", "5,20", 2) + "top\n\n\x87 mid\n\n\x8E low\n\f\n second\n");
}

// The sections of a FULL-XML report as elements of its XML file.
TEST_F(report_programs, FullXmlSections) {
    scoped_env mode("TVXXMLREPORTS", nullptr);
    run_result r = run("sections", {"0"});
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    std::string xml;
    for (const auto& e : fs::directory_iterator(root.dir()))
        if (e.path().extension() == ".xml") xml = read_file(e.path().string());
    size_t body = xml.find("<detail");
    ASSERT_NE(body, std::string::npos) << xml;
    EXPECT_EQ(xml.substr(body),
              "<detail tag=\"1\">\r\n<ln1_expr_1>Header</ln1_expr_1>\r\n<cust tag=\"2\">\r\n"
              "<name>Ada</name><amount>12.50</amount>\r\n<cust tag=\"3\">\r\n<ln1_expr_1>inner</ln1_expr_1>\r\n"
              "</cust>\r\n</cust>\r\n<sub tag=\"4\">\r\n<ln1_expr_1>back</ln1_expr_1>\r\n</sub>\r\n"
              "<pageno>1</pageno>\r\n</detail>\r\n</report>\r\n");
    expect_ended_with(root.run("sections", {"1"}), "Only sub-sections allowed in PRINT (a/b)");
}

}  // namespace

namespace {

// A plain TO-SCREEN report writes its lines to the window, and "Report finished" at its end;
// another report drops the channel for good.
TEST_F(report_programs, ToScreen) {
    scoped_env mode("TVXXMLREPORTS", "no");
    run_result r = run("screen_list", {"0"});
    ASSERT_EQ(r.status, 0) << r.output;
    size_t first = r.output.find("first line"), second = r.output.find("  second line");
    EXPECT_NE(first, std::string::npos) << r.output;
    EXPECT_NE(second, std::string::npos) << r.output;
    EXPECT_LT(first, second);
    EXPECT_NE(r.output.find("Report finished"), std::string::npos) << r.output;
    EXPECT_EQ(spool_files(root.dir()).size(), 0u);
    expect_ended_with(root.run("screen_list", {"1"}), "Report is not active");
}

}  // namespace

namespace {

// SET PAGE-NUMBER moves the page number on; SET DEFAULT FONT gives the next columns its font.
TEST_F(report_programs, ReportAttributes) {
    run_result r = run("attributes");
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    EXPECT_EQ(lines_of(r.params), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(only_spool_text(), header("Fonts", "0,132", 2) + "\x02\x43\x01\x80x\n\f");
}

}  // namespace

namespace {

TEST_F(report_programs, PageAfterPageWritesOneFormFeed) {
    EXPECT_EQ(spooled("double_page"), header("Twice", "0,132", 2) + "\f");
}

}  // namespace

namespace {

TEST_F(report_programs, DrillDownFields) {
    scoped_env mode("TVXXMLREPORTS", nullptr);
    run_result r = run("drill");
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    std::string xml, xsl;
    for (const auto& e : fs::directory_iterator(root.dir())) {
        if (e.path().extension() == ".xml") xml = read_file(e.path().string());
        if (e.path().extension() == ".xsl") xsl = read_file(e.path().string());
    }
    EXPECT_NE(xml.find("<line><text>Customer   </text><cust><text>C042</text><region>NORTH</region></cust></line>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<cust><text>C077</text><region>SOUTH</region></cust></line>"), std::string::npos) << xml;
    EXPECT_NE(xsl.find("<xsl:template match=\"cust\">"), std::string::npos) << xsl;
}

}  // namespace

// A page-end procedure that finishes its own report: the report's file is complete with what
// the procedure printed, the page end stops, and the program goes on with its next statement.
TEST_F(report_programs, PageEndProcedureFinishesItsReport) {
    struct {
        const char* which;
        const char* text;  // the last text the spool file holds
    } cases[] = {{"1", "last"}, {"2", "last"}, {"3", "head"}, {"4", "last"}};
    ASSERT_TRUE(root.compiled_test_program("programs/finish_in_footer.spl"));
    for (const auto& c : cases) {
        run_result r = root.run("finish_in_footer", {c.which});
        EXPECT_EQ(r.status, 0) << c.which << "\n" << r.output;
        EXPECT_EQ(lines_of(r.params), std::vector<std::string>{"went on"}) << c.which << "\n" << r.output;
        // The spool file the report named when it opened, whole and with a sound name.
        size_t at = r.output.find("SPOOLING: "), end = r.output.find(" - ", at);
        ASSERT_NE(end, std::string::npos) << c.which << "\n" << r.output;
        std::string path = r.output.substr(at + 10, end - at - 10);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(root.dir())) << c.which << "\n" << r.output;
        std::string text = read_file(path);
        EXPECT_NE(text.find(c.text), std::string::npos) << c.which << "\n" << text;
    }
}
