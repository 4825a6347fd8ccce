// The print font of a report stylesheet: reading the print section's BODY rule and writing the
// print and preview copies with another font.
#include "program_fixture.h"
#include "viewer/program/print_font.h"

#include <filesystem>

namespace {
// The screen section repeats the same BODY declarations, so a rewriter that ignored the section
// would be caught. The print section mixes upper and lower case, which reading and rewriting must
// both accept.
const char* const sheet =
    "<xsl:stylesheet version=\"1.0\">\n<xsl:template match=\"/\"><html><head><style>\n"
    "@media screen { BODY { font-family: \"Courier New\"; font-size: 10pt; } H1 { font-size: 12pt; } }\n"
    "@MEDIA PRINT {\n"
    "  BODY { font-family: \"Courier New\"; font-size: 10pt; line-height: 1.8em; }\n"
    "  h1 { font-family: \"Courier New\"; font-size:10pt; }\n"
    "  .x { color: red; }\n"
    "}\n"
    "</style></head><body/></html></xsl:template></xsl:stylesheet>\n";

// This differs from the sheet above in the font family and size of the print section's BODY and h1
// only. The blank after the colon goes with the old value, and line-height stays because the tests
// pass an empty height.
const char* const rewritten =
    "<xsl:stylesheet version=\"1.0\">\n<xsl:template match=\"/\"><html><head><style>\n"
    "@media screen { BODY { font-family: \"Courier New\"; font-size: 10pt; } H1 { font-size: 12pt; } }\n"
    "@MEDIA PRINT {\n"
    "  BODY { font-family:\"Arial\"; font-size:9pt; line-height: 1.8em; }\n"
    "  h1 { font-family:\"Arial\"; font-size:9pt; }\n"
    "  .x { color: red; }\n"
    "}\n"
    "</style></head><body/></html></xsl:template></xsl:stylesheet>\n";
}  // namespace

using printfont = viewer_run;

TEST_F(printfont, reads_the_print_body_rule) {
    std::string f, s, h;
    get_print_font_style(dir.write("a.xsl", sheet), f, s, h);
    EXPECT_EQ(f, "Courier New");
    EXPECT_EQ(s, "10");
    EXPECT_EQ(h, "1.8");
    // A size in pt came back as a bare number, but one in px keeps its unit. The family must
    // become empty although f still holds Courier New from the call before, so the outputs are
    // cleared on each read.
    get_print_font_style(dir.write("px.xsl", "@media print { body{ font-size: 12px; LINE-HEIGHT:2em;} }"), f, s, h);
    EXPECT_EQ(f, "");
    EXPECT_EQ(s, "12px");
    EXPECT_EQ(h, "2");
    get_print_font_style(dir.write("none.xsl", "@media screen { body { font-size: 9pt; } }"), f, s, h);
    EXPECT_EQ(s, "");
    get_print_font_style(dir.str() + "/missing.xsl", f, s, h);
    // The joined string is empty only if all three values are.
    EXPECT_EQ(f + s + h, "");
}

TEST_F(printfont, print_copy_rewrites_body_and_h1_of_the_print_section) {
    the_view.work_folder = dir.str();
    the_view.run.report_name = "rep";
    std::string src = dir.write("rep.xsl", sheet), target;
    ASSERT_EQ(make_print_font_xsl(src, target, "Arial", "9", ""), 0);
    // The copy is named by the report name plus a suffix in the work folder, so "rep" gives
    // rept.xsl for printing and reppview.xsl for the preview.
    EXPECT_EQ(target, dir.str() + "/rept.xsl");
    EXPECT_EQ(read_file(target), rewritten);
    ASSERT_EQ(make_preview_font_xsl(src, target, "Arial", "9", ""), 0);
    EXPECT_EQ(target, dir.str() + "/reppview.xsl");
    EXPECT_EQ(read_file(target), rewritten);

    // Rewriting the copy again with the same values changes no rule: nothing is written.
    std::filesystem::remove(dir.str() + "/rept.xsl");
    std::string again = dir.write("again.xsl", rewritten);
    EXPECT_EQ(make_print_font_xsl(again, target, "Arial", "9", ""), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/rept.xsl"));
    // A blank after the colon counts as a change.
    std::string spaced = dir.write("sp.xsl", "@media print { body { font-size: 9pt; } }");
    EXPECT_EQ(make_print_font_xsl(spaced, target, "", "9", ""), 0);
    EXPECT_EQ(read_file(target), "@media print { body { font-size:9pt; } }");
}

TEST_F(printfont, refusals) {
    the_view.work_folder = dir.str();
    the_view.run.report_name = "rep";
    std::string target = "unset";
    // With no family, size or height there is nothing to change. The call fails before it touches
    // target, which keeps its old value.
    EXPECT_EQ(make_print_font_xsl(dir.write("a.xsl", sheet), target, "", "", ""), -1);
    EXPECT_EQ(target, "unset");
    EXPECT_EQ(make_print_font_xsl(dir.write("s.xsl", "@media screen { body { font-size: 9pt; } }"), target, "Arial",
                                  "", ""),
              -1);
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/rept.xsl"));
    EXPECT_EQ(make_print_font_xsl("", target, "Arial", "", ""), -1);
    // The BODY rule has no closing brace, so there is no complete rule to rewrite.
    EXPECT_EQ(make_print_font_xsl(dir.write("open.xsl", "@media print { body { font-size: 9pt; "), target, "Arial",
                                  "", ""),
              -1);
}

TEST_F(printfont, rule_rewriter) {
    std::string out;
    // An empty value leaves its declaration alone, here the family. The property name keeps its
    // own case, and the units pt and em are added to the bare numbers.
    rewrite_font_rule("{ FONT-SIZE: 10pt; line-height:1.2em; font-family: x; }", out, "", "8.5", "1.4");
    EXPECT_EQ(out, "{ FONT-SIZE:8.5pt; line-height:1.4em; font-family: x; }");
}
