// Conditions of comparisons joined by AND, OR and NOT (in IF and WHILE, on plain fields and on
// elements, beside one with a text comparison), and SWITCH on numbers (single and listed CASE
// values, a value with decimals, negative values and one listed twice, selectors below and above
// every value, a whole selector's quotient with a fraction, values too far apart to be mapped,
// no match with and without ELSE): the results a program must give, worked out here from the
// same conditions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/engine/value_forms.h"

namespace {

const char* const source =
    "procedure main\n"
    "parameters a pic s9(4) b pic s9(4) c pic s9(4)\n"
    "returning r1 pic 9 r2 pic 9 r3 pic 9 r4 pic 9 r5 pic 9 r6 pic 9 r7 pic 9 w pic 9(4) s pic s9(6)\n"
    "          h pic s9(6) q pic s9(6) m pic s9(9)\n"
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
    "  set m = 0\n"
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
    "    switch a + i - 4\n"
    "      case 3 -1 3\n"
    "        set m += 1\n"
    "      case 0 5 3\n"
    "        set m += 10\n"
    "      case 7 -2\n"
    "        set m += 100\n"
    "      else\n"
    "        set m += 1000\n"
    "    end-switch\n"
    "    switch (a + i) / 2\n"
    "      case 1 -2\n"
    "        set m += 10000\n"
    "      case 3\n"
    "        set m += 100000\n"
    "    end-switch\n"
    "    switch (a + i) * 100\n"
    "      case -200 900\n"
    "        set m += 1000000\n"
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
    int s = 0, h = 0, q = 0, k = 0;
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
        // The first CASE that lists a value is the one taken; an odd sum's half matches none.
        int t = a + i - 4, u = a + i;
        if (t == 3 || t == -1) k += 1;
        else if (t == 0 || t == 5) k += 10;
        else if (t == 7 || t == -2) k += 100;
        else k += 1000;
        if (u % 2 == 0 && (u / 2 == 1 || u / 2 == -2)) k += 10000;
        else if (u % 2 == 0 && u / 2 == 3) k += 100000;
        if (u == -2 || u == 9) k += 1000000;
    }
    std::string out;
    for (int x : {r1, r2, r3, r4, r5, r6, r7, w, s, h, q, k}) out += std::to_string(x) + "\n";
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

// Each relation on a lone comparison of an IF and of a WHILE and on one joined by AND, for
// comparisons of two fields of one form, a field and a constant on either side, two elements of
// one field (subscripts a plain field and it plus one), a field and an element, an element and a
// constant, a remainder: in fields of many forms, negative and non-whole values, a second field
// within the comparison's tolerance of the first (type float). A WHILE's body makes its
// comparison false (its left side set from its right), so it runs at most once (a third pass
// breaks out).
struct lone_shape {
    const char* leaf;   // R: the relation
    const char* left;   // what a WHILE's body sets ("": no WHILE)
    const char* right;
};
const lone_shape lone_shapes[] = {
    {"x R w", "x", "w"},         {"x R 3", "x", "3"},         {"-2 R x", "", ""},
    {"e[j] R e[j + 1]", "e[j]", "e[j + 1]"},                  {"e[j + 1] R e[j]", "e[j + 1]", "e[j]"},
    {"x R e[j]", "x", "e[j]"},   {"e[j] R 2", "e[j]", "2"},   {"x % 3 R 1", "", ""},
};
constexpr int lone_count = sizeof lone_shapes / sizeof lone_shapes[0];
// What a WHILE's body adds to its right side to make each relation false.
const char* const falsifying[] = {" + 1", "", "", " + 1", "", " - 1"};

