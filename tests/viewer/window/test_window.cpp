// The viewer's window over a small report: local pages and pages the engine sends through the
// channel (the test plays the engine's side), paging, zoom, the search dialog, the go-to-page
// rules, and the guard that keeps pages away from the network and from other files.
#include "shell/viewer/colour_label.h"
#include "tests/viewer/engine_side.h"
#include "tests/viewer/window/viewer_program.h"
#include "tests/viewer/window/window_fixture.h"
#include "tests/viewer/program_fixture.h"
#include "shell/viewer/mail_dialog.h"
#include "shell/viewer/url_guard.h"
#include "shell/viewer/viewer_window.h"
#include "platform/registry/keystore.h"
#include "tests/support/support.h"
#include "tests/support/wait_until.h"
#include "tests/support/lines_of.h"
#include "viewer/common/channel.h"
#include "platform/process/spawn.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/util.h"
#include "shell/viewer/leafscope/startup.h"
#include "viewer/program/page_create.h"
#include "viewer/program/run_state.h"
#include "viewer/program/search.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string>& boxes = messages_seen().texts;  // what the message boxes said

std::string page_text(html_page_view* v) {
    QString text;
    bool done = false;
    v->page_text([&](const QString& t) {
        text = t;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return text.toStdString();
}

// Waits until the shown page's text holds `want`.
bool shows(html_page_view* v, const std::string& want) {
    return QTest::qWaitFor([&] { return page_text(v).find(want) != std::string::npos; }, 20000);
}

// Under the sanitizer the window shows its pages in a stand-in that loads the file and gives its
// text, so the window's own code is still checked.
class file_page_view : public html_page_view {
public:
    file_page_view(QWidget* parent, std::function<void()> loaded) : widget_(new QWidget(parent)), loaded_(loaded) {}
    QWidget* widget() override { return widget_; }
    void navigate(const QString& url) override {
        url_ = url;
        QTimer::singleShot(0, widget_, [this] { loaded_(); });
    }
    QString location() const override { return url_; }
    void page_text(std::function<void(const QString&)> done) override {
        QString t = QString::fromStdString(read_file(QUrl(url_).toLocalFile().toStdString()));
        done(t.remove(QRegularExpression("<[^>]*>")));
    }

private:
    QWidget* widget_;
    std::function<void()> loaded_;
    QString url_;
};

// A stand-in xdg-email first on the path: it writes its arguments to <dir>/mail.log, one a
// line, and copies each attached file into <dir>/got/.
struct mail_stub {
    explicit mail_stub(const temp_dir& dir)
        : log(dir.str() + "/mail.log"), path(dir.str() + "/bin:" + (std::getenv("PATH") ? std::getenv("PATH") : "")) {
        fs::create_directories(dir.path() / "bin");
        fs::create_directories(dir.path() / "got");
        const std::string stub = dir.write("bin/xdg-email", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log +
                                                                "'; done\nwhile [ $# -gt 0 ]; do [ \"$1\" = --attach ] && cp \"$2\" '" +
                                                                dir.str() + "/got/'; shift; done\n");
        fs::permissions(stub, fs::perms::owner_all);
    }
    std::string log, path;
    scoped_env path_env{"PATH", path.c_str()};
};

// Whether the child is still running; it is ended (and waited for) either way.
bool end_if_running(pid_t pid) {
    int status = 0;
    const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    return running;
}

class viewer_window : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_viewer_state();
        viewer_hooks_installed.page_box_text = window_page_box_text;
        viewer_hooks_installed.show_page = window_show_page;
        ks_set_root_dir(ks_root::current_user, dir.str() + "/cfg");
        page_retry_wait = [] {};
        if (!real_engine)
            viewer_view_factory = [](QWidget* parent, QWebEngineProfile*, std::function<void()> loaded) {
                return std::unique_ptr<html_page_view>(new file_page_view(parent, loaded));
            };
        fs::create_directories(dir.str() + "/reports");
        xml = dir.write("reports/stock.xml", pages_text("stock.xml"));
        xsl = dir.write("reports/stock.xsl", pages_text("stock.xsl"));
    }
    void TearDown() override {
        frame.reset();
        viewer_view_factory = make_guarded_web_view;
        the_view = viewer_state();
        viewer_hooks_installed = viewer_hooks();
        ks_set_root_dir(ks_root::current_user, "");
    }
    // Starts a run as the viewer library would and shows the window.
    void open(int pages, bool engine) {
        const std::string line = cmdline_start(dir.str() + "/Util", xml, xsl, pages, engine ? "TRUE" : "FALSE");
        ASSERT_TRUE(prepare_run(cmdline_argument_text(line))) << (boxes.empty() ? "" : boxes.back());
        frame = std::make_unique<viewer_frame>();
        frame->resize(900, 600);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));  // the keys are the window's shortcuts
        frame->view()->initial_update();
    }
    // The engine's channel opened on the report, its 3 pages complete, and the run started in
    // engine mode.
    void open_from_engine(engine_channel& engine) {
        std::string error;
        ASSERT_TRUE(engine.open(xml, error)) << error;
        ASSERT_TRUE(engine.set_total_pages(3, error));
        ASSERT_TRUE(engine.mark_pages_complete(error));
        open(3, true);
    }
    html_page_view* view() { return frame->view()->control(); }
    std::string shown_file() { return QUrl(view()->location()).toLocalFile().toStdString(); }
    void save_shot(const std::string& name) {
        fs::create_directories(TVX_ARTIFACTS);
        QTest::qWait(300);  // let the compositor paint the loaded page
        frame->grab().save(QString::fromStdString(std::string(TVX_ARTIFACTS) + "/" + name));
    }

    temp_dir dir;
    scoped_env runtime{"XDG_RUNTIME_DIR", dir.str().c_str()};
    scoped_env config{"XDG_CONFIG_HOME", (dir.str() + "/cfg").c_str()};
    scoped_env temp_env{"TEMP", nullptr}, tmp_env{"TMP", nullptr};
    std::string xml, xsl;
    std::unique_ptr<viewer_frame> frame;
};

