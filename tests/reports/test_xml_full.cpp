// The full body shape: section elements, one element per item, and the full stylesheet with a
// template per section; both files parse and the report transforms.
#include <gtest/gtest.h>
#include <string>

#include "screen/state.h"
#include "tests/reports/test_xml_check.h"
#include "tests/reports/test_xml_report.h"

namespace {

// Prints one item into the section that is current at the time of the call, so a change of section
// has to come first. Tests that set none write into the detail section.
void item(xml_test_report& r, const char* field, const std::string& text, int column, uint16_t attr = 0,
          drill_spec* drill = nullptr, uint16_t fg = 0, uint16_t bg = 0) {
    xml_print_line(&r.doc, r.doc.cur_section, field, text.data(), static_cast<int>(text.size()), attr, column, fg,
                   bg, drill);
}

// A line in `section` (shown, in the default colours) holding the one item field.
void section_line(xml_test_report& r, const char* section, const char* field, const std::string& text) {
    xml_set_section(&r.doc, section, 0, 0, 0, "");
    item(r, field, text, 1);
    xml_newline(&r.doc, 1, false);
}

// Holds the size and colour variables at null for as long as the object lives, so the golden
// comparison does not depend on the caller's environment.
struct env_clear {
    scoped_env e1{"TVXXMLPRINTSIZE", nullptr}, e2{"TVXXMLDISPLAYSIZE", nullptr}, e3{"TVXXMLDETAILFG", nullptr},
        e4{"TVXXMLDETAILBG", nullptr}, e5{"TVXXMLHEADERFG", nullptr}, e6{"TVXXMLHEADERBG", nullptr},
        e7{"LMR", nullptr};
};

TEST(XmlFull, CustomerListGolden) {
    env_clear env;
    int old_batch = batch_mode;
    batch_mode = 1;
    xml_test_report r;
    std::snprintf(r.doc.title, sizeof r.doc.title, "Customers by region");
    r.doc.depth = 60;
    // The last argument selects the full body shape; the tests of the basic shape leave it out.
    r.open("00010.xml", 80, 66, true);
    // Page header.
    xml_set_section(&r.doc, "/page_header", 0, 0, 0, "page_header");
    r.doc.flags |= XMLF_HEADER_RUNNING | XMLF_FOOTER_RUNNING;
    // A static text goes into the stylesheet and not into the report, as the checks at the end of
    // this test show.
    item(r, "text_1", "Customer list", 1, PA_BOLD | PA_STATIC);
    item(r, "pageno", "    1", 70, PA_RIGHT);
    xml_newline(&r.doc, 1, false);
    r.doc.flags &= ~(XMLF_HEADER_RUNNING | XMLF_FOOTER_RUNNING);
    // Detail: a region with its customers, a hideable block of notes, totals.
    section_line(r, "/detail", "region", "North   ");
    // The drill on "cust no" needs the region, which is not an item of the customer line. Its
    // value is therefore written next to the item, in an element named xtra_drill_01.
    drill_spec spec;
    drill_spec_parse(&spec, "cust no", "custview %region%", nullptr);
    std::snprintf(spec.ref_value, sizeof spec.ref_value, "North");
    const char* names[] = {"Smith & Sons", "Jones \"J\""};
    for (int i = 0; i < 2; i++) {
        xml_set_section(&r.doc, "/detail/cust", 0, 0x7c00 | 0x8000, 0, "");
        item(r, "cust no", std::to_string(17 + i), 1, 0, &spec);
        item(r, "name", names[i], 8);
        item(r, "2nd:balance", "  1,234.50", 30, PA_RIGHT | PA_UNDERLINE);
        // In the report this item's name gets a line prefix and becomes ln1_expr_50.
        item(r, "expr_50", "ok", 50);
        xml_newline(&r.doc, 1, false);
        xml_set_section(&r.doc, "/detail/cust/notes", 2, 0, 0, "");
        item(r, "note", "a note", 5, PA_ITALIC);
        xml_newline(&r.doc, 1, false);
        // Going back to the parent section ends the notes and the customer, so the next round
        // opens a new customer element.
        xml_set_section(&r.doc, "/detail", 0, 0, 0, "");
    }
    item(r, "total-sum", "  2,469.00", 30, PA_RIGHT | PA_BOLD);
    xml_newline(&r.doc, 1, false);
    // The same field on a second line of the section gets a numbered name, total_sum_1, to keep
    // the two apart in the stylesheet. The leading blanks of the right-aligned text are not
    // written.
    item(r, "total-sum", "  2,469.00", 30, PA_RIGHT | PA_BOLD);
    xml_newline(&r.doc, 1, false);
    xml_newline(&r.doc, 20, true);
    xml_page_break(&r.doc, false);
    // The test keeps the page count itself here, as the caller of xml_page_break.
    r.doc.page_count++;
    xml_set_section(&r.doc, "/detail", 0, 0, 0, "");
    item(r, "region", "South", 1);
    xml_newline(&r.doc, 1, false);
    r.close();
    // Restored only after close, so that batch mode holds for the whole writing of the report.
    batch_mode = old_batch;
    expect_golden(r.xml_path(), "full.xml");
    expect_golden(r.xsl_path(), "full.xsl");
    EXPECT_EQ(r.check(), "");
    std::string x = r.xml();
    EXPECT_TRUE(contains(x, "<cust_no>17</cust_no><xtra_drill_01>North</xtra_drill_01>"));
    EXPECT_TRUE(contains(x, "<total_sum>2,469.00</total_sum>\r\n<total_sum_1>2,469.00</total_sum_1>"));
    EXPECT_TRUE(contains(x, "<ln1_expr_50>ok</ln1_expr_50>"));
    EXPECT_FALSE(contains(x, "text_1"));  // static: only in the stylesheet
    EXPECT_TRUE(contains(r.xsl(), "Customer&#160;list"));
}

TEST(XmlFull, SkipToWritesBreaks) {
    xml_test_report r;
    r.open("00011.xml", 80, 66, true);
    item(r, "a", "x", 1);
    xml_newline(&r.doc, 1, false);
    r.doc.line = 6;
    xml_newline(&r.doc, 10, true);
    r.close();
    EXPECT_TRUE(contains(r.xml(), "</detail>\r\n<br/><br/><br/><br/>\r\n</report>"));
    EXPECT_EQ(r.check(), "");
}

// The deepest section is used first and its parent /detail/cust is never set by itself, yet the
// stylesheet has to list all three, parents before children.
TEST(XmlFull, SectionsSortedAndStartLines) {
    xml_test_report r;
    r.open("00012.xml", 80, 66, true);
    section_line(r, "/detail/cust/line", "l", "1");
    section_line(r, "/detail", "d", "2");
    r.close();
    std::string s = r.xsl();
    size_t a = s.find("Section: /report/detail -->"), b = s.find("Section: /report/detail/cust -->"),
           c = s.find("Section: /report/detail/cust/line -->");
    // Needed because npos is the largest value: with the third section missing, b < c would still
    // hold. A missing first or second section makes one of the comparisons below fail by itself.
    ASSERT_NE(c, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(r.check(), "");
}

TEST(XmlFull, HiddenSectionAndToggleImages) {
    xml_test_report r;
    r.open("00013.xml", 80, 66, true);
    item(r, "head", "h", 1);
    xml_newline(&r.doc, 1, false);
    xml_set_section(&r.doc, "/detail/more", 1, 0, 0, "");
    item(r, "more", "m", 4);
    xml_newline(&r.doc, 1, false);
    // The section was first set with 1 as its third argument; setting it again with 0 is refused
    // with -1.
    EXPECT_EQ(xml_set_section(&r.doc, "/detail/more", 0, 0, 0, ""), -1);
    xml_set_section(&r.doc, "/detail", 0, 0, 0, "");
    r.close();
    std::string s = r.xsl();
    EXPECT_TRUE(contains(s, " <div style=\"DISPLAY: none\">"));
    EXPECT_TRUE(contains(s, "<div style=\"left: 2.4ex; position: absolute\"><xsl:value-of select=\"./head\"/>"));
    EXPECT_EQ(r.check(), "");
}

// Within one line a field name can be used once: the first item stays, and the second is dropped
// although its text and column differ.
TEST(XmlFull, FieldTwiceOnALineIsDropped) {
    xml_test_report r;
    r.open("00014.xml", 80, 66, true);
    item(r, "a", "x", 1);
    item(r, "a", "y", 10);
    xml_newline(&r.doc, 1, false);
    r.close();
    EXPECT_TRUE(contains(r.xml(), "<a>x</a>\r\n"));
    EXPECT_FALSE(contains(r.xml(), "<a>y</a>"));
}

}  // namespace

namespace {

// The security level 9 user is warned of sections that a page break cut; nothing else changes.
TEST(XmlFull, PageBreakInsideASectionIsStillWellFormed) {
    xml_test_report r;
    r.open("00015.xml", 80, 66, true);
    section_line(r, "/detail/cust", "a", "x");
    // The break closes both open elements from the inside out, writes soft_page between them and
    // opens the same two again with new tag numbers, so the elements stay properly nested.
    xml_page_break(&r.doc, true);
    r.doc.page_count++;
    // No section is set after the break: the current one is still /detail/cust, and the item lands
    // in the reopened element.
    item(r, "a", "y", 1);
    xml_newline(&r.doc, 1, false);
    r.close();
    std::string x = r.xml();
    EXPECT_NE(x.find("</cust>\r\n</detail>\r\n<soft_page/>\r\n<detail tag=\"3\">\r\n<cust tag=\"4\">\r\n<a>y</a>"),
              std::string::npos);
    EXPECT_EQ(r.check(), "");
}

}  // namespace
