// The engine's report statements reach the real viewer library through the engine's binding:
// a 4GL program compiled by tvxcompile and run by tvxrun -b writes an XML report for the
// printer "viewer"; the library prints it through the stand-in viewer program. Run with a
// screen, a report for the screen is shown in the stand-in viewer while it grows.
#include "tests/engine/engine_run.h"
#include "tests/support/support.h"
#include "platform/registry/keystore.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

template <class F>
bool until(F f) {
    for (int i = 0; i < 6000; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string reports_data(const std::string& name) { return std::string(TVX_REPORTS_DATA) + "/" + name; }

// An install root whose Util/ holds the real viewer library beside the stand-in viewer.
struct viewer_root {
    engine_root root;
    fs::path util = fs::path(root.root()) / "Util";
    viewer_root() {
        fs::create_directories(util);
        fs::copy_file(TVX_LEAFSCOPE_LIBRARY, util / "libleafscope.so", fs::copy_options::overwrite_existing);
        fs::create_symlink(TVX_STUB_LEAFSCOPE, util / "leafscope");
        fs::create_symlink(TVX_STUB_LEAFSCOPE, util / "spoolkeeper");
    }
};

TEST(engine_reports, xml_report_printed_through_the_viewer_library) {
    viewer_root vr;
    engine_root& root = vr.root;
    const fs::path& util = vr.util;
    temp_dir user;
    scoped_env config{"XDG_CONFIG_HOME", (user.str() + "/cfg").c_str()};
    scoped_env runtime{"XDG_RUNTIME_DIR", user.str().c_str()};
    scoped_env no_dir{"REPORTDIR", nullptr};
    scoped_env net{"NETTALVEX", nullptr};
    scoped_env mode{"TVXXMLREPORTS", "spool"};
    const std::string log = user.str() + "/calls.log";
    scoped_env log_env{"STUB_LEAFSCOPE_LOG", log.c_str()};
    const std::string settings = "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTERSETTING";

    const std::string lib = root.root() + "/lib/";
    std::string printers = read_file(reports_data("printers/printers"));
    for (size_t at; (at = printers.find("@DIR@")) != std::string::npos;) printers.replace(at, 5, root.dir());
    std::ofstream(lib + "printers", std::ios::binary) << printers;
    std::ofstream(lib + "printcap", std::ios::binary) << read_file(reports_data("printers/printcap"));
    auto reports_left = [&] {
        int n = 0;
        for (auto& e : fs::directory_iterator(root.dir()))
            if (e.path().extension() == ".xml" || e.path().extension() == ".xsl") ++n;
        return n;
    };

    std::string file = root.copy_program(reports_data("programs/xml_direct.spl"));
    ASSERT_EQ(root.compile(file), 0);

    // Printed directly: a hidden viewer prints the library's copies of the report.
    ks_set(ks_root::current_user, settings, "ReportQueueFlag", "0");
    run_result r = root.run("xml_direct", {});
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    ASSERT_TRUE(until([&] { return read_file(log).find("pMode=TRUE;") != std::string::npos; })) << read_file(log);
    const std::string line = read_file(log);
    const std::string start = "\"" + util.string() + "/leafscope\" xml=";
    ASSERT_EQ(line.rfind(start, 0), 0u) << line;
    const std::string xml = line.substr(start.size(), line.find(';') - start.size());
    EXPECT_NE(read_file(xml).find("Paid"), std::string::npos) << xml;
    EXPECT_NE(line.find(";fromPage=0;toPage=0;printerName=Q1;copy=0;orien=0;pMode=TRUE;"), std::string::npos) << line;
    fs::remove(xml);
    fs::remove(xml.substr(0, xml.size() - 4) + ".xsl");
    EXPECT_EQ(reports_left(), 0);  // handed over: the engine removed its report

    // Through the print queue: the job waits there and the queue program is started.
    fs::remove(log);
    ks_delete_value(ks_root::current_user, settings, "ReportQueueFlag");
    r = root.run("xml_direct", {});
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    EXPECT_EQ(read_file(log), "spoolkeeper\n");
    EXPECT_EQ(ks_value_names(ks_root::current_user, "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTQUEUE").size(), 1u);
}

// Viewed: the engine starts the viewer on the growing report, hands over its pages and marks
// the end; the viewer sees the whole report.
TEST(engine_reports, xml_report_viewed_through_the_viewer_library) {
    viewer_root vr;
    engine_root& root = vr.root;
    temp_dir user;
    scoped_env config{"XDG_CONFIG_HOME", (user.str() + "/cfg").c_str()};
    scoped_env runtime{"XDG_RUNTIME_DIR", user.str().c_str()};
    scoped_env no_dir{"REPORTDIR", nullptr};
    scoped_env net{"NETTALVEX", nullptr};
    scoped_env mode{"TVXXMLREPORTS", "view"};
    const std::string log = user.str() + "/calls.log";
    scoped_env log_env{"STUB_LEAFSCOPE_LOG", log.c_str()};
    const std::string script = user.str() + "/keys";
    std::ofstream(script) << "";
    scoped_env keys_env{"TVXKEYSCRIPT", script.c_str()};

    std::string file = root.copy_program(reports_data("programs/xml_view.spl"));
    ASSERT_EQ(root.compile(file), 0);
    engine_root::bounded_result r = root.run_bounded("xml_view", {}, 60, false);
    ASSERT_TRUE(r.finished) << r.output;
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    ASSERT_TRUE(until([&] { return read_file(log).find("total=") != std::string::npos; })) << read_file(log);
    const std::string calls = read_file(log);
    const std::string start = "\"" + vr.util.string() + "/leafscope\" xml=";
    ASSERT_EQ(calls.rfind(start, 0), 0u) << calls;
    EXPECT_NE(calls.find(";num="), std::string::npos) << calls;
    EXPECT_NE(calls.find("\ntotal=1Y\n"), std::string::npos) << calls;
}

}  // namespace
