// The screen and report samples of examples/ compile with the real tvxcompile, the screens over a
// real data dictionary that holds their table, and tvxopdump shows what the screen run time and
// the report writer read: descriptor lengths and flag words, the generated help screen entry,
// the review area, the report record and its section records.
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>

#include "tests/compiler/compile_run.h"
#include "tests/compiler/dict_compile.h"
#include "tests/files/dict_support.h"

namespace {

// The table the screen samples name: customers, by number (key 1) and by name (key 2); the
// name's validation text makes every entry of it upper case.
dict_content shop() {
    const uint16_t no6 = fld_number_size(FLD_BINARY, 6, 0, false), grade = fld_number_size(FLD_BINARY, 1, 0, false),
                   money = fld_number_size(FLD_BINARY, 7, 2, true);
    dict_content c;
    c.fields = {{"cust_no", 1, no6, -1, 'N', 1, ""},     {"cust_name", 2, 30, -1, 'A', 1, ""},
                {"cust_city", 3, 20, -1, 'A', 1, ""},    {"cust_vip", 4, 1, -1, 'A', 1, ""},
                {"cust_grade", 5, grade, -1, 'N', 1, ""}, {"cust_balance", 6, money, -1, 'N', 1, ""}};
    int offset = 0;
    for (const dict_fld_row& f : c.fields) {
        c.members.push_back({1, f.id, offset});
        offset += fld_size_bytes(static_cast<uint16_t>(f.size_word));
    }
    c.objects = {{"customers", 1, offset, "shop_customers", 'I'}};
    c.keys = {{1, 1, 0, {{1, false}}}, {1, 2, 1, {{2, false}, {1, false}}}};
    c.docs = {{3, 2, 1, "upper-case"}};
    return c;
}

std::string example(const std::string& name) {
    return read_file(std::string(TVX_TEST_DATA) + "/../../examples/" + name);
}

// The lines of a text that match a pattern (whole line).
std::vector<std::string> matching(const std::string& text, const std::string& pattern) {
    std::vector<std::string> out;
    std::regex re(pattern);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, re)) out.push_back(line);
    return out;
}

// Each pattern matches as many of the dump's lines as given.
void expect_lines(const std::string& d, std::initializer_list<std::pair<const char*, size_t>> wanted) {
    for (const auto& [pattern, count] : wanted) EXPECT_EQ(matching(d, pattern).size(), count) << pattern << "\n" << d;
}

class examples_compile : public dict_compile_test {
protected:
    dict_content dictionary() const override { return shop(); }
    void SetUp() override {
        dict_compile_test::SetUp();
        if (HasFatalFailure()) return;
        close_dictionaries();
    }

