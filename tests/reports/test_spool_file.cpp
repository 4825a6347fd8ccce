// Plain spool files written in process: the numbered name, the header and its patch, the
// attribute and repeat codes of a line, named files, and a directory with no number free.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "format/op_layout.h"
#include "reports/rpt_ctx.h"
#include "screen/state.h"
#include "tests/support/support.h"

namespace {

time_t fixed_time = 0;

class spool_file : public ::testing::Test {
protected:
    void SetUp() override {
        saved_clock_ = spool_clock;
        saved_batch_ = batch_mode;
        batch_mode = 1;
        fixed_time = 1553;
        spool_clock = [] { return fixed_time; };
    }
    void TearDown() override {
        spool_clock = saved_clock_;
        batch_mode = saved_batch_;
    }
    // A plain report context of the given geometry, opened in the test's directory.
    void open(xml_report& r, uint32_t clauses = REPF_NO_XML, int width = 80, int font = 0) {
        r.flags = clauses;
        r.width = static_cast<int16_t>(width);
        r.default_font = static_cast<int16_t>(font);
        std::snprintf(r.title, sizeof r.title, "Sales");
        ASSERT_EQ(open_spool(&r, r.title), 0) << std::strerror(errno);
    }
    void put(xml_report& r, int column, const std::string& text, uint16_t attr) {
        for (size_t i = 0; i < text.size(); ++i) {
            r.line_chars()[column - 1 + i] = text[i];
            r.line_attrs()[column - 1 + i] = attr;
        }
        r.flags |= RS_LINE_PENDING;
    }
    // The file's bytes after its six header lines.
    std::string body(const std::string& path) {
        std::string all = read_file(path);
        size_t ff = all.find('\f');
        return ff == std::string::npos ? all : all.substr(ff + 1);
    }

