// Loop bodies that hold statements run by opcode (a GET with its ON ERROR block over a memory
// file), conditions and values that call built-in functions with and without arguments, and
// divisions into whole fields (whole quotients, halves rounded on store, by zero at an ordinary
// user's level): the results a program must give, worked out here from the same statements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "tests/engine/engine_run.h"
#include "tests/engine/value_forms.h"

namespace {

const char* const source =
    "object stock type memory\n"
    "  record item_no pic 9(6) item_qty pic 9(6) end-record\n"
    "  key is item_no unique\n"
    "procedure main\n"
    "parameters n pic 9(4) d pic s9(4)\n"
    "returning found pic 9(6) qty pic 9(9) missed pic 9(6) small pic 9(6) halves pic s9(9) q pic s9(9)\n"
    "          odd pic 9(6)\n"
    "local field i pic 9(6) v pic s9(9) h pic s9(6)\n"
    "  open stock create\n"
    "  for i = 1 to 50\n"
    "    set item_no = i * 3\n"
    "    set item_qty = i % 17\n"
    "    insert stock\n"
    "  end-for\n"
    "  set found = 0\n"
    "  set qty = 0\n"
    "  set missed = 0\n"
    "  set small = 0\n"
    "  set halves = 0\n"
    "  set q = 0\n"
    "  set odd = 0\n"
    "  for i = 1 to n\n"
    "    set item_no = i % 160\n"
    "    get stock on error 111\n"
    "      set missed += 1\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set found += 1\n"
    "      set qty += item_qty\n"
    "    end-if\n"
    "    if abs(i - 75) < 10 and integer(i / 7) * 7 = i or a_and(i, 31) = 5 then\n"
    "      set small += 1\n"
    "    end-if\n"
    "    set v = 100 - i * 3\n"
    "    set h = v / 2\n"
    "    set halves += h\n"
    "    set q += i * 7 / d\n"
    "    while a_and(i + odd, 1) = 1\n"
    "      set odd += 1\n"
    "    end-while\n"
    "  end-for\n"
    "end-procedure\n";

// A quotient stored into a whole field: rounded half away from zero.
long long stored(double v) { return std::llround(v); }

std::string expected(int n, int d) {
    long long found = 0, qty = 0, small = 0, halves = 0, q = 0;
    for (int i = 1; i <= n; ++i) {
        int k = i % 160;
        if (k % 3 == 0 && k >= 3 && k <= 150) {
            ++found;
            qty += (k / 3) % 17;
        }
        if ((std::abs(i - 75) < 10 && i / 7 * 7 == i) || (i & 31) == 5) ++small;
        halves += stored((100 - 3.0 * i) / 2);
        // By zero a division leaves its dividend.
        q += d ? stored(7.0 * i / d) : 7LL * i;
    }
    std::string out;
    for (long long x : {found, qty, n - found, small, halves, q, (long long)n}) out += std::to_string(x) + "\n";
    return out;
}

TEST(decoded_bodies, BodiesWithGetsAndBuiltInsGiveTheirResults) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("bodies", source), 0);
    for (int n : {0, 1, 7, 160, 333})
        for (int d : {-2, 0, 3, 4}) {
            EXPECT_TRUE(run_gives(root, "bodies", {std::to_string(n), std::to_string(d)}, expected(n, d))) << n << " " << d;
        }
}

// Money on binary fields with decimals: sums, differences and products by whole numbers and
// constants of few places, into fields of two and four decimals, an unsigned field given a
// negative value, magnitudes beyond what the scaled whole numbers hold, a quotient with a
// fraction. The results in cents (or units of 10^-4) worked out exactly here.
const char* const money_source =
    "procedure main\n"
    "parameters n pic 9(6) base pic s9(10).99\n"
    "returning sum_all pic s9(15).99 fee pic 9(11).99 unsigned_left pic 9(7).99 fine pic s9(9).9999\n"
    "          big pic s9(15).99 mixed pic s9(13).99 last_amount pic s9(11).99 tiny pic s9(5).99\n"
    "local field i pic 9(6) price pic 9(7).99 amount pic s9(11).99\n"
    "  set sum_all = 0\n"
    "  set fee = 0\n"
    "  set fine = 0\n"
    "  set mixed = 0\n"
    "  set tiny = 0\n"
    "  for i = 1 to n\n"
    "    set price = i % 1000 + 0.25\n"
    "    set amount = price * 3 - 1.10 + base\n"
    "    set sum_all = sum_all + amount - i * 0.01\n"
    "    set fee = fee + 0.05\n"
    "    set unsigned_left = 1.5 - price\n"
    "    set fine = fine + price + 0.0125 - 3 * 0.0001\n"
    "    set big = base * 1000 + i\n"
    "    set mixed = mixed - (amount - price) + i / 4\n"
    "    set tiny = 0 - tiny + 0.07 * 3\n"
    "  end-for\n"
    "  set last_amount = amount\n"
    "end-procedure\n";