TEST(viewer_guard, only_files_inside_the_folders_qualify) {
    temp_dir d;
    fs::create_directories(d.path() / "work");
    fs::create_directories(d.path() / "other");
    const std::string w = d.str() + "/work";
    std::string inside = d.write("work/page.html", "x");
    std::string outside = d.write("other/page.html", "x");
    fs::create_symlink(outside, w + "/link.html");
    struct { std::string path; bool ok; } cases[] = {
        {inside, true},
        {w + "/sub/new.html", true},
        {outside, false},
        {w + "/../other/page.html", false},
        {w, false},
        {w + "x/page.html", false},
        {w + "/link.html", false},  // a link that leads out of the folder
        {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(path_inside_folder(w, c.path), c.ok) << c.path;
    viewer_url_guard g;
    g.set_folders({w});
    EXPECT_TRUE(g.allows(QUrl::fromLocalFile(QString::fromStdString(inside))));
    EXPECT_TRUE(g.allows(QUrl("talvex:image/open.gif")));
    for (const char* url : {"http://example.com/", "https://192.0.2.1/x.js", "ftp://h/f", "talvex:other",
                            "file://remotehost/etc/passwd", "file:///etc/passwd"})
        EXPECT_FALSE(g.allows(QUrl(url))) << url;
}

TEST_F(viewer_window, local_pages_are_shown_paged_zoomed_and_searched) {
    open(4, false);
    ASSERT_TRUE(shows(view(), "Bolts"));
    EXPECT_EQ(shown_file(), the_view.page_html);
    EXPECT_EQ(frame->page_box()->text(), "1");
    EXPECT_EQ(frame->spin()->maximum(), 4);

    // Previous on page 1 does nothing; Next (the N key) shows page 2.
    const int loads = frame->view()->loads();
    frame->command(32819);
    EXPECT_EQ(frame->page_box()->text(), "1");
    QTest::keyClick(frame.get(), Qt::Key_N);
    EXPECT_EQ(frame->page_box()->text(), "2");
    ASSERT_TRUE(shows(view(), "Nuts"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->view()->loads() > loads; }, 10000));
    if (real_engine) save_shot("viewer_page2.png");
    frame->command(32833);  // Last page
    EXPECT_EQ(frame->page_box()->text(), "4");
    ASSERT_TRUE(shows(view(), "Washers"));
    frame->command(32820);  // Next on the last page
    EXPECT_EQ(frame->page_box()->text(), "4");

    // The page box: Enter loads the page typed; wrong numbers are refused.
    struct { const char* typed; std::string msg; } box_cases[] = {
        {"abc", "Please enter page number."},
        {"5", "Wrong page number."},
        {"1", ""},
    };
    for (auto& c : box_cases) {
        boxes.clear();
        frame->page_box()->setText(c.typed);
        QTest::keyClick(frame->page_box(), Qt::Key_Return);
        if (c.msg.empty()) EXPECT_TRUE(boxes.empty()) << c.typed;
        else EXPECT_EQ(boxes, std::vector<std::string>{c.msg}) << c.typed;
    }
    ASSERT_TRUE(shows(view(), "Bolts"));

    // 150%: the zoom stylesheet changes and the page is built again with it (zooming waits
    // for the report to be complete, which the page-count check finds).
    // The page pane follows the page's load, which may still be under way under load.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return frame->status_text(0) == "Done" && frame->status_text(3) == "Page: 1 of 4";
    }, 10000)) << frame->status_text(0) << " / " << frame->status_text(3);
    frame->command(32856);
    EXPECT_EQ(the_view.zoom.current, 150);
    EXPECT_NE(read_file(the_view.zoom.path).find("zoom: 1.50;"), std::string::npos);
    EXPECT_NE(read_file(the_view.page_html).find("Bolts"), std::string::npos);
    EXPECT_TRUE(frame->action(32856)->isChecked());
    frame->command(32835);  // Default
    EXPECT_EQ(the_view.zoom.current, 100);

    // The search dialog: an empty text is refused; Find First shows the page of the hit.
    frame->command(32857);
    search_dialog* s = frame->view()->search();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(the_view.search->busy, 1);
    EXPECT_FALSE(frame->action(32856)->isEnabled());  // no zoom while searching
    boxes.clear();
    s->find(16);
    EXPECT_EQ(boxes, std::vector<std::string>{"Please enter search text."});
    s->edit()->setText("screws");
    boxes.clear();
    s->find(16);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(frame->page_box()->text(), "3");
    EXPECT_EQ(shown_file(), the_view.search->search_html);
    ASSERT_TRUE(shows(view(), "Screws"));
    EXPECT_EQ(s->default_button()->text(), "Find Next");
    s->reject();
    QApplication::processEvents();
    EXPECT_EQ(the_view.search->busy, 0);

    // The go-to-page dialog's rules.
    go_to_page_dialog d(frame.get());
    d.edit()->setText("xyz");
    boxes.clear();
    d.accept();
    EXPECT_EQ(boxes, std::vector<std::string>{"Please enter number (1 to 4)."});
    EXPECT_EQ(d.chosen_page, 0);
    d.edit()->setText("2");
    d.accept();
    EXPECT_EQ(d.chosen_page, 2);
    auto saved = go_to_page_prompt;
    go_to_page_prompt = [](QWidget*) { return 2; };
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_G);
    go_to_page_prompt = saved;
    EXPECT_EQ(frame->page_box()->text(), "2");

    // Closing removes the work files and keeps the report and its stylesheet.
    const std::string page_html = the_view.page_html;
    frame->close();
    EXPECT_FALSE(fs::exists(page_html));
    EXPECT_TRUE(fs::exists(xml));
    EXPECT_TRUE(fs::exists(xsl));
}

