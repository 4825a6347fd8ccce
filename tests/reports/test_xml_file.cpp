// The XML report file of the basic shape: prolog, report_info, line elements, page regions,
// the patched placeholders; every file parses and transforms with its stylesheet.
#include <gtest/gtest.h>
#include <string>

#include "screen/state.h"
#include "tests/reports/test_xml_check.h"
#include "tests/reports/test_xml_report.h"
#include "tests/support/scoped_value.h"

namespace {

// Runs most features of the basic shape through one report: header line, drill item, attributes,
// an empty line, code page characters and a second page.
TEST(XmlFile, CustomerListGolden) {
    scoped_value<int> b(batch_mode, 1);
    // Held at null so that settings in the environment of whoever runs the test cannot change the
    // files compared with the golden ones.
    scoped_env e1("TVXXMLPRINTSIZE", nullptr), e2("TVXXMLDISPLAYSIZE", nullptr), e3("TVXXMLDETAILFG", nullptr),
        e4("TVXXMLDETAILBG", nullptr), e5("TVXXMLHEADERFG", nullptr), e6("TVXXMLHEADERBG", nullptr), e7("LMR", nullptr);
    xml_test_report r;
    std::snprintf(r.doc.title, sizeof r.doc.title, "Customers <&> \"list\"");
    std::snprintf(r.doc.form_type, sizeof r.doc.form_type, "STD");
    r.doc.margin = 2;
    drill_spec spec;
    drill_spec_parse(&spec, "cust no", "custview %cust no% %region%", nullptr);
    std::snprintf(spec.ref_value, sizeof spec.ref_value, "North & South");
    // The document gets a pointer, not a copy, so spec has to live until the report is closed.
    r.doc.drills = &spec;
    r.open("00001.xml", 60, 20);
    // The flag is up only while the heading line is printed and ended; what follows its removal is
    // detail.
    r.doc.flags |= XMLF_HEADER_RUNNING;
    r.print(1, "Customer list", PA_BOLD);
    r.print(40, "Page 1");
    r.line_end();
    r.doc.flags &= ~XMLF_HEADER_RUNNING;
    r.print(1, "00017", 0, &spec);
    // The two control characters at the end cannot appear in XML 1.0 even as references; the
    // XmlEscape cases show them becoming a blank and an asterisk.
    r.print(8, "Smith & Sons <Ltd>\x0c\x1b");
    r.print(40, "1,234.50", PA_UNDERLINE | PA_ITALIC | 2);
    r.line_end();
    // Nothing was printed since the last call, so this ends an empty line.
    r.line_end();
    // The literal is split after \xc7 because a hex escape takes in all hex digits that follow,
    // and "af" would be read as part of it.
    r.print(1, "\xc7" "af\x80 " "\x93quoted\x94");
    r.print(30, "   ", PA_BOLD);
    r.line_end();
    r.page();
    r.print(1, "00018", 0, &spec);
    r.print(8, "Jones");
    r.line_end();
    r.close();
    expect_golden(r.xml_path(), "basic.xml");
    expect_golden(r.xsl_path(), "basic.xsl");
    EXPECT_EQ(r.check(), "");
    // These two checks still test something when TVX_UPDATE_GOLDEN rewrites the golden files
    // instead of comparing them.
    EXPECT_TRUE(contains(r.xml(), "<page_count>00000002</page_count>"));
    EXPECT_TRUE(contains(r.xml(), "<printed>B</printed>"));
}

// Without a line printed, the real length and width fall back to the page size given to open, 66
// and 80, and the page count is 1. No page_detail element is written.
TEST(XmlFile, EmptyReport) {
    scoped_value<int> b(batch_mode, 0);
    xml_test_report r;
    r.open("00002.xml", 80, 66);
    r.close();
    std::string x = without_data_dir(r.xml());
    EXPECT_EQ(x,
              "<?xml version=\"1.0\"?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"00002.xsl\" ?>\r\n<report>\r\n"
              "<report_info>\r\n<page_count>00000001</page_count>\r\n<printed>N</printed>\r\n<length>66</length>\r\n"
              "<width>80</width>\r\n<real_length>0066</real_length>\r\n<real_width>0080</real_width>\r\n"
              "<data_dir>DATA_DIR</data_dir>\r\n<style_sheet_type>basic</style_sheet_type>\r\n</report_info>\r\n"
              "</report>\r\n");
    EXPECT_EQ(r.check(), "");
}

// The real sizes follow what was printed, not the page: one line of 87 characters on a page of 132
// by 66 gives 0087 and 0001. The page count is set by hand, to check that close takes it from the
// document.
TEST(XmlFile, PatchedCounts) {
    xml_test_report r;
    r.open("00003.xml", 132, 66);
    r.print(1, std::string(87, 'x'));
    r.line_end();
    r.doc.page_count = 12;
    r.close();
    EXPECT_TRUE(contains(r.xml(), "<page_count>00000012</page_count>"));
    EXPECT_TRUE(contains(r.xml(), "<real_width>0087</real_width>"));
    EXPECT_TRUE(contains(r.xml(), "<real_length>0001</real_length>"));
}

// A run ends where the attribute changes, here between columns 2 and 3. In the second line the
// bold run is all blanks: its first blank becomes a no-break space, so that the run is not dropped
// as white space, and the other three stay plain.
TEST(XmlFile, RunsAndBlanks) {
    xml_test_report r;
    r.open("00004.xml", 20, 10);
    r.print(1, "AB", PA_BOLD);
    r.print(3, "cd");
    r.line_end();
    r.print(1, "    ", PA_BOLD);
    r.print(5, "x");
    r.line_end();
    r.close();
    EXPECT_TRUE(contains(r.xml(), "<line><b><text>AB</text></b><text>cd</text></line>\r\n"));
    EXPECT_TRUE(contains(r.xml(), "<line><b><text>&#160;   </text></b><text>x</text></line>\r\n"));
    EXPECT_EQ(r.check(), "");
}

// The page between the two breaks has no content and is given one line with a no-break space. It
// still counts, which makes three pages.
TEST(XmlFile, TwoPagesInARowHoldOneEmptyLine) {
    xml_test_report r;
    r.open("00005.xml", 20, 10);
    r.print(1, "one");
    r.line_end();
    r.page();
    r.page();
    r.print(1, "three");
    r.line_end();
    r.close();
    EXPECT_TRUE(contains(r.xml(), "</page_detail>\r\n<page/>\r\n<page_detail>\r\n<line>&#160;</line>\r\n"
                                  "</page_detail>\r\n<page/>\r\n<page_detail>\r\n<line><text>three</text></line>"));
    EXPECT_TRUE(contains(r.xml(), "<page_count>00000003</page_count>"));
}

// A page break takes effect only when something follows it. Here close comes first, so neither the
// page element nor a second page in the count appears.
TEST(XmlFile, PendingPageAtCloseIsDropped) {
    xml_test_report r;
    r.open("00006.xml", 20, 10);
    r.print(1, "one");
    r.line_end();
    r.page();
    r.close();
    EXPECT_FALSE(contains(r.xml(), "<page/>"));
    EXPECT_TRUE(contains(r.xml(), "<page_count>00000001</page_count>"));
    EXPECT_EQ(r.check(), "");
}

// Names that are no XML names (blanks, '&', quotes, '/', ':', a leading digit) are mapped in the
// file and in its stylesheet alike.
TEST(XmlFile, DrillNamesAreXmlNames) {
    xml_test_report r;
    drill_spec a, b;
    // Traced through the mapping: the blank, both quotes and the slash each become an underscore,
    // and the leading 2 gets one in front, giving "_2nd__name__x". The parameter a:b becomes
    // "a_b".
    drill_spec_parse(&a, "2nd \"name\"/x", "view %a:b%", nullptr);
    std::snprintf(a.ref_value, sizeof a.ref_value, "v");
    drill_spec_parse(&b, "cust&co", "%cust&co%", nullptr);
    // The specs form a linked list, and the document is given only its head.
    a.next = &b;
    r.doc.drills = &a;
    r.open("00007.xml", 30, 10);
    r.print(1, "one", 0, &a);
    r.print(10, "two", PA_BOLD, &b);
    r.line_end();
    r.close();
    EXPECT_TRUE(contains(r.xml(), "<_2nd__name__x><text>one</text><a_b>v</a_b></_2nd__name__x>"));
    // The stylesheet matches elements by name, so a name mapped differently there would leave its
    // template without effect.
    EXPECT_TRUE(contains(r.xsl(), "<xsl:template match=\"cust_co\">"));
    EXPECT_TRUE(contains(r.xsl(), "<xsl:value-of select=\"a_b\"/>"));
    EXPECT_EQ(r.check(), "");
}

}  // namespace
