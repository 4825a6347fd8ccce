// The sample programs compile, and the dump tool shows their entry procedure, the parameter and
// result nodes and the chains of their statements.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/compiler/compile_run.h"

namespace {

std::string example(const std::string& name) {
    return read_file(std::string(TVX_TEST_DATA) + "/../../examples/" + name);
}

std::string dump(const std::string& path) {
    std::string cmd = "'" TVX_BIN_DIR "/tvxopdump' '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(statement_examples, SamplesCompileAndDump) {
    struct sample {
        const char* file;
        std::vector<std::string> parts;  // lines or pieces the dump must show
    };
    const sample samples[] = {
        {"compute.spl",
         {"entry @", "\"main\" number 0 kind 3", "\"sum_steps\" number 1 kind 3", "parameter @", "returning @",
          "do_params entry=@", "while condition=chain@", "after each pass=chain@", "if condition=chain@",
          "goto continue after=@", "switch selector=chain@", "case first case value=@", "mod", "div"}},
        {"menu.spl",
         {"\"main_menu\" number 0 kind 2", "option option record=@", "record length=0x0043", "\"compute\" number",
          "\"customer\" number", "exit exit value=", "do entry=@", "versions"}},
        {"customer.spl",
         {"\"customer\" number 0 kind 1", "field @", "\"cust-name\"", "repeat until condition=chain@", "fill_array",
          "mode @", "\"archive\" action 0x4004", "option option record=@"}},
    };
    for (const sample& s : samples) {
        SCOPED_TRACE(s.file);
        temp_dir dir;
        dir.write(s.file, example(s.file));
        run_result r = run_compiler(dir.str(), std::string("-l -n ") + s.file);
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_FALSE(has(r.output, "ERROR")) << r.output;
        std::string table = dir.str() + "/" + std::string(s.file).substr(0, std::string(s.file).size() - 4) + ".op6";
        std::string d = dump(table);
        for (const std::string& part : s.parts) EXPECT_TRUE(has(d, part)) << part << "\n" << d;
    }
}