TEST_F(viewer_window, a_page_gets_nothing_from_the_network_or_other_files) {
    if (!real_engine) GTEST_SKIP() << "the web engine under the sanitizer";
    // A listener on loopback stands for the network: nothing may connect to it.
    QTcpServer net;
    ASSERT_TRUE(net.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&net, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = net.nextPendingConnection()) ++connections, s->close();
    });
    const std::string remote = "http://127.0.0.1:" + std::to_string(net.serverPort());
    open(2, false);
    ASSERT_TRUE(shows(view(), "Bolts"));
    fs::create_directories(dir.str() + "/elsewhere");
    const std::string secret = dir.write("elsewhere/secret.html", "<html><body>secret text</body></html>");
    const std::string secret_url = QUrl::fromLocalFile(QString::fromStdString(secret)).toString().toStdString();
    const std::string page = the_view.work_folder + "/probe.html";
    std::ofstream(page) << "<html><head><link rel=\"stylesheet\" href=\"" << remote << "/s.css\"></head><body>"
                           "<img id=\"pic\" src=\"" << remote << "/i.png\"><iframe src=\"" << secret_url << "\"></iframe>"
                           "<iframe src=\"" << remote << "/frame.html\"></iframe>"
                           "<p id=\"own\">own page</p><script>var own = document.getElementById('own');"
                           "fetch('" << remote << "/f').then(function(){ own.textContent = 'fetched'; })"
                           ".catch(function(){ own.textContent = 'script ran, fetch refused'; });</script></body></html>";
    frame->navigate(page);
    ASSERT_TRUE(shows(view(), "script ran, fetch refused"));  // the page's own script runs
    viewer_url_guard* g = frame->view()->guard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return g->refused().contains(QString::fromStdString(secret_url)); }, 10000))
        << g->refused().join(" ").toStdString();
    // A page of the network is refused as a whole.
    view()->navigate(QString::fromStdString(remote + "/top.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return g->refused().contains(QString::fromStdString(remote + "/top.html")); }, 10000))
        << g->refused().join(" ").toStdString();
    QTest::qWait(500);
    EXPECT_EQ(connections, 0);
    for (const QString& served : g->served()) {
        EXPECT_TRUE(served.startsWith("file://")) << served.toStdString();
        EXPECT_FALSE(served.contains("secret")) << served.toStdString();
    }
    EXPECT_EQ(page_text(view()).find("secret text"), std::string::npos);
}

TEST_F(viewer_window, engine_pages_come_through_the_channel) {
    engine_channel engine;
    ASSERT_NO_FATAL_FAILURE(open_from_engine(engine));
    ASSERT_EQ(the_view.run.engine_mode, 1);
    ASSERT_TRUE(shows(view(), "Bolts"));  // the report as far as the engine wrote it

    // The engine's side: each page request answered with a page file of that page.
    engine_side side(engine, [&](const std::string& request) -> std::string {
        const std::string from = channel_field(request, "FROMPAGE");
        if (channel_field(request, "FLAG") != "GET" || from == "0") return "FLAG=NONE;";
        const std::string file = dir.str() + "/reports/page" + from + ".xml";
        std::ofstream(file) << "<page_header>\n<line><text>Stock list</text></line>\n</page_header>\n<detail>\n"
                               "<line><text>Engine page " << from << "</text></line>\n</detail>\n";
        return "FLAG=SEND;TMPFILE=" + file + ";FROMPAGE=" + from + ";TOPAGE=" + from + ";";
    });
    const std::vector<std::string>& requests = side.requests;

    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->status_text(0) == "Done"; }, 10000));
    EXPECT_EQ(frame->status_text(3), "Page: 1 of 3");
    // the report settings are fetched once, then the pages can be asked for
    ASSERT_TRUE(QTest::qWaitFor([&] { return the_view.request_state == 0 && !requests.empty(); }, 10000));
    frame->command(32820);
    ASSERT_TRUE(shows(view(), "Engine page 2"));
    EXPECT_EQ(frame->page_box()->text(), "2");
    frame->command(32833);  // Last page
    ASSERT_TRUE(shows(view(), "Engine page 3"));
    EXPECT_EQ(frame->page_box()->text(), "3");
    EXPECT_EQ(requests.back(), "FLAG=GET;FROMPAGE=3;TOPAGE=3;");
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "FLAG=GET;FROMPAGE=0;TOPAGE=1;"), 1);
    side.stop();

    // Closing tells the engine: end flag 1.
    frame->close();
    std::string flag;
    ASSERT_EQ(read_reg_string(ks_root::current_user, channel_key(engine.name()), "EndFlag", flag), 0);
    EXPECT_EQ(flag, "1");
    engine.close();
}

