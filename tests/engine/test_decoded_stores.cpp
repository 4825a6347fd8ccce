// Statements whose flat program stores its value itself: money into fields with decimals and
// whole numbers into binary fields, plain fields whose copies other records hold (the copies must
// follow every store) and elements (stored after the program), with values that leave the
// programs' bounds on the way (stored through the doubles instead). The results worked out here.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/engine/value_forms.h"
#include "tests/support/lines_of.h"

namespace {

const char* const source =
    "field tot pic s9(9).99\n"
    "field cnt pic 9(9)\n"
    "field mixed pic s9(15)\n"
    "field acct_no pic 9(4)\n"
    "object acct type memory record acct_no tot cnt mixed end-record key is acct_no unique\n"
    "object book type memory record acct_no tot cnt mixed end-record key is acct_no unique\n"
    "procedure main\n"
    "parameters n pic 9(6) big pic s9(15)\n"
    "returning r_total pic s9(9).99 r_count pic 9(9) r_mixed pic s9(15) lost pic 9(4)\n"
    "          c1 pic s9(7).99 c2 pic s9(7).99 c3 pic s9(7).99 w pic s9(15) far pic s9(18)\n"
    "local field i pic 9(6) cell pic s9(7).99 occurs 3 times\n"
    "  open acct create\n"
    "  set tot = 0\n"
    "  set cnt = 0\n"
    "  set mixed = 0\n"
    "  for i = 1 to 3\n"
    "    set cell[i] = 0\n"
    "  end-for\n"
    "  for i = 1 to n\n"
    "    set tot = tot + i * 0.25 - 0.10\n"
    "    set tot = tot + 0.05\n"
    "    set cnt = (cnt * 3 + i) % 1000\n"
    "    set mixed = big * 2 - i * 3\n"
    "    set cell[i % 3 + 1] = cell[i % 3 + 1] + i * 0.35 - 1.05\n"
    "    set w = (i * 7 + 2) % 11 - 5\n"
    "    set far = big * 1024 + i\n"
    "  end-for\n"
    "  // the first record holds the fields' copies: written, then read back over other values\n"
    "  set acct_no = 1\n"
    "  insert acct\n"
    "  set tot = 1.5\n"
    "  set cnt = 2\n"
    "  set mixed = 3\n"
    "  set acct_no = 1\n"
    "  get acct on error\n"
    "    set lost = 1\n"
    "  end-on\n"
    "  set r_total = tot\n"
    "  set r_count = cnt\n"
    "  set r_mixed = mixed\n"
    "  set c1 = cell[1]\n"
    "  set c2 = cell[2]\n"
    "  set c3 = cell[3]\n"
    "end-procedure\n";

// far: big * 1024 + i on doubles past 2^53, stored as the doubles give it.
std::string expected(long long n, long long big) {
    long long total = 0, count = 0, mixed = 0, w = 0, cell[3] = {0, 0, 0};
    double far = 0;
    for (long long i = 1; i <= n; ++i) {
        total += i * 25 - 10 + 5;
        count = (count * 3 + i) % 1000;
        mixed = big * 2 - i * 3;
        cell[i % 3] += i * 35 - 105;
        w = (i * 7 + 2) % 11 - 5;
        far = double(big) * 1024 + double(i);
    }
    std::string out;
    for (auto [v, places] : {std::pair{total, 2}, {count, 0}, {mixed, 0}, {0LL, 0}, {cell[0], 2}, {cell[1], 2},
                             {cell[2], 2}, {w, 0}})
        out += shown_units(v, places) + "\n";
    long long f = n ? (long long)far : 0;
    return out + std::to_string(f) + "\n";
}

TEST(decoded_stores, ProgramsStoreIntoJoinedFieldsAndElements) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("stores", source), 0);
    // big: small, negative, and so large that big * 1024 leaves the whole numbers exact on doubles
    for (long long n : {0, 1, 5, 400})
        for (long long big : {0LL, 7LL, -123456LL, 9000000000000LL}) {
            EXPECT_TRUE(run_gives(root, "stores", {std::to_string(n), std::to_string(big)}, expected(n, big)))
                << n << " " << big;
        }
}

