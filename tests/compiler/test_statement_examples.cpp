// The sample programs compile, and the dump tool shows their entry procedure, the parameter and
// result nodes and the chains of their statements.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/compiler/compile_run.h"
#include "tests/support/shell_command.h"
#include "tests/support/text_search.h"

namespace {

std::string example(const std::string& name) {
    return read_file(std::string(TVX_TEST_DATA) + "/../../examples/" + name);
}

std::string dump(const std::string& path) {
    return run_shell("'" TVX_BIN_DIR "/tvxopdump' '" + path + "' 2>&1").output;
}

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
        EXPECT_FALSE(contains(r.output, "ERROR")) << r.output;
        std::string table = dir.str() + "/" + std::string(s.file).substr(0, std::string(s.file).size() - 4) + ".op6";
        std::string d = dump(table);
        for (const std::string& part : s.parts) EXPECT_TRUE(contains(d, part)) << part << "\n" << d;
    }
}
