// DIRECT reports of programs run by the real tvxrun -b, printed to a file device of the
// fixture printers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "reports/printer.h"
#include "tests/engine/engine_run.h"
#include "tests/reports/printer_fixture.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

class printer_programs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string lib = root.dir() + "/../root/lib/";
        std::ofstream(lib + "printers", std::ios::binary) << printers_for(root.dir());
        std::ofstream(lib + "printcap", std::ios::binary) << fixture("printcap");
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
    EXPECT_EQ(read_file(root.dir() + "/device.out"), "\x1b@\x1b" "0\x1bu\x1b" "b"
                                                 "Hello\r\n\r\n\r\nWorld\r\n\r\n\r\n"
                                                 "Two\r\n\r\n\r\n\r\n\r\n\r\n"
                                                 "\x1b" "0\x1b" "E");
    EXPECT_FALSE(fs::exists(root.dir() + "/device.lck"));
}

// Two DIRECT reports open at once keep their printers apart.
TEST_F(printer_programs, TwoPrintersTakingTurns) {
    run_result r = run("two_printers");
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    EXPECT_EQ(read_file(root.dir() + "/plain.out"), "a1\r\na2\r\na3\r\n\r\n");
    EXPECT_EQ(read_file(root.dir() + "/device.out"), "\x1b@\x1b" "0\x1bu\x1b" "b" "b1\r\n\f\x1b" "0\x1b" "E");
    EXPECT_FALSE(fs::exists(root.dir() + "/device.lck"));
}

// The stationery prompt, answered by a key script: Y prints and records the new form type,
// N prints nothing and keeps the record.
TEST_F(printer_programs, FormTypePrompt) {
    std::string file = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/form_type.spl");
    ASSERT_EQ(root.compile(file), 0);
    std::string formtype = root.dir() + "/../root/lib/formtype", dev = root.dir() + "/device.out";
    for (const char* answer : {"\"x\" Enter Enter \"n\" Enter", "\"Y\" Enter"}) {
        SCOPED_TRACE(answer);
        std::string rec(FTR_SIZE, '\0');
        rec.replace(FTR_PRINTER, std::min<size_t>(FTR_PRINTER_SIZE, dev.size()), dev.substr(0, FTR_PRINTER_SIZE));
        rec.replace(FTR_FORM, 7, "Cheques");
        std::ofstream(formtype, std::ios::binary) << rec;
        fs::remove(dev);
        std::string keys = root.dir() + "/keys.txt", log = root.dir() + "/log.txt";
        std::ofstream(keys) << answer << "\n";
        scoped_env script("TVXKEYSCRIPT", keys.c_str());
        scoped_env record("TVXKEYLOG", log.c_str());
        run_result r = root.run_raw("-p params.txt form_type");
        std::string recorded = read_file(log);
        EXPECT_NE(recorded.find("The current indicated form type for this printer is : Cheques"), std::string::npos)
            << recorded;
        std::string stored = read_file(formtype);
        ASSERT_EQ(stored.size(), size_t(FTR_SIZE));
        if (answer[1] == 'Y') {
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(stored.substr(FTR_FORM, 3), std::string("A4\0", 3));
            EXPECT_NE(read_file(dev).find("Paid"), std::string::npos);
        } else {
            EXPECT_NE(recorded.find("Answer 'Y' or 'N' only"), std::string::npos) << recorded;
            EXPECT_EQ(stored.substr(FTR_FORM, 7), "Cheques");
            EXPECT_FALSE(fs::exists(dev));
        }
    }
}

}  // namespace
