// The viewer library loaded as the engine side loads it (dlopen of the built libleafscope.so),
// all nine exports driven against the stand-in viewer program, which records its argument
// text and plays the viewer's side of the channel in its own process.
#include "platform/registry/keystore.h"
#include "viewer/common/channel.h"
#include "viewer/common/image_cache.h"
#include "viewer/common/print_queue.h"
#include "tests/support/support.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The signatures must agree with the library's own by hand: dlsym returns bare addresses, so the
// compiler cannot notice a difference.
struct exports {
    void (*set_path)(const char*, int);
    int (*start)(const char*, int);
    int (*set_pages)(const char*, int, int);
    int (*end)(const char*);
    int (*send_pages)(const char*, const char*, int, int);
    int (*get_request)(const char*, char*, int);
    void (*show_window)(const char*);
    int (*print)(const char*, int, int, const char*, int, int);
    int (*spool)(const char*, const char*, int, int, const char*, int, int, char*);
    void (*set_sink)(void (*)(const char*, const char*));
};

// Global because the sink is a plain function pointer, which leaves a lambda no way to capture the
// fixture.
std::vector<std::string> boxes;

// Polls until f() holds; false after about a minute.
template <class F> bool until(F f) { return wait_until(f, 60); }

// Gives each test its own key store, runtime folder, viewer folder and report, then loads the
// library and binds its functions. The environment guards are members, so they are in place before
// SetUp loads the library and are undone only after TearDown has closed it.
class viewer_library : public ::testing::Test {
protected:
    temp_dir dir;
    scoped_env config{"XDG_CONFIG_HOME", (dir.str() + "/cfg").c_str()};
    scoped_env runtime{"XDG_RUNTIME_DIR", dir.str().c_str()};
    std::string log_path = dir.str() + "/calls.log";
    scoped_env log_env{"STUB_LEAFSCOPE_LOG", log_path.c_str()};
    // setLeafScopePath writes these two into the environment of the test process. The guards start
    // each test without them and put the old state back afterwards.
    scoped_env path_env{"leafscopepath", nullptr}, mode_env{"xmltvxclientmode", nullptr};
    scoped_env wait_env{"TVXVIEWERWAIT", nullptr}, hang_env{"STUB_LEAFSCOPE_HANG", nullptr};
    scoped_env error_env{"STUB_LEAFSCOPE_SPOOL_ERROR", nullptr}, deleted_env{"STUB_LEAFSCOPE_DELETED", nullptr};
    std::string viewer = dir.str() + "/Util";
    std::string report;
    void* library = nullptr;
    exports x{};

