// Opening documents: the command a desktop entry gives for a target and its arguments.
#include "platform/process/spawn.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using words = std::vector<std::string>;

// Runs desktop_command over a table of Exec texts and compares the words it produces. The target
// and arguments are the same throughout, so the rows differ only in the Exec text. Lists are
// compared through joined, whose brackets keep word limits visible: "[two words]" is not "[two]
// [words]".
std::string joined(const words& w) {
    std::string s;
    for (auto& x : w) s += (s.empty() ? "[" : " [") + x + "]";
    return s;
}

}  // namespace

TEST(desktop_command, field_codes_place_the_target_and_the_arguments) {
    temp_dir dir;
    // Name and Icon feed %c and %i. The file's own Exec is not the one tested: each row passes its
    // text directly, and "ignored" would show up in the result if it were used.
    std::string entry = dir.write("app.desktop", "[Desktop Entry]\nName=My App\nIcon=app-icon\nExec=ignored\n");
    const words args = {"-p", "two words"};
    struct {
        const char* exec;
        words want;  // empty: refused
    } cases[] = {
        {"viewer %U", {"viewer", "doc.pdf", "-p", "two words"}},
        {"viewer %F --end", {"viewer", "doc.pdf", "-p", "two words", "--end"}},
        {"viewer %f --end", {"viewer", "doc.pdf", "--end", "-p", "two words"}},  // arguments at the end
        {"viewer --file=%u", {"viewer", "--file=doc.pdf", "-p", "two words"}},
        {"viewer", {"viewer", "doc.pdf", "-p", "two words"}},  // no code: target and arguments appended
        {"\"/opt/my viewer/run\" %u", {"/opt/my viewer/run", "doc.pdf", "-p", "two words"}},
        {"sh -c \"echo \\\"\\$1\\\"\" x %u", {"sh", "-c", "echo \"$1\"", "x", "doc.pdf", "-p", "two words"}},
        {"viewer %i %c %k 100%% %d %u", {"viewer", "--icon", "app-icon", "My App", entry, "100%", "doc.pdf", "-p",
                                         "two words"}},
        {"viewer \"%u", {}},  // unclosed quote
        {"", {}},
    };
    for (auto& c : cases) {
        words got;
        bool ok = desktop_command(c.exec, entry, "doc.pdf", args, got);
        // A row with no expected words has to be refused; got is then not looked at.
        EXPECT_EQ(ok, !c.want.empty()) << c.exec;
        if (ok) {
            EXPECT_EQ(joined(got), joined(c.want)) << c.exec;
        }
    }
}