// Mail: the dialog's format rules, then a compressed xml mail of the report composed through
// a stand-in xdg-email on the path, whose zip holds the files by their base names.
TEST_F(viewer_window, mail_sends_the_report_to_the_compose_window) {
    mail_dialog d(nullptr);
    EXPECT_TRUE(d.packed()->isChecked());
    EXPECT_FALSE(d.compressed()->isEnabled());
    d.xml()->click();
    EXPECT_FALSE(d.packed()->isChecked());
    EXPECT_TRUE(d.compressed()->isEnabled());
    d.html()->click();
    EXPECT_FALSE(d.xml()->isChecked());
    d.compressed()->setChecked(true);
    d.packed()->click();
    EXPECT_FALSE(d.html()->isChecked());
    EXPECT_FALSE(d.compressed()->isEnabled());
    d.accept();
    EXPECT_EQ(d.mail_kind, 3);
    EXPECT_EQ(d.compress, 0);

    mail_stub mail(dir);
    const std::string& log = mail.log;
    auto saved_mail = mail_prompt;
    auto saved_zip = zip_prompt;
    mail_prompt = [](QWidget*, int& kind, int& compress) { return kind = 2, compress = 1, true; };
    int zipped = -1;
    zip_prompt = [&](QWidget* parent, temp_file_set& p) {
        zip_dialog z(parent, p, 0);
        z.exec();
        return (zipped = z.zipped) == 1;
    };
    open(4, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->status_text(0) == "Done"; }, 10000));
    ASSERT_TRUE(frame->action(32794)->isEnabled());
    frame->command(32794);
    mail_prompt = saved_mail;
    zip_prompt = saved_zip;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(zipped, 1);
    std::vector<std::string> args = lines_of(read_file(log));
    ASSERT_EQ(args.size(), 6u) << read_file(log);
    EXPECT_EQ(args[0], "--subject");
    EXPECT_EQ(args[2], "--body");
    EXPECT_EQ(args[3], "Xml Report:");
    const fs::path zip = args[5];
    EXPECT_EQ(zip.parent_path(), the_view.work_folder);
    const std::string listed = dir.str() + "/listing.txt";
    ASSERT_EQ(std::system(("unzip -Z1 '" + dir.str() + "/got/" + zip.filename().string() + "' > '" + listed + "'").c_str()), 0);
    const std::string listing = read_file(listed);
    const std::string stem = zip.stem().string();
    EXPECT_EQ(listing, stem + ".xml\n" + stem + ".xsl\n");
}