    // Compiles a sample in the root (over the dictionary, or with -n) and dumps its table.
    std::string compile_and_dump(const std::string& file, bool with_dictionary) {
        std::ofstream(root.path() / file) << example(file);
        std::string base = file.substr(0, file.size() - 4);
        run_result r = run_over_dictionary(std::string(with_dictionary ? "-l " : "-l -n ") + file);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(r.output.find("ERROR"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
        run_result d = run_command("'" TVX_BIN_DIR "/tvxopdump' '" + root.str() + "/" + base + ".op6'");
        EXPECT_EQ(d.code, 0) << d.output;
        return d.output;
    }
};

}  // namespace

TEST_P(examples_compile, FormEntryScreenWithAHelpScreen) {
    std::string d = compile_and_dump("customer_form.spl", true);
    // The form: a SCREEN (kind 1) that starts on the current record (flags word A 0x0020) with
    // FORM-ENTRY (flags word C 0x0004) over the table; the help
    // screen: its own entry with flags word B 0x8091, a window from row 10 to 10 + 8 + 3 and columns
    // 1 to 64 (titles "cust_no", "Name", "City" over 6, 30 and 20 characters), a review of 8 rows.
    EXPECT_EQ(matching(d, "  entry @[0-9]+ \"customer_form\" number 0 kind 1 flags 0x0021 0x0000 0x0004 primary @[0-9]+ slot 0").size(),
              1u) << d;
    ASSERT_EQ(matching(d, "  entry @[0-9]+ \"help-screen\" number 1 kind 1 flags 0x0001 0x8091 0x0000 primary @[0-9]+ slot 0").size(),
              1u) << d;
    expect_lines(d, {
        {"    window 10,1 to 21,64", 1},
        {"    review entries 8 lines 1 first row 11", 1},
    });
    // The number's ACCEPT reaches the help screen entry (78 bytes); the generated columns stand at
    // row 11, their titles at row 10.
    EXPECT_EQ(matching(d, "  @[0-9]+ accept ACCEPT descriptor=@[0-9]+ length=0x004e \\[flags=0x1000 look=0x0000 size=0x20c0 "
                          "width=6 row=5 col=20 field=@[0-9]+ help=chain@[0-9]+ title=chain@[0-9]+ title_row=5 title_col=5 "
                          "help_screen=@[0-9]+\\]")
                  .size(),
              1u) << d;
    // The name's column takes the dictionary's validation text as any ACCEPT of it does.
    for (auto [column, flags] : {std::pair{"3", "0x1000"}, {"11", "0x1002"}, {"42", "0x1000"}})
        EXPECT_EQ(matching(d, std::string("  @[0-9]+ accept ACCEPT descriptor=@[0-9]+ length=0x0035 \\[flags=") + flags +
                                  " .* row=11 col=" + column + " .* title_row=10 title_col=" + column + "\\]")
                      .size(),
                  1u)
            << column << "\n" << d;
    // Upper case for the name, OPTIONAL for the city, READ-ONLY for the balance.
    EXPECT_EQ(matching(d, "  @[0-9]+ accept .* length=0x0035 \\[flags=0x1002 look=0x0000 size=0x001e width=30 row=6 col=20 .*").size(),
              1u) << d;
    expect_lines(d, {
        {"  @[0-9]+ accept .* length=0x0035 \\[flags=0x1001 .* row=7 col=20 .*", 1},
        {"  @[0-9]+ accept .* length=0x0035 \\[flags=0x5001 .* row=8 col=20 .*", 1},
    });
    // The generated sections: BOX and SAVE before, RESTORE after, and the select test in the DETAIL.
    expect_lines(d, {
        {"  @[0-9]+ box box record=@[0-9]+ flags=0x0000", 2},
        {"  @[0-9]+ save object=@[0-9]+ push=0x0000", 1},
        {"  @[0-9]+ restore object=@[0-9]+ flags=0x0000", 1},
        {"  @[0-9]+ builtin built-in code=0x0049 arguments=0", 1},
    });
    // The form's own statements.
    expect_lines(d, {
        {"  @[0-9]+ check_box .*", 1},
        {"  @[0-9]+ radio_button .*", 3},
        {"  @[0-9]+ message .*", 1},
        {"  @[0-9]+ display display item=@[0-9]+ .*", 1},
    });
}

TEST_P(examples_compile, ReviewScreen) {
    std::string d = compile_and_dump("customer_list.spl", true);
    EXPECT_EQ(matching(d, "  entry @[0-9]+ \"customer_list\" number 0 kind 1 flags 0x0021 0x0001 0x0000 primary @[0-9]+ slot 0").size(),
              1u) << d;
    expect_lines(d, {
        {"    window 3,5 to 20,75", 1},
        {"    review entries 12 lines 1 first row 6", 1},
        {"    query @[0-9]+ key fields 0 key 1", 1},
    });
    for (const char* column : {"8", "16", "48"})
        EXPECT_EQ(matching(d, std::string("  @[0-9]+ accept .* length=0x0035 \\[.* row=6 col=") + column + " .*").size(), 1u)
            << column << "\n" << d;
    // Browsing a list: the next and previous screens come first.
    EXPECT_EQ(matching(d, "  mode @[0-9]+ \"next-scr\" action 0x4080 .*").size(), 1u) << d;
}

TEST_P(examples_compile, ReportWithSections) {
    std::string d = compile_and_dump("sales_report.spl", false);
    expect_lines(d, {
        {"  counts objects 0 fields 2 screens 3 reports 1 items [0-9]+", 1},
        {"  report @[0-9]+ \"sales\" number 0 flags 0x0080 header @[0-9]+ footer @[0-9]+", 1},
        {"    page length 66 depth 60 width 80 margin 2 font 0", 1},
    });
    // Three sections, the footer one CAN-HIDE; each ended by a REPORT SECTION FINISH.
    expect_lines(d, {
        {"    section name chain@[0-9]+ flags 0x0000 colours 0 0 scale 0 style chain@0", 2},
        {"    section name chain@[0-9]+ flags 0x0002 colours 0 0 scale 0 style chain@0", 1},
    });
    EXPECT_EQ(matching(d, "  @[0-9]+ report_section section=@[0-9]+").size(), 3u) << "the FINISH operations\n" << d;
    expect_lines(d, {
        {"  @[0-9]+ need lines=3 report=@[0-9]+", 1},
        {"  @[0-9]+ skip lines=1 to=0x0000 report=@[0-9]+", 1},
        {"  @[0-9]+ skip lines=2 to=0x0000 report=@[0-9]+", 1},
        {"  @[0-9]+ skip lines=64 to=0x0001 report=@[0-9]+", 1},
        {"  @[0-9]+ page report=@[0-9]+ flags=0x0000", 1},
        {"  @[0-9]+ finish_report report=@[0-9]+", 1},
    });
    // The lines of the heading and of each section: a value, then one at column 40 that ends the line.
    EXPECT_EQ(matching(d, "  @[0-9]+ print_layout first layout item=@[0-9]+ report=@[0-9]+ \\[ value=.* attr=0x0001 .*").size(), 3u) << d;
    EXPECT_EQ(matching(d, "  @[0-9]+ print_layout first layout item=@[0-9]+ report=@[0-9]+ \\[ col=40 value=.* attr=0x0041 .*").size(), 3u)
        << d;
    EXPECT_EQ(matching(d, "  @[0-9]+ print_layout first layout item=@[0-9]+ report=@[0-9]+ \\[ col=30 value=.* attr=0x0041 .*").size(), 1u)
        << d;
}

INSTANTIATE_TEST_SUITE_P(engines, examples_compile, ::testing::Values(rdbms_engine::sqlite),
                         [](const auto& info) { return std::string(engine_name(info.param)); });
