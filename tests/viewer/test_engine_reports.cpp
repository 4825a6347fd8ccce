// The engine's report statements reach the real viewer library through the engine's binding:
// a 4GL program compiled by tvxcompile and run by tvxrun -b writes an XML report for the
// printer "viewer"; the library prints it through the stand-in viewer program. Run with a
// screen, a report for the screen is shown in the stand-in viewer while it grows.
#include "tests/engine/engine_run.h"
#include "tests/support/support.h"
#include "platform/registry/keystore.h"
#include "viewer/common/print_queue.h"
#include "tests/support/wait_until.h"

#include <chrono>
#include <csignal>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A user of the viewer with folders of the test's own, XML reports sent as `mode` says, no
// report folder or network root, and the stand-in viewer logging its calls to calls.log.
struct viewer_user {
    explicit viewer_user(const char* mode) : xml_mode{"TVXXMLREPORTS", mode} {}
    temp_dir user;
    scoped_env config{"XDG_CONFIG_HOME", (user.str() + "/cfg").c_str()};
    scoped_env runtime{"XDG_RUNTIME_DIR", user.str().c_str()};
    scoped_env no_dir{"REPORTDIR", nullptr};
    scoped_env net{"NETTALVEX", nullptr};
    scoped_env xml_mode;
    std::string log = user.str() + "/calls.log";
    scoped_env log_env{"STUB_LEAFSCOPE_LOG", log.c_str()};
};

// Polls until f() holds; false after about a minute.
template <class F> bool until(F f) { return wait_until(f, 60); }

std::string reports_data(const std::string& name) { return std::string(TVX_REPORTS_DATA) + "/" + name; }

// The report tests' printer entries (their devices in the work folder of root) and capability
// file in the install root's lib/.
void install_report_printers(engine_root& root) {
    const std::string lib = root.root() + "/lib/";
    std::string printers = read_file(reports_data("printers/printers"));
    for (size_t at; (at = printers.find("@DIR@")) != std::string::npos;) printers.replace(at, 5, root.dir());
    std::ofstream(lib + "printers", std::ios::binary) << printers;
    std::ofstream(lib + "printcap", std::ios::binary) << read_file(reports_data("printers/printcap"));
}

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
    viewer_user vu("spool");
    const std::string& log = vu.log;
    const std::string settings = "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTERSETTING";

    install_report_printers(root);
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

// The whole road of a queued print: the engine's report for the printer "viewer" is queued by
// the real library, which starts the real queue program; that prints the job through the
// viewer named on the job's command line (a stand-in here that notes what it was given, with
// the job information file's text) and ends when the queue is empty.
TEST(engine_reports, a_queued_print_is_worked_off_by_the_queue_program) {
    engine_root root;
    const fs::path util = fs::path(root.root()) / "Util";
    fs::create_directories(util);
    fs::copy_file(TVX_LEAFSCOPE_LIBRARY, util / "libleafscope.so");
    fs::create_symlink(TVX_SPOOLKEEPER_PROGRAM, util / "spoolkeeper");
    temp_dir user;
    const std::string log = user.str() + "/printed.log";
    std::ofstream(util / "leafscope") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log
                                       << "'\ninfo=${1##*info=}\ncat \"${info%;}\" >> '" << log << "'\necho >> '" << log << "'\n";
    fs::permissions(util / "leafscope", fs::perms::owner_all);
    scoped_env config{"XDG_CONFIG_HOME", (user.str() + "/cfg").c_str()};
    scoped_env runtime{"XDG_RUNTIME_DIR", user.str().c_str()};
    scoped_env platform{"QT_QPA_PLATFORM", "offscreen"};
    scoped_env no_dir{"REPORTDIR", nullptr};
    scoped_env net{"NETTALVEX", nullptr};
    scoped_env mode{"TVXXMLREPORTS", "spool"};
    install_report_printers(root);
    ASSERT_EQ(root.compile(root.copy_program(reports_data("programs/xml_direct.spl"))), 0);

    // The engine's run ends with the queue program's: both hold its output.
    run_result r = root.run("xml_direct", {});
    ASSERT_EQ(r.status, 0) << r.output << root.error_log();
    ASSERT_TRUE(until([&] { return read_file(log).find("Title: ") != std::string::npos; })) << read_file(log);
    const std::string printed = read_file(log);
    EXPECT_EQ(printed.rfind("\"" + util.string() + "/leafscope\" xml=", 0), 0u) << printed;
    EXPECT_NE(printed.find(";pMode=TRUE;info="), std::string::npos) << printed;
    EXPECT_NE(printed.find("\nTitle: Invoices\n"), std::string::npos) << printed;
    ASSERT_TRUE(until([] {
        named_mutex presence(queue_presence_name);
        return presence.lock(0) == nm_wait::obtained;
    }));
    EXPECT_TRUE(ks_value_names(ks_root::current_user, "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTQUEUE").empty());
}

