// The view: the current page in the guarded web engine, the page commands, and the timers of
// the engine request cycle (answer poll, page-count check, report settings, window request).
#include "shell/viewer/url_guard.h"
#include "shell/viewer/viewer_window.h"

#include "platform/registry/keystore.h"
#include "viewer/program/attrs.h"
#include "viewer/program/page_create.h"
#include "viewer/program/page_rewrite.h"
#include "viewer/program/run_state.h"
#include "viewer/program/search.h"
#include "viewer/program/services.h"
#include "viewer/program/view_channel_side.h"
#include "viewer/program/zoom.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int answer_ms = 300;
int message(const std::string& text, int type) { return show_viewer_message(text, viewer_caption, type); }
enum : int { cmd_refresh = 32779, cmd_start = 32832, cmd_prev = 32819, cmd_next = 32820, cmd_last = 32833,
             cmd_goto = 32830, cmd_search = 32857 };

// A page that may not open windows of its own.
class viewer_page : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

class guarded_web_view : public html_page_view {
public:
    guarded_web_view(QWidget* parent, QWebEngineProfile* profile, std::function<void()> loaded)
        : view_(new QWebEngineView(parent)) {
        view_->setPage(new viewer_page(profile, view_));
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [loaded](bool) {
            if (loaded) loaded();
        });
    }
    ~guarded_web_view() override { delete view_; }
    QWidget* widget() override { return view_; }
    void navigate(const QString& url) override { view_->setUrl(QUrl(url)); }
    QString location() const override { return view_->url().toString(); }
    void page_text(std::function<void(const QString&)> done) override {
        view_->page()->toPlainText([done](const QString& text) { done(text); });
    }
    void print(QPrinter* printer, std::function<void(bool)> done) override {
        auto* conn = new QMetaObject::Connection;
        *conn = QObject::connect(view_, &QWebEngineView::printFinished, view_, [conn, done](bool ok) {
            QObject::disconnect(*conn);
            delete conn;
            done(ok);
        });
        view_->print(printer);
    }

private:
    QPointer<QWebEngineView> view_;
};
}  // namespace

std::unique_ptr<html_page_view> make_guarded_web_view(QWidget* parent, QWebEngineProfile* profile,
                                                 std::function<void()> loaded) {
    return std::make_unique<guarded_web_view>(parent, profile, std::move(loaded));
}
viewer_view_maker viewer_view_factory = make_guarded_web_view;