    temp_dir dir;
    scoped_env reportdir{"REPORTDIR", dir.str().c_str()};

private:
    time_t (*saved_clock_)() = nullptr;
    int saved_batch_ = 0;
};

// The first number tried is the clock's seconds modulo 1000, times 100, plus 1.
TEST_F(spool_file, NumberFollowsTheClock) {
    xml_report r;
    open(r);
    EXPECT_EQ(std::string(r.path), dir.str() + "/#P55301");
    EXPECT_EQ(std::string(last_spool_name), r.path);
    close_xml_spool(&r);
    xml_report second;
    open(second);
    EXPECT_EQ(std::string(second.path), dir.str() + "/#P55302");
    close_xml_spool(&second);
}

// The header's placeholders are patched at close: "B" in batch mode, the page count right-aligned.
TEST_F(spool_file, HeaderIsPatchedAtClose) {
    xml_report r;
    r.length = 66;
    std::snprintf(r.form_type, sizeof r.form_type, "INVOICE");
    open(r, REPF_NO_XML, 100);
    ASSERT_EQ(spool_newpage(&r, 0), 0);  // an empty first page is not ended
    put(r, 1, "A", 0);
    ASSERT_EQ(spool_line(&r), 0);
    ASSERT_EQ(spool_newline(&r, 1), 0);
    for (int i = 0; i < 11; ++i) {
        ASSERT_EQ(spool_newpage(&r, 0), 0);
        ASSERT_EQ(spool_newline(&r, 1), 0);
    }
    close_xml_spool(&r);
    std::string expected = "BSales\n66,100\n0000000012\nINVOICE\n" + std::string(80, ' ') + "\n\fA\n";
    for (int i = 0; i < 11; ++i) expected += "\f\n";
    EXPECT_EQ(read_file(r.path), expected);
}

struct line_case {
    const char* name;
    int margin;
    int font;
    std::vector<std::pair<int, std::pair<std::string, uint16_t>>> items;  // column, text, attribute
    std::string expected;
};

void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

class spool_lines : public spool_file, public ::testing::WithParamInterface<line_case> {};

TEST_P(spool_lines, LineIsCoded) {
    const line_case& c = GetParam();
    xml_report r;
    r.margin = static_cast<int16_t>(c.margin);
    open(r, REPF_NO_XML, 200, c.font);
    for (auto& it : c.items) put(r, it.first, it.second.first, it.second.second);
    ASSERT_EQ(spool_line(&r), 0);
    ASSERT_EQ(spool_newline(&r, 1), 0);
    close_xml_spool(&r);
    EXPECT_EQ(body(r.path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    codes, spool_lines,
    ::testing::Values(
        line_case{"repeat", 0, 0, {{41, {"X", 0}}}, "\xA8 X\n"},
        line_case{"bold_word", 0, 0, {{1, {"Total", 0}}, {7, {"due", 0x0200}}}, "Total \x01\x82" "due\x01\x80\n"},
        line_case{"default_font", 0, 2, {{1, {"Hi", 2}}}, std::string("\x02\x42\x01\x80Hi\n", 7)},
        line_case{"font_change", 0, 0, {{1, {"a", 0}}, {2, {"b", 3}}}, "a\x02\x43\x01\x80" "b\x02\x40\x01\x80\n"},
        line_case{"margin_joins_blanks", 3, 0, {{3, {"Y", 0}}}, "\x85 Y\n"},
        line_case{"high_and_control", 0, 0, {{1, {"\xE9\x1C", 0}}}, "\x81\xE9\x03\x1C\n"},
        line_case{"long_run", 0, 0, {{1, {std::string(130, '-'), 0}}}, "\xFF-\x83-\n"},
        line_case{"underline_italic", 0, 0, {{1, {"u", 0x0400 | 0x0100}}}, "\x01\x85u\x01\x80\n"},
        line_case{"alternate_not_repeated", 0, 0, {{1, {"qq", 0x0080}}}, "\x01\xC0qq\x01\x80\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A numbered file of a report with a default font starts its body with the font change.
TEST_F(spool_file, DefaultFontIsTheFirstChange) {
    xml_report r;
    open(r, REPF_NO_XML, 80, 2);
    close_xml_spool(&r);
    EXPECT_EQ(body(r.path), std::string("\x02\x42\x01\x80", 4));
}

// A named file holds no header and no codes; control characters are replaced; pages end with
// form feeds.
TEST_F(spool_file, NamedFileHasNoCodes) {
    xml_report r;
    std::string path = dir.str() + "/list.txt";
    std::snprintf(r.path, sizeof r.path, "%s", path.c_str());
    open(r, REPF_NO_XML | REPF_FILE, 40);
    put(r, 1, std::string("ab\x19\x1A\x1B\x1C\x01", 7), 0x0200);
    put(r, 20, std::string(5, 'z'), 0);
    ASSERT_EQ(spool_line(&r), 0);
    ASSERT_EQ(spool_newline(&r, 1), 0);
    ASSERT_EQ(spool_newpage(&r, 0), 0);
    put(r, 1, "end", 0);
    ASSERT_EQ(spool_line(&r), 0);
    close_xml_spool(&r);
    EXPECT_EQ(read_file(path), "ab|-*-+" + std::string(12, ' ') + "zzzzz\n\fend");
}

// When every number is taken, the search fails after one full round with error 17.
TEST_F(spool_file, NoNumberFree) {
    fixed_time = 2000;  // start number 0: 1 to 99999 are tried, then 0 ends the round
    for (int n = 1; n <= 99999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/#P%05d", n);
        int fd = ::open((dir.str() + name).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    xml_report r;
    r.flags = REPF_NO_XML;
    errno = 0;
    EXPECT_EQ(open_spool(&r, ""), -1);
    EXPECT_EQ(errno, 17);
    EXPECT_FALSE(std::filesystem::exists(dir.str() + "/#P00000"));
}

// A report directory too long for a spool path is refused rather than cut.
TEST_F(spool_file, LongReportDirectoryIsRefused) {
    std::string dir_name = dir.str() + "/" + std::string(250, 'd');
    scoped_env longer("REPORTDIR", dir_name.c_str());
    xml_report r;
    r.flags = REPF_NO_XML;
    errno = 0;
    EXPECT_EQ(open_spool(&r, ""), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
}

}  // namespace
