// Mutated definition files: the reader either reads them or reports errors, never faults or
// hangs; what it reads without error writes back as a canonical file that reads back the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "tests/support/fuzz.h"
#include "tests/support/support.h"
#include "tests/tools/enq_support.h"

namespace fs = std::filesystem;

// Each run picks a corpus text, mutates it with fragments of the language and loads it. A text
// read without error is written, read and written again, and the two outputs are compared. The
// input is saved before the load, so a crash or hang leaves it on disk.
TEST(enq_fuzz, MutatedDefinitionsAreReadOrRefused) {
    std::vector<std::string> seeds;
    for (auto& e : fs::directory_iterator(fs::path(TVX_TEST_DATA) / "enq" / "corpus"))
        seeds.push_back(read_file(e.path().string()));
    // Seeds are picked by index from the random numbers, so their order must be fixed for the same
    // random seed to give the same texts again.
    std::sort(seeds.begin(), seeds.end());
    const std::vector<std::string> pieces = {"select ", "(", ")", "[", "]", "{", "}", "\"", "'", "//", "union ",
                                             "input ", "=", "*", ".*", "format is ", "title line 1 ", "#",
                                             "insert into t ", "\r", "sub_total ", "with breaks on "};
    std::mt19937 rng(fuzz_seed(20261230u));
    const int runs = fuzz_iterations(600);
    int clean = 0;
    for (int i = 0; i < runs; ++i) {
        std::string text = fuzz_mutate(seeds[rng() % seeds.size()], rng, pieces);
        std::string kept = fuzz_keep("query.enq", text);
        loaded l;
        load_text(l, text);
        if (!l.q.error_flag) {
            ++clean;
            std::string out = enq_write_text(l.q);
            loaded again;
            load_text(again, out);
            if (!again.q.error_flag && enq_write_text(again.q) != out) {
                ADD_FAILURE() << "not read back the same; input kept in " << kept << "\n" << out;
                // Leaving the loop here skips the remove below, which keeps the failing input on
                // disk.
                break;
            }
        }
        std::remove(kept.c_str());
    }
    std::printf("fuzz enq: %d texts, %d read without error\n", runs, clean);
    // If no text were read without error, the round trip would never have been tried and the test
    // would prove little.
    EXPECT_GT(clean, 0);
}
