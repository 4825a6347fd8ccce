// Deeper whole-number trees (array elements chosen by row times width plus column, products of
// elements, sums of products, remainders by expressions that come to zero) give their recorded
// results (tests/engine/expected), for every storage form: values near
// 2^53 where products leave the whole numbers, truncation into the field, subscripts out of
// range (the subscripting error reported once, when x is 7), negative values in unsigned fields,
// whole zoned elements of one to fifteen digits (read by the whole-number programs) and wider,
// row times width plus column of fields of every form (products beyond 2^53 among them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/engine/value_forms.h"

namespace {

const char* const trees_source =
    "procedure main\n"
    "parameters a pic s9(18) b pic s9(18)\n"
    "returning r1 pic s9(18) r2 pic s9(18) r3 pic s9(18) r4 pic s9(18) r5 pic s9(18) r6 FORM r7 FORM\n"
    "          r8 pic s9(18) r9 FORM r10 FORM\n"
    "local field x FORM\n"
    "local field y FORM\n"
    "local field i pic 9(4)\n"
    "local field j pic 9(4)\n"
    "local field n pic 9(4)\n"
    "local field v FORM occurs 12 times\n"
    "local field w FORM occurs 12 times\n"
    "  set x = a\n"
    "  set y = b\n"
    "  set n = 3\n"
    "  for i = 0 to 3\n"
    "    for j = 0 to n - 1\n"
    "      set v[i * n + j + 1] = x * i - y + j\n"
    "      set w[j * 4 + i + 1] = (y - j) * (i + 1) + x % 5\n"
    "    end-for\n"
    "  end-for\n"
    "  set r1 = 0\n"
    "  set r2 = 0\n"
    "  for i = 0 to 3\n"
    "    for j = 0 to n - 1\n"
    "      set r1 += v[i * n + j + 1] * w[j * 4 + i + 1]\n"
    "      set r2 += (v[i * n + j + 1] - x) * 3 + w[j * 4 + i + 1] % (y - y)\n"
    "    end-for\n"
    "  end-for\n"
    "  set r3 = x * y - (x + 1) * (y - 1)\n"
    "  set r5 = 0 - (x * 3 + y) * (i - j)\n"
    "  set r6 = x * y + x * 2 - y % (x - x)\n"
    "  set r7 = (x + y) * (x - y) % 1000\n"
    "  set r8 = v[n * 4 - 11] * 2\n"
    "  set r9 = v[i * n - j * 2 + 1] - w[j + i * 2]\n"
    "  set r10 = x * y + x + 3 + w[((y * x + y + 1) % 11 + 11) % 11 + 1]\n"
    "  if v[i * 2 + j] * 2 > x * y - 1 then\n"
    "    set r8 += 1\n"
    "  end-if\n"
    "  set r4 = v[(x % 12 + 12) % 12 + 1] + w[(y * 2 % 12 + 12) % 12 + 1]\n"
    "  if x = 7 then\n"
    "    set r4 += v[n * 5]\n"
    "  end-if\n"
    "  if y = 7 then\n"
    "    set r8 += v[j * n + j] * 2\n"
    "    set r8 += v[j * n + i] * 2\n"
    "  end-if\n"
    "end-procedure\n";

class decoded_trees : public ::testing::TestWithParam<const char*> {};

TEST_P(decoded_trees, DeepTreesAgree) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("trees", with_form(trees_source, GetParam())), 0) << GetParam();
    std::vector<std::vector<std::string>> cases = {
        {"0", "0"},
        {"1", "-1"},
        {"7", "3"},
        {"-7", "3"},
        {"32767", "-32768"},
        {"65535", "2"},
        {"94906265", "94906267"},
        {"2147483647", "-2147483648"},
        {"4294967295", "4294967296"},
        {"9007199254740991", "1"},
        {"9007199254740992", "-9007199254740993"},
        {"999999999999999999", "3"},
        {"-999999999999999999", "-999999999999999999"},
        {"3002399751580331", "-3"},
        {"5", "7"},
    };
    std::mt19937 gen(27122026);
    for (int i = 0; i < 6; ++i) {
        int digits = std::uniform_int_distribution<int>(1, 17)(gen);
        long long top = 1;
        for (int k = 0; k < digits; ++k) top *= 10;
        std::uniform_int_distribution<long long> value(-top, top);
        cases.push_back({std::to_string(value(gen)), std::to_string(value(gen))});
    }
    for (const auto& args : cases) {
        run_result fast = expect_recorded(root, "trees", args, GetParam());
        // x = 7 ends on a subscripting error, and so does y = 7 (past the last element by one,
        // after the last element itself), -7 in an unsigned field, and in a field of one digit
        // any value ending in 7; every other run returns its values.
        bool one_digit = std::string(GetParam()).rfind("pic 9 ", 0) == 0 || std::string(GetParam()).rfind("pic s9 ", 0) == 0;
        auto seven = [&](const std::string& v) { return v == "7" || v == "-7" || (one_digit && v.back() == '7'); };
        if (!seven(args[0]) && !seven(args[1])) {
            EXPECT_FALSE(fast.params.empty()) << GetParam() << " " << args[0] << " " << args[1] << fast.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    storage_forms, decoded_trees,
    ::testing::Values("pic s9(4)", "pic 9(4)", "pic s9(9)", "pic 9(9)", "pic s9(13)", "pic 9(13)", "pic s9(18)",
                      "pic 9(18)", "pic s9(5) type zoned", "type decimal pic s9(7).99", "type packed pic s9(7).99",
                      "type float", "pic s9(6).999", "pic 9 type zoned", "pic s9 type zoned", "pic 9(15) type zoned",
                      "pic s9(15) type zoned", "pic 9(16) type zoned", "pic s9(3).9 type zoned"),
    [](const ::testing::TestParamInfo<const char*>& i) { return "form_" + std::to_string(i.index); });

// Known results for one form: the matrix of products summed, the subscripts in range.
TEST(decoded_trees, KnownResults) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("trees", with_form(trees_source, "pic s9(9)")), 0);
    run_result r = root.run("trees", {"2", "5"});
    ASSERT_EQ(r.status, 0) << r.output;
    // v[i*3+j+1] = 2i - 5 + j, w[j*4+i+1] = (5 - j)(i + 1) + 2; r1 sums their products over
    // i = 0..3, j = 0..2; r2 sums (v - 2) * 3 + w (the remainder by zero is the dividend).
    long long r1 = 0, r2 = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            long long v = 2 * i - 5 + j, w = (5 - j) * (i + 1) + 2;
            r1 += v * w;
            r2 += (v - 2) * 3 + w;
        }
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = r.params.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(r.params.substr(at, nl - at));
    ASSERT_GE(lines.size(), 3u) << r.params;
    EXPECT_EQ(lines[0], std::to_string(r1));
    EXPECT_EQ(lines[1], std::to_string(r2));
    // r3 = 2 * 5 - 3 * 4.
    EXPECT_EQ(lines[2], "-2");
}

}  // namespace

