// Fuzz runs of the readers: mutations of seed inputs, the run length and the first seed.
//
// A short run of each reader is part of the test suite; TVX_FUZZ_ITERATIONS sets how many
// inputs a longer run tries and TVX_FUZZ_SEED its first seed. An input that crashed a reader is
// kept beside the test run (fuzz_keep) so that it can become a fixture of a test.
#pragma once

#include <random>
#include <string>
#include <vector>

// TVX_FUZZ_ITERATIONS, else `fallback`.
int fuzz_iterations(int fallback);
// TVX_FUZZ_SEED, else `fallback`.
unsigned fuzz_seed(unsigned fallback);
// One to four mutations of `s`: bytes replaced, spans removed or repeated, lines repeated,
// numbers made extreme, the rest cut off, binary bytes, or one of `pieces` inserted.
std::string fuzz_mutate(std::string s, std::mt19937& rng, const std::vector<std::string>& pieces = {});
// Writes the input to fuzz_<name> in the working directory of the test run; the path.
std::string fuzz_keep(const std::string& name, const std::string& bytes);
