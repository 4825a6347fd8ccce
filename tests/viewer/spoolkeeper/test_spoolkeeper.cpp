// The local print queue works off its jobs: in order, one at a time, through its job printer
// (a stub here that records each job and prints until the test lets it finish), lists them,
// cancels the chosen ones and ends when the queue is empty. Jobs left in the queue when a copy
// of the program died are printed by the next copy.
#include "shell/viewer/spoolkeeper/job_info.h"
#include "shell/viewer/spoolkeeper/keeper.h"
#include "platform/process/spawn.h"
#include "platform/registry/keystore.h"
#include "tests/support/support.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/print_queue.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Records each job it is given, with the job information file's text at that moment. A job
// prints while `hold` is set and its information file exists (the viewer stops printing when
// that file is removed).
struct stub_state {
    std::vector<std::string> jobs, infos;
    bool hold = false, fail_start = false;
    int stopped = 0;
};

class stub_printer : public job_printer {
public:
    explicit stub_printer(stub_state& s) : s_(s) {}
    bool start(const std::string& cmdline, int& error_number) override {
        if (s_.fail_start) return error_number = ENOENT, false;
        s_.jobs.push_back(cmdline);
        info_ = cmdline_value(cmdline, "info");
        s_.infos.push_back(read_file(info_));
        return true;
    }
    bool running(int) override { return s_.hold && (info_.empty() || exists(info_)); }
    void stop() override {
        ++s_.stopped;
        s_.hold = false;
    }
    void release() override { info_.clear(); }

private:
    stub_state& s_;
    std::string info_;
};

class spoolkeeper : public ::testing::Test {
protected:
    void SetUp() override {
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg/talvex");  // where the program looks too
        fs::create_directories(dir.path() / "run");
        fs::create_directories(dir.path() / "reports");
        keeper_box = [this](const std::string&, const std::string& text, bool) {
            boxes.push_back(text);
            return true;
        };
    }
    void TearDown() override { ks_set_root_dir(ks_root::current_user, ""); }
    // Queues a print job of a report with the title; its command line.
    std::string queue(const std::string& name, const std::string& title, std::time_t at, const std::string& folder = "/opt/tvx/Util") {
        const std::string xml = dir.write("reports/" + name + ".xml", "<?xml version=\"1.0\"?>\n<report>\n<report_info>\n<title>" + title +
                                                                       "</title>\n<page_count>1</page_count>\n</report_info>\n</report>\n");
        const std::string xsl = dir.write("reports/" + name + ".xsl", "<xsl/>\n");
        const std::string line = cmdline_print(folder, xml, xsl, 0, 0, "Q1", 1, 0);
        std::string error;
        EXPECT_EQ(add_to_print_queue(line, at, error), 0) << error;
        return line;
    }
    std::vector<std::string> rows(queue_keeper& k) {
        std::vector<std::string> out;
        for (int i = 0; i < k.list()->count(); ++i) out.push_back(k.list()->item(i)->text().toStdString());
        return out;
    }
    size_t waiting() { return ks_value_names(ks_root::current_user, queue_key).size(); }

    temp_dir dir;
    scoped_env runtime{"XDG_RUNTIME_DIR", (dir.str() + "/run").c_str()};
    scoped_env config{"XDG_CONFIG_HOME", (dir.str() + "/cfg").c_str()};
    std::vector<std::string> boxes;
    stub_state stub;
};

TEST_F(spoolkeeper, three_jobs_are_printed_in_order_and_the_program_ends) {
    const std::time_t t = std::time(nullptr);
    const std::string a = queue("a", "Sales", t), b = queue("b", "Stock", t), c = queue("c", "Orders", t);
    ASSERT_EQ(waiting(), 3u);  // three names from t on
    stub.hold = true;
    queue_keeper k(std::make_unique<stub_printer>(stub), 20);
    ASSERT_TRUE(k.begin());
    // The first job prints; the window lists it and the two that wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(k).size() == 3; }, 20000));
    EXPECT_EQ(rows(k), (std::vector<std::string>{"Sales (printing)", "Stock", "Orders"}));
    EXPECT_EQ(k.title_line()->text(), "Sales");
    EXPECT_TRUE(k.progress()->isVisibleTo(&k));
    // a picture of the window with its queue, for people to look at
    k.showNormal();
    fs::create_directories(TVX_ARTIFACTS);
    k.grab().save(TVX_ARTIFACTS "/spoolkeeper_queue.png");
    stub.hold = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return k.ended(); }, 20000));

    const std::string info_a = dir.str() + "/reports/a.info";
    EXPECT_EQ(stub.jobs, (std::vector<std::string>{a + "info=" + info_a + ";", b + "info=" + dir.str() + "/reports/b.info;",
                                                   c + "info=" + dir.str() + "/reports/c.info;"}));
    EXPECT_EQ(stub.infos, (std::vector<std::string>{"Title: Sales", "Title: Stock", "Title: Orders"}));
    for (const char* f : {"a.info", "b.info", "c.info"}) EXPECT_FALSE(exists(dir.str() + "/reports/" + f)) << f;
    EXPECT_EQ(waiting(), 0u);
    EXPECT_TRUE(k.last_error().empty()) << k.last_error();
    // The presence lock is free again: the next job starts a new copy.
    named_mutex presence(queue_presence_name);
    EXPECT_EQ(presence.lock(0), nm_wait::obtained);
}

