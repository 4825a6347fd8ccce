// The main frame: command bands, page navigator, status bar, zoom and hold heading, delete
// and close.
#include "shell/viewer/print_sheet.h"
#include "shell/viewer/viewer_window.h"
#include "shell/viewer/mail_dialog.h"
#include "shell/viewer/status_log.h"

#include "viewer/program/page_create.h"
#include "viewer/program/run_state.h"
#include "viewer/program/search.h"
#include "viewer/program/services.h"
#include "viewer/program/view_channel_side.h"
#include "viewer/program/zoom.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
// Set by the constructor and cleared by the destructor. The free functions below test it, so a
// call made while no window exists does nothing or gives an empty result.
viewer_frame* frame_obj = nullptr;
constexpr int answer_ms = 300;  // the answer polls' interval

std::string loading_text(int page) { return "Loading Page " + std::to_string(page) + " ..."; }
int message(const std::string& text, int type) { return show_viewer_message(text, viewer_caption, type); }
// An empty path is skipped and the result of unlink is ignored, so closing can name work files
// that were not made.
void remove_file(const std::string& path) {
    if (!path.empty()) ::unlink(path.c_str());
}

// Command ids of the program's menu and keys.
enum : int {
    // The ids from cmd_zoom_first to cmd_zoom_last must stay one unbroken run: the constructor and
    // update_command_states() loop over them, and zoom_of() works out the percentage from the
    // distance to the first.
    cmd_save_as = 57604, cmd_print = 57607, cmd_preview = 32860, cmd_mail = 32794, cmd_excel = 32822,
    cmd_close = 32862, cmd_copy = 32828, cmd_delete = 32827, cmd_prev = 32819, cmd_next = 32820,
    cmd_start = 32832, cmd_last = 32833, cmd_goto = 32830, cmd_refresh = 32779, cmd_page_width = 32858,
    cmd_default_zoom = 32835, cmd_zoom_first = 32836, cmd_zoom_last = 32856, cmd_search = 32857,
    cmd_hold = 32859, cmd_help = 57670, cmd_about = 32831, cmd_home = 32863
};
// The steps are five percent: 32836 gives 50, 32846 gives 100 and 32856 gives 150. Page width has
// no percentage of its own and goes by the value 200, which apply_zoom() and the check marks test
// for.
int zoom_of(int id) { return id == cmd_page_width ? 200 : 50 + (id - cmd_zoom_first) * 5; }
}  // namespace

viewer_frame* the_viewer_frame() { return frame_obj; }

std::string window_page_box_text() { return frame_obj ? frame_obj->page_box()->text().toStdString() : std::string(); }

// Shows a page that has already been made: the number goes into the page box and the view loads
// the file, with no request sent and no page built here.
void window_show_page(int page, const std::string& html) {
    if (!frame_obj) return;
    frame_obj->page_box()->setText(QString::number(page));
    frame_obj->navigate(html);
}

// The range stays at the single page 1 until set_page_range() widens it.
page_spin::page_spin(viewer_frame* frame) : frame_(frame) {
    setRange(1, 1);
    setValue(1);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setFixedWidth(18);  // only the arrows: the page box is its buddy
}

// on_page_delta() adds the steps itself, so it must get the value from before the step; called
// after the base class it would count them twice. At page 4 with one step up it gets 4 and 1 and
// notes page 5, then the spin box moves to 5 and the page box follows.
void page_spin::stepBy(int steps) {
    frame_->on_page_delta(value(), steps);
    QSpinBox::stepBy(steps);
    frame_->page_box()->setText(QString::number(value()));
}

// The page is loaded on release and not on each step, so holding an arrow down runs through many
// numbers and costs one load.
void page_spin::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) frame_->spin_released();
    QSpinBox::mouseReleaseEvent(e);
}

