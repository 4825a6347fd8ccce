// Every example of the language guide compiles as the guide says: a block marked "spl" without
// errors, a block marked "spl-error" with the error the guide names. The first example also runs.
#include "tests/engine/engine_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One fenced block of the guide. The tag is the rest of the line that opens the fence, so "spl"
// and "spl-error" stay apart, and the line number counts from 1 to match an editor.
struct example {
    std::string tag;
    std::string body;
    int line;
};

std::vector<example> guide_examples() {
    std::string text = read_file(TVX_GUIDE);
    std::vector<example> out;
    size_t at = 0;
    // Searching for the common start of both tags finds the blocks meant to compile and those
    // meant to fail, in the guide's order.
    while ((at = text.find("```spl", at)) != std::string::npos) {
        size_t eol = text.find('\n', at);
        size_t end = text.find("```", eol);
        // A fence that is never closed ends the scan, and the examples found before it are still
        // returned.
        if (eol == std::string::npos || end == std::string::npos) break;
        int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
        // The body starts after the tag's line and keeps its last newline: "```spl", "x", "```" on
        // three lines gives "x" and a newline.
        out.push_back({text.substr(at + 3, eol - at - 3), text.substr(eol + 1, end - eol - 1), line});
        // Going past the closing backticks keeps them from being read as the opening of another
        // block.
        at = end + 3;
    }
    return out;
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the compiler is started.
void root_write(const engine_root& root, const std::string& name, const std::string& text) {
    std::ofstream(root.dir() + "/" + name) << text;
}

}  // namespace

TEST(language_guide, every_example_compiles_as_the_guide_says) {
    std::vector<example> examples = guide_examples();
    // Without a minimum, a guide in which no fence is recognised would pass with nothing checked.
    ASSERT_GE(examples.size(), 10u);
    engine_root root;
    for (size_t i = 0; i < examples.size(); ++i) {
        const example& e = examples[i];
        // The index gives each example its own source and its own .err file, so one example's
        // errors are never read as another's.
        std::string name = "example" + std::to_string(i);
        root_write(root, name + ".spl", e.body);
        int status = root.compile(name + ".spl");
        std::string errors = read_file(root.dir() + "/" + name + ".err");
        if (e.tag == "spl") {
            EXPECT_EQ(status, 0) << "guide line " << e.line << ":\n" << errors;
        } else {
            // A tag that merely begins with "spl" stops the test here, so a mistyped tag can't go
            // unnoticed.
            ASSERT_EQ(e.tag, "spl-error") << "guide line " << e.line;
            EXPECT_NE(status, 0) << "guide line " << e.line;
            EXPECT_NE(errors.find("Name invalid or reserved word"), std::string::npos) << errors;
        }
    }
}

TEST(language_guide, the_first_program_hands_back_its_sum) {
    std::vector<example> examples = guide_examples();
    ASSERT_FALSE(examples.empty());
    engine_root root;
    root_write(root, "hello.spl", examples[0].body);
    ASSERT_EQ(root.compile("hello.spl"), 0);
    // The arguments go in as text, and 12 + 30 comes back as the line "42" in the parameters file.
    run_result r = root.run("hello", {"12", "30"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "42\n");
}

namespace {

// The guide's example whose text holds `marker`.
std::string guide_example(const std::string& marker) {
    // The first match in the guide's order wins, so a marker should occur in one example only.
    // Without a match the failure is recorded but the caller goes on with an empty source.
    for (const example& e : guide_examples())
        if (e.body.find(marker) != std::string::npos) return e.body;
    ADD_FAILURE() << "no example holds " << marker;
    return {};
}

}  // namespace

// The grouping example hands back what the guide says it does.
TEST(language_guide, the_grouping_example_counts_and_sums_each_region) {
    engine_root root;
    root_write(root, "groups.spl", guide_example("group by s_region"));
    ASSERT_EQ(root.compile("groups.spl"), 0) << read_file(root.dir() + "/groups.err");
    run_result r = root.run("groups", {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.params, "SOUTH 1 5\n") << r.output;
}

// The report example's last page carries its footer, in the folder REPORTDIR names.
TEST(language_guide, the_report_example_prints_its_footer) {
    engine_root root;
    std::string reports = root.dir() + "/reports_here";
    std::filesystem::create_directories(reports);
    // Both variables are set in the test's own process and reach the program by inheritance, so
    // they must be in place before the run below.
    scoped_env dir("REPORTDIR", reports.c_str());
    scoped_env plain("TVXXMLREPORTS", "no");
    root_write(root, "squares.spl", guide_example("report title \"Squares\""));
    ASSERT_EQ(root.compile("squares.spl"), 0) << read_file(root.dir() + "/squares.err");
    run_result r = root.run("squares", {});
    EXPECT_EQ(r.status, 0) << r.output;
    std::string spooled;
    // The test doesn't depend on the name of the report's file: it joins whatever the run left in
    // the folder, which was new and empty.
    for (const auto& f : std::filesystem::directory_iterator(reports)) spooled += read_file(f.path().string());
    EXPECT_NE(spooled.find("385"), std::string::npos) << spooled;
    EXPECT_NE(spooled.find("Page"), std::string::npos) << "the footer: " << spooled;
}
