// Fuzz run of the key-script reader: mutated scripts parsed onto the recording back end and, when
// they parse, played into the key queue. No script may read or write outside its text; a
// script refused names its fault. TVX_FUZZ_ITERATIONS and TVX_FUZZ_SEED make longer runs
// (tests/support/fuzz.h).
#include <cstdio>
#include <string>
#include <vector>

#include "screen/key_script.h"
#include "screen_fixture.h"
#include "tests/support/fuzz.h"

namespace {

class fuzz_key_scripts : public screen_test {};

}  // namespace

TEST_F(fuzz_key_scripts, MutatedScriptsParseOrAreRefused) {
    const std::vector<std::string> seeds = {
        "\"a\" Enter \"b\" F4 # a comment\nEsc",
        "code -20 \"d\" Enter wait 5 Shift+Tab Ctrl+F4 BackTab F24 PgDn",
        "sort \"Price\" descending filter \"Name\" like \"A%\" filter \"Qty\" none Enter",
        "Shift+Ctrl+Home \"quoted \\\" inner\" Up Down Left Right Insert Delete Backspace",
    };
    const std::vector<std::string> words = {"\"", "\\", "code ", "wait ", "sort ", "filter ", "Shift+", "Ctrl+",
                                            "F0", "F25", "between ", "!=", "in ", "#", "-2147483649", "99999999999"};
    std::mt19937 rng(fuzz_seed(20261228u));
    const int runs = fuzz_iterations(500);
    int parsed = 0, refused = 0;
    size_t inputs = 0;
    for (int i = 0; i < runs; ++i) {
        std::string text = fuzz_mutate(seeds[rng() % seeds.size()], rng, words);
        std::string error;
        if (!key_script_parse(text.c_str(), gui, &error)) {
            ++refused;
            EXPECT_FALSE(error.empty()) << text;
            continue;
        }
        ++parsed;
        inputs += gui.script_left();
        for (int n = 0; gui.script_left() && n < 100000; ++n) app_pump();
        reset_screen_state();
    }
    std::printf("fuzz key scripts: %d scripts, %d parsed (%zu inputs played), %d refused\n", runs, parsed, inputs,
                refused);
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
}
