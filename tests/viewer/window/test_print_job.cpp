// Printing from the viewer: the hidden print run of the real program on the queues of a private
// print scheduler (a page range in two copies, the split into page-group files, the run that
// its information file's removal cancels, the bounded wait for another run's print mutex),
// and raw documents reaching a queue's device unchanged.
#include "platform/process/spawn.h"
#include "platform/registry/keystore.h"
#include "shell/viewer/leafscope/startup.h"
#include "shell/viewer/print_job.h"
#include "shell/viewer/print_sheet.h"
#include "shell/viewer/viewer_window.h"
#include "viewer/common/channel.h"
#include "tests/support/cups_server.h"
#include "tests/support/shell_command.h"
#include "tests/viewer/engine_side.h"
#include "tests/viewer/window/viewer_program.h"
#include "tests/viewer/window/window_fixture.h"
#include "tests/support/support.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/named_mutex.h"
#include "viewer/common/util.h"
#include "viewer/program/port_print.h"
#include "viewer/program/print_env.h"
#include "viewer/program/print_monitor.h"
#include "platform/printq/printq.h"
#include "viewer/program/print_preview.h"
#include "viewer/program/print_run.h"
#include "viewer/program/services.h"
#include "viewer/program/print_setting.h"
#include "viewer/program/run_state.h"

#include <QImage>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs a command and gives its standard output.
std::string run(const std::string& command) { return run_shell(command).output; }

// True when the text holds the heading of page n of a long_report.
bool has_page(const std::string& text, int n) {
    const std::string want = "Long list page " + std::to_string(n);
    for (size_t at = text.find(want); at != std::string::npos; at = text.find(want, at + 1))
        if (!std::isdigit(static_cast<unsigned char>(text[at + want.size()]))) return true;
    return false;
}

int dark_pixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
}

int pdf_pages(const std::string& pdf) {
    std::string info = run("pdfinfo '" + pdf + "' 2>/dev/null");
    size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// A report of `pages` pages in the layout of the stock fixture, each page `lines` lines long.
std::string long_report(int pages, int lines) {
    std::string x = "<?xml version=\"1.0\"?>\n<report>\n<report_info>\n<page_count>" + std::to_string(pages) +
                    "</page_count>\n<title>Long list</title>\n<length>60</length>\n<width>40</width>\n"
                    "<real_length>0060</real_length>\n<real_width>0038</real_width>\n"
                    "<style_sheet_type>basic</style_sheet_type>\n</report_info>\n";
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) x += "<page/>";
        x += "<page_header>\n<line><text>Long list page " + std::to_string(p) + "</text></line>\n</page_header>\n<detail>\n";
        for (int l = 0; l < lines; ++l) x += "<line><text>Item " + std::to_string(p * 1000 + l) + "   some text to fill the line</text></line>\n";
        x += "</detail>\n";
    }
    return x + "</report>\n";
}

// That report and the stock fixture's stylesheet, written as reports/long.xml and .xsl of d.
struct long_files {
    std::string xml, xsl;
};
long_files write_long_report(const temp_dir& d, int pages, int lines) {
    return {d.write("reports/long.xml", long_report(pages, lines)),
            d.write("reports/long.xsl", pages_text("stock.xsl"))};
}

// A private scheduler with a raw queue "raw" (its device file takes each job's bytes) and a
// PDF queue "pdf" whose one filter keeps every job's document as "<jobs>/job-<id>.pdf".
class print_system {
public:
    print_system() {
        try {
            server_ = std::make_unique<cups_server>(std::vector<std::string>{"raw"});
        } catch (const std::exception& e) {
            reason_ = e.what();
            return;
        }
        char tmpl[] = "/tmp/tvxprintjobsXXXXXX";
        if (!::mkdtemp(tmpl)) return;
        jobs_ = tmpl;
        ::chmod(jobs_.c_str(), 0777);  // the filter runs as the scheduler's own user
        // the filter lives in a folder of its own that only its owner may change
        char ftmpl[] = "/tmp/tvxprintfilterXXXXXX";
        if (!::mkdtemp(ftmpl)) return;
        filter_dir_ = ftmpl;
        ::chmod(filter_dir_.c_str(), 0755);
        const std::string filter = filter_dir_ + "/keep_job";
        std::ofstream(filter) << "#!/bin/sh\nif [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > " << jobs_
                              << "/job-$1.pdf\nchmod 0644 " << jobs_ << "/job-$1.pdf\nexit 0\n";
        ::chmod(filter.c_str(), 0755);
        const std::string ppd = filter_dir_ + "/pdf.ppd";
        std::ofstream(ppd) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                              "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"KEEPPDF.PPD\"\n"
                              "*Manufacturer: \"Test\"\n*Product: \"(Keep PDF)\"\n*ModelName: \"Keep PDF\"\n"
                              "*ShortNickName: \"Keep PDF\"\n*NickName: \"Keep PDF\"\n"
                              "*cupsFilter: \"application/pdf 0 " << filter << "\"\n"
                              "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"\"\n"
                              "*CloseUI: *PageSize\n*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
                              "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";
        const std::string out = run("lpadmin -h '" + server_->socket() + "' -p pdf -v file:///dev/null -P '" + ppd +
                                    "' -E 2>&1; echo rc=$?");
        ok_ = out.find("rc=0") != std::string::npos;
        if (!ok_) reason_ = out;
    }
    ~print_system() {
        server_.reset();
        std::error_code ec;
        if (!jobs_.empty()) fs::remove_all(jobs_, ec);
        if (!filter_dir_.empty()) fs::remove_all(filter_dir_, ec);
    }
    bool ok() const { return ok_; }
    const std::string& reason() const { return reason_; }
    cups_server& server() { return *server_; }
    // The kept documents of the PDF queue, oldest first.
    std::vector<std::string> jobs() const {
        std::vector<std::pair<int, std::string>> found;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(jobs_, ec)) {
            std::string n = e.path().filename().string();
            if (n.rfind("job-", 0) == 0) found.emplace_back(std::atoi(n.c_str() + 4), e.path().string());
        }
        std::sort(found.begin(), found.end());
        std::vector<std::string> paths;
        for (auto& f : found) paths.push_back(f.second);
        return paths;
    }

