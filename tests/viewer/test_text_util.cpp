// Text, file-list and number helpers of the viewer.
#include "viewer/common/text_util.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(viewer_text, escaping_of_8_bit_and_wide_text_agrees) {
    std::string out;
    escape_text("a&b<c>'\"\t\r\n\x01\xE9", out);
    // The line feed stays as it is, while the tab, the carriage return and other control
    // characters become numeric references. Byte E9 is 233.
    const std::string want = "a&amp;b&lt;c&gt;&apos;&quot;&#9;&#13;\n&#1;&#233;";
    EXPECT_EQ(out, want);
    std::u16string wide = u"a&b<c>'\"\t\r\n\x01\u00E9";
    std::string w;
    // The return value is the length of the escaped text, not of the input.
    EXPECT_EQ(escape_wide_text(wide, w), want.size());
    EXPECT_EQ(w, want);
}

TEST(viewer_text, wide_text_escapes_code_points_not_bytes) {
    std::string w;
    escape_wide_text(u"\u20AC \u4E2D \U0001F600", w);  // euro sign, a CJK ideograph, an emoji
    // The emoji takes two UTF-16 units, which must be joined into the one code point 128512 before
    // escaping.
    EXPECT_EQ(w, "&#8364; &#20013; &#128512;");
    escape_wide_text(std::u16string(1, char16_t(0xD800)) + u"x", w);  // a lone surrogate
    EXPECT_EQ(w, "&#65533;x");
}

TEST(viewer_text, case_blanks_brackets_and_names) {
    std::string t = "AbC";
    EXPECT_TRUE(to_lower_ascii(t));
    EXPECT_EQ(t, "abc");
    // The result tells whether anything changed, so a second pass over the same text gives false.
    EXPECT_FALSE(to_lower_ascii(t));
    EXPECT_TRUE(to_upper_ascii(t));
    EXPECT_EQ(t, "ABC");
    std::string s = "  x y";
    // Three characters remain and the result is 4, one more than the trimmed length.
    EXPECT_EQ(trim_leading_spaces(s), 4);
    EXPECT_EQ(s, "x y");
    std::string blanks = "   ";
    trim_leading_spaces(blanks);
    // A text of blanks only is left alone instead of becoming empty.
    EXPECT_EQ(blanks, "   ");
    std::vector<std::string> items;
    bracket_items("<one> and <two <inner> end", items);
    // Inner brackets are dropped and their text joins the outer item. An item that is never closed
    // runs to the end of the text.
    EXPECT_EQ(items, (std::vector<std::string>{"one", "two inner end"}));
    bracket_items("<a><b<c>d>", items);
    EXPECT_EQ(items, (std::vector<std::string>{"a", "bcd"}));
    EXPECT_EQ(base_name_of("/r/x/00001.tar.xml"), "00001.tar");
    EXPECT_EQ(base_name_of("C:\\r\\rep.xml"), "rep");
}

TEST(viewer_text, files_and_the_new_file) {
    temp_dir dir;
    dir.write("a.txt", "");
    dir.write("b.log", "");
    std::vector<std::string> files;
    list_files("*.txt", dir.str(), files);
    EXPECT_EQ(files, (std::vector<std::string>{dir.str() + "/a.txt"}));
    list_files("", dir.str(), files);
    EXPECT_EQ(files.size(), 4u);  // with . and ..
    // Only names missing from the first list count. Of the two new ones here the longer is chosen,
    // but the next case passes over two longer names in favour of x.pdf.
    EXPECT_EQ(find_new_file({"/d/old.pdf"}, {"/d/old.pdf", "/d/ab.pdf", "/d/12345678.pdf"}), "/d/12345678.pdf");
    EXPECT_EQ(find_new_file({}, {"/d/printSols1.pdf", "/d/longer_pagehtml.html", "/d/x.pdf"}), "/d/x.pdf");
    EXPECT_EQ(find_new_file({"/d/x"}, {"/d/x"}), "");
}

TEST(viewer_text, units_and_rounding) {
    EXPECT_DOUBLE_EQ(inch_to_mm(2), 50.8);
    EXPECT_NEAR(mm_to_inch(100), 3.937, 1e-12);
    EXPECT_NEAR(round_decimal(1.236, 2), 1.24, 1e-12);
    EXPECT_NEAR(round_decimal(1.234, 2), 1.23, 1e-12);
    EXPECT_NEAR(round_decimal(2.0, 1), 2.0, 1e-12);
    // A negative value comes back unrounded, hence the exact comparison.
    EXPECT_EQ(round_decimal(-1.26, 1), -1.26);
    EXPECT_NEAR(floor_decimal(1.239, 2), 1.23, 1e-12);
    // One digit always stays behind the decimal point, and a number without a point keeps its
    // zeros.
    struct { const char* in; const char* out; } z[] = {{"1.500", "1.5"}, {"2.000", "2.0"}, {"10", "10"}, {"0.0", "0.0"}};
    for (auto& c : z) {
        std::string s = c.in;
        trim_trailing_zeros(s);
        EXPECT_EQ(s, c.out);
    }
}