report_view::report_view(viewer_frame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    profile_ = make_run_profile(this, guard_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = viewer_view_factory(this, profile_, [this] { document_complete(); });
    layout->addWidget(view_->widget());
    for (QTimer* t : {&refresh_timer_, &unix_timer_, &server_timer_, &setting_timer_}) t->setSingleShot(true);
    connect(&refresh_timer_, &QTimer::timeout, this, [this] { page_count_check(); });
    connect(&unix_timer_, &QTimer::timeout, this, [this] { answer_poll(); });
    connect(&server_timer_, &QTimer::timeout, this, [this] { server_request(); });
    connect(&setting_timer_, &QTimer::timeout, this, [this] { setting_fetch(); });
}

report_view::~report_view() {
    if (search_dialog_) delete search_dialog_.data();
    view_.reset();  // the page goes before its profile
}

void report_view::initial_update() {
    viewer_state& v = the_view;
    if (v.run.engine_mode && v.waiting_for_pages) write_wait_page();
    refresh_timer_.start(1000);
    server_timer_.start(5000);
    if (v.waiting_for_pages) {
        if (!v.wait_page.empty()) navigate(v.wait_page);
    } else {
        frame_->page_box()->setText("1");
        navigate(v.page_html);
    }
}

void report_view::navigate(const std::string& file) {
    view_->navigate(QUrl::fromLocalFile(QString::fromStdString(file)).toString());
}

void report_view::document_complete() {
    ++loads_;
    // the document's title is the report's, whatever the page's own title is
    const std::string& title = the_view.run.report_title;
    frame_->setWindowTitle(QString::fromLatin1(
        (title.empty() ? std::string() : title + " - ").append("TALVEX-Ko Report Viewer").c_str()));
    update_page_status("");
}

void report_view::update_page_status(const std::string& text) {
    if (!kind_shown_ && the_view.report_kind >= 0) {
        frame_->set_status(1, the_view.report_kind == 1 ? "Basic" : "Full");
        kind_shown_ = 1;
    }
    const int last = frame_->spin()->maximum();
    const std::string shown = frame_->page_box()->text().remove(',').toStdString();
    char pane[600];
    if (report_done) {
        frame_->set_status(0, "Done");
        std::snprintf(pane, sizeof pane, "Page: %s of %d", shown.c_str(), last);
    } else {
        frame_->set_status(0, "Spooling report");
        if (!text.empty()) std::snprintf(pane, sizeof pane, "Page: %s of %d+  %s", shown.c_str(), last, text.c_str());
        else std::snprintf(pane, sizeof pane, "Page: %s of %d+", shown.c_str(), last);
    }
    frame_->set_status(3, pane);
}

std::map<int, std::function<void(const std::string& file)>>& view_answer_handlers() {
    static std::map<int, std::function<void(const std::string& file)>> handlers;
    return handlers;
}

bool report_view::send_request(int kind, const std::string& request, const std::string& progress) {
    if (send_engine_request(request) != 1) return false;
    the_view.request_state = kind;
    frame_->set_progress(progress);
    unix_timer_.start(answer_ms);
    return true;
}

void report_view::end_request() {
    the_view.request_state = 0;
    frame_->set_progress("");
}

void report_view::load_page(int page) {
    if (the_view.run.engine_mode) {
        char request[80];
        std::snprintf(request, sizeof request, "FLAG=GET;FROMPAGE=%d;TOPAGE=%d;", page, page);
        if (send_engine_request(request) != 1) return;
        the_view.request_state = 1;
        frame_->set_progress("Loading Page " + std::to_string(page) + " ...");
        unix_timer_.start(answer_ms);
        return;
    }
    frame_->set_progress("Loading Page " + std::to_string(page) + " ...");
    std::string error;
    createOnePageForWindow(1, page, error);
    frame_->set_progress("");
    if (!error.empty()) return void(message(error, box_error));
    frame_->page_box()->setText(QString::number(page));
    navigate(the_view.page_html);
}

bool report_view::command_enabled(int id) const {
    const bool preview = false;  // print preview is not open in this window
    if (id == cmd_refresh) return !preview;
    if (id == cmd_prev || id == cmd_next || id == cmd_start || id == cmd_last)
        return !the_view.waiting_for_pages && !preview;
    return true;
}

bool report_view::run_command(int id) {
    const int current = get_current_page();
    const int last = frame_->spin()->maximum();
    auto in_range = [&](int p) { return p >= 1 && p <= last; };
    switch (id) {
    case cmd_refresh:
        if (current > 0 && in_range(current)) load_page(current);
        return true;
    case cmd_prev:
    case cmd_next: {
        const int page = current + (id == cmd_next ? 1 : -1);
        if (current != 0 && in_range(page)) load_page(page);
        return true;
    }
    case cmd_start:
        load_page(1);
        return true;
    case cmd_last:
        load_page(the_view.run.page_count);
        return true;
    case cmd_goto:
        if (int page = go_to_page_prompt(this); page != 0) load_page(page);
        return true;
    case cmd_search:
        open_search();
        return true;
    default:
        return false;
    }
}

int report_view::poll_answer(std::string& answer, std::string& error) {
    return take_view_response(the_view.channel_key, &answer, error);
}

void report_view::answer_poll() {
    unix_timer_.stop();
    if (the_view.request_state == 0) return;
    std::string answer, error;
    int got = poll_answer(answer, error);
    if (got < 0) {
        end_request();
        if (!error.empty()) message(error, box_error);
        return;
    }
    if (got == 0) return void(unix_timer_.start(answer_ms));
    if (!answer.empty() && get_answer_value(answer, 1) == "SEND" && the_view.request_state == 1)
        return display_answer(answer);
    const int kind = the_view.request_state;
    end_request();
    auto handler = view_answer_handlers().find(kind);
    if (handler != view_answer_handlers().end() && !answer.empty() && get_answer_value(answer, 1) == "SEND")
        handler->second(get_answer_value(answer, 5));
}

void report_view::display_answer(const std::string& answer) {
    const std::string file = get_answer_value(answer, 5);
    std::string error;
    if (!file.empty()) create_display_html(file, error);
    if (!error.empty()) {
        message(error, box_error);
    } else {
        const std::string from = get_answer_value(answer, 2);
        if (!from.empty()) frame_->page_box()->setText(QString::fromStdString(from));
        navigate(the_view.page_html);
    }
    end_request();
}

void report_view::page_count_check() {
    refresh_timer_.stop();
    viewer_state& v = the_view;
    read_total_pages();
    // A report opened from its file with no engine channel is not growing: it is complete.
    if (!v.run.engine_mode && !ks_key_exists(ks_root::current_user, v.run.channel_name)) v.run.report_complete = 1;
    report_done = v.run.report_complete;
    if (v.run.page_count > 0) {
        frame_->set_page_range(v.run.page_count);
        update_page_status("");
        if (v.run.engine_mode && v.waiting_for_pages) {
            v.waiting_for_pages = 0;
            if (!v.wait_page.empty()) ::unlink(v.wait_page.c_str());
            std::string error;
            read_report_title(error);
            if (error.empty()) loadHeadMsg(error);
            if (error.empty()) create_report_html(error);
            if (!error.empty()) {
                message(error, box_error);
                frame_->close();
                return;
            }
            frame_->page_box()->setText("1");
            navigate(v.page_html);
        }
    }
    frame_->update_command_states();
    if (report_done) {
        if (v.search) v.search->reset();
        std::string error;
        zoom_sheet_apply(v.zoom.current, error);
        if (!error.empty() && v.zoom.current == 200) zoom_sheet_apply(100, error);
        if (v.run.engine_mode) setting_timer_.start(500);
        else read_report_size(v.report_stem + ".xml");
        return;
    }
    refresh_timer_.start(500);
}

void report_view::setting_fetch() {
    setting_timer_.stop();
    viewer_state& v = the_view;
    if (setting_flag_ == 0) {
        if (send_engine_request("FLAG=GET;FROMPAGE=0;TOPAGE=1;") != 1) return void(setting_timer_.start(500));
        v.request_state = 20;
        frame_->set_progress("Loading report setting");
        setting_flag_ = 1;
        setting_timer_.start(answer_ms);
        return;
    }
    if (v.request_state != 20) return;
    std::string answer, error;
    int got = poll_answer(answer, error);
    if (got == 0) return void(setting_timer_.start(answer_ms));
    if (got == 1 && get_answer_value(answer, 1) == "SEND") {
        const std::string file = get_answer_value(answer, 5);
        if (!file.empty()) {
            read_report_size(file);
            ::unlink(file.c_str());
        }
    }
    end_request();
}

void report_view::server_request() {
    server_timer_.stop();
    QWidget* main = window();
    if (check_server_request() == 1) {
        main->showMinimized();
        raised_for_server_ = 1;
        server_timer_.start(100);
        return;
    }
    if (raised_for_server_) {
        main->showNormal();
        main->raise();
        main->activateWindow();
        main->update();
        raised_for_server_ = 0;
    }
    server_timer_.start(1000);
}
