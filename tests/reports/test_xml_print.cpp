// Finished XML reports meant for a printer: the three roads of the printer entry (the XML print
// program, conversion and the spooler command, the viewer library's print export), and the
// removal of the report only when it was printed or handed over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/install.h"
#include "foundation/message_box.h"
#include "reports/leafscope.h"
#include "reports/printer.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/reports/printer_fixture.h"
#include "tests/reports/stub_viewer.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

void script(const std::string& path, const std::string& body) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

class xml_print : public printer_root_test {
protected:
    void SetUp() override {
        printer_root_test::SetUp();
        viewer.begin([](const char*, const char*, int) {});
    }
    void TearDown() override {
        viewer.end();
        printer_root_test::TearDown();
    }
    void install_viewer() { viewer.install(TVX_STUB_VIEWER); }
    std::string log() const { return viewer.log(); }

    scoped_env temp{"TEMP", tmp.str().c_str()};
    stub_viewer viewer{tmp};
};

}  // namespace

TEST_F(xml_print, XmlSpoolArguments) {
    std::string bin = tmp.str() + "/bin/tvxxmlspool";
    EXPECT_EQ(xml_spool_args("r.xml", "Q1", "style1", 0, 0, 0),
              (std::vector<std::string>{bin, "-P", "Q1", "style1", "r.xml"}));
    EXPECT_EQ(xml_spool_args("r.xml", "Q1", "style1", 3, 5, 2),
              (std::vector<std::string>{bin, "-P", "Q1", "-c", "2", "-f", "3", "-t", "5", "style1", "r.xml"}));
    EXPECT_EQ(xml_spool_args("r.xml", "", "s", 0, 4, 0), (std::vector<std::string>{bin, "-t", "4", "s", "r.xml"}));
}

// A printer with "xmlspool" hands the report to the XML print program; its exit status decides.
TEST_F(xml_print, XmlSpoolProgramRuns) {
    script(tmp.str() + "/bin/tvxxmlspool", "echo \"$@\" > " + tmp.str() + "/xmlspool.args\nexit ${XMLSPOOL_EXIT:-0}\n");
    EXPECT_EQ(spool_to_windows("/r/00001.xml", "XMLQ", 0, 0, 0), 0);
    EXPECT_EQ(read_file(tmp.str() + "/xmlspool.args"), "-P Q1 style1 /r/00001.xml\n");
    scoped_env fail("XMLSPOOL_EXIT", "3");
    testing::internal::CaptureStdout();
    EXPECT_EQ(spool_to_windows("/r/00001.xml", "xmlq", 0, 0, 0), -1);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("Error printing file (status 768)"), std::string::npos) << shown;
    EXPECT_EQ(printer_current, nullptr);
}

// A printer with only "lpr": the report manager converts the report into a print file, which
// the spooler command prints; the print file is removed after it.
TEST_F(xml_print, ConvertedForSpoolerCommand) {
    script(tmp.str() + "/bin/tvxspooler", "echo \"$@\" > " + tmp.str() + "/spooler.args\necho converted > \"$4\"\n");
    script(tmp.str() + "/lpcmd", "echo \"$@\" > " + tmp.str() + "/lp.args\ncat \"$4\" > " + tmp.str() + "/lp.data\n");
    EXPECT_EQ(spool_to_windows("/r/00002.xml", "lprxml", 0, 0, 2), 0);
    std::string args = read_file(tmp.str() + "/spooler.args");
    ASSERT_EQ(args.rfind("-t -q /r/00002.xml ", 0), 0u) << args;
    std::string print_file = args.substr(19, args.size() - 20);
    EXPECT_EQ(read_file(tmp.str() + "/lp.args"), "-d -n2 -c " + print_file + "\n");
    EXPECT_EQ(read_file(tmp.str() + "/lp.data"), "converted\n");
    EXPECT_FALSE(fs::exists(print_file));
    // A conversion that fails prints nothing and keeps the report.
    fs::remove(tmp.str() + "/lp.args");
    script(tmp.str() + "/bin/tvxspooler", "exit 1\n");
    EXPECT_EQ(spool_to_windows("/r/00002.xml", "lprxml", 0, 0, 1), -1);
    EXPECT_FALSE(fs::exists(tmp.str() + "/lp.args"));
}