// The order matters: the actions must exist before the bands look them up, the spin box before the
// page range is set, and the view before update_command_states(), which reads its report_done.
viewer_frame::viewer_frame() {
    frame_obj = this;
    setWindowTitle("TALVEX-Ko Report Viewer");
    QMenu* file = menuBar()->addMenu("&File");
    QMenu* view = menuBar()->addMenu("&View");
    QMenu* zoom = menuBar()->addMenu("&Zoom");
    QMenu* help = menuBar()->addMenu("&Help");
    add_command(file, cmd_save_as, "Save &As...", QKeySequence(Qt::Key_A));
    add_command(file, cmd_print, "&Print", QKeySequence(Qt::Key_P));
    add_command(file, cmd_preview, "Print Preview...");
    add_command(file, cmd_mail, "&Mail", QKeySequence(Qt::Key_M));
    add_command(file, cmd_excel, "&Excel", QKeySequence(Qt::Key_E));
    add_command(file, cmd_close, "Close", QKeySequence(Qt::Key_Escape));
    add_command(file, cmd_copy, "&Copy", QKeySequence(Qt::Key_C));
    add_command(file, cmd_delete, "&Delete", QKeySequence(Qt::Key_D));
    add_command(view, cmd_prev, "&Previous");  // P is taken by Print
    add_command(view, cmd_next, "&Next", QKeySequence(Qt::Key_N));
    add_command(view, cmd_start, "&Start page", QKeySequence(Qt::Key_S));
    add_command(view, cmd_last, "&Last page", QKeySequence(Qt::Key_L));
    add_command(view, cmd_goto, "&Go To", QKeySequence(Qt::Key_G));
    add_command(view, cmd_refresh, "&Refresh\tF5", QKeySequence(Qt::Key_F5));
    add_command(view, cmd_search, "&Search\tCtrl+F", QKeySequence(Qt::CTRL | Qt::Key_F));
    add_command(zoom, cmd_page_width, "Page Width");
    add_command(zoom, cmd_default_zoom, "Default");
    for (int id = cmd_zoom_first; id <= cmd_zoom_last; ++id) add_command(zoom, id, QString("%1%").arg(zoom_of(id)));
    add_command(zoom, cmd_hold, "Hold Heading");
    add_command(help, cmd_help, "&Help Topices  F1", QKeySequence(Qt::Key_H));
    add_command(help, cmd_about, "&About");
    // With no menu given, the Home key works as a bare shortcut; command() treats it like Close.
    add_command(nullptr, cmd_home, "", QKeySequence(Qt::Key_Home));
    // Checkable, so that update_command_states() can mark the zoom in force.
    for (int id = cmd_page_width; id <= cmd_hold; ++id)
        if (actions_.count(id) && id != cmd_search) actions_[id]->setCheckable(true);
    for (int id = cmd_zoom_first; id <= cmd_zoom_last; ++id) actions_[id]->setCheckable(true);

    // The command bands.
    QToolBar* bands[5];
    for (int i = 0; i < 5; ++i) {
        bands[i] = addToolBar(QString("band%1").arg(i + 1));
        bands[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bands[i]->setIconSize(QSize(22, 22));
    }
    bands[0]->addAction(actions_[cmd_copy]);
    bands[0]->addSeparator();
    bands[0]->addAction(actions_[cmd_print]);
    bands[0]->addAction(actions_[cmd_save_as]);
    bands[0]->addSeparator();
    bands[0]->addAction(actions_[cmd_delete]);
    bands[1]->addAction(actions_[cmd_start]);
    bands[1]->addAction(actions_[cmd_prev]);
    page_box_ = new QLineEdit(this);
    page_box_->setObjectName("page_box");
    page_box_->setFixedSize(66, 23);
    spin_ = new page_spin(this);
    spin_->setObjectName("page_spin");
    bands[2]->addWidget(page_box_);
    bands[2]->addWidget(spin_);
    connect(page_box_, &QLineEdit::returnPressed, this, [this] { go_to_page_ok(); });
    bands[3]->addAction(actions_[cmd_next]);
    bands[3]->addAction(actions_[cmd_last]);
    bands[4]->addAction(actions_[cmd_refresh]);
    bands[4]->addSeparator();
    bands[4]->addAction(actions_[cmd_mail]);
    bands[4]->addAction(actions_[cmd_excel]);

    // Panes 0 and 2 share the spare width; panes 1 and 3 keep to their own size, with the minimum
    // widths set below.
    for (int i = 0; i < 4; ++i) {
        panes_[i] = new QLabel(this);
        statusBar()->addWidget(panes_[i], i == 0 || i == 2 ? 1 : 0);
    }
    panes_[1]->setMinimumWidth(30);
    panes_[3]->setMinimumWidth(200);
    panes_[3]->setText("Page Number");

    // Single shot, because answer_poll() starts the timer again itself while there is no answer.
    // The next wait begins after a poll has ended, so polls of one timer do not pile up.
    frame_timer_.setSingleShot(true);
    spin_timer_.setSingleShot(true);
    // The kind given here must match the one send_page_request() gets along with the same timer: 1
    // for the frame timer, 3 for the spin timer. answer_poll() accepts a page only if
    // request_state still holds that kind.
    connect(&frame_timer_, &QTimer::timeout, this, [this] { answer_poll(frame_timer_, 1); });
    connect(&spin_timer_, &QTimer::timeout, this, [this] { answer_poll(spin_timer_, 3); });

    view_ = new report_view(this, this);
    setCentralWidget(view_);
    set_page_range(the_view.run.page_count);
    update_command_states();
}

// The pointer is cleared only if it still names this window, since a frame built later would have
// put itself there.
viewer_frame::~viewer_frame() {
    if (frame_obj == this) frame_obj = nullptr;
}

// The action's text loses the ampersands and everything from the tab on, so "&Refresh\tF5" becomes
// "Refresh"; the key comes from the separate argument. The action is kept in actions_ under its
// id, where the bands and the state update find it.
void viewer_frame::add_command(QMenu* menu, int id, const QString& text, const QKeySequence& key) {
    QString caption = text;
    caption.remove('&');
    caption = caption.section('\t', 0, 0);
    auto* a = new QAction(caption, this);
    a->setData(id);
    if (!key.isEmpty()) a->setShortcut(key);
    if (menu) menu->addAction(a);
    addAction(a);  // keys work without the menu
    connect(a, &QAction::triggered, this, [this, id] { command(id); });
    actions_[id] = a;
}

// Gives null for an id that was not added.
QAction* viewer_frame::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

namespace {
excel_command_hooks excel_hooks;
int excel_registered = -1;  // asked once a run: -1 not yet, 0 no, 1 yes

// Both hooks must be installed. The registration is looked up once and remembered, because
// update_command_states() asks here before and after nearly every command.
bool excel_available() {
    if (!excel_hooks.run || !excel_hooks.program_registered) return false;
    if (excel_registered < 0) excel_registered = excel_hooks.program_registered() ? 1 : 0;
    return excel_registered == 1;
}
}  // namespace

// The remembered answer belongs to the old hooks, so it is dropped and the next state update asks
// again.
void install_excel_command(const excel_command_hooks& hooks) {
    excel_hooks = hooks;
    excel_registered = -1;
}

// The one entry for menu, button and key. Ids that are not handled here go on to the view.
void viewer_frame::command(int id) {
    update_command_states();
    // The states were refreshed just above, so a command that has become unavailable since the
    // last update stops here. This also guards the Excel branch: its action is enabled only when
    // excel_available() has found the run hook set. An id without an action passes.
    if (QAction* a = action(id); a && !a->isEnabled()) return;
    if (id == cmd_close || id == cmd_home) return void(close());
    if (id == cmd_delete) return delete_report();
    if (id == cmd_page_width || (id >= cmd_zoom_first && id <= cmd_zoom_last)) apply_zoom(zoom_of(id));
    else if (id == cmd_default_zoom) apply_zoom(the_view.zoom.default_zoom);
    else if (id == cmd_hold) toggle_hold_heading();
    else if (id == cmd_print) print_command(this);
    else if (id == cmd_save_as) save_as_command(this);
    else if (id == cmd_preview) preview_command(this);
    else if (id == cmd_about) message("TALVEX-Ko Report Viewer Version: 2.0.0.8", box_plain);
    else if (id == cmd_mail) run_mail_command(this);
    else if (id == cmd_excel) excel_hooks.run(this, the_view.report_kind == 1);
    else view_->run_command(id);
    // Qt flips the mark of a checkable action when it is triggered. This second update sets the
    // marks by the zoom that resulted, also when the change failed.
    update_command_states();
}

// The actions are looked up with [], which yields a null pointer for an id that was not added, so
// each id used here must have been through add_command().
void viewer_frame::update_command_states() {
    const bool searching = the_view.search && the_view.search->busy;
    // Zooming rebuilds the current page, so it waits until the report is complete and no search is
    // running.
    const bool zoom_ok = the_view.run.report_complete && !searching;
    const zoom_sheet& z = the_view.zoom;
    for (int id = cmd_zoom_first; id <= cmd_zoom_last; ++id) {
        actions_[id]->setEnabled(zoom_ok);
        // At a current zoom of 100 the mark sits on id 32846. While the heading is held no
        // percentage is marked, just Hold Heading.
        actions_[id]->setChecked(z.current == zoom_of(id) && !z.hold_heading);
    }
    actions_[cmd_page_width]->setEnabled(zoom_ok);
    actions_[cmd_page_width]->setChecked(z.current == 200 && !z.hold_heading);
    actions_[cmd_hold]->setEnabled(zoom_ok);
    actions_[cmd_hold]->setChecked(z.hold_heading != 0);
    actions_[cmd_default_zoom]->setEnabled(!searching);
    actions_[cmd_help]->setEnabled(false);
    actions_[cmd_copy]->setEnabled(false);
    const viewer_state& pv = the_view;
    // report_done must be exactly 1 here, while mail, print and save accept any nonzero value. No
    // engine request and no other export may be running either.
    actions_[cmd_excel]->setEnabled(!pv.run.print_job && view_->report_done == 1 && pv.request_state == 0 &&
                                    !searching && excel_available() &&
                                    !(excel_hooks.export_running && excel_hooks.export_running()));
    actions_[cmd_mail]->setEnabled(!pv.run.print_job && view_->report_done && !searching);
    actions_[cmd_print]->setEnabled(!pv.run.print_job && view_->report_done && pv.print_settings.busy.empty() &&
                                    !searching && !pv.waiting_for_pages);
    actions_[cmd_save_as]->setEnabled(!pv.run.print_job && view_->report_done && !searching);
    actions_[cmd_preview]->setEnabled(!pv.run.print_job && view_->report_done && pv.request_state == 0);
    for (int id : {cmd_prev, cmd_next, cmd_start, cmd_last, cmd_refresh, cmd_goto, cmd_search})
        actions_[id]->setEnabled(view_->command_enabled(id));
}

std::string viewer_frame::status_text(int pane) const { return panes_[pane]->text().toStdString(); }
// The text is logged only when it differs from what the pane shows, so repeated updates do not
// fill the log.
void viewer_frame::set_status(int pane, const std::string& text) {
    if (panes_[pane]->text().toStdString() != text) viewer_status_log(pane, text);
    panes_[pane]->setText(QString::fromStdString(text));
}

// A count of 0 or less still gives the range 1 to 1, as the spin box needs a valid page.
void viewer_frame::set_page_range(int last) { spin_->setRange(1, std::max(1, last)); }

void viewer_frame::navigate(const std::string& file) { view_->navigate(file); }

// Asks the engine for a single page, with the same number at both ends of the range. The text
// needs at most 49 characters even with two eleven-character numbers, so the buffer of 80 holds
// it.
void viewer_frame::send_page_request(int page, int kind, QTimer& timer) {
    char request[80];
    std::snprintf(request, sizeof request, "FLAG=GET;FROMPAGE=%d;TOPAGE=%d;", page, page);
    // When sending fails, the state and the timer are untouched, so no poll waits for an answer
    // that cannot come.
    if (send_engine_request(request) != 1) return;
    the_view.request_state = kind;
    set_progress(loading_text(page));
    timer.start(answer_ms);
}

// Builds the page at once, without request or timer. On an error the view keeps the page it shows;
// the caller picks the kind of message box.
void viewer_frame::local_load(int page, int type) {
    set_progress(loading_text(page));
    std::string error;
    createOnePageForWindow(1, page, error);
    set_progress("");
    if (!error.empty()) return void(message(error, type));
    navigate(the_view.page_html);
}

// Page 0 means that no number was entered. The upper limit is the spin box's maximum, which
// set_page_range() keeps: with 12 pages, 13 is refused.
void viewer_frame::go_to_page_ok() {
    const int page = get_current_page();
    if (page == 0) return void(message("Please enter page number.", box_warning));
    if (page < 1 || page > spin_->maximum()) return void(message("Wrong page number.", box_warning));
    if (the_view.run.engine_mode) send_page_request(page, 1, frame_timer_);
    else local_load(page, box_error);
}

void viewer_frame::answer_poll(QTimer& timer, int kind) {
    timer.stop();
    // The request was ended elsewhere; returning without starting the timer ends the polling.
    if (the_view.request_state == 0) return;
    std::string answer, error;
    int got = view_->poll_answer(answer, error);
    if (got < 0) {
        view_->end_request();
        if (!error.empty()) message(error, box_error);
        return;
    }
    // No answer yet: request_state stays as it is and the next look comes after answer_ms.
    if (got == 0) return void(timer.start(answer_ms));
    set_progress("");
    if (get_answer_value(answer, 1) == "SEND" && the_view.request_state == kind) {
        // Cleared before the page is built, so that an error below does not leave a request
        // outstanding and block later ones.
        the_view.request_state = 0;
        const std::string file = get_answer_value(answer, 5);
        // Field 5 names the file to build the display page from. If it is empty, the present
        // page_html is loaded again.
        if (!file.empty()) {
            create_display_html(file, error);
            if (!error.empty()) return void(message(error, box_error));
        }
        // Field 2 is the page the engine sent; it replaces whatever the page box shows by now.
        const std::string from = get_answer_value(answer, 2);
        if (!from.empty()) page_box_->setText(QString::fromStdString(from));
        navigate(the_view.page_html);
        return;
    }
    the_view.request_state = 0;
}

// Notes the page to load on release, held within the range: at 10 of 10 a step up stays at 10.
// While an engine request is outstanding the noted page is kept, so that spin_released() can still
// put the requested number back.
void viewer_frame::on_page_delta(int position, int delta) {
    int page = std::clamp(position + delta, spin_->minimum(), spin_->maximum());
    if (page > 0 && (!the_view.run.engine_mode || the_view.request_state == 0)) spin_page = page;
}

// In engine mode a new request goes out only when none is outstanding. If an earlier spin request
// is still waiting, stepBy() has already moved the number in the box, and it is set back to the
// page requested.
void viewer_frame::spin_released() {
    if (the_view.run.engine_mode) {
        if (the_view.request_state == 0 && spin_page > 0) send_page_request(spin_page, 3, spin_timer_);
        else if (the_view.request_state == 3) page_box_->setText(QString::number(spin_page));
    } else if (spin_page > 0) {
        local_load(spin_page, box_plain);
    }
}

void viewer_frame::reload_current(int page) {
    if (the_view.run.engine_mode) send_page_request(page, 1, frame_timer_);
    else local_load(page, box_plain);
}

// The new zoom shows only once the page has been made again, hence the reload at the end. Without
// a current page nothing is changed.
void viewer_frame::apply_zoom(int percent) {
    const int page = get_current_page();
    if (page == 0) return;
    std::string error;
    zoom_sheet_apply(percent, error);
    if (!error.empty()) {
        message(error, box_plain);
        // A failed percentage leaves the page as it is. Failed page width falls back to 100
        // percent, and the page is reloaded with that.
        if (percent != 200) return;
        zoom_sheet_apply(100, error);
        if (!error.empty()) return;
    }
    reload_current(page);
}

// Switching off applies the current percentage again. If switching on fails, the sheet goes back
// to 100 percent and the page is still reloaded; if switching off fails, there is no reload.
void viewer_frame::toggle_hold_heading() {
    const int page = get_current_page();
    if (page == 0) return;
    std::string error;
    if (the_view.zoom.hold_heading) {
        zoom_sheet_apply(the_view.zoom.current, error);
        if (!error.empty()) return void(message(error, box_plain));
    } else {
        zoom_sheet_hold_heading(error);
        if (!error.empty()) {
            message(error, box_plain);
            zoom_sheet_apply(100, error);
            if (!error.empty()) return;
        }
    }
    reload_current(page);
}

void viewer_frame::delete_report() {
    const bool outstanding = the_view.run.engine_mode && the_view.request_state != 0;
    int answer = outstanding ? show_viewer_message("Some jobs haven't finished. Do you want to remove the report ?",
                                                   viewer_caption, box_yes_no | box_question)
                             : show_viewer_message("Remove the report ?", "Confirm Report Delete", box_yes_no | box_question);
    if (answer != answer_yes) return;
    // Nothing is removed here in engine mode: closeEvent() passes the flag on through
    // set_end_flag(). The flag also makes closing_allowed() let the window go without a second
    // question.
    if (the_view.run.engine_mode) report_deleted = 1;
    else
        for (const char* ext : {".xml", ".xsl", ".acl"}) remove_file(the_view.report_stem + ext);
    close();
}

bool viewer_frame::closing_allowed() {
    const bool quiet = !the_view.run.engine_mode || the_view.request_state == 0 || report_deleted;
    if (quiet) return true;
    return message("Some jobs haven't finished. Do you want to exit ?", box_yes_no | box_question) == answer_yes;
}

void viewer_frame::closeEvent(QCloseEvent* e) {
    viewer_state& v = the_view;
    // A print job closes without a question and without setting the end flag; it removes its print
    // files, and the report's XML only if the run asks for that.
    if (v.run.print_job) {
        remove_file(v.print_html);
        remove_file(v.page_xml);
        if (v.run.delete_xml_after_print) remove_file(v.report_stem + ".xml");
        return e->accept();
    }
    // Asked before anything is removed, so a window that stays open still has its files.
    if (!closing_allowed()) return e->ignore();
    // the report's own stylesheet is no work file: only a copy of it is removed
    if (v.xsl_copy != v.run.xsl_path) remove_file(v.xsl_copy);
    for (const std::string* f : {&v.page_html, &v.print_html, &v.page_xml}) remove_file(*f);
    // In engine mode the report's XML goes with the window, and the engine's end flag is set to
    // tell whether the report was deleted. An error from that does not hold up the closing.
    if (v.run.engine_mode) {
        remove_file(v.run.report_base + ".xml");
        std::string error;
        set_end_flag(report_deleted, error);
    }
    e->accept();
}
