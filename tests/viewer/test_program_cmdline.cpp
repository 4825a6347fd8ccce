// The viewer's command-line reader: a table of command lines with the run settings they give
// and the refusals, the print run's layout and stylesheet, the report title reader, and the
// spool run's error file.
#include "program_fixture.h"
#include "viewer/common/cmdline.h"
#include "viewer/program/attrs.h"
#include "viewer/program/services.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {
// Feeds command lines to getAttrs and checks what ends up in the_view, the error text and the
// print stylesheet path. SetUp writes this three-page report and the stylesheet below into the
// folder r, and the tests build their lines from pre, xml and xsl. Stored print settings are
// supplied by the stored_ functions through the load_print_setting hook. The results live in the
// shared the_view, so the loops run SetUp again between cases. The last test goes through
// start_run instead and looks for the error in a file.
const char* const report =
    "<?xml version=\"1.0\"?>\n<report>\n<report_info>\n<title>Sales &amp; costs</title>\n<width>80</width>\n"
    "<real_width>80</real_width>\n<real_length>60</real_length>\n</report_info>\n"
    "<page>a</page>\n<page>b</page>\n<page>c</page>\n</report>\n";
const char* const sheet =
    "<xsl:stylesheet>\n<style>@media print { BODY { font-family: \"Courier New\"; font-size: 10pt; "
    "line-height: 1.8em; } }</style>\n</xsl:stylesheet>\n";

// -1 means that nothing is stored; the record is left as it was.
int stored_none(const std::string&, print_setting&) { return -1; }
// A layout with no orientation and no margins (the fresh record has the default layout).
void blank_layout(print_setting& s) {
    // Orientation 0 stands for "not given", which leaves the choice to the layout code.
    s.orientation = 0;
    s.left = s.right = s.top = s.bottom = "";
}
int stored_fit(const std::string& title, print_setting& s) {
    // The hook receives the title as it is written in the file, entity included, while
    // run.report_title holds the decoded "Sales & costs". Comparing with the decoded form would
    // return -1 and turn the fit-to-paper case into one without stored settings.
    if (title != "Sales &amp; costs") return -1;
    s.printer = "FakeJet";
    s.orientation = 1;
    // Unit 1 is inches, so the margins set next are half an inch.
    s.unit = 1;
    s.left = s.right = s.top = s.bottom = "0.5";
    s.page_fit = 1;
    return 0;
}
}  // namespace

class cmdline_reader : public viewer_run {
protected:
    void SetUp() override {
        viewer_run::SetUp();
        // SetUp runs many times in one test; create_directory only returns false when the folder
        // is already there.
        fs::create_directory(dir.str() + "/r");
        xml = dir.write("r/a.xml", report);
        xsl = dir.write("r/a.xsl", sheet);
        // The quoted program path comes first on each line, and its file name is checked: the row
        // with "other" in its place is refused.
        pre = "\"/opt/tvx/Util/leafscope\" ";
    }
    std::string xml, xsl, pre;
};

