// A table of expressions as one program: one RETURNING field per expression, set in turn,
// compiled by the real tvxcompile and run by the real tvxrun -b; the values in the parameters
// file are compared with the table line by line.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/support/lines_of.h"

struct expr_case {
    std::string expression;
    std::string picture;   // of the RETURNING field that takes the value; COND: a condition
    std::string expected;  // its line in the parameters file; "?" checked by the test itself
};

// The picture of a case whose expression is a condition: its field holds 1 or 0.
inline const char* const COND = "cond";

struct program_table {
    std::string globals;  // declarations before the procedure
    std::string locals;   // local fields of main
    std::string setup;    // statements before the expressions
    std::vector<expr_case> cases;
};

inline std::string program_text(const program_table& t) {
    std::ostringstream s;
    s << t.globals << "procedure main\nreturning";
    for (size_t i = 0; i < t.cases.size(); ++i)
        s << "\n  r" << i << " " << (t.cases[i].picture == COND ? "pic 9" : t.cases[i].picture);
    s << "\n" << t.locals << t.setup;
    for (size_t i = 0; i < t.cases.size(); ++i) {
        const expr_case& c = t.cases[i];
        if (c.picture == COND)
            s << "  set r" << i << " = 0\n  if " << c.expression << " then\n    set r" << i << " = 1\n  end-if\n";
        else
            s << "  set r" << i << " = " << c.expression << "\n";
    }
    s << "end-procedure\n";
    return s.str();
}

// Writes the table as the program of that name and compiles it: whether it compiled (a failure
// with the compiler's errors when not).
inline bool compile_table(engine_root& root, const std::string& name, const program_table& t) {
    std::string text = program_text(t);
    bool compiled = root.compile_text(name, text) == 0;
    EXPECT_TRUE(compiled) << read_file(root.dir() + "/" + name + ".err") << text;
    return compiled;
}

// Runs the compiled program and compares each returned value with its case (label heads each
// failure): the values, one per case.
inline std::vector<std::string> run_table(engine_root& root, const std::string& name, const program_table& t,
                                          const std::vector<std::string>& args = {}, const std::string& label = "") {
    run_result r = root.run(name, args);
    EXPECT_EQ(r.status, 0) << label << " " << r.output;
    std::vector<std::string> values = lines_of(r.params);
    EXPECT_EQ(values.size(), t.cases.size()) << label << " " << r.output;
    values.resize(t.cases.size());
    for (size_t i = 0; i < t.cases.size(); ++i) {
        if (t.cases[i].expected == "?") continue;
        EXPECT_EQ(values[i], t.cases[i].expected) << label << " " << t.cases[i].expression;
    }
    return values;
}