std::string lone_source(const std::string& form) {
    std::string s = "procedure main\nparameters a pic s9(4).99 b pic s9(4).99 j pic 9(4)\nreturning";
    for (const char* use : {"i", "w", "j"})
        for (int r = 1; r <= 6; ++r) s += std::string(" ") + use + std::to_string(r) + " pic 9(4)";
    s += "\nlocal field x " + form + "\nlocal field w " + form + "\nlocal field e " + form +
         " occurs 3 times\nlocal field z pic 9 g pic 9\n";
    const std::string reset = "  set g = 0\n  set x = a\n  set w = b + 0.00000001\n  set e[1] = a\n  set e[2] = w\n  set e[3] = a\n";
    for (int r = 0; r < 6; ++r) {
        std::string n = std::to_string(r + 1);
        s += "  set i" + n + " = 0\n  set w" + n + " = 0\n  set j" + n + " = 0\n";
        for (int i = 0; i < lone_count; ++i) {
            std::string leaf = lone_shapes[i].leaf, bit = std::to_string(1 << i);
            leaf.replace(leaf.find('R'), 1, relations[r]);
            s += reset + "  if " + leaf + " then\n    set i" + n + " += " + bit + "\n  end-if\n";
            s += "  if z = 0 and " + leaf + " then\n    set j" + n + " += " + bit + "\n  end-if\n";
            if (*lone_shapes[i].left)
                s += "  while " + leaf + "\n    set w" + n + " += " + bit + "\n    set " + lone_shapes[i].left +
                     " = " + lone_shapes[i].right + falsifying[r] + "\n    set g += 1\n    if g > 2 then\n      break\n" +
                     "    end-if\n  end-while\n";
        }
    }
    return s + "end-procedure\n";
}

std::string lone_expected(double a, double b, int j, bool tolerance) {
    double x = a, w = b + (tolerance ? 0.00000001 : 0), e[4] = {0, a, w, a};
    double sides[lone_count][2] = {{x, w}, {x, 3}, {-2, x}, {e[j], e[j + 1]}, {e[j + 1], e[j]}, {x, e[j]}, {e[j], 2},
                                   {std::fmod(x, 3), 1}};
    int bits[6] = {};
    for (int r = 0; r < 6; ++r)
        for (int i = 0; i < lone_count; ++i) {
            double d = sides[i][0] - sides[i][1];
            int c = d < -2e-8 ? -1 : d > 2e-8 ? 1 : 0;
            bool holds[] = {c == 0, c != 0, c < 0, c <= 0, c > 0, c >= 0};
            if (holds[r]) bits[r] |= 1 << i;
        }
    std::string out;
    for (int use = 0; use < 3; ++use)
        for (int r = 0; r < 6; ++r) {
            int wanted = bits[r];
            if (use == 1)
                for (int i = 0; i < lone_count; ++i)
                    if (!*lone_shapes[i].left) wanted &= ~(1 << i);
            out += std::to_string(wanted) + "\n";
        }
    return out;
}

TEST(decoded_conditions, LoneAndJoinedComparisonsOfEachShape) {
    for (const char* form : {"pic s9(4)", "pic 9(4)", "pic s9(9)", "pic s9(13)", "pic s9(18)", "type float", "pic s9(4).99"}) {
        engine_root root(5);
        ASSERT_EQ(root.compile_text("lone", lone_source(form)), 0) << form;
        std::string f = form;
        // An unsigned field holds no value below 0, which the WHILE's body for >= would store.
        bool whole = f.find('.') == std::string::npos && f != "type float", sgn = f.find("s9") != std::string::npos || !whole;
        for (double a : {-7.0, -2.0, 0.0, 1.0, 2.0, 3.0, 4.0, 2.5, -0.5})
            for (double b : {-2.0, 2.0, 3.0, 2.5}) {
                if ((whole && (a != std::floor(a) || b != std::floor(b))) || (!sgn && (a < 1 || b < 1))) continue;
                for (int j : {1, 2}) {
                    char pa[32], pb[32];
                    std::snprintf(pa, sizeof pa, "%.2f", a);
                    std::snprintf(pb, sizeof pb, "%.2f", b);
                    EXPECT_TRUE(run_gives(root, "lone", {pa, pb, std::to_string(j)}, lone_expected(a, b, j, f == "type float")))
                        << form << " " << pa << " " << pb << " " << j;
                }
            }
    }
}

