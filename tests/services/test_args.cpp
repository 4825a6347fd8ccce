// The splitter of configured service parameters into argument words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/api/args.h"

namespace {

using words = std::vector<std::string>;

// Null and blank text give no words. Quotes may open inside a word, so a"b c"d is the one word "ab
// cd"; an empty pair still makes a word, and an unclosed quote runs to the end. Shell characters
// stay plain text.
TEST(SplitArgs, BlanksSeparateAndQuotesGroup) {
    const struct {
        const char* text;
        words want;
    } cases[] = {
        {nullptr, {}},
        {"", {}},
        {" \t ", {}},
        {"-v -e", {"-v", "-e"}},
        {"  -v\t\t-x 1  ", {"-v", "-x", "1"}},
        {"-m \"two words\" x", {"-m", "two words", "x"}},
        {"'it\"s' \"a'b\"", {"it\"s", "a'b"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\" x", {"", "x"}},
        {"-x \"not closed", {"-x", "not closed"}},
        {"semi;colon $HOME `cmd`", {"semi;colon", "$HOME", "`cmd`"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_args(c.text), c.want) << (c.text ? c.text : "(null)");
}

}  // namespace
