// The search dialog (modeless, stepping through hits locally or through the engine) and the
// go-to-page dialog.
#include "shell/viewer/viewer_window.h"

#include "viewer/program/run_state.h"
#include "viewer/program/search.h"
#include "viewer/program/services.h"
#include "viewer/program/zoom.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int search_ms = 300;
int message(const std::string& text, int type) { return show_viewer_message(text, viewer_caption, type); }
// The find codes serve as the argument of find, as the search's result that asks for an engine
// request, and as request_state while that request is out. None of them may be 0, which means that
// no request is running.
enum : int { code_first = 16, code_next = 17, code_prev = 18, cmd_refresh = 32779 };

// The destructor takes the cursor back on every way out of the scope, so the application's stack
// of override cursors stays balanced.
struct wait_cursor {
    wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~wait_cursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

// Returns 0 for a cancelled prompt, which cannot be mistaken for a page because the dialog refuses
// 0. As a variable it can be replaced by another prompt.
std::function<int(QWidget* parent)> go_to_page_prompt = [](QWidget* parent) {
    go_to_page_dialog d(parent);
    return d.exec() == QDialog::Accepted ? d.chosen_page : 0;
};

// Opens the search dialog, or brings the open one to the front. busy marks an open dialog: it is
// set here and cleared by the dialog's reject and destructor.
void report_view::open_search() {
    viewer_state& v = the_view;
    std::string error;
    if (v.zoom.hold_heading) {
        zoom_sheet_apply(v.zoom.current, error);
        if (!error.empty()) return void(message(error, box_plain));
        // Cleared only after the sheet was applied without error, so a failed attempt is made
        // again at the next call.
        v.zoom.hold_heading = 0;
    }
    if (!v.search) create_page_search();
    if (v.search->busy && search_dialog_) {
        search_dialog_->activateWindow();
        search_dialog_->raise();
        // The view takes no input from here until the dialog's reject enables it again.
        setEnabled(false);
        return;
    }
    search_dialog_ = new search_dialog(this);
    v.search->busy = 1;
    if (v.run.engine_mode) run_command(cmd_refresh);
    search_dialog_->show();
    search_dialog_->activateWindow();
    frame_->update_command_states();
}

search_dialog::search_dialog(report_view* view) : QDialog(view->window()), view_(view) {
    setWindowTitle("Search");
    setAttribute(Qt::WA_DeleteOnClose);
    if (the_view.search) the_view.search->reset();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Find what:", this), 0, 0);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("find_what");
    edit_->setMaxLength(511);
    grid->addWidget(edit_, 0, 1);
    first_ = new QPushButton("Find First", this);
    next_ = new QPushButton("Find Next", this);
    prev_ = new QPushButton("Find Previous", this);
    auto* cancel = new QPushButton("Cancel", this);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {first_, next_, prev_, cancel}) {
        // Without this a button would become the default by getting the focus, and default_button
        // could no longer tell which search Enter stands for.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    grid->addLayout(row, 1, 0, 1, 2);
    first_->setDefault(true);
    connect(first_, &QPushButton::clicked, this, [this] { find(code_first); });
    connect(next_, &QPushButton::clicked, this, [this] { find(code_next); });
    connect(prev_, &QPushButton::clicked, this, [this] { find(code_prev); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // textEdited comes from the user's typing only. A changed text means a new search, so Find
    // First becomes the default again.
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        next_->setDefault(false);
        first_->setDefault(true);
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { default_button()->click(); });
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { search_poll(); });
    edit_->setFocus();
}

// Covers a dialog that goes without reject, for example together with its parent window; a busy
// mark left behind would outlive it.
search_dialog::~search_dialog() {
    if (the_view.search) the_view.search->busy = 0;
}

QPushButton* search_dialog::default_button() const { return next_->isDefault() ? next_ : first_; }

// Cancel, Escape and the window's close button all end here. busy is cleared before the frame
// updates its commands, so their states are worked out with the search ended.
void search_dialog::reject() {
    view_->setEnabled(true);
    if (the_view.search) the_view.search->busy = 0;
    QDialog::reject();  // closes the window, which deletes the dialog
    if (auto* f = the_viewer_frame()) f->update_command_states();
}

// Hands the text to the search and returns true; an empty field gives a message and false, which
// stops find. The search object must exist, which open_search sees to before it makes the dialog.
bool search_dialog::read_text() {
    const std::string text = edit_->text().left(511).toLatin1().toStdString();
    if (text.empty()) {
        message("Please enter search text.", box_plain);
        edit_->setFocus();
        return false;
    }
    the_view.search->set_text(text);
    return true;
}

// Runs one step of the search. In engine mode a result equal to the code means that the engine has
// to be asked, and the rest then happens in search_poll.
void search_dialog::find(int code) {
    if (!read_text()) return;
    page_search& s = *the_view.search;
    auto run = [&](std::string& error) {
        wait_cursor busy;
        return code == code_first ? s.find_first(error) : code == code_next ? s.find_next(error) : s.find_previous(error);
    };
    std::string error;
    auto* frame = the_viewer_frame();
    if (the_view.run.engine_mode) {
        if (frame) frame->set_progress("Search \"" + s.text() + "\"");
        int result = run(error);
        if (frame) frame->set_progress("");
        if (!error.empty()) return void(message(error, box_plain));
        if (result == code) {
            // A new chain of requests begins, so the page that search_poll compares with must be
            // forgotten.
            first_hit_page = 0;
            return send_search_request(code);
        }
        // After a Find First that ended with 0, Enter steps on with Find Next instead of starting
        // over.
        if (code == code_first && result == 0) {
            edit_->setFocus();
            first_->setDefault(false);
            next_->setDefault(true);
        }
        return;
    }
    run(error);
    if (!error.empty()) return void(message(error, box_plain));
    if (code == code_first) {
        edit_->setFocus();
        first_->setDefault(false);
        next_->setDefault(true);
    }
}

// Finding "total" forwards sends "FLAG=SEARCH;SBUF=find=next,text=total;". The state is set and
// the timer started only when the send returns 1, so a failed send leaves nothing to wait for.
void search_dialog::send_search_request(int code) {
    const char* kind = code == code_first ? "first" : code == code_next ? "next" : "prev";
    const std::string text = the_view.search->text();
    const std::string request = std::string("FLAG=SEARCH;SBUF=find=") + kind + ",text=" + text + ";";
    if (send_engine_request(request) != 1) return;
    if (auto* f = the_viewer_frame()) f->set_progress("Search \"" + text + "\"");
    the_view.request_state = code;
    timer_.start(search_ms);
}

// Looks once for the answer. 0 means not there yet and starts the single-shot timer again, a
// negative value ends the request, and a positive one goes on to the page.
void search_dialog::search_poll() {
    timer_.stop();
    viewer_state& v = the_view;
    if (v.request_state == 0) return;
    std::string answer, error;
    int got = view_->poll_answer(answer, error);
    if (got == 0) return void(timer_.start(search_ms));
    if (got < 0) {
        v.request_state = 0;
        if (!error.empty()) message(error, box_error);
        return;
    }
    if (auto* f = the_viewer_frame()) f->set_progress("");
    if (answer.empty()) return void(v.request_state = 0);
    const std::string file = get_answer_value(answer, 5);
    const int page = std::atoi(get_answer_value(answer, 2).c_str());
    // Notices when the engine has come round to where it began. With answers for pages 3, 7 and 9,
    // page 3 is remembered, 7 and 9 are fetched, and the next 3 ends the search with the message.
    // Page 0 or a missing file name ends it too, once a first page is known.
    if (first_hit_page == 0) {
        first_hit_page = page;
    } else if (page == first_hit_page || page == 0 || file.empty()) {
        message("Finished searching the document.", box_plain);
        v.request_state = 0;
        return;
    }
    const int code = v.request_state;
    int result = v.search->fetch_page(file, page, code == code_prev ? 1 : 0, error);
    // The code was copied above because the state must be free before a follow-up request sets it
    // again.
    v.request_state = 0;
    if (!error.empty()) return void(message(error, box_plain));
    if (code == code_first) {
        // A positive result asks for a further page. After Find First the follow-up is a "next"
        // request, since "first" would start the engine from the beginning again.
        if (result > 0) send_search_request(code_next);
        else if (result == 0) {
            first_->setDefault(false);
            next_->setDefault(true);
        }
    } else if (code == code_next || code == code_prev) {
        if (result > 0) send_search_request(code);
    }
}

go_to_page_dialog::go_to_page_dialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Go To Page");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Go To Page:", this), 0, 0);
    edit_ = new QLineEdit(this);
    spin_ = new QSpinBox(this);
    // The upper limit is held at 1 or more, so the range stays valid with no pages at all.
    spin_->setRange(1, std::max(1, the_view.run.page_count));
    spin_->setValue(1);
    // Leaves room for little more than the arrows; the number itself is shown in the edit field,
    // which follows the spin box.
    spin_->setFixedWidth(18);
    connect(spin_, &QSpinBox::valueChanged, this, [this](int v) { edit_->setText(QString::number(v)); });
    grid->addWidget(edit_, 0, 1);
    grid->addWidget(spin_, 0, 2);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("Cancel", this);
    ok->setDefault(true);
    grid->addWidget(ok, 1, 1);
    grid->addWidget(cancel, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void go_to_page_dialog::accept() {
    // atoi gives 0 for an empty field or one that starts with letters, so both get the message and
    // the dialog stays open.
    const int page = std::atoi(edit_->text().toLatin1().constData());
    if (page == 0) {
        char text[80];
        std::snprintf(text, sizeof text, "Please enter number (%d to %d).", spin_->minimum(), spin_->maximum());
        message(text, box_warning);
        return;
    }
    chosen_page = page;
    QDialog::accept();
}