// Two elements compared with subscripts at the field's last element and past it (and at 0):
// alone in an IF and in a WHILE, and joined. In range the results; out of it the subscripting
// error, with the value that left the field.
TEST(decoded_conditions, ElementComparisonsAtAndPastTheBounds) {
    const char* const uses[] = {"  if e[j] < e[j + 1] then\n    set r = 1\n  end-if\n",
                                "  while e[j] > e[j + 1]\n    set r += 1\n    set e[j] = e[j + 1]\n  end-while\n",
                                "  if z = 0 and e[j] >= e[j + 1] then\n    set r = 1\n  end-if\n"};
    for (const char* use : uses) {
        engine_root root(5);
        std::string s = "procedure main\nparameters j pic s9(4)\nreturning r pic 9(4)\nlocal field e pic s9(9) occurs 3 "
                        "times\nlocal field z pic 9\n  set e[1] = -5\n  set e[2] = 7\n  set e[3] = -9\n  set r = 0\n" +
                        std::string(use) + "end-procedure\n";
        ASSERT_EQ(root.compile_text("bounds", s), 0) << use;
        // j = 1: -5 against 7; j = 2: 7 against -9 (the last element).
        bool less[] = {true, false};
        for (int j : {1, 2}) {
            int r = use == uses[0] ? less[j - 1] : !less[j - 1];
            EXPECT_TRUE(run_gives(root, "bounds", {std::to_string(j)}, std::to_string(r) + "\n")) << use << j;
        }
        for (auto [j, value] : {std::pair{"3", "4"}, {"0", "0"}, {"-1", "-1"}}) {
            run_result r = root.run("bounds", {j});
            EXPECT_NE(r.output.find("SUBSCRIPTING ERROR"), std::string::npos) << use << j << r.output;
            EXPECT_NE(r.output.find(std::string("SUBSCRIPTED VALUE: ") + value + "\n"), std::string::npos) << use << j << r.output;
        }
    }
}

// Elements of two fields of one form and different sizes (e of 3, f of 5), each side checked
// against its own field: results in range, and the subscripting error with the value that left
// its field when either side's subscript does, alone in an IF and joined.
TEST(decoded_conditions, ElementsOfTwoFieldsEachWithinItsOwnBounds) {
    struct row {
        const char *j, *k;
        const char* out;  // the result, or the subscript reported
        bool error;
    };
    const row rows[] = {{"1", "0", "1", false},  {"2", "4", "0", false}, {"3", "3", "1", false}, {"2", "2", "0", false},
                        {"1", "1", "1", false},  {"4", "0", "4", true},  {"1", "5", "6", true},  {"2", "-1", "0", true},
                        {"0", "1", "0", true}};
    for (const char* use : {"  if e[j] < f[k + 1] then\n    set r = 1\n  end-if\n",
                            "  if z = 0 and e[j] < f[k + 1] then\n    set r = 1\n  end-if\n"}) {
        engine_root root(5);
        std::string s = "procedure main\nparameters j pic s9(4) k pic s9(4)\nreturning r pic 9(4)\nlocal field e pic s9(9) "
                        "occurs 3 times\nlocal field f pic s9(9) occurs 5 times\nlocal field z pic 9\n  set e[1] = -5\n"
                        "  set e[2] = 7\n  set e[3] = -9\n  set f[1] = 1\n  set f[2] = 2\n  set f[3] = 3\n  set f[4] = 4\n"
                        "  set f[5] = -10\n  set r = 0\n" +
                        std::string(use) + "end-procedure\n";
        ASSERT_EQ(root.compile_text("two", s), 0) << use;
        for (const row& w : rows) {
            if (!w.error) {
                EXPECT_TRUE(run_gives(root, "two", {w.j, w.k}, std::string(w.out) + "\n")) << use << w.j << " " << w.k;
                continue;
            }
            run_result r = root.run("two", {w.j, w.k});
            EXPECT_NE(r.output.find("SUBSCRIPTING ERROR"), std::string::npos) << use << w.j << " " << w.k << r.output;
            EXPECT_NE(r.output.find(std::string("SUBSCRIPTED VALUE: ") + w.out + "\n"), std::string::npos)
                << use << w.j << " " << w.k << r.output;
        }
    }
}