TEST_F(cmdline_reader, table_of_command_lines) {
    // The upper-case extension names a file that was not written. The row using it shows that .XML
    // is stripped from report_base like .xml, even though the run is then refused.
    const std::string base = pre + "xml=" + dir.str() + "/r/a.XML;xsl=";
    struct row {
        std::string args;
        std::string error;
        // Called after the error text is compared; nullptr where the error is all there is to
        // check. Some refused rows have one too, because the paths are filled in before the file
        // is looked for.
        std::function<void()> check;
    };
    // Ends in a semicolon so that a row can append its own fields directly.
    const std::string x = "xml=" + xml + ";xsl=" + xsl + ";";
    std::vector<row> rows = {
        {"", "Can't get xml file, xsl file and page count.", nullptr},
        {"\"/opt/tvx/Util/other\" " + x + "num=1;",
         "Can't get full path of leafScope.exe. comline(\"/opt/tvx/Util/other\" " + x + "num=1;)", nullptr},
        {pre + "xsl=" + xsl + ";num=1;", "Can't get xml file. comline(" + pre + "xsl=" + xsl + ";num=1;)", nullptr},
        {pre + "xml=" + xml + ";num=1;", "Can't get xsl file. comline(" + pre + "xml=" + xml + ";num=1;)", nullptr},
        {pre + x + "num=0;", "Invalid page number.", nullptr},
        {pre + x + "num=-1;mode=TRUE;", "Invalid page number.", nullptr},
        {pre + x + "num=3;",
         "",
         [&] {
             const run_settings& r = the_view.run;
             EXPECT_EQ(r.viewer_folder, "/opt/tvx/Util");
             EXPECT_EQ(r.viewer_path, "/opt/tvx/Util/leafscope");
             EXPECT_EQ(r.report_base, dir.str() + "/r/a");
             EXPECT_EQ(r.report_name, "a");
             EXPECT_EQ(r.report_folder, dir.str() + "/r");
             EXPECT_EQ(r.page_count, 3);
             EXPECT_EQ(r.engine_mode, 0);
             EXPECT_EQ(r.print_job, 0);
             // The channel name is built from the report's name without folder or extension, here
             // "a".
             EXPECT_EQ(r.channel_name, "Software\\LEAFSCOPE\\a");
             EXPECT_EQ(the_view.xsl_copy, xsl);
             EXPECT_EQ(the_view.work_folder, work());
             EXPECT_EQ(r.report_title, "Sales & costs");  // decoded
             EXPECT_EQ(the_view.excel_template_key, "Software\\TALVEX\\XMLEXCELTEMPLATE\\Sales & costs");
         }},
        {pre + x + "num=3;mode=true;", "", [] { EXPECT_EQ(the_view.run.engine_mode, 0); }},
        {pre + x + "num=0;mode=TRUE;",
         "",
         [] {
             // Only the upper-case TRUE switches this mode on; the row before, with "true", leaves
             // it 0. In this mode num=0 is accepted and means that pages are still awaited, but
             // num=-1 is refused even here.
             EXPECT_EQ(the_view.run.engine_mode, 1);
             EXPECT_EQ(the_view.waiting_for_pages, 1);
             EXPECT_EQ(the_view.run.report_title, "");  // no title read
             EXPECT_EQ(the_view.excel_template_key, "");
         }},
        {base + xsl + ";num=1;", "Can't find " + dir.str() + "/r/a.XML.",
         [&] {
             EXPECT_EQ(the_view.run.report_base, dir.str() + "/r/a");
         }},
        {pre + "xml=.xml;xsl=" + xsl + ";num=1;", "Can't find .xml.",
         [] {
             // With nothing in front of the extension, the name is kept whole instead of becoming
             // empty.
             EXPECT_EQ(the_view.run.report_base, ".xml");
             EXPECT_EQ(the_view.run.report_name, ".xml");
             EXPECT_EQ(the_view.run.report_folder, "");
         }},
        {pre + "xml=nofolder.xml;xsl=" + xsl + ";num=1;", "Can't find nofolder.xml.",
         [] {
             // Without a separator the folder is empty and the whole stem is the name.
             EXPECT_EQ(the_view.run.report_name, "nofolder");
             EXPECT_EQ(the_view.run.report_folder, "");
         }},
        {pre + "xml=C:\\r\\a.xml;xsl=" + xsl + ";num=1;", "Can't find C:\\r\\a.xml.",
         [] {
             // A backslash separates folders just as a slash does.
             EXPECT_EQ(the_view.run.report_name, "a");
             EXPECT_EQ(the_view.run.report_folder, "C:\\r");
         }},
        // print runs
        {pre + "xml=" + dir.str() + "/none.xml;xsl=" + xsl + ";printerName=FakeJet;copy=1;",
         "Can't find file(" + dir.str() + "/none.xml) to print report. Method(getAttrs)", nullptr},
        {pre + "xml=" + dir.write("empty.xml", "<x/>") + ";xsl=" + xsl + ";printerName=FakeJet;copy=1;",
         "Total pages is 0 in file (" + dir.str() + "/empty.xml). Method(getAttrs)", nullptr},
        {pre + x + "fromPage=3;toPage=2;printerName=FakeJet;copy=1;", "invalid Page number for printing.", nullptr},
        {pre + x + "fromPage=0;toPage=0;printerName=FakeJet;copy=0;orien=0;pMode=FALSE;",
         "",
         [] {
             const run_settings& r = the_view.run;
             EXPECT_EQ(r.print_job, 1);
             // Pages 0 to 0 ask for the whole report, which becomes 1 to 4.
             EXPECT_EQ(r.print_range.first, 1);
             EXPECT_EQ(r.print_range.last, 4);  // three pages and the end of the report
             EXPECT_EQ(r.print_range.total, 4);
             // copy=0 is raised to one copy.
             EXPECT_EQ(r.print_range.copies, 1);
             EXPECT_EQ(r.print_range.spool, 0);
             // pMode=FALSE keeps the report file; the next row leaves the field out and gets 1.
             EXPECT_EQ(r.delete_xml_after_print, 0);
             EXPECT_EQ(the_view.print_settings.printer, "FakeJet");
             EXPECT_EQ(r.real_width, 80);
             // A print run counts its pages in print_range.total and leaves page_count at 0.
             EXPECT_EQ(r.page_count, 0);
         }},
        {pre + x + "fromPage=2;toPage=9;printerName=FakeJet;copy=2;orien=2;fontname=Arial;fontsize=8;",
         "",
         [] {
             const print_setting& p = the_view.print_settings;
             EXPECT_EQ(p.orientation, 2);
             EXPECT_EQ(p.font_name, "Arial");
             EXPECT_EQ(p.font_size, "8");
             // No lineheight field is given, so this value is supplied by the reader and not by
             // the command line.
             EXPECT_EQ(p.line_height, "1.2");
             EXPECT_EQ(the_view.run.print_range.first, 2);
             // toPage=9 is cut back to the total of 4, the three pages and the end of the report.
             EXPECT_EQ(the_view.run.print_range.last, 4);
             EXPECT_EQ(the_view.run.print_range.copies, 2);
             EXPECT_EQ(the_view.run.delete_xml_after_print, 1);
         }},
    };
    for (const row& r : rows) {
        // Gives each row a fresh start, so that settings from the row before cannot satisfy its
        // checks.
        SetUp();
        std::string print_xsl, err;
        getAttrs(r.args, print_xsl, err);
        EXPECT_EQ(err, r.error) << r.args;
        if (r.check) r.check();
    }
}