private:
    std::unique_ptr<cups_server> server_;
    std::string jobs_, filter_dir_, reason_;
    bool ok_ = false;
};

print_system* shared_print_system() {
    static std::unique_ptr<print_system> sys;
    if (!sys && !cupsd_program().empty()) {
        sys = std::make_unique<print_system>();
        // The print library keeps the scheduler it first reached: this program reaches only this one.
        if (sys->ok()) ::setenv("CUPS_SERVER", sys->server().socket().c_str(), 1);
    }
    return sys.get();
}

// Sets `target` (a pointer, or its declaration) to the shared print system: the test is skipped
// without cupsd and fails when the print system did not start.
#define NEED_PRINT_SYSTEM(target)                                                              \
    target = shared_print_system();                                                            \
    if (!shared_print_system()) GTEST_SKIP() << "cupsd is not installed";                      \
    ASSERT_TRUE(shared_print_system()->ok()) << shared_print_system()->reason()

// The folders of one print run and the real program started on them as a hidden viewer.
class print_run : public ::testing::Test {
protected:
    void SetUp() override {
        if (!real_engine) GTEST_SKIP() << "the web engine under the sanitizer";
        NEED_PRINT_SYSTEM(sys);
        fs::create_directories(d.path() / "reports");
        fs::create_directories(d.path() / "run");
        fs::create_directories(d.path() / "cfg");
        before = sys->jobs().size();
    }
    // The jobs the PDF queue kept since the test began.
    std::vector<std::string> new_jobs() const {
        auto all = sys->jobs();
        return std::vector<std::string>(all.begin() + std::min(before, all.size()), all.end());
    }
    std::vector<std::string> env() const {
        return viewer_program_env(d.str(), {"CUPS_SERVER=" + sys->server().socket(), "TVXVIEWERWAIT=2"});
    }
    pid_t start(const std::string& cmdline) { return start_viewer_program(cmdline_argument_text(cmdline), env()); }
    // Waits for the program to end (at most about four minutes): its exit code, -1 when it
    // had to be stopped.
    int finish(pid_t pid, const std::function<void()>& meanwhile = nullptr) {
        int code = 0;
        for (int i = 0; i < 2400; ++i) {
            if (proc_wait(pid, 100, &code) == 1) return code;
            if (meanwhile) meanwhile();
        }
        ::kill(pid, SIGKILL);
        proc_wait(pid, -1, &code);
        return -1;
    }
    std::string print_line(const std::string& xml, const std::string& xsl, int from, int to, int copies,
                           const std::string& extra = "", const std::string& printer = "pdf") {
        const std::string folder = fs::path(TVX_LEAFSCOPE_PROGRAM).parent_path().string();
        return cmdline_print(folder, xml, xsl, from, to, printer, copies, 1) + extra;
    }

    print_system* sys = nullptr;
    temp_dir d;
    size_t before = 0;
};

std::vector<std::string> preview_boxes;
int record_preview_box(const std::string& text, const std::string&, int) {
    preview_boxes.push_back(text);
    return 1;
}

}  // namespace

