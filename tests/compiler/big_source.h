// A large program of ordinary statements, generated: 206 global fields, then procedures of 28 lines
// each (parameters and a result, SET with arithmetic, IF/ELSE with AND and OR, FOR and WHILE,
// a built-in, calls of the procedure before and of one further on, comments and a blank line),
// and the same program in Lua for the compile-speed benchmark. The compiler's speed test and its
// golden bytes use the same text.
#pragma once

#include <string>

struct big_source {
    std::string spl;  // the 4GL source
    std::string lua;  // the same program in Lua 5.4
    int spl_lines = 0;
    int lua_lines = 0;
};

namespace big_source_detail {

constexpr int COUNTERS = 200;  // global counter fields g_v0 ... g_v199, one per procedure in turn

inline void add(std::string& text, int& lines, const std::string& line) {
    text += line;
    text += '\n';
    ++lines;
}

// The procedure that procedure k of count calls: the one before (defined) or, every third one,
// one further on (a reference that its definition resolves later); -1 for the first, which
// calls none.
inline int callee(int k, int count) {
    if (k % 3 == 1 && k + 2 < count) return k + 2;
    return k > 0 ? k - 1 : -1;
}

// Procedure k of count, in 4GL: 28 lines.
inline void spl_procedure(big_source& s, int k, int count) {
    const std::string n = std::to_string(k), counter = "g_v" + std::to_string(k % COUNTERS);
    auto a = [&](const std::string& l) { add(s.spl, s.spl_lines, l); };
    a("// p" + n + ": sums the odd steps up to a and keeps the result");
    a("// a: how far to count; b: the smallest step that counts twice");
    a("// the sum goes to g_total, the text of the last step to g_t");
    a("procedure p" + n);
    a("parameters a pic 9(5) b pic 9(5)");
    a("returning r pic 9(9)");
    a("  // start from nothing");
    a("  set g_s = 0");
    a("  for g_i = 1 to a");
    a("    // odd steps count twice");
    a("    if g_i % 2 = 1 and b > 3 then");
    a("      set g_s = g_s + g_i * 2 - b");
    a("    else");
    a("      set " + counter + " += 1");
    a("    end-if");
    a("  end-for");
    a("");
    a("  // halve what is too large");
    a("  while g_s > 1000");
    a("    set g_s = g_s / 2");
    a("  end-while");
    a("  set g_t = str(g_s)");
    a("  // the call is made only when the flag or the count asks for it");
    a("  if g_flag = 'Y' or g_count > 10");
    if (int called = callee(k, count); called >= 0)
        a("    do p" + std::to_string(called) + " parameters g_count 2 returning r");
    else a("    set r = 0");
    a("  end-if");
    a("  set g_total += g_s + " + n);
    a("end-procedure");
}

// The same procedure in Lua: 28 lines.
inline void lua_procedure(big_source& s, int k, int count) {
    const std::string n = std::to_string(k), counter = "g_v" + std::to_string(k % COUNTERS);
    auto a = [&](const std::string& l) { add(s.lua, s.lua_lines, l); };
    a("-- p" + n + ": sums the odd steps up to a and keeps the result");
    a("-- a: how far to count; b: the smallest step that counts twice");
    a("-- the sum goes to g_total, the text of the last step to g_t");
    a("function p" + n + "(a, b)");
    a("  local r");
    a("  -- start from nothing");
    a("  g_s = 0");
    a("  for i = 1, a do");
    a("    -- odd steps count twice");
    a("    if i % 2 == 1 and b > 3 then");
    a("      g_s = g_s + i * 2 - b");
    a("    else");
    a("      " + counter + " = " + counter + " + 1");
    a("    end");
    a("  end");
    a("");
    a("  -- halve what is too large");
    a("  while g_s > 1000 do");
    a("    g_s = g_s // 2");
    a("  end");
    a("  g_t = tostring(g_s)");
    a("  -- the call is made only when the flag or the count asks for it");
    a("  if g_flag == 'Y' or g_count > 10 then");
    if (int called = callee(k, count); called >= 0) a("    r = p" + std::to_string(called) + "(g_count, 2)");
    else a("    r = 0");
    a("  end");
    a("  g_total = g_total + g_s + " + n);
    a("  return r");
    a("end");
}

}  // namespace big_source_detail

// At least `min_lines` lines of 4GL (whole procedures), and the same procedures in Lua.
inline big_source make_big_source(int min_lines) {
    using namespace big_source_detail;
    big_source s;
    for (const char* l : {"// generated", "field g_total pic 9(11)", "field g_count pic 9(7)", "field g_flag pic x",
                          "field g_i pic 9(5)", "field g_s pic 9(9)", "field g_t pic x(20)"})
        add(s.spl, s.spl_lines, l);
    for (const char* l : {"-- generated", "g_total, g_count, g_flag = 0, 0, ''", "g_i, g_s, g_t = 0, 0, ''"})
        add(s.lua, s.lua_lines, l);
    for (int i = 0; i < COUNTERS; ++i) {
        add(s.spl, s.spl_lines, "field g_v" + std::to_string(i) + " pic 9(7)");
        add(s.lua, s.lua_lines, "g_v" + std::to_string(i) + " = 0");
    }
    int count = (min_lines - s.spl_lines + 27) / 28;
    if (count < 1) count = 1;
    for (int k = 0; k < count; ++k) {
        spl_procedure(s, k, count);
        lua_procedure(s, k, count);
    }
    return s;
}