    void SetUp() override {
        ks_set_root_dir(ks_root::current_user, "");
        fs::create_directories(viewer);
        fs::create_symlink(TVX_STUB_LEAFSCOPE, viewer + "/leafscope");
        fs::create_symlink(TVX_STUB_LEAFSCOPE, viewer + "/spoolkeeper");
        dir.write("Util/open.gif", std::string(3000, 'o'));
        dir.write("Util/close.gif", "GIF89a");
        fs::create_directories(dir.path() / "r");
        // The report and its stylesheet end their lines with a bare newline, so the \r\n expected
        // in the copies shows that the library rewrites line ends.
        report = dir.write("r/sales.xml", "<report/>\n");
        dir.write("r/sales.xsl", "<xsl:stylesheet/>\n");
        // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test, and
        // RTLD_LOCAL keeps the library's names out of the test program's lookups.
        library = dlopen(TVX_LEAFSCOPE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        // The type of the slot supplies the cast, so a new export needs only a field in the struct
        // and a line here.
        auto bind = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
            ASSERT_NE(slot, nullptr) << name;
        };
        bind(x.set_path, "setLeafScopePath");
        bind(x.start, "startLeafScope");
        bind(x.set_pages, "setLeafScopePages");
        bind(x.end, "endLeafScope");
        bind(x.send_pages, "sendXMLPages");
        bind(x.get_request, "getXMLRequest");
        bind(x.show_window, "showXMLWindow");
        bind(x.print, "xmlPrint");
        bind(x.spool, "xmlSpool");
        bind(x.set_sink, "leafscope_set_message_sink");
        boxes.clear();
        x.set_sink([](const char* caption, const char* text) { boxes.push_back(std::string(caption) + "|" + text); });
    }
    // Runs even when SetUp has failed, hence the check. The sink is taken out before dlclose
    // because the library may stay loaded and would keep the pointer for the next test.
    void TearDown() override {
        if (library) {
            x.set_sink(nullptr);
            dlclose(library);
        }
    }
    std::string log() const { return read_file(log_path); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    std::string channel_value(const char* name) {
        std::string v;
        return ks_get(ks_root::current_user, channel_key("sales"), name, v) ? v : "<none>";
    }
    std::string prefix() const { return "\"" + viewer + "/leafscope\" "; }
};

TEST_F(viewer_library, view_is_started_fed_and_ended) {
    // The closing slash is dropped before the path is stored, and a second argument of 0 gives the
    // mode FALSE.
    x.set_path((viewer + "/").c_str(), 0);
    EXPECT_STREQ(getenv("leafscopepath"), viewer.c_str());
    EXPECT_STREQ(getenv("xmltvxclientmode"), "FALSE");
    // With pages present at the start, the stylesheet copy carries the process number of the
    // caller. In client mode, tested below, the name has no number.
    const std::string copy = dir.str() + "/r/salesxsl" + std::to_string(getpid()) + ".xsl";
    ASSERT_EQ(x.start(report.c_str(), 3), 0);
    EXPECT_EQ(read_file(copy), "<xsl:stylesheet/>\r\n");
    EXPECT_EQ(x.set_pages(report.c_str(), 5, 1), 0);
    EXPECT_EQ(channel_value("TOTALPAGE"), "5");
    x.show_window(report.c_str());
    EXPECT_EQ(x.end(report.c_str()), 0);
    // The viewer may end between the two calls, so both outcomes are allowed: either it is still
    // there and the call succeeds, or its key has gone.
    EXPECT_EQ(x.end(report.c_str()) == 0 || channel_value("TOTALPAGE") == "<none>", true);
    // The log is written by another process, so it has to be polled. The Y follows the count once
    // endLeafScope has marked the report complete.
    ASSERT_TRUE(until([&] { return logged("total=5Y"); })) << log();
    // The result turns to -1 when the viewer has gone, and only then can the key and the whole log
    // be checked without a race.
    EXPECT_TRUE(until([&] { return x.end(report.c_str()) == -1; }));
    EXPECT_EQ(channel_value("TOTALPAGE"), "<none>");  // the key went with the viewer
    EXPECT_EQ(log(), prefix() + "xml=" + report + ";xsl=" + copy + ";num=3;mode=FALSE;\ntotal=5Y\nshowwindow\n");
    EXPECT_TRUE(boxes.empty());
    // The images are mapped to the viewer folder and served whole.
    std::string bytes;
    // Nothing in this test fills the image cache, so a served image proves that the library made
    // the mapping.
    ASSERT_TRUE(serve_cached_image(std::string(image_base_address) + "open.gif", bytes));
    EXPECT_EQ(bytes.size(), 3000u);
}

TEST_F(viewer_library, client_mode_answers_page_requests_and_searches) {
    x.set_path(viewer.c_str(), 1);
    EXPECT_STREQ(getenv("xmltvxclientmode"), "TRUE");
    ASSERT_EQ(x.start(report.c_str(), 0), 0);
    EXPECT_FALSE(fs::exists(dir.str() + "/r/salesxsl.xsl"));  // no pages yet: no copy
    int request = 0;
    // The request comes from the viewer's process at its own time, and setLeafScopePages returns 0
    // until there is one.
    ASSERT_TRUE(until([&] { return (request = x.set_pages(report.c_str(), 2, 1)) != 0; }));
    // The first page is in the upper 16 bits and the last in the lower: pages 1 to 2 give 65538.
    EXPECT_EQ(request, 1 * 65536 + 2);
    // The copy left out at the start is made once pages are reported.
    EXPECT_EQ(read_file(dir.str() + "/r/salesxsl.xsl"), "<xsl:stylesheet/>\r\n");
    EXPECT_EQ(x.send_pages(report.c_str(), "/tmp/pages.xml", 1, 2), 0);
    int end = 0;
    // The value -65536 means that nothing has been asked yet. -65534 says that a request text is
    // waiting, which getXMLRequest then fetches.
    ASSERT_TRUE(until([&] { return (end = x.end(report.c_str())) != -65536; }));
    EXPECT_EQ(end, -65534);
    char buf[8];
    // A buffer that is too small is refused without using up the request, so the next call, with
    // room for the closing zero, still gets it.
    EXPECT_EQ(x.get_request(report.c_str(), buf, 5), -1);  // "total" and its zero need 6
    EXPECT_EQ(x.get_request(report.c_str(), buf, 6), 0);
    EXPECT_STREQ(buf, "total");
    EXPECT_EQ(x.get_request(report.c_str(), nullptr, 6), -1);
    ASSERT_TRUE(until([&] { return logged("total=2Y"); })) << log();
    EXPECT_TRUE(until([&] { return x.end(report.c_str()) == -1; }));
    // With the viewer gone there is nobody to take the pages, and the call is refused.
    EXPECT_EQ(x.send_pages(report.c_str(), "p", 1, 1), -1);
    EXPECT_EQ(log(), prefix() + "xml=" + report + ";xsl=" + dir.str() + "/r/salesxsl.xsl;num=0;mode=TRUE;\n" +
                         "response=FLAG=SEND;TMPFILE=/tmp/pages.xml;FROMPAGE=1;TOPAGE=2;\ntotal=2Y\n");
}

TEST_F(viewer_library, viewer_that_deleted_its_report) {
    scoped_env deleted{"STUB_LEAFSCOPE_DELETED", "1"};
    x.set_path(viewer.c_str(), 0);
    ASSERT_EQ(x.start(report.c_str(), 1), 0);
    EXPECT_EQ(x.end(report.c_str()), 0);
    // A viewer that reports its files as deleted ends with -65535 where an ordinary end gives -1,
    // so the caller can tell the two apart. The answer arrives from the other process and is
    // polled for.
    EXPECT_TRUE(until([&] { return x.end(report.c_str()) == -65535; }));
}

TEST_F(viewer_library, failures_show_boxes_through_the_sink) {
    x.set_path(viewer.c_str(), 0);
    EXPECT_EQ(x.start("", 1), -1);
    EXPECT_EQ(x.start(report.c_str(), -1), -1);
    EXPECT_EQ(x.print(nullptr, 1, 1, "", 1, 1), -1);
    // This call and the next fail without a box: the list below has only four entries, from the
    // three starts and the print.
    EXPECT_EQ(x.set_pages("", 1, 0), -1);
    EXPECT_EQ(x.end(report.c_str()), -1);  // never started
    fs::remove(dir.path() / "r" / "sales.xsl");
    EXPECT_EQ(x.start(report.c_str(), 1), -1);
    // The start that failed on the missing stylesheet leaves no channel key behind.
    EXPECT_EQ(channel_value("RequestFlag"), "<none>");
    const std::string caption = "TALVEX Report Viewer(dll)|";
    EXPECT_EQ(boxes, (std::vector<std::string>{caption + "Can't find xml file.", caption + "Invalid page count.",
                                               caption + "Can't find xml file.",
                                               caption + "Can't open " + dir.str() + "/r/sales.xsl to read."}));
    EXPECT_EQ(log(), "");
}

TEST_F(viewer_library, print_direct_and_through_the_queue) {
    x.set_path(viewer.c_str(), 0);
    // A flag of "0" sends prints straight to a viewer. Without the value, as further down, they go
    // through the queue.
    ks_set(ks_root::current_user, "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTERSETTING", "ReportQueueFlag", "0");
    ASSERT_EQ(x.print(report.c_str(), 1, 2, "*", 2, 3), 0);
    // pMode is the last pair of the line, so once it is there the pairs before it can be read.
    ASSERT_TRUE(until([&] { return logged("pMode=TRUE;"); }));
    std::string line = log();
    const std::string stem = dir.str() + "/r/sales";
    ASSERT_EQ(line.compare(0, prefix().size() + 4 + stem.size(), prefix() + "xml=" + stem), 0) << line;
    // The copy: the print counter's number and a six-character tag after the base.
    std::string xml = line.substr(prefix().size() + 4, line.find(';') - prefix().size() - 4);
    // (the counter has one to three digits; the tag may begin with digits too)
    const size_t middle = xml.size() - stem.size() - 4;
    EXPECT_TRUE(middle >= 1 + 6 && middle <= 3 + 6) << xml;
    EXPECT_TRUE(isdigit(static_cast<unsigned char>(xml[stem.size()]))) << xml;
    EXPECT_EQ(xml.substr(xml.size() - 4), ".xml");
    EXPECT_EQ(read_file(xml), "<report/>\r\n");
    const std::string xsl = xml.substr(0, xml.size() - 4) + ".xsl";
    EXPECT_EQ(read_file(xsl), "<xsl:stylesheet/>\r\n");
    EXPECT_EQ(line, prefix() + "xml=" + xml + ";xsl=" + xsl +
                        ";fromPage=1;toPage=2;printerName=DEFAULTPRINTER;copy=2;orien=0;pMode=TRUE;\n");

    // Queued: the job waits in the queue and the queue program is started.
    ks_delete_value(ks_root::current_user, "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTERSETTING", "ReportQueueFlag");
    ASSERT_EQ(x.print(report.c_str(), 0, 0, "Laser", 1, 2), 0);
    ASSERT_TRUE(until([&] { return logged("spoolkeeper\n"); }));
    auto jobs = ks_value_names(ks_root::current_user, queue_key);
    // Exactly one job, since the direct print before it left nothing in the queue. The job's value
    // is the viewer's command line, to be run later.
    ASSERT_EQ(jobs.size(), 1u);
    std::string job;
    ks_get(ks_root::current_user, queue_key, jobs[0], job);
    EXPECT_NE(job.find("xml=" + dir.str() + "/r/sales"), std::string::npos) << job;
    EXPECT_NE(job.find(";printerName=Laser;copy=1;orien=2;pMode=TRUE;"), std::string::npos) << job;
}

// The counter runs 0 to 100 and round again: the call 101 calls after another uses its number.
// (It belongs to the loaded library, which may stay loaded from an earlier test.)
TEST_F(viewer_library, print_counter_wraps_after_one_hundred) {
    x.set_path(viewer.c_str(), 0);
    ks_set(ks_root::current_user, "Software\\TALVEX\\LEAFSCOPEINIT\\PRINTERSETTING", "ReportQueueFlag", "0");
    auto counter_of_print = [&] {
        // The old log is removed so that the line found belongs to this print and not to the one
        // before.
        fs::remove(log_path);
        EXPECT_EQ(x.print(report.c_str(), 1, 1, "P", 1, 1), 0);
        EXPECT_TRUE(until([&] { return logged("pMode=TRUE;"); }));
        const std::string stem = "xml=" + dir.str() + "/r/sales", line = log();
        size_t at = line.find(stem) + stem.size();
        // For "sales7abcdef.xml" the text from the base name to the semicolon has 11 characters.
        // Taking off the 6 of the tag and the 4 of the ending leaves "7".
        return line.substr(at, line.find(';', at) - at - 6 - 4);  // the counter before tag and ".xml"
    };
    const std::string first = counter_of_print();
    // An empty name moves the counter on without starting a viewer. The first print and these 100
    // calls make 101 steps, one full round, so the next print has the first number again.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(x.print("", 1, 1, "", 1, 1), -1);  // counted, then refused
    EXPECT_EQ(counter_of_print(), first);
    const std::string next = counter_of_print();
    // After 100 comes 0, otherwise the number goes up by one, whatever number earlier tests had
    // left.
    EXPECT_EQ(next, first == "100" ? "0" : std::to_string(std::stoi(first) + 1));
}

TEST_F(viewer_library, spool_reports_the_viewers_error_line) {
    char error[1001] = "stale";
    // An error file from an earlier run must not be taken for this run's result, so a good run has
    // to return an empty message and leave no such file.
    dir.write("r/spoolerr.err", "left from an earlier run\n");
    // The viewer's folder is passed in, so no setLeafScopePath is needed. The call returns only
    // after the viewer has ended, which is why the log is compared below without polling.
    EXPECT_EQ(x.spool(viewer.c_str(), report.c_str(), 1, 2, "", 1, 1, error), 0);
    EXPECT_STREQ(error, "");
    EXPECT_FALSE(fs::exists(dir.path() / "r" / "spoolerr.err"));
    EXPECT_EQ(read_file(dir.str() + "/r/salesxsl.xsl"), "<xsl:stylesheet/>\r\n");
    EXPECT_EQ(log(), prefix() + "xml=" + report + ";xsl=" + dir.str() +
                         "/r/salesxsl.xsl;fromPage=1;toPage=2;printerName=DEFAULTPRINTER;copy=1;orien=1;flag=spool;\n");
    scoped_env fail{"STUB_LEAFSCOPE_SPOOL_ERROR", "Printer is offline."};
    EXPECT_EQ(x.spool(viewer.c_str(), report.c_str(), 1, 2, "", 1, 1, error), -1);
    // The text comes from the error file that the viewer writes beside the report, with its
    // newline kept, and the file is removed once read.
    EXPECT_STREQ(error, "Printer is offline.\n");
    EXPECT_FALSE(fs::exists(dir.path() / "r" / "spoolerr.err"));
    EXPECT_EQ(x.spool(viewer.c_str(), "", 1, 2, "", 1, 1, error), -1);
    EXPECT_STREQ(error, "Can't find xml file.");
    EXPECT_EQ(x.spool(viewer.c_str(), report.c_str(), 1, 2, "", 1, 1, nullptr), -1);
}

// A report named without a folder: the library and the viewer both use the current folder, so
// a failed spool is reported as a failure.
TEST_F(viewer_library, spool_of_a_report_in_the_current_folder) {
    // Puts the old folder back however the test ends, before the fixture removes the temporary
    // folder. It has to be made before the change below, as it notes the current folder when
    // built.
    struct cwd_guard {
        fs::path old = fs::current_path();
        ~cwd_guard() { fs::current_path(old); }
    } guard;
    fs::current_path(dir.path() / "r");
    scoped_env fail{"STUB_LEAFSCOPE_SPOOL_ERROR", "Printer is offline."};
    char error[1001];
    EXPECT_EQ(x.spool(viewer.c_str(), "sales.xml", 1, 1, "", 1, 1, error), -1);
    EXPECT_STREQ(error, "Printer is offline.\n");
    EXPECT_FALSE(fs::exists(dir.path() / "r" / "spoolerr.err"));
}

// A viewer that never ends is waited for only as long as the site setting allows, then ended.
TEST_F(viewer_library, spool_wait_is_bounded) {
    scoped_env wait{"TVXVIEWERWAIT", "1"};
    scoped_env hang{"STUB_LEAFSCOPE_HANG", "1"};
    char error[1001];
    EXPECT_EQ(x.spool(viewer.c_str(), report.c_str(), 1, 1, "", 1, 1, error), -1);
    // The message names the limit taken from the setting, which shows that the wait ran out and
    // that no error file was read.
    EXPECT_STREQ(error, "The report viewer did not finish printing within 1 seconds and was stopped.");
}

}  // namespace