// The Excel command is the installed export's: disabled without it, without a spreadsheet
// program or while an export runs; otherwise it runs the export with the report's kind.
namespace excel_stub {
bool registered = true, running = false;
int runs = 0, basic = -1;
}  // namespace excel_stub

TEST_F(viewer_window, the_excel_command_is_the_installed_exports) {
    using namespace excel_stub;
    install_excel_command({});
    open(4, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->status_text(0) == "Done"; }, 10000));
    frame->update_command_states();
    EXPECT_FALSE(frame->action(32822)->isEnabled()) << "no export installed";
    struct { bool registered, running, enabled; } cases[] = {
        {false, false, false}, {true, true, false}, {true, false, true}};
    for (auto& c : cases) {
        registered = c.registered;
        running = c.running;
        install_excel_command({[] { return registered; }, [] { return running; },
                               [](QWidget*, int b) { ++runs, basic = b; }});
        frame->update_command_states();
        EXPECT_EQ(frame->action(32822)->isEnabled(), c.enabled) << c.registered << c.running;
    }
    runs = 0;
    frame->command(32822);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(basic, the_view.report_kind == 1 ? 1 : 0);
    install_excel_command({});
}

// Mail in engine mode: the pages of the range come from the engine, and the packed report made
// of them (with the report's header) reaches the compose window.
TEST_F(viewer_window, mail_in_engine_mode_packs_the_pages_the_engine_sent) {
    mail_stub mail(dir);
    const std::string& log = mail.log;
    engine_channel engine;
    ASSERT_NO_FATAL_FAILURE(open_from_engine(engine));
    engine_side side(engine, [&](const std::string& request) -> std::string {
        if (channel_field(request, "FROMPAGE") == "0") return "FLAG=NONE;";
        const std::string file = dir.str() + "/reports/range.xml";
        std::ofstream(file) << "<page_header>\n<line><text>Stock list</text></line>\n</page_header>\n<detail>\n"
                               "<line><text>Mailed pages</text></line>\n</detail>\n";
        return "FLAG=SEND;TMPFILE=" + file + ";FROMPAGE=1;TOPAGE=3;";
    });
    const std::vector<std::string>& requests = side.requests;
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->status_text(0) == "Done"; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return the_view.request_state == 0 && !requests.empty(); }, 10000));
    auto saved = mail_prompt;
    mail_prompt = [](QWidget*, int& kind, int& compress) { return kind = 3, compress = 0, true; };
    frame->command(32794);
    mail_prompt = saved;
    EXPECT_EQ(the_view.request_state, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(log); }, 10000));
    side.stop();
    EXPECT_EQ(requests.back(), "FLAG=GET;FROMPAGE=1;TOPAGE=3;");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::vector<std::string> args = lines_of(read_file(log));
    ASSERT_EQ(args.size(), 6u) << read_file(log);
    const std::string packed = dir.str() + "/got/" + fs::path(args[5]).filename().string();
    EXPECT_EQ(fs::path(packed).extension(), ".tqr");
    const std::string text = read_file(packed);
    EXPECT_NE(text.find("Mailed pages"), std::string::npos);
    EXPECT_NE(text.find("<report_info>"), std::string::npos);  // the report's header came with them
    EXPECT_FALSE(fs::exists(dir.str() + "/reports/range.xml"));  // the engine's file is used up
    frame->close();
    engine.close();
}