// Viewed: the engine starts the viewer on the growing report, hands over its pages and marks
// the end; the viewer sees the whole report.
TEST(engine_reports, xml_report_viewed_through_the_viewer_library) {
    viewer_root vr;
    engine_root& root = vr.root;
    viewer_user vu("view");
    const temp_dir& user = vu.user;
    const std::string& log = vu.log;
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

// The demonstration application's sales report, run from its menu by the real engine in its
// view mode, opens in the real viewer program, which is started through the real library; the
// page count that the viewer's window reports (its status record) equals the report's own.
TEST(engine_reports, the_demo_report_opens_in_the_viewer_with_the_reports_page_count) {
    temp_dir dir;
    const std::string source = fs::path(TVX_EXAMPLES).parent_path().string();
    const std::string build = fs::path(TVX_TREE).parent_path().string();
    const std::string work = dir.str() + "/demo", app = work + "/app", root = work + "/root";
    std::string out;
    ASSERT_EQ(run_command("cd '" + source + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TVXDBENGINE -u TVXDATABASE TVXDEMODIR='" +
                              work + "' sh scripts/demo '" + build + "' --no-display",
                          &out),
              0)
        << out;
    // The demonstration's own run had no viewer: its report is a plain file. This run has one.
    for (const auto& e : fs::directory_iterator(app))
        if (e.path().extension() == ".xml" || e.path().extension() == ".xsl") fs::remove(e.path());
    fs::create_directory_symlink(std::string(TVX_TREE) + "/Util", root + "/Util");
    fs::create_directories(dir.path() / "run");
    const std::string log = dir.str() + "/viewer.log";
    // The engine's output goes to a file: the viewer it starts inherits it and outlives it.
    int status = run_command("cd '" + app + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u TVXXMLREPORTS TALVEX='" + root +
                                 "' TVXDATABASE=@orders TVXDICT=dict/orders_ TVXPATH= TVXKEYSCRIPT='" + source +
                                 "/examples/orders/report.keys' TVXVIEWERLOG='" + log + "' HOME='" + dir.str() +
                                 "' XDG_RUNTIME_DIR='" + dir.str() + "/run' XDG_CONFIG_HOME='" + dir.str() +
                                 "/cfg' QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS='--disable-gpu "
                                 "--disable-gpu-compositing' timeout -k 10 120 '" + root + "/bin/tvxrun' orders > '" +
                                 dir.str() + "/engine.out' 2>&1",
                             &out);
    ASSERT_EQ(status, 0) << read_file(dir.str() + "/engine.out");

    // The viewer says Done once the engine has marked the report complete; its page pane then
    // holds the final count.
    ASSERT_TRUE(until([&] { return read_file(log).find("\nstatus 0 Done\n") != std::string::npos; }))
        << read_file(log) << read_file(dir.str() + "/engine.out");
    const std::string record = read_file(log);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(record, m, std::regex("^pid ([0-9]+)\n"))) << record;
    const pid_t viewer = static_cast<pid_t>(std::stol(m[1]));
    int shown = -1;
    const std::regex pane("status 3 Page: [0-9]+ of ([0-9]+)\n");
    for (auto it = std::sregex_iterator(record.begin(), record.end(), pane); it != std::sregex_iterator(); ++it)
        shown = std::stoi((*it)[1]);
    // the page on display, made in the viewer's work folder from the engine's report
    bool first_page = false;
    for (const auto& e : fs::recursive_directory_iterator(dir.path() / "run"))
        if (e.path().filename().string().find("html.html") != std::string::npos &&
            read_file(e.path().string()).find("Ada Lovelace") != std::string::npos)
            first_page = true;
    ::kill(viewer, SIGTERM);
    EXPECT_TRUE(until([&] { return ::kill(viewer, 0) != 0; }));
    EXPECT_TRUE(first_page);

    std::string report;
    for (const auto& e : fs::directory_iterator(app))
        if (e.path().extension() == ".xml") report = read_file(e.path().string());
    ASSERT_TRUE(std::regex_search(report, m, std::regex("<page_count>0*([0-9]+)</page_count>"))) << report;
    const int pages = std::stoi(m[1]);
    EXPECT_GT(pages, 0);
    EXPECT_EQ(shown, pages) << record;
}

}  // namespace