namespace {

// Fields of two forms meeting: a counter of one form running to a bound of the other, fields of
// the two forms compared both ways, one added to the other until the sum leaves what the
// target holds (truncated by the field), and eight-byte values beyond 2^53.
const char* const mixed_source =
    "procedure main\n"
    "parameters a pic s9(18) b pic s9(18)\n"
    "returning r1 pic s9(18) r2 pic s9(18) r3 pic s9(18) r4 ONE r5 ONE r6 TWO\n"
    "local field x ONE\n"
    "local field y TWO\n"
    "local field i ONE\n"
    "local field n TWO\n"
    "local field c ONE\n"
    "  set x = a\n"
    "  set y = b\n"
    "  set n = b % 20\n"
    "  set r1 = 0\n"
    "  set r2 = 0\n"
    "  set r3 = 0\n"
    "  for i = x % 7 to n\n"
    "    set r1 += 1\n"
    "    if i < y then\n"
    "      set r2 += 1\n"
    "    end-if\n"
    "    if y >= i then\n"
    "      set r2 += 10\n"
    "    end-if\n"
    "    if i <> n then\n"
    "      set r2 += 100\n"
    "    end-if\n"
    "    set r3 += i\n"
    "    set r3 -= n\n"
    "  end-for\n"
    "  for i = n + 20 down to x % 5 + 20 step 2\n"
    "    set r1 += 1000\n"
    "  end-for\n"
    "  set r4 = x\n"
    "  set r4 += y\n"
    "  set r4 -= 3\n"
    "  set c = x\n"
    "  for i = 1 to 6\n"
    "    set c += y\n"
    "    set c += 999\n"
    "  end-for\n"
    "  set r5 = c\n"
    "  set r6 = y\n"
    "  set r6 -= x\n"
    "  set r6 += x\n"
    "  set r6 -= x\n"
    "end-procedure\n";

struct mixed_case {
    const char* one;
    const char* two;
};

class decoded_mixed : public ::testing::TestWithParam<mixed_case> {};

TEST_P(decoded_mixed, MixedFormsAgree) {
    std::string source = mixed_source;
    for (size_t at; (at = source.find("ONE")) != std::string::npos;) source.replace(at, 3, GetParam().one);
    for (size_t at; (at = source.find("TWO")) != std::string::npos;) source.replace(at, 3, GetParam().two);
    engine_root root(5);
    ASSERT_EQ(root.compile_text("mixed", source), 0) << GetParam().one << " / " << GetParam().two;
    std::vector<std::vector<std::string>> cases = {
        {"0", "0"},
        {"3", "17"},
        {"-5", "-13"},
        {"32767", "32767"},
        {"-32768", "9"},
        {"65535", "19"},
        {"2147483647", "4294967295"},
        {"281474976710655", "-140737488355328"},
        {"9007199254740991", "9007199254740991"},
        {"9007199254740993", "-9007199254740993"},
        {"999999999999999999", "-999999999999999999"},
    };
    std::mt19937 gen(1227);
    for (int i = 0; i < 5; ++i) {
        std::uniform_int_distribution<long long> value(-99999999999ll, 99999999999ll);
        cases.push_back({std::to_string(value(gen)), std::to_string(value(gen))});
    }
    for (const auto& args : cases) {
        expect_recorded(root, "mixed", args, std::string(GetParam().one) + " / " + GetParam().two);
    }
    run_result r = root.run("mixed", {"3", "17"});
    ASSERT_EQ(r.status, 0) << r.output;
    // i = 3 to 17: 15 passes, i < 17 fourteen times, 17 >= i fifteen, i <> 17 fourteen; r3 sums
    // i - 17 (-105); i = 37 down to 23 by 2: eight passes; r4 = 3 + 17 - 3; c = 3 + 6 * 1016;
    // r6 = 17 - 3.
    EXPECT_EQ(r.params, "8015\n1564\n-105\n17\n6099\n14\n") << GetParam().one << " / " << GetParam().two;
}

INSTANTIATE_TEST_SUITE_P(
    form_pairs, decoded_mixed,
    ::testing::Values(mixed_case{"pic s9(4)", "pic 9(18)"}, mixed_case{"pic 9(9)", "pic s9(4)"},
                      mixed_case{"pic s9(13)", "pic 9(4)"}, mixed_case{"pic s9(18)", "pic s9(9)"},
                      mixed_case{"pic 9(4)", "pic 9(4)"}, mixed_case{"pic s9(9)", "pic 9(13)"},
                      mixed_case{"pic 9(18)", "pic s9(18)"}, mixed_case{"pic s9(9)", "pic s9(5) type zoned"},
                      mixed_case{"type float", "pic s9(9)"}),
    [](const ::testing::TestParamInfo<mixed_case>& i) { return "pair_" + std::to_string(i.index); });

}  // namespace