// The program itself: started as the viewer library starts it, it builds the first page of the
// report in its work folder and shows it until it is ended.
TEST(leafscope_program, starts_on_a_report_and_shows_its_first_page) {
    temp_dir d;
    fs::create_directories(d.path() / "reports");
    fs::create_directories(d.path() / "run");
    const std::string report = d.write("reports/stock.xml", pages_text("stock.xml"));
    const std::string sheet = d.write("reports/stock.xsl", pages_text("stock.xsl"));
    const std::string folder = fs::path(TVX_LEAFSCOPE_PROGRAM).parent_path().string();
    const std::string args = cmdline_argument_text(cmdline_start(folder, report, sheet, 4, "FALSE"));
    pid_t pid = start_viewer_program(args, viewer_program_env(d.str()));
    ASSERT_GT(pid, 0);
    auto first_page = [&] {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(d.path() / "run", ec); it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->path().filename().string().find("html.html") != std::string::npos &&
                read_file(it->path().string()).find("Bolts") != std::string::npos)
                return true;
        return false;
    };
    const bool shown = wait_until(first_page, 30, std::chrono::milliseconds(50));
    const bool running = end_if_running(pid);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(running);  // the window stays until it is closed
}

// A packed report opened as the desktop opens it (its path bare as the one argument): the
// program unpacks it into a folder of its run inside the work folder and shows its first page;
// the files of the same name beside the packed file are left as they are.
TEST(leafscope_program, opens_a_packed_report_from_the_work_folder) {
    temp_dir d;
    fs::create_directories(d.path() / "mail");
    fs::create_directories(d.path() / "run");
    const std::string packed =
        d.write("mail/stock.tqr", pages_text("stock.xsl") + "****** This is seaprate line for xsl file and xml file in TQR "
                                  "file. 123456789 ******\r\n" + pages_text("stock.xml"));
    const std::string mine = d.write("mail/stock.xml", "the receiver's own file");
    pid_t pid = start_viewer_program(packed, viewer_program_env(d.str(), {}, true));
    ASSERT_GT(pid, 0);
    const fs::path work = d.path() / "run" / "tmpxml";
    std::string unpacked;
    auto first_page = [&] {
        std::error_code ec;
        bool page = false;
        for (auto it = fs::recursive_directory_iterator(work, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name == "stock.xml" && it->path().parent_path().filename().string().rfind("tqr", 0) == 0)
                unpacked = it->path().string();
            if (name.find("html.html") != std::string::npos && read_file(it->path().string()).find("Bolts") != std::string::npos)
                page = true;
        }
        return page && !unpacked.empty();
    };
    const bool shown = wait_until(first_page, 30, std::chrono::milliseconds(50));
    const bool running = end_if_running(pid);
    EXPECT_TRUE(shown) << unpacked;
    EXPECT_TRUE(running);
    EXPECT_NE(read_file(unpacked).find("Bolts"), std::string::npos);
    EXPECT_EQ(read_file(mine), "the receiver's own file");
    EXPECT_FALSE(fs::exists(d.path() / "mail" / "stock.xsl"));
}

TEST(colour_label, paints_its_text_in_its_colour_on_white) {
    struct { int r, g, b; QColor want; } cases[] = {
        {0, 0, 0, QColor(0, 0, 0)},
        {0x1FF, 0x100, 0x180, QColor(0xFF, 0x00, 0x80)},  // only the low byte counts
    };
    for (auto& c : cases) {
        colour_label l;
        l.resize(200, 40);
        std::snprintf(l.text, sizeof l.text, "%s", "MMMMMMMM");
        l.red = c.r, l.green = c.g, l.blue = c.b;
        l.font_height = 30;
        l.font_weight = 700;
        EXPECT_EQ(l.text_colour(), c.want);
        QImage img = l.grab().toImage();
        EXPECT_EQ(QColor(img.pixel(199, 39)), QColor(Qt::white));
        bool coloured = false;
        for (int x = 0; x < 100 && !coloured; ++x)
            for (int y = 0; y < 40 && !coloured; ++y) coloured = QColor(img.pixel(x, y)) == c.want;
        EXPECT_TRUE(coloured);
    }
    colour_label plain;  // all fields zero: the default font, not bold or italic
    EXPECT_FALSE(plain.label_font().italic());
    EXPECT_EQ(plain.label_font().family(), plain.font().family());
}

}  // namespace