// Sums and differences of two money fields (or a field and a constant) of the target's decimals,
// each beside the same statement with a product in it (which the money programs and the doubles
// work out): both give the same stored value for ordinary amounts, for amounts past the bound of
// the whole-unit sums (there the doubles decide, and lose a unit at 2^53), for a negative value
// stored into an unsigned field (its magnitude) and for a sum that leaves the field's two bytes.
const char* const pairs =
    "procedure main\n"
    "parameters a pic s9(16).99 b pic s9(16).99 p pic 9(2).99 q pic 9(2).99\n"
    "returning s8 pic s9(16).99 d8 pic s9(16).99 m6 pic s9(11).99 u6 pic 9(11).99\n"
    "          k4 pic s9(5).99 h4 pic s9(5).99 w2 pic 9(2).99\n"
    "          s8t pic s9(16).99 d8t pic s9(16).99 m6t pic s9(11).99 u6t pic 9(11).99\n"
    "          k4t pic s9(5).99 h4t pic s9(5).99 w2t pic 9(2).99\n"
    "local field a6 pic s9(11).99 b4 pic s9(5).99\n"
    "  set a6 = a\n"
    "  set b4 = b\n"
    "  set s8 = a + b\n"
    "  set s8t = a + b * 1\n"
    "  set d8 = a - b\n"
    "  set d8t = a - b * 1\n"
    "  set m6 = a6 + b4\n"
    "  set m6t = a6 + b4 * 1\n"
    "  set u6 = b4 - a6\n"
    "  set u6t = b4 - a6 * 1\n"
    "  set k4 = b4 + 0.05\n"
    "  set k4t = b4 + 0.05 * 1\n"
    "  set h4 = b4 - 1.5\n"
    "  set h4t = b4 - 1.5 * 1\n"
    "  set w2 = p + q\n"
    "  set w2t = p + q * 1\n"
    "end-procedure\n";

TEST(decoded_stores, MoneyPairsStoreWhatTheirProductFormsStore) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("pairs", pairs), 0);
    struct row {
        std::vector<std::string> args;
        const char* values;  // the seven pairs' values ("" : only each beside its twin)
    };
    const row rows[] = {
        {{"12345.67", "-890.12", "99.99", "99.99"}, "11455.55 13235.79 11455.55 13235.79 -890.07 -891.62 199.98"},
        {{"-99999999999.99", "99999.99", "0.01", "0"},
         "-99999900000 -100000099999.98 -99999900000 100000099999.98 100000.04 99998.49 0.01"},
        // past 2^40 units: a - b on the doubles is 90071992547409.91, not .92
        {{"90071992547409.93", "0.01", "400", "300"},
         "90071992547409.94 90071992547409.91 0.01 0.01 0.06 -1.49 44.64"},
        {{"360287970189639.71", "-0.03", "655.35", "0.01"}, ""},
        {{"10995116277.76", "-10995116277.75", "0", "0"}, ""},
    };
    for (const row& w : rows) {
        run_result r = root.run("pairs", w.args);
        ASSERT_EQ(r.status, 0) << r.output;
        std::vector<std::string> v = lines_of(r.params);
        ASSERT_EQ(v.size(), 14u) << r.params;
        std::string values;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(v[i], v[i + 7]) << w.args[0] << " " << i;
            values += (i ? " " : "") + v[i];
        }
        if (*w.values) {
            EXPECT_EQ(values, w.values) << w.args[0];
        }
    }
}

// A key field that two records hold (a third keeps a record of its own) set in a loop of GETs by
// key with an ON ERROR list and file_status() in the IF: every hit's record goes into the second
// object through the joins, the third's stays as it was; a miss that the list does not name ends
// the run. found, the hits' quantities, the second object's records, the third's code.
const char* const lookups =
    "field code pic 9(6)\n"
    "field qty pic 9(6)\n"
    "object stock type memory record code qty end-record key is code unique\n"
    "object kept type memory record code qty end-record key is code unique\n"
    "object own type memory no-field-joins record code qty end-record key is code unique\n"
    "procedure main\n"
    "parameters n pic 9(6) listed pic 9(3)\n"
    "returning found pic 9(6) qty_sum pic 9(9) copies pic 9(6) owns pic 9(6)\n"
    "local field i pic 9(6)\n"
    "  open stock create\n"
    "  open kept create\n"
    "  open own create\n"
    "  for i = 1 to n\n"
    "    set code = i * 2\n"
    "    set qty = i % 7\n"
    "    insert stock\n"
    "  end-for\n"
    "  set found = 0\n"
    "  set qty_sum = 0\n"
    "  for i = 1 to 2 * n + 1\n"
    "    set code = i\n"
    "    get stock on error 111\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set found += 1\n"
    "      set qty_sum += qty\n"
    "      insert kept\n"
    "    end-if\n"
    "  end-for\n"
    "  set copies = 0\n"
    "  for i = 1 to 2 * n + 1\n"
    "    set code = i\n"
    "    get kept on error\n"
    "    end-on\n"
    "    if file_status() = 0 and qty = (i / 2) % 7 then\n"
    "      set copies += 1\n"
    "    end-if\n"
    "  end-for\n"
    "  set owns = own.code\n"
    "  if listed = 0 then\n"
    "    set code = 1\n"
    "    get stock on error 112\n"
    "    end-on\n"
    "  end-if\n"
    "end-procedure\n";