std::string money_expected(long long n, long long base) {
    long long sum = 0, fee = 0, left = 0, fine = 0, big = 0, mixed = 0, amount = 0, tiny = 0;
    for (long long i = 1; i <= n; ++i) {
        long long price = i % 1000 * 100 + 25;
        amount = price * 3 - 110 + base;
        sum += amount - i;
        fee += 5;
        left = std::llabs(150 - price);  // an unsigned field keeps the magnitude
        fine += price * 100 + 125 - 3;
        big = base * 1000 + i * 100;
        mixed = mixed - (amount - price) + i * 25;
        tiny = 21 - tiny;
    }
    std::string out;
    for (auto [v, places] : {std::pair{sum, 2}, {fee, 2}, {left, 2}, {fine, 4}, {big, 2}, {mixed, 2}, {amount, 2},
                             {tiny, 2}})
        out += shown_units(v, places) + "\n";
    return out;
}

TEST(decoded_bodies, MoneyOnFieldsWithDecimalsIsExact) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("money", money_source), 0);
    // base in cents: none, a few, past the scaled bound once multiplied, large and negative
    for (long long n : {0, 1, 7, 1001, 2500})
        for (long long base : {0LL, -250LL, 1234LL, 500000000025LL, -99999999999LL}) {
            std::string b = shown_units(base, 2);
            EXPECT_TRUE(run_gives(root, "money", {std::to_string(n), b}, money_expected(n, base))) << n << " " << b;
        }
}

// FOR loops holding a GET whose counter or bound the GET, or its ON ERROR block, may change: the
// counter a field of the record read, the bound another, the counter moved on by the ON ERROR
// block; and a loop whose counter and bound nothing there reaches, running up to the top of the
// counter's picture, with an IF on file_status() after the GET.
const char* const get_loops_source =
    "object stock type memory\n"
    "  record item_no pic 9(6) item_qty pic 9(6) end-record\n"
    "  key is item_no unique\n"
    "procedure main\n"
    "parameters m pic 9(4)\n"
    "returning n pic 9(6) s pic 9(9) b pic 9(6) bs pic 9(9) e pic 9(6) es pic 9(9) k pic 9(6) ks pic 9(9)\n"
    "local field i pic 9(4)\n"
    "  open stock create\n"
    "  for item_no = 1 to 5\n"
    "    set item_qty = item_no * 4\n"
    "    insert stock\n"
    "  end-for\n"
    "  // the GET reads the counter's field\n"
    "  set n = 0\n"
    "  set s = 0\n"
    "  for item_qty = 1 to 30\n"
    "    set item_no = n + 1\n"
    "    get stock on error\n"
    "    end-on\n"
    "    set n += 1\n"
    "    set s += item_qty\n"
    "  end-for\n"
    "  // the GET reads the bound's field\n"
    "  set b = 0\n"
    "  set bs = 0\n"
    "  set item_qty = 3\n"
    "  for i = 1 to item_qty\n"
    "    set item_no = i\n"
    "    get stock on error\n"
    "    end-on\n"
    "    set b += 1\n"
    "    set bs += i\n"
    "  end-for\n"
    "  // the ON ERROR block moves the counter on\n"
    "  set e = 0\n"
    "  set es = 0\n"
    "  for i = 1 to m\n"
    "    set item_no = i % 8\n"
    "    get stock on error\n"
    "      set i += 2\n"
    "    end-on\n"
    "    set e += 1\n"
    "    set es += i\n"
    "  end-for\n"
    "  // the counter and the bound kept across the GET, up to the top of the counter's picture\n"
    "  set k = 0\n"
    "  set ks = 0\n"
    "  for i = m - 9 to m\n"
    "    set item_no = i % 7\n"
    "    get stock on error 111\n"
    "    end-on\n"
    "    if file_status() = 0 then\n"
    "      set k += 1\n"
    "      set ks += i * item_qty\n"
    "    end-if\n"
    "  end-for\n"
    "end-procedure\n";

std::string get_loops_expected(int m) {
    auto qty_of = [](long long key) { return key >= 1 && key <= 5 ? key * 4 : -1; };  // -1: missing
    long long n = 0, s = 0, b = 0, bs = 0, e = 0, es = 0, k = 0, ks = 0;
    for (long long q = 1; q <= 30; ++q) {
        if (qty_of(n + 1) >= 0) q = qty_of(n + 1);
        ++n, s += q;
    }
    long long bound = 3;
    for (long long i = 1; i <= bound; ++i) {
        if (qty_of(i) >= 0) bound = qty_of(i);
        ++b, bs += i;
    }
    for (long long i = 1; i <= m; ++i) {
        if (qty_of(i % 8) < 0) i += 2;
        ++e, es += i;
    }
    for (long long i = m - 9; i <= m; ++i)
        if (qty_of(i % 7) >= 0) ++k, ks += i * qty_of(i % 7);
    std::string out;
    for (long long x : {n, s, b, bs, e, es, k, ks}) out += std::to_string(x) + "\n";
    return out;
}

TEST(decoded_bodies, GetsInLoopsKeepOnlyWhatTheyCannotChange) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("get_loops", get_loops_source), 0);
    for (int m : {9, 10, 57, 9999}) EXPECT_TRUE(run_gives(root, "get_loops", {std::to_string(m)}, get_loops_expected(m))) << m;
}

}  // namespace