namespace {

// Elements chosen by a plain field alone, plus a constant and minus one (read in conditions and
// sums, stored by a swap), for every form of the subscript field: the results in range, and the
// subscripting error with the value that left the field (0, 7, a negative one, one past 2^31).
const char* const element_subscripts_source =
    "procedure main\n"
    "parameters a pic s9(18)\n"
    "returning r1 pic s9(18) r2 pic s9(18) r3 pic s9(18)\n"
    "local field k FORM\n"
    "local field v pic s9(9) occurs 6 times\n"
    "  set k = a\n"
    "  set v[1] = 10\n"
    "  set v[2] = 20\n"
    "  set v[3] = 30\n"
    "  set v[4] = 40\n"
    "  set v[5] = 50\n"
    "  set v[6] = 60\n"
    "  set r1 = v[k] + v[k + 1] * 2 + v[k - 1] * 3\n"
    "  set r2 = 0\n"
    "  if v[k] < v[k + 1] then\n"
    "    set r2 = v[k]\n"
    "    set v[k] = v[k + 1]\n"
    "    set v[k + 1] = r2\n"
    "  end-if\n"
    "  set r3 = v[k] * 100 + v[k + 1]\n"
    "end-procedure\n";

// The forms of the subscript field k.
const char* const subscript_forms_list[] = {"pic s9(4)", "pic 9(4)", "pic s9(9)", "pic 9(9)", "pic s9(13)", "pic 9(13)",
                                            "pic s9(18)", "pic s9(11) type zoned", "type float"};

class element_subscripts : public ::testing::TestWithParam<const char*> {};

TEST_P(element_subscripts, InRangeAndOutOfIt) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("elements", with_form(element_subscripts_source, GetParam())), 0) << GetParam();
    for (long long k = 2; k <= 5; ++k) {
        run_result r = root.run("elements", {std::to_string(k)});
        ASSERT_EQ(r.status, 0) << GetParam() << " " << k << r.output;
        std::string want = std::to_string(60 * k - 10) + "\n" + std::to_string(10 * k) + "\n" +
                           std::to_string(1000 * (k + 1) + 10 * k) + "\n";
        EXPECT_EQ(r.params.substr(0, want.size()), want) << GetParam() << " " << k;
    }
    bool sgn = std::string(GetParam()).find("s9") != std::string::npos || std::string(GetParam()) == "type float";
    bool wide = std::string(GetParam()).find("9(4)") == std::string::npos;
    std::vector<std::pair<std::string, std::string>> errors = {{"1", "0"}, {"6", "7"}, {"0", "0"}};
    if (sgn) errors.push_back({"-2", "-2"});
    if (wide) errors.push_back({"2147483650", ""});
    for (const auto& [a, value] : errors) {
        run_result r = root.run("elements", {a});
        EXPECT_NE(r.output.find("SUBSCRIPTING ERROR"), std::string::npos) << GetParam() << " " << a << r.output;
        if (!value.empty()) {
            EXPECT_NE(r.output.find("SUBSCRIPTED VALUE: " + value + "\n"), std::string::npos) << GetParam() << " " << a << r.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(subscript_forms, element_subscripts,
                         ::testing::ValuesIn(subscript_forms_list),
                         [](const ::testing::TestParamInfo<const char*>& i) { return "form_" + std::to_string(i.index); });

// Elements stored by a plain field alone, plus a constant and minus one, nothing read before: the
// subscripts at both ends of the occurrences and past them (0, 7, a negative one, one past 2^31).
// In range the six elements hold the stores and the field after them is left alone; outside, the
// first store whose subscript leaves the field reports it.
const char* const element_stores_source =
    "procedure main\n"
    "parameters a pic s9(18)\n"
    "returning r pic s9(18) beside pic s9(9)\n"
    "local field k FORM\n"
    "local field v pic s9(9) occurs 6 times\n"
    "local field next_one pic s9(9)\n"
    "  set k = a\n"
    "  set next_one = 0\n"
    "  set v[k + 1] = 7\n"
    "  set v[k] = 8\n"
    "  set v[k - 1] = 9\n"
    "  set r = v[1] * 100000 + v[2] * 10000 + v[3] * 1000 + v[4] * 100 + v[5] * 10 + v[6]\n"
    "  set beside = next_one\n"
    "end-procedure\n";

struct element_store_case {
    const char* a;
    const char* r;      // the elements as digits when every store is in range (else null)
    const char* value;  // the subscripted value reported ("": not looked at)
};

class element_stores : public ::testing::TestWithParam<const char*> {};

TEST_P(element_stores, AtTheEndsAndPastThem) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("stores", with_form(element_stores_source, GetParam())), 0) << GetParam();
    bool sgn = std::string(GetParam()).find("s9") != std::string::npos || std::string(GetParam()) == "type float";
    bool wide = std::string(GetParam()).find("9(4)") == std::string::npos;
    const std::vector<element_store_case> cases = {
        {"2", "987000", nullptr}, {"3", "098700", nullptr}, {"5", "000987", nullptr}, {"6", nullptr, "7"},
        {"7", nullptr, "8"},      {"1", nullptr, "0"},      {"0", nullptr, "0"},      {"-2", nullptr, "-1"},
        {"2147483650", nullptr, ""}};
    for (const element_store_case& c : cases) {
        if ((c.a[0] == '-' && !sgn) || (std::string(c.a).size() > 9 && !wide)) continue;
        run_result r = root.run("stores", {c.a});
        if (c.r) {
            ASSERT_EQ(r.status, 0) << GetParam() << " " << c.a << r.output;
            std::string want = std::to_string(std::stoll(c.r)) + "\n0\n";
            EXPECT_EQ(r.params.substr(0, want.size()), want) << GetParam() << " " << c.a;
            continue;
        }
        EXPECT_NE(r.output.find("SUBSCRIPTING ERROR"), std::string::npos) << GetParam() << " " << c.a << r.output;
        if (*c.value) {
            EXPECT_NE(r.output.find(std::string("SUBSCRIPTED VALUE: ") + c.value + "\n"), std::string::npos)
                << GetParam() << " " << c.a << r.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(subscript_forms, element_stores,
                         ::testing::ValuesIn(subscript_forms_list),
                         [](const ::testing::TestParamInfo<const char*>& i) { return "form_" + std::to_string(i.index); });

}  // namespace

namespace {

// FOR bounds evaluated again on every pass: a bound that reads the counter, one whose field the
// body changes, one of an element the body changes, one the body leaves alone (nested, as a
// bubble sort's n - i), and a bound that a signal-free body cannot change but whose tree divides
// (a fraction ends the loop on the doubles' comparison), for every form of the fields.
const char* const for_bounds_source =
    "procedure main\n"
    "parameters n0 pic 9(4)\n"
    "returning r1 pic 9(9) r2 pic 9(9) r3 pic 9(9) r4 pic 9(9) r5 pic 9(9)\n"
    "local field i FORM j FORM n FORM k FORM\n"
    "local field m FORM occurs 3 times\n"
    "  set r1 = 0\n"
    "  set r2 = 0\n"
    "  set r3 = 0\n"
    "  set r4 = 0\n"
    "  set r5 = 0\n"
    "  for i = 1 to 20 - i\n"
    "    set r1 += 1\n"
    "  end-for\n"
    "  set n = n0\n"
    "  for j = 1 to n - 1\n"
    "    if j = 3 then\n"
    "      set n = 5\n"
    "    end-if\n"
    "    set r2 += 1\n"
    "  end-for\n"
    "  set m[2] = 9\n"
    "  for j = 1 to m[2] * 1\n"
    "    if j = 2 then\n"
    "      set m[2] = 4\n"
    "    end-if\n"
    "    set r3 += 1\n"
    "  end-for\n"
    "  set k = 1\n"
    "  for i = 1 to n0 - k\n"
    "    for j = 1 to n0 - i\n"
    "      set r4 += j\n"
    "    end-for\n"
    "  end-for\n"
    "  for j = 1 to (n0 + 1) / 2\n"
    "    set r5 += 1\n"
    "  end-for\n"
    "end-procedure\n";

class for_bounds : public ::testing::TestWithParam<const char*> {};

TEST_P(for_bounds, EvaluatedOnEveryPass) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("bounds", with_form(for_bounds_source, GetParam())), 0) << GetParam();
    for (int n0 : {10, 6, 1}) {
        run_result r = root.run("bounds", {std::to_string(n0)});
        ASSERT_EQ(r.status, 0) << GetParam() << " " << n0 << r.output;
        // i = 1 .. 10 against 20 - i; n changed to 5 at j = 3 (j then runs to 4, unless n0 - 1 is
        // below 3); m[2] changed to 4 at j = 2; the sums of 1 .. n0 - i; (n0 + 1) / 2 passes,
        // the half of an even n0 + 1 whole, of an odd one compared as it is.
        int r2 = n0 - 1 < 3 ? n0 - 1 : 4, r4 = 0;
        for (int i = 1; i <= n0 - 1; ++i) r4 += (n0 - i) * (n0 - i + 1) / 2;
        std::string want = "10\n" + std::to_string(r2) + "\n4\n" + std::to_string(r4) + "\n" +
                           std::to_string((n0 + 1) / 2) + "\n";
        EXPECT_EQ(r.params, want) << GetParam() << " " << n0;
    }
}

INSTANTIATE_TEST_SUITE_P(bound_forms, for_bounds,
                         ::testing::Values("pic s9(4)", "pic 9(4)", "pic 9(9)", "pic s9(13)", "pic 9(18)",
                                           "pic s9(11) type zoned", "type float"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return "form_" + std::to_string(i.index); });

}  // namespace