TEST(decoded_stores, KeyFieldsJoinedIntoRecordsAroundGets) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("lookups", lookups), 0);
    for (long long n : {1, 6, 50}) {
        long long total = 0;
        for (long long i = 1; i <= n; ++i) total += i % 7;
        std::string params = std::to_string(n) + "\n" + std::to_string(total) + "\n" + std::to_string(n) + "\n0\n";
        EXPECT_TRUE(run_gives(root, "lookups", {std::to_string(n), "1"}, params)) << n;
        EXPECT_NE(root.run("lookups", {std::to_string(n), "0"}).status, 0) << n;
    }
}


// f = f + v and f = f - v on money fields (v a field of the same decimals or a constant), each
// beside the same statement whose v is divided by 1 (worked out on the doubles, then scaled and
// rounded on store): alone and repeated in a FOR loop, for pictures of two to eight bytes with
// nought to four decimals, signed and not, values at the picture's limit and past it (the bytes
// wrap as the doubles' store wraps them), a negative value into an unsigned field (its
// magnitude), amounts past 2^40 units, and constants with more decimals than the field (rounded).
const char* const accumulations =
    "procedure main\n"
    "parameters a pic FPIC b pic VPIC n pic 9(3)\n"
    "returning s pic FPIC st pic FPIC d pic FPIC dt pic FPIC k pic FPIC kt pic FPIC\n"
    "          r pic FPIC rt pic FPIC w pic FPIC wt pic FPIC\n"
    "local field f pic FPIC g pic FPIC i pic 9(3)\n"
    "  set f = a\n"
    "  set g = a\n"
    "  set f = f + b\n"
    "  set g = g + b / 1\n"
    "  set s = f\n"
    "  set st = g\n"
    "  set f = a\n"
    "  set g = a\n"
    "  set f = f - b\n"
    "  set g = g - b / 1\n"
    "  set d = f\n"
    "  set dt = g\n"
    "  set f = a\n"
    "  set g = a\n"
    "  set f = f + 0.05\n"
    "  set g = g + 0.05 / 1\n"
    "  set f = f - 1.5\n"
    "  set g = g - 1.5 / 1\n"
    "  set k = f\n"
    "  set kt = g\n"
    "  set f = a\n"
    "  set g = a\n"
    "  set f = f + 0.005\n"
    "  set g = g + 0.005 / 1\n"
    "  set f = f - 0.00049\n"
    "  set g = g - 0.00049 / 1\n"
    "  set r = f\n"
    "  set rt = g\n"
    "  set f = a\n"
    "  set g = a\n"
    "  for i = 1 to n\n"
    "    if i % 3 = 0 then\n"
    "      set f = f - b\n"
    "      set g = g - b / 1\n"
    "    else\n"
    "      set f = f + b\n"
    "      set g = g + b / 1\n"
    "    end-if\n"
    "    set f = f + 0.01\n"
    "    set g = g + 0.01 / 1\n"
    "  end-for\n"
    "  set w = f\n"
    "  set wt = g\n"
    "end-procedure\n";

// Products by whole constants with constant terms (a constant first, a field term, a constant
// of more decimals than the field among them), each beside the same with the product divided by
// 1 (the doubles' work); products past 2^40 units leave the money programs for the doubles too.
const char* const products =
    "procedure main\n"
    "parameters a pic FPIC b pic VPIC n pic 9(3)\n"
    "returning p1 pic FPIC t1 pic FPIC p2 pic FPIC t2 pic FPIC p3 pic FPIC t3 pic FPIC\n"
    "          p4 pic FPIC t4 pic FPIC p5 pic FPIC t5 pic FPIC p6 pic FPIC t6 pic FPIC\n"
    "  set p1 = b * 3 - 1.10\n"
    "  set t1 = b * 3 / 1 - 1.10\n"
    "  set p2 = b * 3 + 0.25 - 0.5\n"
    "  set t2 = b * 3 / 1 + 0.25 - 0.5\n"
    "  set p3 = n * 2 + 0.75\n"
    "  set t3 = n * 2 / 1 + 0.75\n"
    "  set p4 = 0.25 - b * 7\n"
    "  set t4 = 0.25 - b * 7 / 1\n"
    "  set p5 = b * 2 - a + 0.01\n"
    "  set t5 = b * 2 / 1 - a + 0.01\n"
    "  set p6 = b * 3 - 0.005\n"
    "  set t6 = b * 3 / 1 - 0.005\n"
    "end-procedure\n";