TEST_F(spoolkeeper, a_second_copy_ends_at_once_without_touching_the_queue) {
    queue("a", "Sales", std::time(nullptr));
    named_mutex running(queue_presence_name);
    ASSERT_EQ(running.lock(0), nm_wait::obtained);
    queue_keeper k(std::make_unique<stub_printer>(stub), 20);
    EXPECT_FALSE(k.begin());
    EXPECT_TRUE(k.ended());
    QTest::qWait(100);
    EXPECT_TRUE(stub.jobs.empty());
    EXPECT_EQ(waiting(), 1u);
}

TEST_F(spoolkeeper, the_printing_row_and_a_waiting_row_are_cancelled_on_the_next_tick) {
    const std::time_t t = std::time(nullptr);
    queue("a", "Sales", t);
    const std::string b = queue("b", "Stock", t);
    queue("c", "Orders", t);
    stub.hold = true;
    queue_keeper k(std::make_unique<stub_printer>(stub), 20);
    ASSERT_TRUE(k.begin());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(k).size() == 3; }, 20000));
    k.list()->item(0)->setSelected(true);
    k.list()->item(2)->setSelected(true);
    k.ask_cancel();
    EXPECT_EQ(boxes, std::vector<std::string>{"This action will delete the jobs in the print queue,\nDo you want to continue?"});
    // The printing job stops when its information file goes; the waiting one leaves the queue
    // with its files. The other job is printed, then the program ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stub.jobs.size() == 2; }, 20000));
    EXPECT_FALSE(exists(dir.str() + "/reports/c.xml"));
    EXPECT_FALSE(exists(dir.str() + "/reports/c.xsl"));
    EXPECT_EQ(stub.stopped, 0);
    EXPECT_EQ(stub.jobs[1], b + "info=" + dir.str() + "/reports/b.info;");
    stub.hold = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return k.ended(); }, 20000));
    EXPECT_EQ(stub.jobs.size(), 2u);
}

// A job without an information file (here one cannot be written: a folder has its name) is
// cancelled by ending its viewer; its report and stylesheet go.
TEST_F(spoolkeeper, a_printing_job_without_an_information_file_is_ended) {
    queue("a", "Sales", std::time(nullptr));
    fs::create_directories(dir.path() / "reports" / "a.info" / "held");
    stub.hold = true;
    queue_keeper k(std::make_unique<stub_printer>(stub), 20);
    ASSERT_TRUE(k.begin());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(k).size() == 1; }, 20000));
    EXPECT_EQ(cmdline_value(stub.jobs.at(0), "info"), "");
    k.list()->item(0)->setSelected(true);
    k.ask_cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return k.ended(); }, 20000));
    EXPECT_EQ(stub.stopped, 1);
    EXPECT_FALSE(exists(dir.str() + "/reports/a.xml"));
    EXPECT_FALSE(exists(dir.str() + "/reports/a.xsl"));
}

