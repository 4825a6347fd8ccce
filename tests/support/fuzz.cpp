/*
 * Turns seed inputs into damaged ones for fuzz runs. The run length and the seed come from the
 * environment, with the caller's values as the fallback. Each mutation draws on the caller's
 * generator, so the same seed and the same order of calls repeat a run. An input worth keeping is
 * written out byte for byte.
 */
#include "tests/support/fuzz.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

int fuzz_iterations(int fallback) {
    const char* n = std::getenv("TVX_FUZZ_ITERATIONS");
    // Zero, a negative number or text without leading digits counts as unset.
    return n && std::atoi(n) > 0 ? std::atoi(n) : fallback;
}

unsigned fuzz_seed(unsigned fallback) {
    const char* s = std::getenv("TVX_FUZZ_SEED");
    // Here zero is a valid choice, and a set value that is no number also gives 0.
    return s ? unsigned(std::strtoul(s, nullptr, 10)) : fallback;
}

std::string fuzz_mutate(std::string s, std::mt19937& rng, const std::vector<std::string>& pieces) {
    // The test for 0 matters, as n - 1 would wrap round to the largest size_t.
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : size_t(0); };
    static const char* const odd[] = {"0", "-1", "65535", "65536", "2147483647", "-2147483648", "99999999999999999999",
                                      "\n", ",", ":", "=", "{", "}", "'", "\"", "\\", "%", "#", "[", "]", " "};
    int steps = 1 + int(pick(4));
    for (int k = 0; k < steps; ++k) {
        // May equal s.size(), the end of the text, where insert and resize still work; drawn anew
        // each step because the length changes.
        size_t at = pick(s.size() + 1);
        switch (pick(9)) {
            case 0:
                if (!s.empty()) s[pick(s.size())] = char(32 + pick(95));
                break;
            case 1:
                if (at < s.size()) s.erase(at, 1 + pick(24));
                break;
            case 2:
                if (at < s.size()) s.insert(at, s.substr(at, 1 + pick(64)));
                break;
            case 3: {
                // Finds the line around at: in "ab\ncd\n" with at 4 the search from 3 meets the
                // line feed at 2, so b is 3, e is 5 and "cd\n" is repeated.
                size_t b = s.rfind('\n', at ? at - 1 : 0);
                b = b == std::string::npos ? 0 : b + 1;
                size_t e = s.find('\n', b);
                if (e != std::string::npos)
                    for (size_t r = 1 + pick(3); r > 0; --r) s.insert(b, s.substr(b, e - b + 1));
                break;
            }
            case 4:
                for (size_t i = at; i < s.size(); ++i)
                    if (s[i] >= '0' && s[i] <= '9') {
                        // Nines go before the first digit from at on, so 12 may become 99912; the
                        // break is needed because the insertion would otherwise be scanned again.
                        s.insert(i, std::string(1 + pick(20), '9'));
                        break;
                    }
                break;
            case 5: s.resize(at); break;
            case 6: s.insert(at, 1, char(pick(256))); break;
            case 7:
                if (!pieces.empty()) {
                    s.insert(at, pieces[pick(pieces.size())]);
                    break;
                }
                [[fallthrough]];
            default: s.insert(at, odd[pick(std::size(odd))]); break;
        }
    }
    return s;
}

std::string fuzz_keep(const std::string& name, const std::string& bytes) {
    std::string path = (std::filesystem::current_path() / ("fuzz_" + name)).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}
