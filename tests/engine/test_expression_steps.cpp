// Expression chains without a compiled numeric form (texts built with built-ins, their lengths
// in sums, text comparisons in IF and WHILE, elements among the pieces) and whole-number trees
// with quotients (whole ones, by zero, with a fraction) give the results a model of the language's
// rules gives, from the first pass of a loop to the last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/engine_run.h"

namespace {

const char* const steps_source =
    "procedure steps\n"
    "parameters n pic 9(9) d pic s9(9)\n"
    "returning final_t pic x(30) length_sum pic 9(12) hits pic 9(9) q1 pic s9(12) q2 pic s9(12)\n"
    "          q3 pic s9(12) s pic 9(9) short_t pic x(8) lens_sum pic 9(9)\n"
    "local field i pic 9(9) k pic 9(4) t pic x(30) w pic x(60)\n"
    "  alphabet pic x(26)\n"
    "  names pic x(4) occurs 3 times\n"
    "  lens pic 9(4) occurs 3 times\n"
    "  set alphabet = \"abcdefghijklmnopqrstuvwxyz\"\n"
    "  set names[1] = \"ab\"\n"
    "  set names[2] = \"cde\"\n"
    "  set names[3] = \"f\"\n"
    "  set length_sum = 0\n"
    "  set hits = 0\n"
    "  for i = 1 to n\n"
    "    set k = i % 20\n"
    "    set t = concat(\"n\", str(i % 1000), \"-\", sub_string(alphabet, k + 1, k + 5), names[i % 3 + 1])\n"
    "    set w = str_concat(t, t)\n"
    "    set lens[i % 3 + 1] = str_len(t)\n"
    "    set length_sum += str_len(w) + str_len(t) * 2\n"
    "    if sub_string(t, 1, 2) = \"n1\" then\n"
    "      set hits += 1\n"
    "    end-if\n"
    "  end-for\n"
    "  set final_t = t\n"
    "  set short_t = t\n"
    "  set lens_sum = lens[1] + lens[2] + lens[3]\n"
    "  set q1 = (n - n % 7) / 7\n"
    "  set q2 = (n * 3 + d) / (d - 1)\n"
    "  set q3 = (n + d) / 2 + n % 3\n"
    "  set s = 0\n"
    "  set i = n\n"
    "  while concat(str(i), \"x\") <> \"0x\"\n"
    "    set s += str_len(str(i))\n"
    "    set i = (i - i % 10) / 10\n"
    "  end-while\n"
    "end-procedure\n";

// The results for n passes: the last text, the sum of the lengths, the hits, then (after the
// quotients) the last text cut to eight bytes and the sum of the last length of each remainder by 3.
std::vector<std::string> texts_model(long n) {
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz", names[] = {"ab", "cde", "f"};
    std::string t;
    long sum = 0, hits = 0, lens[3] = {0, 0, 0};
    for (long i = 1; i <= n; ++i) {
        long k = i % 20;
        t = "n" + std::to_string(i % 1000) + "-" + alphabet.substr(size_t(k), 5) + names[i % 3];
        sum += 4 * long(t.size());
        lens[i % 3] = long(t.size());
        if (t.compare(0, 2, "n1") == 0) ++hits;
    }
    return {t + "\n" + std::to_string(sum) + "\n" + std::to_string(hits) + "\n",
            t.substr(0, 8) + "\n" + std::to_string(lens[0] + lens[1] + lens[2]) + "\n"};
}

TEST(expression_steps, TextsAndQuotientsAsTheRulesGive) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("steps", steps_source), 0);
    struct known {
        const char* n;
        const char* d;
        const char* quotients;  // q1, q2, q3 and s (the lengths of the numbers the digit loop passes)
    };
    // q2 by zero at an ordinary user's level leaves the dividend; fractions are rounded on store
    // (75.5 to 76, -599.2 to -599, 3.5 + 1 to 5).
    const std::vector<known> cases = {
        {"25", "3", "3\n39\n15\n3\n"},      {"7", "1", "1\n22\n5\n1\n"},      {"7", "0", "1\n-21\n5\n1\n"},
        {"1000", "-4", "142\n-599\n499\n10\n"}, {"0", "2", "0\n2\n1\n0\n"},  {"99", "5", "14\n76\n52\n3\n"},
        {"123456", "-123456", "17636\n-2\n0\n21\n"},
    };
    for (const known& c : cases) {
        run_result r = root.run("steps", {c.n, c.d});
        std::vector<std::string> texts = texts_model(std::stol(c.n));
        EXPECT_EQ(r.params, texts[0] + c.quotients + texts[1]) << "n " << c.n << " d " << c.d << "\n" << r.output;
    }
}

}  // namespace
