// Escaping of report texts for XML content and the mapping of names to XML names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "foundation/memory.h"
#include "reports/xml_report.h"
#include "tests/reports/test_xml_check.h"
#include "tests/support/support.h"

namespace {

// Builds the string from the returned length instead of relying on a terminator. The 512 bytes are
// ample for the short cases here.
std::string esc(const std::string& s) {
    char out[512];
    size_t n = xml_escape(s.data(), s.size(), out, sizeof out);
    return std::string(out, n);
}

// Sets the global code page mode for one scope. The member initializer saves the old mode before
// the constructor body overwrites it, and the destructor puts it back even when an assertion
// leaves the test early.
struct codepage_guard {
    char old = codepage_mode;
    explicit codepage_guard(char mode) { codepage_mode = mode; }
    ~codepage_guard() { codepage_mode = old; }
};

// In mode 'S' each byte is a character by itself, so the two bytes C3 A9 give two references. The
// control character case passes its length of 8 explicitly, because its first byte is a zero that
// would otherwise end the string.
TEST(XmlEscape, MarkupAndCodePage) {
    codepage_guard g('S');
    struct { std::string in, out; } cases[] = {
        {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c'"},
        {"\x80", "&#8364;"},
        {"\x85\x99\x9f", "&#8230;&#8482;&#376;"},  // Windows-1252, not C1 controls
        {"\x81\x8d", "&#129;&#141;"},              // undefined there: the byte value
        {"\x7f\xa0\xe9\xff", "&#127;&#160;&#233;&#255;"},
        {"\t\n\r", "&#9;&#10;&#13;"},
        {std::string("\0\x19\x1a\x1b\x1c\x01\x0b\x0c", 8), " |-*-++ "},  // no forbidden references
        {"\xc3\xa9", "&#195;&#169;"},
    };
    for (auto& c : cases) EXPECT_EQ(esc(c.in), c.out) << c.in;
}

// In mode 'M' a valid sequence gives one reference: C3 A9 is 3 * 64 + 41 = 233. A sequence that is
// not valid falls back to the single-byte mapping, so F0 9F 98 gives 240, 376 and 732.
TEST(XmlEscape, Utf8Mode) {
    codepage_guard g('M');
    struct { std::string in, out; } cases[] = {
        {"\xc3\xa9", "&#233;"},
        {"\xe2\x82\xac", "&#8364;"},
        {"\xf0\x9f\x98\x80", "&#128512;"},       // four bytes
        {"\xf0\x9f\x98", "&#240;&#376;&#732;"},   // cut short: byte by byte
        {"\xc0\xaf", "&#192;&#175;"},             // overlong
        {"\xed\xa0\x80", "&#237;&#160;&#8364;"},  // a surrogate is no character
        {"\xf4\x90\x80\x80", "&#244;&#144;&#8364;&#8364;"},  // beyond U+10FFFF
    };
    for (auto& c : cases) EXPECT_EQ(esc(c.in), c.out) << c.in;
}

// One byte of the buffer stays unused: with 8 bytes the result is the 7 characters up to "c". With
// 7 bytes, "abcd" leaves room for 2 more, too few for the 4 of "&lt;", so the reference is left
// out whole.
TEST(XmlEscape, CutAtWholeReference) {
    char out[8];
    size_t n = xml_escape("ab<cd", 5, out, sizeof out);
    EXPECT_EQ(std::string(out, n), "ab&lt;c");
    n = xml_escape("abcd<", 5, out, 7);
    EXPECT_EQ(std::string(out, n), "abcd");
}

// Every byte value, escaped into an element, gives a document the parser accepts.
TEST(XmlEscape, EveryByteParses) {
    // The input is 263 bytes long, and a single byte yields at most a 7-character reference, so
    // the 4096-byte buffer cannot cut the text and hide a byte from the parser.
    for (char mode : {'S', 'M'}) {
        codepage_guard g(mode);
        std::string all;
        for (int c = 0; c < 256; c++) all += static_cast<char>(c);
        all += "\xf0\x9f\x98\x80\xe2\x82\xac";
        char out[4096];
        size_t n = xml_escape(all.data(), all.size(), out, sizeof out);
        temp_dir dir;
        std::string path = dir.write("bytes.xml", "<?xml version=\"1.0\"?>\r\n<v>" + std::string(out, n) + "</v>\r\n");
        EXPECT_EQ(xml_parse_errors(path), "") << mode;
    }
}

// A byte that may not stand in a name becomes one underscore, and a leading digit or hyphen gets
// an underscore put before it. An empty name becomes "_", since an element needs a name. The
// mapping is not unique: "a&b" and "a/b" both give "a_b".
TEST(XmlName, MapsToXmlNames) {
    struct { const char* in; const char* out; } cases[] = {
        {"custno", "custno"},     {"cust no", "cust_no"},   {"a&b", "a_b"},   {"a\"b", "a_b"},
        {"a/b", "a_b"},           {"ns:x", "ns_x"},         {"1st", "_1st"},  {"-x", "_-x"},
        {"_ok.x-1", "_ok.x-1"},   {"", "_"},                {"caf\xe9", "caf_"}, {"<tag>", "_tag_"},
    };
    for (auto& c : cases) {
        char out[64];
        xml_name(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.in;
    }
}

}  // namespace
