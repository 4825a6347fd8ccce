// Conditions of comparisons joined by AND, OR and NOT (in IF and WHILE, on plain fields and on
// elements, beside one with a text comparison), and SWITCH on numbers (single and listed CASE
// values, a value with decimals, no match with and without ELSE): the results a program must
// give, worked out here from the same conditions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/engine/value_forms.h"

namespace {

const char* const source =
    "procedure main\n"
    "parameters a pic s9(4) b pic s9(4) c pic s9(4)\n"
    "returning r1 pic 9 r2 pic 9 r3 pic 9 r4 pic 9 r5 pic 9 r6 pic 9 r7 pic 9 w pic 9(4) s pic s9(6)\n"
    "          h pic s9(6) q pic s9(6)\n"
    "local field v pic s9(4) occurs 3 times\n"
    "local field t pic x(4)\n"
    "local field i pic 9(4)\n"
    "local field half pic s9(4).9\n"
    "  set v[1] = a\n"
    "  set v[2] = b\n"
    "  set v[3] = c\n"
    "  set t = \"ab\"\n"
    "  set r1 = 0\n"
    "  if a > 0 and b > 0 or c > 0 then\n"
    "    set r1 = 1\n"
    "  end-if\n"
    "  set r2 = 0\n"
    "  if a > 0 and (b > 0 or c > 0) then\n"
    "    set r2 = 1\n"
    "  end-if\n"
    "  set r3 = 0\n"
    "  if not (a = b or b = c) then\n"
    "    set r3 = 1\n"
    "  end-if\n"
    "  set r4 = 0\n"
    "  if (a < b or a < c) and not (b = c and c > 0) then\n"
    "    set r4 = 1\n"
    "  end-if\n"
    "  set r5 = 0\n"
    "  if v[1] = v[2] or v[2] % 2 = 1 and v[3] <> 0 then\n"
    "    set r5 = 1\n"
    "  end-if\n"
    "  set r6 = 0\n"
    "  if (a > 0 or b > 0) and (b > 0 or c > 0) and not (a > 5) then\n"
    "    set r6 = 1\n"
    "  end-if\n"
    "  set r7 = 0\n"
    "  if t = \"ab\" and a > 1 or b < 0 then\n"
    "    set r7 = 1\n"
    "  end-if\n"
    "  set w = 0\n"
    "  while w < 20 and (w < a + 10 or w < b + 10)\n"
    "    set w += 1\n"
    "  end-while\n"
    "  set s = 0\n"
    "  set h = 0\n"
    "  set q = 0\n"
    "  for i = 1 to 12\n"
    "    switch (a + i) % 5\n"
    "      case 0\n"
    "        set s += 1\n"
    "      case 1 3\n"
    "        set s += 10\n"
    "      case 4\n"
    "        set s += 100\n"
    "      else\n"
    "        set s += 1000\n"
    "    end-switch\n"
    "    set half = (b + i) / 2\n"
    "    switch half\n"
    "      case 1.5\n"
    "        set h += 1\n"
    "      case 2 4\n"
    "        set h += 10\n"
    "    end-switch\n"
    "    switch v[i % 3 + 1] % 4 + 4\n"
    "      case 6\n"
    "        set q += i\n"
    "      case 1 3\n"
    "        set q -= 1\n"
    "    end-switch\n"
    "  end-for\n"
    "end-procedure\n";

// What the program must leave, worked out from the same conditions.
std::string expected(int a, int b, int c) {
    int v[3] = {a, b, c};
    int r1 = (a > 0 && b > 0) || c > 0;
    int r2 = a > 0 && (b > 0 || c > 0);
    int r3 = !(a == b || b == c);
    int r4 = (a < b || a < c) && !(b == c && c > 0);
    int r5 = v[0] == v[1] || (v[1] % 2 == 1 && v[2] != 0);
    int r6 = (a > 0 || b > 0) && (b > 0 || c > 0) && !(a > 5);
    int r7 = a > 1 || b < 0;
    int w = 0;
    while (w < 20 && (w < a + 10 || w < b + 10)) ++w;
    int s = 0, h = 0, q = 0;
    for (int i = 1; i <= 12; ++i) {
        // The remainder keeps the dividend's sign, as the program's does.
        switch ((a + i) % 5) {
            case 0: s += 1; break;
            case 1: case 3: s += 10; break;
            case 4: s += 100; break;
            default: s += 1000; break;
        }
        // half holds one decimal: (b + i) / 2 is exact there.
        int twice = b + i;
        if (twice == 3) h += 1;
        else if (twice == 4 || twice == 8) h += 10;
        int m = v[i % 3] % 4;
        if (m == 2) q += i;
        else if (m == -1 || m == -3) q -= 1;
    }
    std::string out;
    for (int x : {r1, r2, r3, r4, r5, r6, r7, w, s, h, q}) out += std::to_string(x) + "\n";
    return out;
}

TEST(decoded_conditions, JoinedConditionsAndSwitchesGiveTheirResults) {
    engine_root root(5);
    ASSERT_EQ(root.compile_text("joined", source), 0);
    for (int a : {-7, -1, 0, 1, 2, 6, 9})
        for (int b : {-3, 0, 1, 6})
            for (int c : {-1, 0, 2, 6}) {
                EXPECT_TRUE(run_gives(root, "joined", {std::to_string(a), std::to_string(b), std::to_string(c)},
                                      expected(a, b, c)))
                    << a << " " << b << " " << c;
            }
}

// Each relation on the comparisons a joined condition holds (a field against a constant on either
// side, a field's remainder against a constant, two fields, a value within the comparison's
// tolerance), in fields of many forms, beside an OR and an AND that leave the result to it.
const char* const relations[] = {"=", "<>", "<", "<=", ">", ">="};
const char* const leaf_shapes[] = {"x R -3", "x R 0", "x R 2", "2 R x", "x % 3 R 1", "x % 3 R -1", "x R y", "y R 2"};

std::string leaves_source(const std::string& form) {
    std::string s = "procedure main\nparameters a pic s9(4).99\nreturning r1 pic 9(4) r2 pic 9(4) r3 pic 9(4) "
                    "r4 pic 9(4) r5 pic 9(4) r6 pic 9(4)\nlocal field x " + form +
                    "\nlocal field y type float\nlocal field z pic 9\n  set x = a\n  set y = x + 0.00000001\n";
    for (int r = 0; r < 6; ++r) {
        std::string out = "r" + std::to_string(r + 1);
        s += "  set " + out + " = 0\n";
        for (int i = 0; i < 8; ++i) {
            std::string leaf = leaf_shapes[i];
            leaf.replace(leaf.find('R'), 1, relations[r]);
            s += "  if " + (i % 2 ? "z = 0 and " + leaf : leaf + " or z > 0") + " then\n    set " + out +
                 " += " + std::to_string(1 << i) + "\n  end-if\n";
        }
    }
    return s + "end-procedure\n";
}

std::string leaves_expected(double x) {
    double y = x + 0.00000001, m = std::fmod(x, 3);
    double sides[8][2] = {{x, -3}, {x, 0}, {x, 2}, {2, x}, {m, 1}, {m, -1}, {x, y}, {y, 2}};
    std::string out;
    for (int r = 0; r < 6; ++r) {
        int bits = 0;
        for (int i = 0; i < 8; ++i) {
            double d = sides[i][0] - sides[i][1];
            int c = d < -2e-8 ? -1 : d > 2e-8 ? 1 : 0;
            bool holds[] = {c == 0, c != 0, c < 0, c <= 0, c > 0, c >= 0};
            if (holds[r]) bits |= 1 << i;
        }
        out += std::to_string(bits) + "\n";
    }
    return out;
}

TEST(decoded_conditions, EachLeafShapeAndRelation) {
    for (const char* form : {"pic s9(4)", "pic s9(9)", "pic s9(13)", "pic s9(18)", "type float", "pic s9(4).99"}) {
        engine_root root(5);
        ASSERT_EQ(root.compile_text("leaves", leaves_source(form)), 0) << form;
        bool whole = std::string(form).find('.') == std::string::npos && std::string(form) != "type float";
        for (double a : {-7.0, -4.0, -3.0, -2.0, -1.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 9.0, 2.5, -0.5, -2.99, 1.01}) {
            if (whole && a != std::floor(a)) continue;
            char arg[32];
            std::snprintf(arg, sizeof arg, "%.2f", a);
            EXPECT_TRUE(run_gives(root, "leaves", {arg}, leaves_expected(a))) << form << " " << arg;
        }
    }
}

}  // namespace