TEST_F(cmdline_reader, print_stylesheet_from_the_command_line) {
    std::string print_xsl, err;
    getAttrs(pre + "xml=" + xml + ";xsl=" + xsl + ";printerName=FakeJet;copy=1;orien=1;fontname=Arial;fontsize=9;"
                   "lineheight=1.4;",
             print_xsl, err);
    ASSERT_EQ(err, "");
    EXPECT_EQ(print_xsl, work() + "/at.xsl");
    // The font fields go into the BODY rule with their units added: fontsize=9 becomes 9pt and
    // lineheight=1.4 becomes 1.4em.
    EXPECT_NE(read_file(print_xsl).find("BODY { font-family:\"Arial\"; font-size:9pt; line-height:1.4em; }"),
              std::string::npos);
}

TEST_F(cmdline_reader, print_layout_without_command_line_layout) {
    struct layout_case {
        const char* what;
        int (*stored)(const std::string&, print_setting&);
        bool blank_first;    // the view's layout emptied before reading
        bool bare_report;    // a report without sizes in place of the fixture's
        const char* font_size;  // nullptr: not looked at
        const char* line_height;
        bool print_sheet;
    } cases[] = {
        // No stored settings: the stylesheet's print font (10pt, 1.8em) shrunk to the fake
        // printer's page, landscape (no orientation given), margins at the unprintable edges.
        {"no stored settings", stored_none, true, false, "8.9", "1.0", true},
        // Stored settings with fit to paper: fitted to the page.
        {"stored settings fit to paper", stored_fit, false, false, "10.85", "1.1", true},
        // A report without sizes and no stored settings: no print stylesheet.
        {"report without sizes", stored_none, false, true, nullptr, nullptr, false},
    };
    for (const layout_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp for the first case. The address test works because c
        // is a reference into the array, not a copy.
        if (&c != cases) SetUp();
        std::string print_xsl, err;
        // Has to be in place before getAttrs, which asks for stored settings while it works out
        // the layout.
        viewer_hooks_installed.load_print_setting = c.stored;
        const std::string report =
            c.bare_report ? dir.write("r/b.xml", "<report><report_info><title>B</title></report_info><page/></report>")
                          : xml;
        // Without this the record's default orientation and margins would count as given, and the
        // landscape and printer-edge choices would not be reached.
        if (c.blank_first) blank_layout(the_view.print_settings);
        // No orientation or font field is passed, so the layout can come only from the hook, the
        // record or the stylesheet.
        getAttrs(pre + "xml=" + report + ";xsl=" + xsl + ";printerName=FakeJet;copy=1;", print_xsl, err);
        EXPECT_EQ(err, "");
        if (!err.empty()) continue;
        if (c.font_size) {
            EXPECT_EQ(the_view.print_settings.font_size, c.font_size);
        }
        if (c.line_height) {
            EXPECT_EQ(the_view.print_settings.line_height, c.line_height);
        }
        // An empty path is how getAttrs reports that no print stylesheet was made; this is not an
        // error.
        EXPECT_EQ(print_xsl, c.print_sheet ? work() + "/at.xsl" : "");
    }
}