// Any other printer: the viewer library prints the report, named by an absolute path, on the
// queue "sysname". Only its 0 (printed or copied) counts as handed over.
TEST_F(xml_print, ViewerLibraryPrints) {
    install_viewer();
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(spool_to_windows("sub/00003.xml", "viewer", 0, 0, 0), 0);
    EXPECT_EQ(spool_to_windows("/abs/00003.xml", "viewer", 2, 4, 3), 0);
    EXPECT_EQ(spool_to_windows("c:/win/00003.xml", "viewer", 0, 0, 0), 0);
    for (const char* answer : {"1", "-1", "-65535"}) {
        scoped_env r("STUB_VIEWER_RESULT", answer);
        EXPECT_EQ(spool_to_windows("/abs/00003.xml", "viewer", 0, 0, 0), -1) << answer;
    }
    std::string calls = log();
    EXPECT_NE(calls.find("XMLPrint " + std::string(cwd) + "/sub/00003.xml 0 0 Q1 0 0\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("XMLPrint /abs/00003.xml 2 4 Q1 3 0\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("XMLPrint c:/win/00003.xml 0 0 Q1 0 0\n"), std::string::npos) << calls;
    // Without the library the print fails.
    leafscope_reset();
    fs::remove(tmp.path() / "Util" / LEAFSCOPE_LIBRARY);
    EXPECT_EQ(spool_to_windows("/abs/00003.xml", "viewer", 0, 0, 0), -1);
}

// An empty printer name has no queue name: refused without reading "lib/printers".
TEST_F(xml_print, EmptyPrinterName) {
    fs::remove(tmp.str() + "/lib/printers");
    testing::internal::CaptureStdout();
    EXPECT_EQ(spool_to_windows("/r/00004.xml", "", 0, 0, 0), -1);
    EXPECT_EQ(spool_to_windows("/r/00004.xml", nullptr, 0, 0, 0), -1);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("No Windows printer queue name (sysname) defined - can't print"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("PRINTERS"), std::string::npos) << shown;
}

// An XML DIRECT report of a program run by tvxrun -b: printed through the viewer library when
// it is finished; removed with its stylesheet when the library answers 0, kept otherwise.
TEST(xml_print_programs, DirectXmlReport) {
    engine_root root;
    scoped_env no_dir{"REPORTDIR", nullptr};
    scoped_env net{"NETTALVEX", nullptr};
    scoped_env mode{"TVXXMLREPORTS", "spool"};
    std::string lib = root.dir() + "/../root/lib/";
    std::ofstream(lib + "printers", std::ios::binary) << printers_for(root.dir());
    std::ofstream(lib + "printcap", std::ios::binary) << fixture("printcap");
    fs::create_directories(root.dir() + "/../root/Util");
    fs::copy_file(TVX_STUB_VIEWER, root.dir() + "/../root/Util/" LEAFSCOPE_LIBRARY);
    std::string log = root.dir() + "/calls.log";
    scoped_env log_env{"STUB_VIEWER_LOG", log.c_str()};
    std::string file = root.copy_program(std::string(TVX_TEST_DATA) + "/programs/xml_direct.spl");
    ASSERT_EQ(root.compile(file), 0);
    auto xml_files = [&] {
        std::vector<std::string> found;
        for (auto& e : fs::directory_iterator(root.dir()))
            if (e.path().extension() == ".xml" || e.path().extension() == ".xsl") found.push_back(e.path().string());
        return found;
    };
    {
        scoped_env answer{"STUB_VIEWER_RESULT", "1"};  // queued only: the report stays
        run_result r = root.run("xml_direct", {});
        ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    }
    std::string calls = read_file(log);
    ASSERT_EQ(calls.rfind("setLeafScopePath ", 0), 0u) << calls;
    EXPECT_NE(calls.find(".xml 0 0 Q1 0 0\n"), std::string::npos) << calls;
    EXPECT_EQ(xml_files().size(), 2u);
    for (auto& f : xml_files()) fs::remove(f);
    {
        scoped_env answer{"STUB_VIEWER_RESULT", "0"};
        run_result r = root.run("xml_direct", {});
        ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    }
    EXPECT_TRUE(xml_files().empty());
}
