// Generations of the program generator's library without a screen: fields made as the data
// browser makes them, golden texts, and the real compiler over what was generated.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/engine_run.h"
#include "tests/support/support.h"
#include "tests/tools/child.h"
#include "tests/support/golden.h"
#include "tools/tvxbuilder/generate.h"
#include "tools/tvxbuilder/messages.h"

namespace fs = std::filesystem;
using namespace builder;

// A field as the data browser selects it: the prompt from the name.
inline gen_field field(const std::string& name, int width, char type = 'A', int32_t subscript = -1) {
    gen_field f;
    f.name = name;
    f.width = width;
    f.type = type;
    f.subscript = subscript;
    default_clauses(f, false);
    return f;
}

// n fields "f1" to "fn" of width 10.
inline std::vector<gen_field> numbered_fields(int n) {
    std::vector<gen_field> v;
    for (int i = 1; i <= n; i++) v.push_back(field("f" + std::to_string(i), 10));
    return v;
}

// The generated text behind declarations of its fields, so that the compiler knows them without
// a dictionary: an object of those fields (keyed by the first) when the generation has one,
// else plain fields.
inline std::string with_declarations(const generation& g) {
    std::string d;
    for (const gen_field& f : g.fields) {
        if (f.subscript > 1) continue;
        d += (g.objects.empty() ? "field " : "    ") + f.name + " pic " + (f.type == 'N' ? "9(" : "x(") +
             std::to_string(f.width) + ")";
        if (f.subscript > 0) d += " occurs " + std::to_string(f.occurs);
        d += "\n";
    }
    if (!g.objects.empty())
        d = "object " + g.objects[0].name + " type indexed file \"" + g.objects[0].name + "\"\n  record\n" + d +
            "  end-record\n  key is " + g.fields[0].name + " unique\n";
    return d + g.out;
}

// What the real compiler says of the source (in a private install root): empty when it
// compiled.
inline std::string compile_errors(const std::string& source) {
    engine_root root;
    std::string path = root.dir() + "/prog.spl";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(source.data(), 1, source.size(), f);
        std::fclose(f);
    }
    int status = root.compile(path);
    if (status == 0 && fs::exists(root.dir() + "/prog.op6")) return "";
    return "exit " + std::to_string(status) + "\n" + read_file(root.dir() + "/prog.err") + "\n--- source:\n" + source;
}

// The generated text equals the golden file `name` and compiles behind its declarations.
inline void expect_golden_program(const std::string& name, const generation& g) {
    expect_folder_golden(name, g.out);
    EXPECT_EQ(compile_errors(with_declarations(g)), "");
}