TEST_F(print_run, a_page_range_in_two_copies_prints_the_range_twice) {
    const auto [xml, xsl] = write_long_report(d, 4, 10);
    const std::string default_before = run("lpstat -h '" + sys->server().socket() + "' -d");
    pid_t pid = start(print_line(xml, xsl, 2, 3, 2));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(finish(pid), 0);
    // the job printed on its own printer: the default printer is what it was
    EXPECT_EQ(run("lpstat -h '" + sys->server().socket() + "' -d"), default_before);
    ASSERT_TRUE(sys->server().idle());
    auto jobs = new_jobs();
    ASSERT_EQ(jobs.size(), 2u);  // one print per copy
    int pages = 0;
    for (auto& j : jobs) pages += pdf_pages(j);
    EXPECT_EQ(pages, 2 * 2);
    // Each copy's first page shows the report's page 2 in the same way.
    std::vector<QImage> images;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::string image = d.str() + "/copy" + std::to_string(i);
        run("pdftoppm -f 1 -l 1 -r 40 -png -singlefile '" + jobs[i] + "' '" + image + "'");
        images.emplace_back(QString::fromStdString(image + ".png"));
    }
    ASSERT_FALSE(images[0].isNull());
    EXPECT_GT(dark_pixels(images[0]), 50);
    EXPECT_EQ(images[0], images[1]);
    // the run deletes its report copy when it ends
    EXPECT_FALSE(fs::exists(xml));
}

// Page option 1 on a report whose print html is over 10240 bytes: the html is split into files
// of the pages per job, each printed in turn.
TEST_F(print_run, the_split_option_prints_every_file) {
    scoped_env cfg{"XDG_CONFIG_HOME", (d.str() + "/cfg").c_str()};
    set_page_option(1);
    set_pages_per_job(3);
    const auto [xml, xsl] = write_long_report(d, 8, 30);
    ASSERT_GT(fs::file_size(xml), 10240u);
    pid_t pid = start(print_line(xml, xsl, 1, 8, 1));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(finish(pid), 0);
    ASSERT_TRUE(sys->server().idle());
    auto jobs = new_jobs();
    ASSERT_EQ(jobs.size(), 3u);  // pages 1-3, 4-6 and 7-8
    std::vector<int> pages;
    for (auto& j : jobs) pages.push_back(pdf_pages(j));
    EXPECT_EQ(pages, (std::vector<int>{3, 3, 2}));
}

// Page option 2: each page group is printed into the user's port file and its bytes go to the
// target printer as a raw document of their own.
TEST_F(print_run, the_port_option_sends_each_group_raw_to_the_printer) {
    scoped_env cfg{"XDG_CONFIG_HOME", (d.str() + "/cfg").c_str()};
    set_page_option(2);
    set_pages_per_job(4);
    const auto [xml, xsl] = write_long_report(d, 8, 30);
    const int ended = sys->server().ended_jobs("raw");
    sys->server().clear("raw");
    pid_t pid = start(print_line(xml, xsl, 1, 8, 1, "", "raw"));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(finish(pid), 0);
    ASSERT_TRUE(sys->server().idle());
    EXPECT_EQ(sys->server().ended_jobs("raw") - ended, 2);  // pages 1-4 and 5-8
    const std::string device = d.str() + "/device.pdf";
    fs::copy_file(sys->server().device("raw"), device);
    EXPECT_EQ(pdf_pages(device), 4);  // the device holds the last group as it was printed
    EXPECT_TRUE(new_jobs().empty());
    for (auto& e : fs::recursive_directory_iterator(d.path() / "run"))
        EXPECT_EQ(e.path().filename().string().find("largePt"), std::string::npos) << e.path();
}

// The print queue cancels a job by deleting its information file: the run stops printing at its
// next step instead of printing every copy.
TEST_F(print_run, removing_the_information_file_ends_the_job) {
    const std::string xml = d.write("reports/stock.xml", pages_text("stock.xml"));
    const std::string xsl = d.write("reports/stock.xsl", pages_text("stock.xsl"));
    const std::string info = d.write("reports/stock.info", "Title: Stock list");
    pid_t pid = start(print_line(xml, xsl, 1, 1, 20, "info=" + info + ";"));
    ASSERT_GT(pid, 0);
    // the first copy reaches the queue, then the job is cancelled
    int code = finish(pid, [&] {
        if (fs::exists(info) && !new_jobs().empty()) fs::remove(info);
    });
    EXPECT_EQ(code, 1);
    ASSERT_TRUE(sys->server().idle());
    const size_t printed = new_jobs().size();
    EXPECT_GE(printed, 1u);
    EXPECT_LE(printed, 2u);  // a print already handed over when the file went may still arrive
}

// A run waits for another run's print mutex at most TVXVIEWERWAIT seconds, then gives up with
// its message (in a spool run: in the report folder's error file) and prints nothing.
TEST_F(print_run, the_wait_for_another_print_run_is_bounded) {
    scoped_env runtime{"XDG_RUNTIME_DIR", (d.str() + "/run").c_str()};
    named_mutex other(print_mutex_name);
    ASSERT_EQ(other.lock(0), nm_wait::obtained);
    const std::string xml = d.write("reports/stock.xml", pages_text("stock.xml"));
    const std::string xsl = d.write("reports/stock.xsl", pages_text("stock.xsl"));
    const std::string folder = fs::path(TVX_LEAFSCOPE_PROGRAM).parent_path().string();
    pid_t pid = start(cmdline_spool(folder, xml, xsl, 1, 4, "pdf", 1, 1));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(finish(pid), 1);
    EXPECT_NE(read_file(d.str() + "/reports/spoolerr.err").find("This report is not printed."), std::string::npos);
    EXPECT_TRUE(new_jobs().empty());
    other.unlock();
}

