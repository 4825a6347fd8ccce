// Page files transformed into HTML by the in-process XSLT, the transformer's output on its way
// to the file, the stylesheet copy without hidden divisions, and the line-level rewriting of
// pages and reports.
#include "pages_fixture.h"
#include "viewer/program/hidden_div.h"
#include "viewer/program/page_index.h"
#include "viewer/program/page_rewrite.h"
#include "viewer/program/xslt.h"
#include "tests/support/cases.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

using transform = pages_run;

namespace {
// The sink's output for the chunks given.
std::string sunk(const std::vector<std::string>& chunks, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    html_output_sink sink(f);
    // The sink must report the number of bytes it was given, not the number it wrote, although the
    // two differ whenever a line end or a no-break space is rewritten.
    for (const std::string& c : chunks) EXPECT_EQ(sink.write(c.data(), c.size()), c.size());
    // Needed before the file is closed: a chunk may end in a byte whose meaning depends on the
    // next one, such as a final C2, and finish writes what is still held back.
    sink.finish();
    std::fclose(f);
    return read_file(path);
}
}  // namespace

// Every line end becomes a single newline, and C2 A0, the UTF-8 no-break space, becomes "&nbsp;".
// C2 99 becomes "&#153;", as hex 99 is 153. The result must not depend on where the chunks are
// cut, so several pairs are split between two writes.
TEST_F(transform, output_line_ends_and_no_break_spaces) {
    std::string out = dir.str() + "/sink.html";
    struct {
        std::vector<std::string> chunks;
        const char* expected;
    } cases[] = {
        {{"a\r\nb\r\n"}, "a\nb\n"},
        {{"a\r", "\nb"}, "a\nb"},           // the pair split across two chunks
        {{"a\rb\r"}, "a\nb\n"},             // lone carriage returns
        {{"x\xC2\xA0y\xC2\x99"}, "x&nbsp;y&#153;"},
        {{"x\xC2", "\xA0y"}, "x&nbsp;y"},   // a no-break space split across two chunks
        {{"x\xC2", "\x99"}, "x&#153;"},
        {{"x\xC3\xA9\xC2", "z"}, "x\xC3\xA9\xC2z"},  // other pairs unchanged
        {{"x\xC2"}, "x\xC2"},
    };
    for (const auto& c : cases) EXPECT_EQ(sunk(c.chunks, out), c.expected) << c.expected;
}

TEST_F(transform, page_files_into_html) {
    std::string report = open_report("stock", "stock.xsl", 4), err;
    for (int p : {1, 2, 4}) {
        // The range p to p puts a single page into the page file, and each round replaces the page
        // file and the html of the round before.
        buildXmlPages(1, report, the_view.page_xml, p, p, err);
        ASSERT_EQ(err, "");
        transform_plain(the_view.page_xml, the_view.run.xsl_path, the_view.page_html, err);
        EXPECT_EQ(err, "");
        expect_golden(the_view.page_html, "stock_p" + std::to_string(p) + ".html");
    }
    // the report's no-break spaces arrive as entities, one line end per line
    std::string html = read_file(the_view.page_html);
    // The html read here is that of page 4, the last round of the loop.
    EXPECT_EQ(html.find('\r'), std::string::npos);
    EXPECT_EQ(html.find("\xC2\xA0"), std::string::npos);
}