// Joined conditions whose comparisons of a field (or its remainder) against a constant come
// first, last or between comparisons of other shapes (two fields, an element): in IF and in
// WHILE, on fields of every binary width, signed and unsigned, at their limits and, for eighteen
// digits, past 2^53 (where the doubles decide). What each must give, from the value as a double.
TEST(decoded_conditions, JoinedFieldLeavesAtTheLimitsOfEachForm) {
    struct form_case {
        const char* pic;
        std::vector<const char*> values;
    };
    const form_case forms[] = {
        {"pic 9(4)", {"0", "1", "3", "9", "10", "9998", "9999"}},
        {"pic s9(4)", {"0", "-1", "2", "-9", "9999", "-9999", "-9998"}},
        {"pic 9(9)", {"0", "1", "17", "999999999", "999999998"}},
        {"pic s9(9)", {"-1", "3", "-999999999", "999999999", "-10"}},
        {"pic 9(13)", {"0", "2", "9999999999999", "9999999999990"}},
        {"pic s9(13)", {"-3", "1", "-9999999999999", "9999999999999"}},
        {"pic s9(18)", {"0", "-1", "9007199254740991", "-9007199254740991", "9007199254740993", "-9007199254740993",
                        "999999999999999"}},
    };
    const std::string body =
        "  set y = 2\n  set e[1] = x\n  set r = 0\n"
        "  if x > 0 and x % 7 = 3 or x = -1 then\n    set r += 1\n  end-if\n"
        "  if x <> 0 and x > y or x % 10 = 9 then\n    set r += 2\n  end-if\n"
        "  if x > y or x = 9999 or not (x >= -9999) then\n    set r += 4\n  end-if\n"
        "  if e[1] = x and x % 2 <> 0 and x < 9007199254740990 then\n    set r += 8\n  end-if\n"
        "  if x >= 9007199254740991 or x <= -9007199254740991 and x % 3 = 0 then\n    set r += 16\n  end-if\n"
        "  set w = 0\n"
        "  while w < 5 and (x % 4 <> w or x < 0) and not (x = 0)\n    set w += 1\n  end-while\n";
    for (const form_case& f : forms) {
        engine_root root(5);
        std::string s = std::string("procedure main\nparameters x ") + f.pic +
                        "\nreturning r pic 9(4) w pic 9(4)\nlocal field y pic s9(4)\nlocal field e " + f.pic +
                        " occurs 2 times\n" + body + "end-procedure\n";
        ASSERT_EQ(root.compile_text("limits", s), 0) << f.pic;
        for (const char* text : f.values) {
            double x = std::strtod(text, nullptr);
            auto rem = [&](double d) { return std::fmod(x, d); };
            int r = ((x > 0 && rem(7) == 3) || x == -1) + 2 * ((x != 0 && x > 2) || rem(10) == 9) +
                    4 * (x > 2 || x == 9999 || !(x >= -9999)) + 8 * (rem(2) != 0 && x < 9007199254740990.0) +
                    16 * (x >= 9007199254740991.0 || (x <= -9007199254740991.0 && rem(3) == 0));
            int w = 0;
            while (w < 5 && (rem(4) != w || x < 0) && x != 0) ++w;
            EXPECT_TRUE(run_gives(root, "limits", {text}, std::to_string(r) + "\n" + std::to_string(w) + "\n"))
                << f.pic << " " << text;
        }
    }
}

}  // namespace