struct accumulation_case {
    const char* field;  // f's picture
    const char* value;  // v's (the same decimals)
    std::vector<std::pair<std::string, std::string>> args;  // a and v
    const char* first;  // f + v and f - v of the first pair, as shown
};

class money_accumulations : public ::testing::TestWithParam<accumulation_case> {};

TEST_P(money_accumulations, InUnitsAsOnTheDoubles) {
    const accumulation_case& c = GetParam();
    engine_root root(5);
    for (auto [name, source] : {std::pair{"accum", accumulations}, {"products", products}}) {
        std::string text = source;
        for (auto [from, to] : {std::pair{"FPIC", c.field}, {"VPIC", c.value}})
            for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, 4, to);
        ASSERT_EQ(root.compile_text(name, text), 0) << text;
        for (const auto& [a, b] : c.args) {
            run_result r = root.run(name, {a, b, "7"});
            ASSERT_EQ(r.status, 0) << r.output;
            std::vector<std::string> v = lines_of(r.params);
            ASSERT_EQ(v.size(), *name == 'a' ? 10u : 12u) << r.params;
            for (size_t i = 0; i < v.size(); i += 2) EXPECT_EQ(v[i], v[i + 1]) << name << " " << c.field << " " << a << " " << b << " result " << i / 2;
            if (&a == &c.args[0].first && *name == 'a') {
                EXPECT_EQ(v[0] + " " + v[2], c.first) << c.field << " " << a << " " << b;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    pictures, money_accumulations,
    ::testing::Values(
        // two bytes: 655.35 is the last value they hold, -327.68 the signed form's least
        accumulation_case{"9(2).99", "9(5).99", {{"99.99", "0.01"}, {"0", "99.99"}, {"99.99", "600"}}, "100 99.98"},
        accumulation_case{"s9(2).99", "s9(5).99", {{"-99.99", "-0.01"}, {"99.99", "-327.68"}, {"0.01", "99999.99"}},
                          "-100 -99.98"},
        accumulation_case{"s9(4).9", "9(2).9", {{"-9999.9", "99.9"}, {"3276.7", "0.1"}, {"0", "0"}}, "-9900 -10099.8"},
        accumulation_case{"s9(3)", "s9(3)", {{"999", "1"}, {"-999", "-1"}, {"-5", "7"}}, "1000 998"},
        // four bytes, v of six
        accumulation_case{"s9(5).999", "s9(9).999", {{"99999.999", "0.001"}, {"-99999.999", "999999999.999"}, {"1", "-2147483.648"}},
                          "100000 99999.998"},
        accumulation_case{"9(6).99", "9(6).99", {{"999999.99", "999999.99"}, {"0.01", "0.02"}}, "1999999.98 0"},
        // six bytes, past 2^40 units
        accumulation_case{"s9(9).9999", "s9(9).9999",
                          {{"999999999.9999", "0.0001"}, {"-999999999.9999", "999999999.9999"}, {"-0.0001", "0.0001"}},
                          "1000000000 999999999.9998"},
        accumulation_case{"9(11).99", "9(11).99", {{"99999999999.99", "99999999999.99"}, {"0.01", "0.02"}},
                          "199999999999.98 0"},
        // eight bytes, beside a six-byte v; at the bound of the whole-unit sums and past it
        accumulation_case{"s9(13).99", "s9(11).99",
                          {{"-10995116277.76", "-0.01"}, {"10995116277.75", "0.01"}, {"9999999999999.99", "1"},
                           {"-9999999999999.99", "-99999999999.99"}},
                          "-10995116277.77 -10995116277.75"},
        // past 2^53 units: f - v on the doubles is 90071992547409.91, not .92
        accumulation_case{"s9(16).99", "s9(16).99", {{"90071992547409.93", "0.01"}, {"-90071992547409.93", "-655.35"}},
                          "90071992547409.94 90071992547409.91"},
        accumulation_case{"s9(9).99", "s9(16).99",
                          {{"999999999.99", "0.01"}, {"-0.01", "-9999999999999999.99"}, {"5", "10995116277.76"}},
                          "1000000000 999999999.98"},
        accumulation_case{"9(12).9999", "9(12).9999", {{"99999999999.9999", "0.0001"}, {"0.0001", "0.0002"}, {"-1", "109951162.7775"}},
                          "100000000000 99999999999.9998"}),
    [](const ::testing::TestParamInfo<accumulation_case>& i) {
        std::string name = std::to_string(i.index) + "_" + i.param.field + "_by_" + i.param.value;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