TEST_F(transform, failures_are_error_texts) {
    std::string report = open_report("stock", "stock.xsl", 4), err;
    // The select expression "((" is not valid XPath, so the stylesheet is well-formed XML but
    // can't be compiled. The calls after it fail on a missing page file and on a target in a
    // folder that does not exist.
    std::string bad = dir.write("bad.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                           "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template>"
                                           "</xsl:stylesheet>");
    transform_plain(report, bad, dir.str() + "/out.html", err);
    EXPECT_NE(err, "");
    transform_plain(dir.str() + "/none.xml", the_view.run.xsl_path, dir.str() + "/out.html", err);
    EXPECT_NE(err, "");
    std::string target = dir.str() + "/no/out.html";
    transform_plain(report, the_view.run.xsl_path, target, err);
    EXPECT_EQ(err, "Can't create file " + target + ".");
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(transform, stylesheet_copy_without_hidden_divisions) {
    std::string out = dir.str() + "/none.xsl", err;
    write_without_hidden_divs(pages_data("full.xsl"), out, err);
    EXPECT_EQ(err, "");
    expect_golden(out, "full_none.xsl");
    // The body of the document written from one of the given body, without its hidden
    // divisions, after its own XML declaration.
    auto written = [&](const char* body) {
        // The input declares an encoding on purpose: the copy must start with the plain
        // declaration in head, not with the one it was given.
        std::string in = dir.write("in.xsl", std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + body);
        write_without_hidden_divs(in, out, err);
        EXPECT_EQ(err, "");
        const std::string head = "<?xml version=\"1.0\"?>\n", doc = read_file(out);
        EXPECT_EQ(doc.substr(0, head.size()), head);
        // substr throws when its start lies beyond the end, so the start is limited to the
        // document's length. A copy that is too short then shows up as a failed comparison.
        return doc.substr(std::min(head.size(), doc.size()));
    };
    // A division counts as hidden when its style begins with display and none, whatever the letter
    // case and leading blanks; after "color: red;" it stays. It goes with all it contains, and the
    // end tag of a nested division does not end it early. An element empty in the input is written
    // short, as "<br/>", while one that only lost its hidden content keeps both tags, as
    // "<a></a>".
    expect_results<const char*, std::string>(written, {
        {"<a><div style=\"display: none \"><b>x<div>y</div></b></div><c/></a>", "<a><c/></a>"},
        {"<a><div style=\"DISPLAY:NONE\">x</div></a>", "<a></a>"},
        {"<a><div style=\"displaynone\">x</div></a>", "<a><div style=\"displaynone\">x</div></a>"},  // 11 chars
        {"<a><div style=\"  display: none\">x</div>z</a>", "<a>z</a>"},
        {"<a><div style=\"color: red; display: none\">x</div></a>",
         "<a><div style=\"color: red; display: none\">x</div></a>"},
        {"<a><br></br><p q=\"1\"/></a>", "<a><br/><p q=\"1\"/></a>"},
    });
    std::string broken = dir.write("broken.xsl", "<a><b></a>");
    // The output name still holds the copy from the last case above. After a parse error that file
    // must be gone, so that no stale or half-written stylesheet is taken for the result.
    write_without_hidden_divs(broken, out, err);
    EXPECT_NE(err.find("Error at (file "), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(transform, equals_rules_leave_the_headings_of_a_basic_page) {
    // Two lengths on either side of the limit: a heading line of 80 equals signs is removed, one
    // of 70 is kept. The next test removes one of 75.
    std::string eighty(80, '='), seventy(70, '=');
    std::string page = "<html>\n<h1>\n<pre>Stock\n" + eighty + "\n</pre>\n</h1>\n<h1 class=\"x\">\nA\n" + seventy +
                       "\n</pre>\n</h1>\n<pre>body " + eighty + "\n</pre>\n";
    std::string path = dir.write("page.html", page), err;
    removeEquals(path, err);
    EXPECT_EQ(err, "");
    // Only the rule inside the first heading is gone. The 80 signs after "body" stay, because they
    // stand outside a heading and share their line with other text.
    EXPECT_EQ(read_file(path), "<html>\n<h1>\n<pre>Stock\n</pre>\n</h1>\n<h1 class=\"x\">\nA\n" + seventy +
                                   "\n</pre>\n</h1>\n<pre>body " + eighty + "\n</pre>\n");
    // a heading whose end stands on the "</pre>" line does not end there
    std::string open = dir.write("open.html", "<h1>\nA\n</pre></h1>\nB\nC\n");
    // The heading is never closed by a line of its own, so the rewriting reaches the end of the
    // file while still inside it. The lines B and C must come through all the same.
    removeEquals(open, err);
    EXPECT_EQ(read_file(open), "<h1>\nA\n</pre></h1>\nB\nC\n");
    // The clean copy is made beside the page under a name that continues after ".html". Such a
    // name found now would be a working file that was not renamed or removed.
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".html."), std::string::npos) << "left behind: " << e.path();
}

TEST_F(transform, equals_rules_are_taken_out_of_a_page_on_another_file_system) {
    // The clean copy is made beside the page: a page elsewhere than the work folder is
    // rewritten, not lost.
    struct stat a, b;
    // Different device numbers mean different file systems. A rename does not work across them,
    // which is the case wanted here; where both paths share one, the test would prove nothing and
    // is skipped.
    if (stat("/dev/shm", &b) != 0 || stat(work().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    temp_dir shm_root;  // only for a unique name
    std::string page = "/dev/shm/" + shm_root.path().filename().string() + "page.html";
    std::string text = "<h1>\nA\n" + std::string(75, '=') + "\n</pre>\n</h1>\n";
    { std::ofstream(page, std::ios::binary) << text; }
    std::string err;
    removeEquals(page, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(page), "<h1>\nA\n</pre>\n</h1>\n");
    // The page lies outside the test's own folders, so it has to be removed by hand.
    fs::remove(page);
}

TEST_F(transform, a_print_file_split_into_files_of_twenty_pages) {
    std::string html = "<html><head><title>t</title></head>\n<BODY topmargin=\"0\">\n";
    for (int p = 1; p <= 45; ++p) {
        // A page break stands before every page but the first, 44 in all. Its mixed letter case
        // and the carriage return check that breaks are recognised in spite of both.
        if (p > 1) html += "<CENTER>\n<hr>\r\n</center>\n";
        html += "<pre>page " + std::to_string(p) + "</pre>\n";
    }
    html += "</body></html>\n";
    std::string path = dir.write("print.HTML", html);
    std::vector<std::string> files;
    // 45 pages at 20 per file give 20, 20 and 5, so three files. They are numbered from 0, and the
    // capital ".HTML" of the source becomes ".html" in their names.
    ASSERT_EQ(split_html_pages(path, files, 20), 0);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1], dir.str() + "/print1.html");
    std::string opening = "<html><head><title>t</title></head>\n<BODY topmargin=\"0\">\n";
    std::string f0 = read_file(files[0]), f1 = read_file(files[1]), f2 = read_file(files[2]);
    // Each part begins with the source's text up to and including the body tag, so that it is a
    // complete page with the same head and margins.
    EXPECT_EQ(f0.rfind(opening, 0), 0u);
    EXPECT_EQ(f1.rfind(opening + "<pre>page 21</pre>\n", 0), 0u) << f1;
    EXPECT_EQ(f2.rfind(opening + "<pre>page 41</pre>\n", 0), 0u) << f2;
    // The break between pages 20 and 21 belongs to neither part: the first closes right after page
    // 20, and the second starts directly with page 21.
    EXPECT_NE(f0.find("<pre>page 20</pre>\n</body>"), std::string::npos) << f0;
    EXPECT_NE(f1.find("<pre>page 40</pre>\n</body>"), std::string::npos);
    EXPECT_NE(f2.find("<pre>page 45</pre>\n</body></html>\n"), std::string::npos);
    EXPECT_EQ(f0.find("page 21"), std::string::npos);
    // refusals
    EXPECT_EQ(split_html_pages(dir.write("x.htm", html), files, 20), -1);
    // The text before the body tag would be repeated in each part. One of 20481 characters is
    // refused, and this happens before the first part, big0.html, is created.
    EXPECT_EQ(split_html_pages(dir.write("big.html", std::string(20481, 'h') + "\n<body>\n"), files, 20), -1);
    EXPECT_FALSE(fs::exists(dir.str() + "/big0.html"));
}

TEST_F(transform, report_head_copies_and_readers) {
    std::string report = open_report("stock", "stock.xsl", 4), err;
    std::string header = dir.str() + "/head.xml";
    createXmlReportHeader(report, header, err);
    EXPECT_EQ(err, "");
    std::string text = read_file(report);
    // "</page_header>" has 14 characters, so adding 14 to its position keeps the end tag and cuts
    // off what follows. The report is then closed on a new line.
    EXPECT_EQ(read_file(header), text.substr(0, text.find("</page_header>") + 14) + "\n</report>");
    std::string blank = dir.write("blank.xml", "<report><page_header>x</page_header ></report>");
    // An end tag with a blank before its bracket is still found, and it is written without the
    // blank.
    createXmlReportHeader(blank, header, err);
    EXPECT_EQ(read_file(header), "<report><page_header>x</page_header>\n</report>");
    createXmlReportHeader(dir.write("d.xml", "<report><detail>x</detail></report>"), header, err);
    EXPECT_EQ(err, "Can't find <page_header>. (createXmlReportHeader)");

    // -1 is neither of the two expected kinds, so the 1 below must come from the stylesheet type
    // read from the report.
    the_view.report_kind = -1;
    read_style_sheet_type(report);
    EXPECT_EQ(the_view.report_kind, 1);
    read_style_sheet_type(pages_data("full.xml"));
    EXPECT_EQ(the_view.report_kind, 0);
    the_view.run.real_width = the_view.run.real_length = 0;
    read_report_size(report);
    EXPECT_EQ(the_view.run.real_width, 38);
    EXPECT_EQ(the_view.run.real_length, 9);
    the_view.run.real_width = the_view.run.real_length = 0;
    // The leading zero does not make the number octal: "0132" is 132. With no real_length element
    // the length stays at 0.
    read_report_size(dir.write("w.xml", "<report><report_info><real_width>0132</real_width></report_info>"));
    EXPECT_EQ(the_view.run.real_width, 132);
    EXPECT_EQ(the_view.run.real_length, 0);
    std::string head;
    read_report_info_head(report, head);
    // "</report_info>" is 14 characters long as well, so the head ends exactly behind that tag.
    EXPECT_EQ(head, text.substr(0, text.find("</report_info>") + 14));
    // Without a report_info the head is emptied, and the text of the report read before does not
    // linger in it.
    read_report_info_head(dir.write("n.xml", "<report><detail>"), head);
    EXPECT_EQ(head, "");

    std::string commas = ",,,";
    // Neighbouring matches are the hard case: after one is taken out the next moves into its
    // place, and skipping ahead would leave a comma behind.
    remove_char(commas, ',');
    EXPECT_EQ(commas, "");
    std::string number = "1,234,567";
    remove_char(number, ',');
    EXPECT_EQ(number, "1234567");
    EXPECT_EQ(get_file_size(report), static_cast<long long>(text.size()));
    // A missing file gives -1 and not a size.
    EXPECT_EQ(get_file_size(dir.str() + "/none"), -1);
}

TEST_F(transform, outside_entities_of_a_page_are_not_read) {
    // A report that arrives from elsewhere (a mailed packed report) must not make the
    // transformation read another file into the page.
    std::string secret = dir.write("secret.txt", "SECRET-TEXT");
    // The page declares an entity that points to the file above and uses it between a and b. If
    // the parser loaded it, the file's text would appear in the html.
    std::string page = dir.write("page.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE report [<!ENTITY s SYSTEM \"file://" +
                                                 secret + "\">]>\n<report><detail><line><text>a&s;b</text></line>"
                                                          "</detail></report>\n");
    std::string html = dir.str() + "/page.html", err;
    // The error text is not checked: what matters is only that the file's content does not get
    // into the page.
    transform_plain(page, pages_data("stock.xsl"), html, err);
    EXPECT_EQ(read_file(html).find("SECRET"), std::string::npos) << read_file(html);
}
