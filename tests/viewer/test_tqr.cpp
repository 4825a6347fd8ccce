// The packed report file: writing against a golden packed file, reading it back, the
// separator's recognition, and a stylesheet without a final line end.
#include "viewer/program/tqr.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string data(const char* name) { return (std::filesystem::path(TVX_TEST_DATA) / "golden" / "tqr" / name).string(); }

// Gives the text the line ends that packing and unpacking produce: "a\r\nb\n" becomes
// "a\r\nb\r\n". A line feed that already follows a carriage return gets no second one, and the
// test for i == 0 keeps the look back inside the text.
std::string crlf(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

struct package : temp_file_set {
    // The base class deletes the files it names when it is destroyed. This body runs before the
    // base destructor, so clearing the names here keeps the files, among them the golden ones.
    ~package() override { xsl_file = xml_file = packed_file = ""; }  // the tests' files stay
};

// Packs a stylesheet and report of the given texts into dir's r.tqr; error says how it went.
void pack(package& p, temp_dir& dir, const std::string& xsl, const std::string& xml, std::string& error) {
    p.xsl_file = dir.write("s.xsl", xsl);
    p.xml_file = dir.write("r.xml", xml);
    p.packed_file = dir.str() + "/r.tqr";
    write_tqr(p, error);
}

// Unpacks packed into dir and checks both parts' texts.
void expect_unpacked(temp_dir& dir, const std::string& packed, const std::string& xsl, const std::string& xml) {
    std::string error;
    // The XML target comes before the stylesheet target, although the stylesheet is the first part
    // of the packed file.
    read_tqr(packed, dir.str() + "/out.xml", dir.str() + "/out.xsl", error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(read_file(dir.str() + "/out.xsl"), xsl);
    EXPECT_EQ(read_file(dir.str() + "/out.xml"), xml);
}

TEST(tqr, packs_against_the_golden_file_and_unpacks_both_parts) {
    temp_dir dir;
    package p;
    p.xsl_file = data("report.xsl");
    p.xml_file = data("report.xml");
    p.packed_file = dir.str() + "/report.tqr";
    // The old text must be gone afterwards: a successful write clears the error.
    std::string error = "stale";
    write_tqr(p, error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(read_file(p.packed_file), read_file(data("report.tqr")));

    // The golden file is unpacked, not the one just written, so reading is checked independently
    // of writing. Both parts come back with CRLF line ends.
    expect_unpacked(dir, data("report.tqr"), crlf(read_file(data("report.xsl"))), crlf(read_file(data("report.xml"))));
}

TEST(tqr, separator_in_capitals_with_trailing_text_still_separates) {
    temp_dir dir;
    std::string sep = tqr_separator;
    // The separator line is matched without regard to case and by its beginning, so the extra word
    // does not stop it, and none of that line ends up in either part.
    for (char& c : sep) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    std::string packed = dir.write("p.tqr", "<xsl/>\r\n" + sep + " extra\r\n<xml/>\r\n");
    expect_unpacked(dir, packed, "<xsl/>\r\n", "<xml/>\r\n");
}

TEST(tqr, stylesheet_without_final_line_end_keeps_its_xml_part) {
    temp_dir dir;
    package p;
    std::string error;
    pack(p, dir, "<xsl:stylesheet/>", "<report/>\n", error);
    ASSERT_EQ(error, "");
    // The missing line end is supplied when packing. Without it the separator would continue the
    // stylesheet's last line and not stand on a line of its own.
    EXPECT_EQ(read_file(p.packed_file), "<xsl:stylesheet/>\r\n" + std::string(tqr_separator) + "\r\n<report/>\r\n");
    expect_unpacked(dir, p.packed_file, "<xsl:stylesheet/>\r\n", "<report/>\r\n");
}

TEST(tqr, empty_xml_ends_with_the_separator_line_and_errors_are_named) {
    temp_dir dir;
    package p;
    std::string error;
    pack(p, dir, "a\n", "", error);
    EXPECT_EQ(read_file(p.packed_file), "a\r\n" + std::string(tqr_separator) + "\r\n");
    p.xml_file = dir.str() + "/missing.xml";
    write_tqr(p, error);
    EXPECT_EQ(error, "Can't find xmlfile.");
    // The XML file is still missing, yet the error is about the packed file, so that name is
    // checked first.
    p.packed_file = "";
    write_tqr(p, error);
    EXPECT_EQ(error, "Can't find tqr file.");
    read_tqr(dir.str() + "/none.tqr", "a", "b", error);
    EXPECT_EQ(error, "Can't find tqr file.");
    // r.tqr exists from the pack call above, which leaves the empty XML name as the only cause of
    // the error.
    read_tqr(dir.str() + "/r.tqr", "", dir.str() + "/b", error);
    EXPECT_EQ(error, "Can't get xml file name.");
    // The target comes first and the source second.
    copy_text_file(dir.str() + "/c", "", error);
    EXPECT_EQ(error, "Can't find source file.");
    // Mixed line ends become CRLF throughout, and a line that already has CRLF is not given
    // another carriage return.
    copy_text_file(dir.str() + "/c.txt", dir.write("src.txt", "x\r\ny\n"), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(read_file(dir.str() + "/c.txt"), "x\r\ny\r\n");
}

}  // namespace