// With the printer monitor on, a print run still prints each copy once and ends when done.
TEST_F(print_run, the_printer_monitor_watches_the_runs_prints) {
    scoped_env cfg{"XDG_CONFIG_HOME", (d.str() + "/cfg").c_str()};
    set_monitor_flag(1);
    const std::string xml = d.write("reports/stock.xml", pages_text("stock.xml"));
    const std::string xsl = d.write("reports/stock.xsl", pages_text("stock.xsl"));
    pid_t pid = start(print_line(xml, xsl, 1, 1, 2));
    ASSERT_GT(pid, 0);
    EXPECT_EQ(finish(pid), 0);
    ASSERT_TRUE(sys->server().idle());
    EXPECT_EQ(new_jobs().size(), 2u);
    // the monitor held the run's locker (a lock named by the six-character run id); it is free now
    std::vector<std::string> lockers;
    for (auto& e : fs::directory_iterator(d.path() / "run" / "talvex")) {
        const std::string n = e.path().filename().string();
        if (n.size() == 6 + 5 && n.compare(6, 5, ".lock") == 0) lockers.push_back(n.substr(0, 6));
    }
    ASSERT_EQ(lockers.size(), 1u);
    scoped_env runtime{"XDG_RUNTIME_DIR", (d.str() + "/run").c_str()};
    named_mutex locker(lockers[0]);
    EXPECT_EQ(locker.lock(0), nm_wait::obtained);
}

namespace {
// Sends a small raw job with that document name to the queue.
void submit(const char* queue, const char* document) {
    int error = 0;
    printq_job* job = printq_open(queue, document, &error);
    ASSERT_NE(job, nullptr) << error;
    ASSERT_EQ(printq_write(job, "x\n", 2, &error), 0) << error;
    ASSERT_EQ(printq_close(job, &error), 0) << error;
}

class monitor : public ::testing::Test {
protected:
    void SetUp() override {
        NEED_PRINT_SYSTEM(sys);
        the_view = viewer_state();
        the_print_monitor = print_monitor();
    }
    void TearDown() override {
        unlock_locker();
        print_monitor_stop();
        the_print_monitor = print_monitor();
        the_view = viewer_state();
    }
    // The locker of the run, as another process would find it: free or held.
    bool locker_free() {
        named_mutex other(the_view.run_id);
        const bool free = other.lock(0) == nm_wait::obtained;
        other.unlock();
        return free;
    }
    print_system* sys = nullptr;
    temp_dir d;
    scoped_env runtime{"XDG_RUNTIME_DIR", d.str().c_str()};
};
}  // namespace

// The monitor answers 3 once for each job of the run's document name that this user submitted
// to the watched queue since it started, 2 while there is none; it holds the run's locker.
TEST_F(monitor, reports_each_job_of_the_run_once_it_is_on_the_queue) {
    std::string error;
    ASSERT_EQ(print_monitor_start("raw", "Monitored stock list", error), 0) << error;
    EXPECT_EQ(the_print_monitor.active, 1);
    EXPECT_FALSE(locker_free());
    EXPECT_EQ(wait_printing(error), 2);
    submit("raw", "Another document");
    EXPECT_EQ(wait_printing(error), 2);
    submit("raw", "Monitored stock list");
    EXPECT_EQ(wait_printing(error), 3) << error;
    EXPECT_EQ(wait_printing(error), 2);  // the same job is not reported for the next copy
    submit("raw", "Monitored stock list");
    EXPECT_EQ(wait_printing(error), 3);
    EXPECT_EQ(wait_printing(error), 2);
    // a later start in the run starts nothing new
    EXPECT_EQ(print_monitor_start("raw", "Monitored stock list", error), 0);
    // a job submitted before the monitor started is not the run's
    the_print_monitor.start_time += 3600;
    submit("raw", "Monitored stock list");
    EXPECT_EQ(wait_printing(error), 2);
    ASSERT_TRUE(sys->server().idle());

    unlock_locker();
    print_monitor_stop();
    EXPECT_TRUE(locker_free());
    EXPECT_EQ(wait_printing(error), -1);
    EXPECT_EQ(error, "Error:active is FALSE");
}

// A start that fails leaves the monitor off for the whole run, without a second attempt.
TEST_F(monitor, a_failed_start_keeps_it_off_for_the_run) {
    named_mutex other(the_view.run_id);
    ASSERT_EQ(other.lock(0), nm_wait::obtained);
    std::string error;
    EXPECT_EQ(print_monitor_start("raw", "Stock list", error), -1);
    EXPECT_EQ(error, "Can't set locker(" + the_view.run_id + "). Method(Startqueuewatch)");
    other.unlock();
    EXPECT_EQ(print_monitor_start("raw", "Stock list", error), -1);
    EXPECT_EQ(error, "Error:active is FALSE");
    EXPECT_TRUE(locker_free());  // not taken by a second attempt
    EXPECT_EQ(wait_printing(error), -1);
    EXPECT_EQ(error, "Error:active is FALSE");

    // a queue the print system does not have: the locker is given back
    the_print_monitor = print_monitor();
    EXPECT_EQ(print_monitor_start("nosuchqueue", "Stock list", error), -1);
    EXPECT_EQ(error.rfind("Can't watch the print queue nosuchqueue (status ", 0), 0u) << error;
    EXPECT_TRUE(locker_free());
    EXPECT_EQ(the_print_monitor.active, 0);
}

