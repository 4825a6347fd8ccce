// DIRECT reports of programs run by the real tvxrun -b, printed to a file device of the
// fixture printers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/engine/engine_run.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class printer_programs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string lib = root.dir() + "/../root/lib/";
        std::string printers = slurp(std::string(TVX_TEST_DATA) + "/printers/printers");
        for (size_t at; (at = printers.find("@DIR@")) != std::string::npos;) printers.replace(at, 5, root.dir());
        std::ofstream(lib + "printers", std::ios::binary) << printers;
        std::ofstream(lib + "printcap", std::ios::binary) << slurp(std::string(TVX_TEST_DATA) + "/printers/printcap");
    }
    run_result run(const std::string& name) {
        std::string file = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/" + name + ".spl");
        EXPECT_EQ(root.compile(file), 0) << name;
        return root.run(name, {});
    }
    engine_root root;
    scoped_env no_dir{"REPORTDIR", nullptr};
    scoped_env net{"NETTALVEX", nullptr};
};

TEST_F(printer_programs, DirectReportReachesDevice) {
    run_result r = run("to_printer");
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    // No form escape: the pages of 6 lines are padded with line ends; the job ends with
    // attributes 0 (the font-0 escape) and the reset escape.
    EXPECT_EQ(slurp(root.dir() + "/device.out"), "\x1b@\x1b" "0\x1bu\x1b" "b"
                                                 "Hello\r\n\r\n\r\nWorld\r\n\r\n\r\n"
                                                 "Two\r\n\r\n\r\n\r\n\r\n\r\n"
                                                 "\x1b" "0\x1b" "E");
    EXPECT_FALSE(fs::exists(root.dir() + "/device.lck"));
}

}  // namespace