TEST_F(spoolkeeper, failures_become_the_last_error_and_the_work_goes_on) {
    const std::time_t t = std::time(nullptr);
    std::string error;
    ASSERT_EQ(add_to_print_queue("\"/opt/tvx/Util/leafscope\" \"/opt/tvx/Util/leafscope\" printerName=Q1;copy=1;", t, error), 0);
    const std::string b = queue("b", "Stock", t);
    queue_keeper k(std::make_unique<stub_printer>(stub), 20);
    ASSERT_TRUE(k.begin());
    ASSERT_TRUE(QTest::qWaitFor([&] { return k.ended(); }, 20000));
    // The job without a report is dropped; the next one is printed.
    EXPECT_EQ(k.last_error(), "Can't find xml file:\"/opt/tvx/Util/leafscope\" \"/opt/tvx/Util/leafscope\" "
                              "printerName=Q1;copy=1;, Method(ProcesJob).");
    EXPECT_TRUE(k.information_button()->isEnabled());
    EXPECT_EQ(stub.jobs.size(), 1u);
    boxes.clear();
    k.show_information();
    EXPECT_EQ(boxes, std::vector<std::string>{k.last_error()});
}

TEST(spoolkeeper_job, titles_and_information_files) {
    temp_dir d;
    struct { const char* text; bool found; const char* title; } cases[] = {
        {"<report>\n<report_info>\n<title>Sales by customer</title>\n</report_info>\n", true, "Sales by customer"},
        {"<REPORT_INFO>\n<Title>Upper</TITLE>\n\n", true, "Upper"},
        {"<report>\n<title>No info</title>\n</report>\n", false, ""},
        {"<report_info><title>One line</title></report_info>\n", false, ""},  // the file ends first
    };
    for (auto& c : cases) {
        std::string path = d.write("r.xml", c.text), title, error;
        EXPECT_EQ(GetTitleFromXmlFile(path, title, error), c.found) << c.text;
        EXPECT_EQ(title, c.title) << c.text;
        EXPECT_EQ(error, "");
    }
    std::string title, error;
    EXPECT_FALSE(GetTitleFromXmlFile(d.str() + "/gone.xml", title, error));
    EXPECT_EQ(error, "Can't find file(" + d.str() + "/gone.xml). Method(GetTitleFromXmlFile)");
    EXPECT_EQ(job_info_path("/r/report.xsl"), "/r/report.info");
    EXPECT_EQ(job_info_path("/r/report.XSL"), "/r/report.info");
    EXPECT_EQ(job_info_path("/r/report"), "/r/reportinfo");
    ASSERT_TRUE(write_job_info(d.str() + "/j.info", "Sales"));
    EXPECT_EQ(read_file(d.str() + "/j.info"), "Title: Sales");
}

// The program itself, with a stand-in viewer that notes each job and takes a second over it:
// a copy killed while its first job prints leaves the other two queued, and the next copy
// prints them in order and ends.
TEST_F(spoolkeeper, jobs_left_by_a_killed_copy_are_printed_by_the_next) {
    fs::create_directories(dir.path() / "Util");
    const std::string log = dir.str() + "/printed.log";
    const std::string viewer = dir.write("Util/leafscope", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\nsleep 1\n");
    fs::permissions(viewer, fs::perms::owner_all);
    const std::time_t t = std::time(nullptr);
    const std::string util = dir.str() + "/Util";
    const std::string a = queue("a", "Sales", t, util), b = queue("b", "Stock", t, util), c = queue("c", "Orders", t, util);
    auto start = [&] {
        const char* argv[] = {TVX_SPOOLKEEPER, nullptr};
        scoped_env platform{"QT_QPA_PLATFORM", "offscreen"};
        return proc_spawn(TVX_SPOOLKEEPER, argv, nullptr, false);
    };
    auto lines = [&] {
        std::vector<std::string> out;
        std::string text = read_file(log);
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) out.push_back(text.substr(at, end - at));
        return out;
    };
    pid_t first = start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines().size() == 1; }, 30000));
    ::kill(first, SIGKILL);
    int code = 0;
    ASSERT_EQ(proc_wait(first, 10000, &code), 1);
    EXPECT_EQ(waiting(), 2u);

    pid_t second = start();
    ASSERT_GT(second, 0);
    ASSERT_EQ(proc_wait(second, 60000, &code), 1) << "the queue program did not end";
    EXPECT_EQ(code, 0);
    const std::vector<std::string> printed = lines();
    ASSERT_EQ(printed.size(), 3u) << read_file(log);
    EXPECT_EQ(printed[0], cmdline_argument_text(a) + "info=" + dir.str() + "/reports/a.info;");
    EXPECT_EQ(printed[1], cmdline_argument_text(b) + "info=" + dir.str() + "/reports/b.info;");
    EXPECT_EQ(printed[2], cmdline_argument_text(c) + "info=" + dir.str() + "/reports/c.info;");
    EXPECT_EQ(waiting(), 0u);
}

}  // namespace