// A spool file's bytes, every byte value among them, reach the raw queue's device unchanged, in
// one document; a file that cannot be read gives its error and ends the document.
TEST(raw_printing, a_spool_file_reaches_the_device_byte_for_byte) {
    NEED_PRINT_SYSTEM(print_system* sys);
    temp_dir d;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
    const std::string spool = d.write("report.prn", bytes);
    sys->server().clear("raw");
    {
        port_print_job job;
        std::string error;
        job.writeToPort("raw", "", error);
        ASSERT_EQ(error, "");
        job.SendToPrinter(spool, error);
        ASSERT_EQ(error, "");
        job.end_raw_document(error);
        ASSERT_EQ(error, "");
    }
    ASSERT_TRUE(sys->server().idle());
    EXPECT_EQ(read_file(sys->server().device("raw")), bytes);

    port_print_job job;
    std::string error;
    job.target_printer = "raw";
    job.port_file = d.str() + "/missing";
    job.send_port_file("Stock", error);
    EXPECT_EQ(error.rfind("Can't open file:" + job.port_file + ", errid:", 0), 0u) << error;
    EXPECT_EQ(job.raw, nullptr);
    EXPECT_TRUE(sys->server().idle());
}

// The private port printer: its name is refused as a target, an unknown printer is refused, and
// an installed one gets the user's port file in the work folder.
TEST(raw_printing, the_port_printer_is_made_for_an_installed_target_only) {
    NEED_PRINT_SYSTEM([[maybe_unused]] print_system* sys);
    temp_dir d;
    the_view = viewer_state();
    the_view.work_folder = d.str();
    port_print_job job;
    std::string error;
    std::string own = local_port_printer_name();
    for (char& c : own) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    job.addLocalPrinter(own, error);
    EXPECT_EQ(error, "Can't select local printer(" + own + ") to print. Method(addLocalPrinter)");
    job.addLocalPrinter("", error);
    EXPECT_EQ(error, "Can't find the printer");
    job.addLocalPrinter("nosuchqueue", error);
    EXPECT_NE(error, "");
    EXPECT_EQ(job.local_printer, "");
    d.write(viewer_user_name() + "largePt", "old");
    job.addLocalPrinter("RAW", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(job.target_printer, "raw");  // as installed
    EXPECT_EQ(job.local_printer, local_port_printer_name());
    EXPECT_EQ(job.port_file, d.str() + "/" + viewer_user_name() + "largePt");
    EXPECT_FALSE(fs::exists(job.port_file));  // an old port file is gone
    EXPECT_EQ(resolve_printer_name("RAW"), "raw");
    the_view = viewer_state();
}


// Print Preview in a viewing run: the range is built as it will print and drawn in the preview
// dialog on the chosen printer's layout; when the dialog closes the preview's files are gone and
// nothing that other programs share has changed: the print system's default printer and the
// user's page setup stay as they were. While another run holds the print mutex no preview opens.
TEST(print_preview, opens_and_closes_and_changes_nothing_shared) {
    if (!real_engine) GTEST_SKIP() << "the web engine under the sanitizer";
    NEED_PRINT_SYSTEM(print_system* sys);
    desktop_session session;
    const temp_dir& d = session.d;
    run("lpadmin -h '" + sys->server().socket() + "' -d raw");
    const std::string default_before = run("lpstat -h '" + sys->server().socket() + "' -d");
    const char* page_setup = "Software\\Microsoft\\Internet Explorer\\PageSetup";
    ASSERT_EQ(create_reg_string(ks_root::current_user, page_setup, "margin_top", "0.750000"), 0);
    the_view = viewer_state();
    viewer_hooks_installed = viewer_hooks();
    viewer_hooks_installed.message_box = record_preview_box;
    viewer_hooks_installed.read_printer_metrics = read_job_printer_metrics;
    preview_boxes.clear();
    fs::create_directories(d.path() / "reports");
    const auto [xml, xsl] = write_long_report(d, 4, 10);
    const std::string line = cmdline_start(d.str() + "/Util", xml, xsl, 4, "FALSE");
    ASSERT_TRUE(prepare_run(cmdline_argument_text(line))) << (preview_boxes.empty() ? "" : preview_boxes.back());
    // the report's own stored layout: landscape on the preview's printer
    print_setting stored;
    print_setting_init(stored, 0);
    stored.orientation = 2;
    write_print_setting_key(std::string(print_setting_key) + "\\ReportDefault\\" + the_view.run.report_title, stored);

    int shown = 0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    print_preview_shown = [&](QPrintPreviewDialog& dialog) {
        ++shown;
        orientation = dialog.printer()->pageLayout().orientation();
        QTest::qWait(500);
        fs::create_directories(TVX_ARTIFACTS);
        dialog.grab().save(QString::fromStdString(std::string(TVX_ARTIFACTS) + "/viewer_print_preview.png"));
        dialog.reject();
    };
    EXPECT_EQ(preview_pages(nullptr, "pdf", 2, 3), 0) << (preview_boxes.empty() ? "" : preview_boxes.back());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    for (auto& e : fs::directory_iterator(the_view.work_folder))
        EXPECT_EQ(e.path().filename().string().find("pview"), std::string::npos) << e.path();
    EXPECT_EQ(run("lpstat -h '" + sys->server().socket() + "' -d"), default_before);
    std::string top;
    EXPECT_EQ(read_reg_string(ks_root::current_user, page_setup, "margin_top", top), 0);
    EXPECT_EQ(top, "0.750000");
    for (const char* name : {"footer", "header", "margin_bottom", "margin_left", "margin_right", "printer"}) {
        std::string v;
        EXPECT_NE(read_reg_string(ks_root::current_user, page_setup, name, v), 0) << name;
    }

    // another run holds the print mutex: the message, no dialog
    named_mutex other(print_mutex_name);
    ASSERT_EQ(other.lock(0), nm_wait::obtained);
    EXPECT_EQ(preview_pages(nullptr, "pdf", 2, 3), -1);
    EXPECT_EQ(shown, 1);
    ASSERT_FALSE(preview_boxes.empty());
    EXPECT_EQ(preview_boxes.back(), preview_busy_text);
    other.unlock();
    print_preview_shown = nullptr;
    the_view = viewer_state();
    viewer_hooks_installed = viewer_hooks();
}

// The preview of the whole report transforms the report file itself: no range file is made.
TEST(print_preview, the_whole_report_is_transformed_without_a_range_file) {
    temp_dir d;
    scoped_env runtime{"XDG_RUNTIME_DIR", d.str().c_str()};
    scoped_env config{"XDG_CONFIG_HOME", (d.str() + "/cfg").c_str()};
    the_view = viewer_state();
    viewer_hooks_installed = viewer_hooks();
    viewer_hooks_installed.message_box = record_preview_box;
    fs::create_directories(d.path() / "reports");
    const auto [xml, xsl] = write_long_report(d, 4, 10);
    ASSERT_TRUE(prepare_run(cmdline_argument_text(cmdline_start(d.str() + "/Util", xml, xsl, 4, "FALSE"))));
    struct { int first, last; bool page1, page4; } cases[] = {{1, 4, true, true}, {2, 3, false, false}};
    for (auto& c : cases) {
        const std::string html = d.str() + "/preview.html";
        print_setting layout;
        std::string error;
        pview_range_build(xml, xsl, "", html, c.first, c.last, layout, error);
        ASSERT_EQ(error, "");
        const std::string text = read_file(html);
        EXPECT_EQ(has_page(text, 1), c.page1) << c.first;
        EXPECT_EQ(has_page(text, 4), c.page4) << c.first;
        EXPECT_TRUE(has_page(text, 2));
        for (auto& e : fs::directory_iterator(the_view.work_folder))
            EXPECT_EQ(e.path().filename().string().find("pview"), std::string::npos) << e.path();
    }
    the_view = viewer_state();
    viewer_hooks_installed = viewer_hooks();
}

namespace {
struct started_print {
    std::string line;
    bool queue = false;
};
std::vector<started_print> started_prints;
int record_print_start(const std::string& line, bool queue, std::string&) {
    started_prints.push_back({line, queue});
    return 0;
}
}  // namespace

// A print job started from a viewing run: the report (or its range cut out) and the stylesheet
// copied to numbered work files, the command line of the hidden run, the queue chosen by the
// user's setting; the command line then prints the range through the real program.
TEST_F(print_run, a_print_job_is_started_on_copies_of_the_report) {
    scoped_env runtime{"XDG_RUNTIME_DIR", (d.str() + "/run").c_str()};
    scoped_env config{"XDG_CONFIG_HOME", (d.str() + "/cfg").c_str()};
    scoped_env temp_env{"TEMP", nullptr}, tmp_env{"TMP", nullptr};
    the_view = viewer_state();
    viewer_hooks_installed = viewer_hooks();
    viewer_hooks_installed.message_box = record_preview_box;
    viewer_hooks_installed.start_print = record_print_start;
    preview_boxes.clear();
    started_prints.clear();
    const auto [xml, xsl] = write_long_report(d, 4, 10);
    const std::string folder = fs::path(TVX_LEAFSCOPE_PROGRAM).parent_path().string();
    ASSERT_TRUE(prepare_run(cmdline_argument_text(cmdline_start(folder, xml, xsl, 4, "FALSE"))));
    print_setting& ps = the_view.print_settings;
    ps.printer = "pdf";
    ps.copies = 1;
    struct { int first, last, to; bool page1, page4; } cases[] = {{1, 4, 4, true, true}, {2, 3, 2, false, false}};
    for (auto& c : cases) {
        ps.first_page = c.first;
        ps.last_page = c.last;
        started_prints.clear();
        ASSERT_EQ(start_print_job(), 0) << (preview_boxes.empty() ? "" : preview_boxes.back());
        ASSERT_EQ(started_prints.size(), 1u);
        const std::string& line = started_prints[0].line;
        const std::string args = cmdline_argument_text(line);
        EXPECT_EQ(cmdline_value(args, "fromPage"), "1");
        EXPECT_EQ(cmdline_value(args, "toPage"), std::to_string(c.to));
        EXPECT_EQ(cmdline_value(args, "printerName"), "pdf");
        const std::string copy = read_file(cmdline_value(args, "xml"));
        EXPECT_EQ(has_page(copy, 1), c.page1);
        EXPECT_EQ(has_page(copy, 4), c.page4);
        EXPECT_TRUE(has_page(copy, 3));
        EXPECT_EQ(read_file(cmdline_value(args, "xsl")).find("page-break-before") != std::string::npos, true);
        EXPECT_TRUE(started_prints[0].queue);  // no queue setting: the job is queued
        EXPECT_EQ(ps.busy, "");
        EXPECT_EQ(the_view.last_printer, "pdf");
    }
    // The last command line prints the range through the hidden run.
    pid_t pid = start(started_prints[0].line);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(finish(pid), 0);
    ASSERT_TRUE(sys->server().idle());
    auto jobs = new_jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(pdf_pages(jobs[0]), 2);

    // Print directly when the user says so; a stylesheet that cannot be copied leaves no copy.
    set_report_queue_flag(0);
    started_prints.clear();
    ASSERT_EQ(start_print_job(), 0);
    ASSERT_EQ(started_prints.size(), 1u);
    EXPECT_FALSE(started_prints[0].queue);
    const int before_missing = the_view.print_file_counter;
    the_view.xsl_copy = d.str() + "/missing.xsl";
    started_prints.clear();
    EXPECT_EQ(start_print_job(), -1);
    EXPECT_TRUE(started_prints.empty());
    EXPECT_FALSE(fs::exists(print_range_file(before_missing + 1, ".xml")));
    EXPECT_FALSE(fs::exists(print_range_file(before_missing + 1, ".xsl")));
    the_view = viewer_state();
    viewer_hooks_installed = viewer_hooks();
}

namespace {
std::vector<std::string> engine_started;
int record_engine_start(const std::string& line, bool, std::string&) {
    engine_started.push_back(line);
    return 0;
}
}  // namespace

// A window whose pages come from the engine (the test plays the engine's side of the channel):
// Save As, Print and Print Preview each ask the engine for their pages, and the engine's answer
// is written to the target, started as a print job of that range, or shown in the preview.
TEST(engine_mode, print_preview_and_save_as_ask_the_engine_for_their_pages) {
    if (!real_engine) GTEST_SKIP() << "the web engine under the sanitizer";
    NEED_PRINT_SYSTEM([[maybe_unused]] print_system* sys);
    desktop_session session;
    const temp_dir& d = session.d;
    ks_set_root_dir(ks_root::current_user, d.str() + "/cfg");
    the_view = viewer_state();
    viewer_hooks_installed = viewer_hooks();
    viewer_hooks_installed.message_box = record_preview_box;
    viewer_hooks_installed.page_box_text = window_page_box_text;
    viewer_hooks_installed.show_page = window_show_page;
    viewer_hooks_installed.start_print = record_engine_start;
    viewer_hooks_installed.read_printer_metrics = read_job_printer_metrics;
    preview_boxes.clear();
    engine_started.clear();
    fs::create_directories(d.path() / "reports");
    const std::string xml = d.write("reports/stock.xml", pages_text("stock.xml"));
    const std::string xsl = d.write("reports/stock.xsl", pages_text("stock.xsl"));
    engine_channel engine;
    std::string error;
    ASSERT_TRUE(engine.open(xml, error)) << error;
    ASSERT_TRUE(engine.set_total_pages(3, error));
    ASSERT_TRUE(engine.mark_pages_complete(error));
    ASSERT_TRUE(prepare_run(cmdline_argument_text(cmdline_start(d.str() + "/Util", xml, xsl, 3, "TRUE"))))
        << (preview_boxes.empty() ? "" : preview_boxes.back());
    ASSERT_EQ(the_view.run.engine_mode, 1);
    auto frame = std::make_unique<viewer_frame>();
    frame->resize(900, 600);
    frame->show();
    frame->view()->initial_update();

    // The engine's side: each page request answered with a file of the pages asked for.
    std::map<std::string, std::string> answered;  // request -> the file sent
    engine_side side(engine, [&](const std::string& request) -> std::string {
        const int from = std::atoi(channel_field(request, "FROMPAGE").c_str());
        const int to = std::atoi(channel_field(request, "TOPAGE").c_str());
        if (channel_field(request, "FLAG") != "GET" || from == 0) return "FLAG=NONE;";
        std::string text;
        for (int p = from; p <= to; ++p) {
            if (p > from) text += "<page/>";
            text += "<page_header>\n<line><text>Stock list</text></line>\n</page_header>\n<detail>\n"
                    "<line><text>Engine page " + std::to_string(p) + "</text></line>\n</detail>\n";
        }
        const std::string file = d.str() + "/reports/answer" + std::to_string(side.requests.size()) + ".xml";
        std::ofstream(file) << text;
        answered[request] = text;
        return "FLAG=SEND;TMPFILE=" + file + ";FROMPAGE=" + std::to_string(from) + ";TOPAGE=" + std::to_string(to) + ";";
    });
    const std::vector<std::string>& requests = side.requests;
    auto settled = [&] {
        return QTest::qWaitFor([&] { return the_view.request_state == 0 && !requests.empty(); }, 20000);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->status_text(0) == "Done"; }, 20000));
    ASSERT_TRUE(settled());
    const std::string all = "FLAG=GET;FROMPAGE=1;TOPAGE=3;";

    // Save As: the whole report asked for, then written as its ending says.
    for (const char* name : {"saved.xml", "saved.html"}) {
        const std::string target = d.str() + "/" + name;
        save_as_prompt = [&](QWidget*) { return target; };
        const size_t asked = requests.size();
        frame->command(57604);  // Save As
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(target) && the_view.request_state == 0; }, 20000))
            << name << " " << (preview_boxes.empty() ? "" : preview_boxes.back());
        ASSERT_EQ(requests.size(), asked + 1);
        EXPECT_EQ(requests.back(), all);
        const std::string saved = read_file(target);
        // the xml is the received pages as a whole report under the report's own header
        if (fs::path(target).extension() == ".xml") {
            EXPECT_EQ(saved.rfind("<?xml", 0), 0u);
            EXPECT_NE(saved.find("<report><report_info>"), std::string::npos);
            EXPECT_NE(saved.find(answered[all]), std::string::npos);
        }
        for (const char* page : {"Engine page 1", "Engine page 3"}) EXPECT_NE(saved.find(page), std::string::npos) << name;
    }
    save_as_prompt = nullptr;

    // Print: the sheet's range asked for once the sheet has closed, then printed as a job of
    // the received pages, numbered from 1.
    print_dialog_exec = [](QDialog& dialog) {
        auto& sheet = dynamic_cast<printer_sheet&>(dialog);
        sheet.start_page->setText("2");
        sheet.end_page->setText("3");
        sheet.ok();
        return sheet.result();
    };
    frame->command(57607);  // Print
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine_started.empty(); }, 20000))
        << (preview_boxes.empty() ? "" : preview_boxes.back());
    EXPECT_EQ(requests.back(), "FLAG=GET;FROMPAGE=2;TOPAGE=3;");
    const std::string args = cmdline_argument_text(engine_started[0]);
    EXPECT_EQ(cmdline_value(args, "fromPage"), "1");
    EXPECT_EQ(cmdline_value(args, "toPage"), "2");
    const std::string range = read_file(cmdline_value(args, "xml"));
    EXPECT_NE(range.find(answered["FLAG=GET;FROMPAGE=2;TOPAGE=3;"]), std::string::npos);
    EXPECT_EQ(range.find("Engine page 1"), std::string::npos);
    EXPECT_EQ(the_view.print_settings.busy, "");
    ASSERT_TRUE(settled());

    // Print Preview: the chosen range asked for and shown; its files are gone afterwards.
    print_dialog_exec = [](QDialog& dialog) {
        auto& select = dynamic_cast<select_printer_dialog&>(dialog);
        select.printer->setCurrentIndex(select.printer->findText("pdf"));
        select.start_page->setText("1");
        select.end_page->setText("2");
        select.end_spin->setValue(2);
        select.accept();
        return select.result();
    };
    int shown = 0;
    print_preview_shown = [&](QPrintPreviewDialog& dialog) {
        ++shown;
        dialog.reject();
    };
    frame->command(32860);  // Print Preview
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 1 && the_view.request_state == 0; }, 20000))
        << (preview_boxes.empty() ? "" : preview_boxes.back());
    EXPECT_EQ(requests.back(), "FLAG=GET;FROMPAGE=1;TOPAGE=2;");
    QTest::qWait(100);
    for (auto& e : fs::directory_iterator(the_view.work_folder))
        EXPECT_EQ(e.path().filename().string().find("pview"), std::string::npos) << e.path();
    print_preview_shown = nullptr;
    print_dialog_exec = [](QDialog& dlg) { return dlg.exec(); };
    side.stop();

    frame.reset();
    engine.close();
    the_view = viewer_state();
    viewer_hooks_installed = viewer_hooks();
    ks_set_root_dir(ks_root::current_user, "");
}
