// The SAX parse drivers: handler error texts, raising, the repair of a cut-off report and the
// page counter.
#include "program_fixture.h"
#include "viewer/program/sax.h"

#include <xercesc/sax/AttributeList.hpp>

#include <regex>

namespace {
// The flag given to the base makes a recorded error also set error_flag, and parse_and_raise then
// throws the collected text once the parse is over.
struct flagged_handler : viewer_handler {
    flagged_handler() : viewer_handler(flagged) {}
};

// A SAX parser may deliver one run of text in several calls, so the pieces are appended. They are
// stored in escaped form.
struct text_handler : viewer_handler {
    void characters(const XMLCh* const chars, const XMLSize_t length) override { text += xml_escaped(chars, length); }
    std::string text;
};
}  // namespace

using sax = viewer_run;

TEST_F(sax, fatal_error_text_has_the_fixed_format) {
    std::string path = dir.write("bad.xml", "<report>\n<page>\n<line>x</page>\n</report>\n");
    parse_request req{path, ""};
    flagged_handler h;
    try {
        parse_and_raise(req, h);
        FAIL() << "no exception";
    } catch (const TalvexXMLException& e) {
        EXPECT_EQ(std::string(e.what()), h.error_text);
    }
    EXPECT_EQ(h.error_flag, 1);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(h.error_text, m, std::regex("\nFatal Error at \\(file (.*), line 3, char (\\d+)\\): (.+)\n")))
        << h.error_text;
    EXPECT_NE(m[1].str().find("bad.xml"), std::string::npos);
    EXPECT_EQ(m[2].str(), "10");  // where the library noticed the wrong end tag
    EXPECT_EQ(req.error, "");     // the library raised nothing of its own
}

TEST_F(sax, collect_flag_zero_records_nothing_and_never_raises) {
    std::string path = dir.write("bad.xml", "<a><b></a>");
    parse_request req{path, ""};
    flagged_handler h;
    // With collect at 0 the same kind of damage leaves both the text and the flag untouched, so
    // parse_and_raise has nothing to throw.
    h.collect = 0;
    EXPECT_NO_THROW(parse_and_raise(req, h));
    EXPECT_EQ(h.error_text, "");
    EXPECT_EQ(h.error_flag, 0);
    // A plain handler records its errors but parse_plain does not raise.
    viewer_handler p;
    EXPECT_NO_THROW(parse_plain(req, p));
    EXPECT_NE(p.error_text.find("\nFatal Error at (file "), std::string::npos);
}

TEST_F(sax, guard_turns_exceptions_into_error_text) {
    std::string err;
    // The thrown text has 2000 characters and only the first 1004 reach err.
    guarded_parse(err, "Find error in creating xml pages.", [] { throw TalvexXMLException(std::string(2000, 'x')); });
    EXPECT_EQ(err, std::string(1004, 'x'));
    // An exception of another type carries no usable text, so the caller's fallback sentence
    // replaces what err held before.
    guarded_parse(err, "Find error in creating xml pages.", [] { throw 1; });
    EXPECT_EQ(err, "Find error in creating xml pages.");
    EXPECT_EQ(std::string(TalvexXMLException(nullptr).what()), "");
}

TEST_F(sax, cut_off_report_gets_its_open_elements_closed) {
    // The file ends inside the text of Line with three elements open. The repair appends their end
    // tags in place, innermost first: Line, page_header, report.
    std::string path = dir.write("cut.xml", "<?xml version=\"1.0\"?>\n<report><page_header><Line>Sales fig");
    std::string err;
    close_open_elements(path, err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(path), "<?xml version=\"1.0\"?>\n<report><page_header><Line>Sales fig</Line></page_header></report>");
    // Now well formed: it parses cleanly and is left as it is.
    flagged_handler h;
    parse_request req{path, ""};
    EXPECT_NO_THROW(parse_and_raise(req, h));
    close_open_elements(path, err);
    EXPECT_EQ(read_file(path), "<?xml version=\"1.0\"?>\n<report><page_header><Line>Sales fig</Line></page_header></report>");
    // Closed elements are not closed twice.
    std::string part = dir.write("part.xml", "<report><page>a</page><page><b>x</b>");
    close_open_elements(part, err);
    EXPECT_EQ(read_file(part), "<report><page>a</page><page><b>x</b></page></report>");
}

TEST_F(sax, counts_pages_and_reads_report_info) {
    std::string path = dir.write("r.xml",
                                 "<report><report_info><title>Sales &amp; costs</title><width>132</width>"
                                 "<real_width>132</real_width><real_length>66</real_length><page/></report_info>"
                                 "<page>a</page><soft_page/><page>b</page></report>");
    std::string err;
    EXPECT_EQ(count_report_pages(path, err), 4);
    EXPECT_EQ(err, "");
    // The parser turns the entity into a plain ampersand, and the title is escaped again before it
    // is stored.
    EXPECT_EQ(the_view.run.report_title, "Sales &amp; costs");
    EXPECT_EQ(the_view.stylesheet_width, 132);
    EXPECT_EQ(the_view.run.real_width, 132);
    EXPECT_EQ(the_view.run.real_length, 66);
    // A missing file gives -1, which no page count can be, along with an error text.
    EXPECT_EQ(count_report_pages(dir.str() + "/missing.xml", err), -1);
    EXPECT_NE(err.find("\nError during parseing: \n"), std::string::npos) << err;
}

TEST_F(sax, outside_entities_and_dtds_are_not_read) {
    // The entity in the document names this file, so the word would turn up in the collected text
    // if the entity were read.
    std::string secret = dir.write("secret.txt", "SECRET");
    std::string path = dir.write("in.xml", "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret +
                                               "\">]>\n<r>a&e;b</r>");
    text_handler h;
    parse_request req{path, ""};
    parse_plain(req, h);
    EXPECT_EQ(h.text.find("SECRET"), std::string::npos) << h.text;
    // An outside DTD is read as empty: the document itself is still read.
    std::string dtd = dir.write("d.xml", "<!DOCTYPE r SYSTEM \"/nonexistent/r.dtd\">\n<r>x</r>");
    text_handler d;
    parse_request dreq{dtd, ""};
    parse_plain(dreq, d);
    // Only fatal errors are ruled out here; the handler may still record lesser ones.
    EXPECT_EQ(d.error_text.find("Fatal"), std::string::npos) << d.error_text;
    EXPECT_EQ(d.text, "x");
}
