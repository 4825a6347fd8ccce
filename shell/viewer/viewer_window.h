// The report viewer's window: the main frame with its command bands, page navigator and status
// bar, and the view that shows the current page in the web engine and drives the page
// requests (to the engine through the channel, or to the local page builder), with the search
// and go-to-page dialogs.
#pragma once

#include <QDialog>
#include <QString>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QPushButton;
class QWebEngineProfile;
class viewer_url_guard;
class viewer_frame;
class report_view;

// The message-box types the viewer uses (as its message routine reads them).
enum viewer_box : int { box_plain = 0, box_yes_no = 4, box_error = 0x10, box_question = 0x20, box_warning = 0x30 };
constexpr int answer_yes = 6;

// The control that shows the pages.
class html_page_view {
public:
    virtual ~html_page_view() = default;
    virtual QWidget* widget() = 0;
    virtual void navigate(const QString& url) = 0;
    virtual QString location() const = 0;
    // The loaded page's text (it may arrive later: called back with it).
    virtual void page_text(std::function<void(const QString&)> done) = 0;
    // Prints the loaded page on the printer, which must live until done is called with the
    // outcome. A control that cannot print answers false at once.
    virtual void print(QPrinter*, std::function<void(bool)> done) { done(false); }
};

// The web control of the view: the guarded web engine unless a test puts another in. loaded is
// called when a page has finished loading.
using viewer_view_maker =
    std::function<std::unique_ptr<html_page_view>(QWidget* parent, QWebEngineProfile* profile, std::function<void()> loaded)>;
extern viewer_view_maker viewer_view_factory;
std::unique_ptr<html_page_view> make_guarded_web_view(QWidget* parent, QWebEngineProfile* profile,
                                                 std::function<void()> loaded);

// The up/down control beside the page box.
class page_spin : public QSpinBox {
public:
    explicit page_spin(viewer_frame* frame);
    void stepBy(int steps) override;  // the delta notification, then the default step

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    viewer_frame* frame_;
};

class report_view : public QWidget {
public:
    report_view(viewer_frame* frame, QWidget* parent);
    ~report_view() override;
    html_page_view* control() { return view_.get(); }
    viewer_url_guard* guard() { return guard_; }

    void initial_update();
    void navigate(const std::string& file);
    void update_page_status(const std::string& text);
    void end_request();
    void load_page(int page);
    bool run_command(int id);  // the view's page commands; false when it has none of that id
    bool command_enabled(int id) const;
    // The answer poll of the engine channel: -1 error (text in error), 0 none yet, 1 read.
    int poll_answer(std::string& answer, std::string& error);
    void open_search();
    class search_dialog* search() { return search_dialog_; }
    int loads() const { return loads_; }  // pages that finished loading
    // Sends a request of a kind to the engine and polls for its answer, showing the progress
    // text meanwhile: false when a request is outstanding or it could not be sent.
    bool send_request(int kind, const std::string& request, const std::string& progress);
    int report_done = 0;

private:
    void answer_poll();
    void page_count_check();
    void setting_fetch();
    void server_request();
    void display_answer(const std::string& answer);
    void document_complete();

    viewer_frame* frame_;
    viewer_url_guard* guard_;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<html_page_view> view_;
    QTimer refresh_timer_, unix_timer_, server_timer_, setting_timer_;
    int raised_for_server_ = 0, setting_flag_ = 0, kind_shown_ = 0, loads_ = 0;
    QPointer<class search_dialog> search_dialog_;
};

// The Excel command, served by the spreadsheet export above the window; the program installs
// it at start-up. Without it the command stays disabled.
struct excel_command_hooks {
    bool (*program_registered)() = nullptr;  // a spreadsheet program is there (asked once a run)
    bool (*export_running)() = nullptr;      // an output or its wizard is under way
    void (*run)(QWidget* parent, int basic_report) = nullptr;
};
void install_excel_command(const excel_command_hooks& hooks);

class viewer_frame : public QMainWindow {
public:
    viewer_frame();
    ~viewer_frame() override;
    report_view* view() { return view_; }
    QLineEdit* page_box() { return page_box_; }
    page_spin* spin() { return spin_; }
    QAction* action(int id) const;
    void command(int id);  // runs a command as its menu entry or key would
    void update_command_states();
    std::string status_text(int pane) const;
    void set_status(int pane, const std::string& text);
    void set_progress(const std::string& text) { set_status(2, text); }
    void set_page_range(int last);

    void go_to_page_ok();
    void on_page_delta(int position, int delta);
    void spin_released();
    void apply_zoom(int percent);
    void toggle_hold_heading();
    void delete_report();
    // Reloads the current page after a stylesheet change (errors in a plain box).
    void reload_current(int page);
    void navigate(const std::string& file);
    int report_deleted = 0;
    int spin_page = 0;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void answer_poll(QTimer& timer, int kind);
    void local_load(int page, int box);
    void send_page_request(int page, int kind, QTimer& timer);
    void add_command(QMenu* menu, int id, const QString& text, const QKeySequence& key = {});
    bool closing_allowed();

    report_view* view_;
    QLineEdit* page_box_;
    page_spin* spin_;
    QLabel* panes_[4];
    std::map<int, QAction*> actions_;
    QTimer frame_timer_, spin_timer_;
    friend class page_spin;
};

class search_dialog : public QDialog {
public:
    explicit search_dialog(report_view* view);
    ~search_dialog() override;
    QLineEdit* edit() { return edit_; }
    void find(int code);  // 16 first, 17 next, 18 previous
    QPushButton* default_button() const;
    int first_hit_page = 0;
    void reject() override;  // Cancel

private:
    bool read_text();
    void send_search_request(int code);
    void search_poll();

    report_view* view_;
    QLineEdit* edit_;
    QPushButton *first_, *next_, *prev_;
    QTimer timer_;
};

class go_to_page_dialog : public QDialog {
public:
    explicit go_to_page_dialog(QWidget* parent);
    QLineEdit* edit() { return edit_; }
    QSpinBox* spin() { return spin_; }
    int chosen_page = 0;
    void accept() override;

private:
    QLineEdit* edit_;
    QSpinBox* spin_;
};

// The handlers of the engine's answers to the view's requests other than a page for display, by
// request kind: each command registers its own (print 2, mail 4, exports 5 and 10 to 12, Save As
// 6 to 9, print preview 21) and is called with the answer's page file once the request ended.
std::map<int, std::function<void(const std::string& file)>>& view_answer_handlers();

// The go-to-page dialog's run: the chosen page, 0 when cancelled. Tests replace it.
extern std::function<int(QWidget* parent)> go_to_page_prompt;

// The window's hooks for the layers below: the page box's text and showing a page.
std::string window_page_box_text();
void window_show_page(int page, const std::string& html);
viewer_frame* the_viewer_frame();