TEST_F(cmdline_reader, title_reader) {
    std::string err;
    // A report without a title is no error: the title stays empty and the template key ends right
    // after its last backslash.
    the_view.run.xml_path = dir.write("t.xml", "<report>\n<report_info>\n<width>80</width>\n</report_info>\n</report>\n");
    read_report_title(err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(the_view.run.report_title, "");
    EXPECT_EQ(the_view.excel_template_key, "Software\\TALVEX\\XMLEXCELTEMPLATE\\");
    // Tags match in any letter case, even when the opening and closing ones differ. The entity
    // becomes the single byte E9, and the line break inside the title is kept.
    the_view.run.xml_path = dir.write("u.xml", "<REPORT_INFO><Title>Caf&eacute;\nbar</TITLE></report_info>");
    read_report_title(err);
    EXPECT_EQ(the_view.run.report_title, "Caf\xE9\nbar");
    EXPECT_EQ(the_view.excel_template_key, "Software\\TALVEX\\XMLEXCELTEMPLATE\\Caf\xE9\nbar");
}

TEST_F(cmdline_reader, spool_error_lands_where_the_library_reads_it) {
    // The library's spool command line for a report that is gone.
    const std::string gone = dir.str() + "/r/gone.xml";
    // The line comes from the library's own builder, so the test fails if the builder and the
    // reader stop agreeing on the format.
    std::string line = cmdline_spool("/opt/tvx/Util", gone, xsl, 1, 0, "FakeJet", 1, 0);
    std::string print_xsl;
    EXPECT_FALSE(start_run(cmdline_argument_text(line), print_xsl));
    // In a spool run the error goes to the file alone; no message is shown.
    EXPECT_TRUE(messages_seen().texts.empty());
    // The file is written to the folder of the missing report, which must exist, and the text gets
    // a closing newline that the getAttrs error does not have.
    EXPECT_EQ(read_file(dir.str() + "/r/spoolerr.err"),
              "Can't find file(" + gone + ") to print report. Method(getAttrs)\n");
}
