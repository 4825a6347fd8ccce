// The wizard's frame: what all pages share, the first two steps, the Save Excel Template
// dialog, the page sequence and the Excel command.
#include "shell/viewer/export/wizard.h"

#include "shell/viewer/colour_label.h"
#include "shell/viewer/viewer_window.h"
#include "viewer/export/basic.h"
#include "viewer/export/full.h"
#include "viewer/export/template_store.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"
#include "viewer/program/view_channel_side.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace wizard_util {

int box(const std::string& text, int type) { return show_viewer_message(text, export_caption, type); }
// Text crosses between std::string and Qt as Latin-1 here and in s8. The length is passed
// explicitly, so an embedded NUL does not cut the string short. A character outside Latin-1 does
// not survive the way back through s8.
QString q(const std::string& s) { return QString::fromLatin1(s.c_str(), static_cast<int>(s.size())); }
std::string s8(const QString& s) { return s.toLatin1().toStdString(); }
QLabel* help_text(const char* text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// The help text takes row 0 across three columns, so a page that uses this grid places its own
// widgets from row 1 down.
QGridLayout* help_grid(const char* text, QWidget* body) {
    auto* g = new QGridLayout(body);
    g->addWidget(help_text(text, body), 0, 0, 1, 3);
    return g;
}

}  // namespace wizard_util

using namespace wizard_util;

namespace {

// Scope guard for the busy cursor. Qt stacks override cursors, so every set needs exactly one
// restore; tying the pair to a block keeps them matched on early returns too.
struct wait_cursor {
    wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~wait_cursor() { QApplication::restoreOverrideCursor(); }
};

// The label's text and face name are fixed arrays, so snprintf cuts longer strings and still
// terminates them. The "%s" format keeps a percent sign in the text from being read as a format.
void set_label(colour_label* l, const std::string& text, int height, int r, int g, int b) {
    std::snprintf(l->text, sizeof l->text, "%s", text.c_str());
    std::snprintf(l->face_name, sizeof l->face_name, "Arial");
    l->font_height = height;
    l->font_weight = 400;
    l->red = r;
    l->green = g;
    l->blue = b;
}

int total_pages() { return the_view.run.page_count; }

}  // namespace

// basic must agree with the real type of m, because it later decides whether the model is cast to
// basic_export or full_export. export_wizard takes both from the same flag. The "of 8" and "of 4"
// totals match the two opening pages plus the six basic or two full pages that later_steps adds.
wizard_page::wizard_page(QWidget* parent, export_model& m, int basic, int step, const char* title)
    : QDialog(parent), model(m), basic_(basic), step_(step) {
    setWindowTitle(step == 7 && basic ? "Select Column Definition" : "Export to Excel Wizard");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    step_label_ = new colour_label(this);
    step_label_->setObjectName("step");
    step_label_->setFixedSize(300, 30);
    set_label(step_label_, "Step " + std::to_string(step) + " of " + (basic ? "8" : "4"), 25, 0, 0, 102);
    title_label_ = new colour_label(this);
    title_label_->setObjectName("title");
    title_label_->setFixedSize(step == 3 && basic ? 300 : 400, 30);
    set_label(title_label_, title, 30, 128, 0, 128);
    top->addWidget(step_label_);
    top->addWidget(title_label_);
    body = new QWidget(this);
    top->addWidget(body, 1);
    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    page_buttons(this, buttons,
                 {{save, "&Save", "save"},
                  {cancel, "Cancel", "cancel"},
                  {back, "< &Back", "back"},
                  {next, "&Next >", "next"},
                  {finish, "&Finish", "finish"}});
    connect(save, &QPushButton::clicked, this, [this] { on_save(); });
    connect(cancel, &QPushButton::clicked, this, [this] { on_cancel(); });
    // Back and Next first ask leave(), which may refuse and keep the page open. Save and Finish do
    // that check inside their own handlers, and Cancel skips it.
    connect(back, &QPushButton::clicked, this, [this] {
        if (leave(result_back)) close_with(result_back);
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (leave(result_next)) close_with(result_next);
    });
    connect(finish, &QPushButton::clicked, this, [this] { on_finish(); });
}

// result_code is what the sequence reads after exec(). Qt's Accepted and Rejected could not tell
// Back, Next and Finish apart, so it has to be set before done() ends the dialog.
void wizard_page::close_with(int code) {
    result_code = code;
    done(code == result_cancel ? QDialog::Rejected : QDialog::Accepted);
}

void wizard_page::show_template_title() {
    if (!model.template_name.empty())
        setWindowTitle(QString::fromLatin1(("Export to Excel Wizard. Template(" + model.template_name + ")").c_str()));
}

// Returns false only when the template could not be stored. Answering No, or cancelling the name
// dialog, counts as a decision not to save and returns true.
bool wizard_page::ask_save() {
    if (box("Save the template ?", box_yes_no | box_question) != answer_yes) return true;
    save_template_dialog d(this, model);
    if (d.exec() != QDialog::Accepted) return true;
    std::string msg;
    model.save_template(msg);
    if (!msg.empty()) {
        box(msg, box_error);
        return false;
    }
    return true;
}

// leave() runs first so that the page's current input is in the model before the template is
// written; the code 0 stands for staying on the page. From step 3 on, a successful save also puts
// the template name in the window title.
void wizard_page::on_save() {
    if (!leave(0)) return;
    save_template_dialog d(this, model);
    if (d.exec() != QDialog::Accepted) return;
    std::string msg;
    model.save_template(msg);
    if (!msg.empty()) box(msg, box_error);
    else if (step_ > 2) show_template_title();
}

// Decides whether there is something worth saving. On steps 1 and 2 an unnamed template counts
// once the model has settings, or when it is modified. Later a full report asks only after a
// change, while a basic report also asks whenever the template has no name.
bool wizard_page::cancel_asks() const {
    if (step_ <= 2) return (model.template_name.empty() && model.settings) || model.modified;
    if (!basic_) return model.modified != 0;
    return model.template_name.empty() || model.modified;
}

void wizard_page::on_cancel() {
    if (cancel_asks()) ask_save();
    // The reset has to follow the save question, since saving reads the same model that the reset
    // clears.
    if (cancel_resets()) model.reset();
    close_with(result_cancel);
}

void wizard_page::on_finish() {
    if (!leave(result_finish)) return;
    // On steps 1 and 2 no output is written here: the page just closes with result_finish, and
    // export_wizard::finish_early loads the data. From step 3 on the data is already loaded, so
    // this method writes the result itself before closing.
    if (step_ <= 2) {
        // The sequence builds the export data from the chosen range.
        bool ask = model.template_name.empty() ? (model.settings || model.modified) : model.modified;
        if (ask) ask_save();
        close_with(result_finish);
        return;
    }
    if (model.template_name.empty() || model.modified) ask_save();
    std::string msg;
    {
        // The inner block ends before the message box below, so the user does not answer it under
        // a wait cursor.
        wait_cursor w;
        if (basic_) createFinalTxtFileForExcel(static_cast<basic_export&>(model), msg);
        else full_export_split(static_cast<full_export&>(model), msg);
    }
    if (!msg.empty()) {
        // After a message a basic report ends the run as cancelled, while a full report keeps its
        // page open so that the user can change something and press Finish again.
        box(msg, basic_ ? box_plain : box_error);
        if (basic_) close_with(result_cancel);
        return;
    }
    close_with(result_finish);
}

// Step 1.
select_pages_page::select_pages_page(QWidget* parent, export_model& m, int basic)
    : wizard_page(parent, m, basic, 1, "Select Pages to Export") {
    auto* g = new QGridLayout(body);
    all = new QRadioButton("All", body);
    current = new QRadioButton("Current Page", body);
    range = new QRadioButton("Page Range", body);
    from = new QLineEdit(body);
    to = new QLineEdit(body);
    all->setObjectName("all");
    current->setObjectName("current");
    range->setObjectName("range");
    from->setObjectName("from");
    to->setObjectName("to");
    g->addWidget(all, 0, 0);
    g->addWidget(current, 1, 0);
    g->addWidget(range, 2, 0);
    g->addWidget(new QLabel("from", body), 2, 1);
    g->addWidget(from, 2, 2);
    g->addWidget(new QLabel("to", body), 2, 3);
    g->addWidget(to, 2, 4);
    // The filter lets a click or Tab into either number field select the Page Range button, so
    // typed numbers are not ignored because another choice was still checked.
    from->installEventFilter(this);
    to->installEventFilter(this);
    back->setEnabled(false);
}

bool select_pages_page::eventFilter(QObject* o, QEvent* e) {
    if ((o == from || o == to) && e->type() == QEvent::FocusIn) range->setChecked(true);
    return QDialog::eventFilter(o, e);
}

// Reads the page number from the viewer's page box and drops thousands separators, so "1,234"
// gives 1234. Without the hook, or with text that does not start with a positive number, the
// result is 0.
int select_pages_page::current_page() const {
    std::string t = viewer_hooks_installed.page_box_text ? viewer_hooks_installed.page_box_text() : "";
    std::string digits;
    for (char c : t)
        if (c != ',') digits += c;
    int n = std::atoi(digits.c_str());
    return n > 0 ? n : 0;
}

// Rebuilds the page from the model each time it is shown. The order of the tests matters: in a
// one-page report the range 1 to 1 is both All and Current Page, and All wins. For a basic report,
// coming back to this step also drops the column definitions.
void select_pages_page::refresh() {
    if (basic_) static_cast<basic_export&>(model).columns.clear();
    int total = total_pages(), cur = current_page();
    int f = model.first_page, l = model.last_page;
    bool cur_case = f == cur && l == cur;
    if (f == 1 && l == total) all->setChecked(true);
    else if (cur_case) current->setChecked(true);
    else range->setChecked(true);
    // The fields show the stored range only if it is a real custom range. With 10 pages and page 7
    // on screen, a stored 3 to 5 is shown as it is, but a stored 7 to 7 selects Current Page and
    // the fields fall back to 1 and 10.
    bool valid = f > 0 && l <= total && l >= f && !cur_case;
    from->setText(QString::number(valid ? f : 1));
    to->setText(QString::number(valid ? l : total));
    // A basic report has no column selection at this point, so it counts as 1 and passes the test.
    // A full report needs at least one selected column before Save or Finish is enabled.
    int selected = basic_ ? 1 : static_cast<full_export&>(model).selected.size();
    save->setEnabled(model.settings && selected > 0);
    if (!basic_) finish->setEnabled(selected > 0);
}

bool select_pages_page::range_check() {
    int total = total_pages(), f = 0, l = 0;
    if (all->isChecked()) {
        f = 1;
        l = total;
    } else if (current->isChecked()) {
        f = l = current_page();
    } else {
        f = from->text().toInt();
        l = to->text().toInt();
        // toInt() gives 0 for empty or non-numeric text, so such input is caught here too. The
        // focus moves to the offending field without a message; a box appears only for a reversed
        // range or one past the last page.
        if (f <= 0) {
            from->setFocus();
            return false;
        }
        if (l <= 0) {
            to->setFocus();
            return false;
        }
        if (l < f || l > total) {
            box("Please enter correct page range.", box_plain);
            return false;
        }
    }
    // The flag is raised only when the range differs from the one in the model, and it is not
    // lowered here: after 1 to 10 becomes 3 to 5, the data has to be loaded again. It must be
    // compared before the new range is stored.
    if (f != model.first_page || l != model.last_page) model.rebuild = 1;
    model.first_page = f;
    model.last_page = l;
    return true;
}

// Back discards the typed range; every other way out checks it and stores it in the model.
// Finishing a full report without a template also needs selected columns that still fit the range,
// so a changed range sends the user on to step 3.
bool select_pages_page::leave(int code) {
    if (code == result_back) return true;
    if (!range_check()) return false;
    if (code != result_finish) return true;
    if (model.template_name.empty()) {
        if (!basic_ && (model.rebuild || static_cast<full_export&>(model).selected.size() == 0)) {
            box("Please select columns in step 3.", box_plain);
            return false;
        }
    }
    return true;
}

// Step 2.
load_template_page::load_template_page(QWidget* parent, export_model& m, int basic)
    : wizard_page(parent, m, basic, 2, "Load Settings From Template") {
    auto* v = new QVBoxLayout(body);
    fresh = new QRadioButton("New Template", body);
    existing = new QRadioButton("Use Existing Template", body);
    names = new QComboBox(body);
    fresh->setObjectName("new");
    existing->setObjectName("existing");
    names->setObjectName("names");
    v->addWidget(fresh);
    v->addWidget(existing);
    v->addWidget(names);
    // activated and clicked are sent for user actions, not for the setCurrentIndex and setChecked
    // calls in fill() and choose(). Filling the page therefore does not load a template by
    // accident.
    connect(names, &QComboBox::activated, this, [this](int i) { choose(names->itemText(i)); });
    connect(existing, &QRadioButton::clicked, this, [this] { choose(names->currentText()); });
    connect(fresh, &QRadioButton::clicked, this, [this] {
        if (model.template_name.empty()) return;
        model.rebuild = 1;
        model.template_name.clear();
        std::string msg;
        model.load_template(msg);
        if (!msg.empty()) box(msg, box_plain);
    });
    // The base constructor connected Save to on_save() first, and Qt calls slots in the order of
    // connection. The list is therefore refilled after the save dialog has finished and can show
    // the new name.
    connect(save, &QPushButton::clicked, this, [this] { fill(); });
}

void load_template_page::fill() {
    names->clear();
    std::vector<std::string> list = enum_template_names();
    if (list.empty()) {
        fresh->setChecked(true);
        fresh->setEnabled(false);
        existing->setEnabled(false);
        return;
    }
    fresh->setEnabled(true);
    existing->setEnabled(true);
    // Inserting at position 0 reverses the order: names listed as A, B, C appear as C, B, A. If
    // the model's template is not in the list, the last one listed stays in the box, but New
    // Template is checked.
    for (const std::string& n : list) names->insertItem(0, QString::fromLatin1(n.c_str()));
    names->setCurrentIndex(0);
    int at = names->findText(QString::fromLatin1(model.template_name.c_str()), Qt::MatchExactly);
    if (!model.template_name.empty() && at >= 0) {
        names->setCurrentIndex(at);
        existing->setChecked(true);
    } else {
        fresh->setChecked(true);
    }
}

void load_template_page::refresh() {
    fill();
    int selected = basic_ ? 1 : static_cast<full_export&>(model).selected.size();
    save->setEnabled(model.settings && selected > 0);
}

void load_template_page::choose(const QString& name) {
    existing->setChecked(true);
    std::string n = name.toLatin1().toStdString();
    // Choosing the template already in use does nothing, so changes made since it was loaded are
    // kept. Any other name marks the data for rebuilding and replaces the settings.
    if (n.empty() || n == model.template_name) return;
    model.rebuild = 1;
    model.template_name = n;
    std::string msg;
    model.load_template(msg);
    if (!msg.empty()) box(msg, box_plain);
}

save_template_dialog::save_template_dialog(QWidget* parent, export_model& m) : QDialog(parent), model_(m) {
    setWindowTitle("Save Excel Template");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("Template name:", this));
    name = new QLineEdit(QString::fromLatin1(m.template_name.empty() ? "new_Template" : m.template_name.c_str()), this);
    name->setObjectName("template_name");
    v->addWidget(name);
    auto* h = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    auto* no = new QPushButton("Cancel", this);
    ok->setObjectName("ok");
    h->addWidget(ok);
    h->addWidget(no);
    v->addLayout(h);
    connect(ok, &QPushButton::clicked, this, &save_template_dialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

// Overrides QDialog::accept, so the dialog closes only with a non-empty name whose replacement, if
// it exists already, was confirmed. It sets just the name in the model; the caller writes the
// template after exec() returns Accepted.
void save_template_dialog::accept() {
    std::string n = name->text().toLatin1().toStdString();
    if (n.empty()) {
        box("Please enter template name.", box_warning);
        return;
    }
    for (const std::string& t : enum_template_names())
        if (t == n && box(n + " already exists.\nDo you want to replace it ?", box_yes_no | box_question) != answer_yes)
            return;
    model_.template_name = n.substr(0, 511);
    QDialog::accept();
}

// The sequence.
namespace {
constexpr int answer_ms = 300;
}

export_wizard::export_wizard(QWidget* parent, excel_export& x, int basic_report)
    : parent_(parent), x_(x), m_(basic_report ? static_cast<export_model&>(x.basic) : x.full), basic_(basic_report) {
    timer_.setSingleShot(true);
    // One timer serves both waits: before the request is out it tries to send again, afterwards it
    // looks for the answer. sent_ tells which.
    connect(&timer_, &QTimer::timeout, this, [this] { sent_ ? poll_answer() : send_request(); });
    // The pages belong to the parent window as well as to this object. They are held in QPointer,
    // which turns null if the window deletes them first; the sequence then ends as cancelled and
    // the destructor's delete does nothing.
    pages_.emplace_back(new select_pages_page(parent, m_, basic_));
    pages_.emplace_back(new load_template_page(parent, m_, basic_));
}

export_wizard::~export_wizard() {
    timer_.stop();
    // The state is shared with the rest of the viewer, so it is cleared only while it still holds
    // the kind of request this wizard is waiting for.
    if (waiting_ && the_view.request_state == waiting_) {
        // Gone before the answer came: the request is given up so that the viewer may send again.
        the_view.request_state = 0;
        status("");
    }
    for (QPointer<wizard_page>& p : pages_) delete p.data();
}

void export_wizard::status(const std::string& text) {
    if (viewer_frame* f = the_viewer_frame()) f->set_progress(text);
}

// done_ makes the first result final: ended is called at most once, and the page loops stop on the
// same flag.
void export_wizard::end(int result) {
    if (done_) return;
    done_ = 1;
    if (ended) ended(result);
}

void export_wizard::start() { steps_from(1); }

namespace {
int run_page(wizard_page& p) {
    // Closing the dialog with Escape or the title bar does not pass through close_with(), so the
    // result starts as cancel and stays so unless a button sets it.
    p.result_code = result_cancel;
    p.refresh();
    p.exec();
    return p.result_code;
}
}  // namespace

// Runs steps 1 and 2 until the user finishes, cancels or goes on to step 3. When the engine must
// supply pages, the method returns to the event loop and the run goes on from the timer; otherwise
// the next stage is called at once with a null file name.
void export_wizard::steps_from(int step) {
    while (!done_) {
        wizard_page* p = pages_[step == 1 ? 0 : 1];
        if (!p) return end(result_cancel);
        int r = run_page(*p);
        if (step == 1 && r == result_next) {
            step = 2;
            continue;
        }
        if (step == 2 && r == result_back) {
            step = 1;
            continue;
        }
        if (r == result_finish) {
            // A basic report always builds its data afresh; a full report only when the range
            // or the template changed.
            if (the_view.run.engine_mode && (basic_ || m_.rebuild))
                return ask_engine(basic_ ? request_basic_export : request_full_export, &export_wizard::finish_early);
            return finish_early(nullptr);
        }
        if (step == 2 && r == result_next) {
            if (the_view.run.engine_mode && m_.rebuild)
                return ask_engine(basic_ ? request_basic_pages : request_full_pages, &export_wizard::later_steps);
            return later_steps(nullptr);
        }
        return end(result_cancel);
    }
}

// then is the stage that poll_answer() calls with the received file. It is stored rather than
// called because the answer comes later, while no wizard page is open.
void export_wizard::ask_engine(int kind, void (export_wizard::*then)(const std::string*)) {
    waiting_ = kind;
    then_ = then;
    sent_ = 0;
    send_request();
}

void export_wizard::send_request() {
    // request_state lets one request be out at a time, for the whole viewer. Overwriting it would
    // lose the other request's answer, so the wizard tries again every 300 ms until it is 0.
    if (the_view.request_state != 0) {
        // Another request of the viewer is still out: it ends by itself, then the wizard's goes.
        timer_.start(answer_ms);
        return;
    }
    // For pages 3 to 5 the text is "FLAG=GET;FROMPAGE=3;TOPAGE=5;". Even two 11-character integers
    // need just 50 bytes with the terminator, so 80 is enough.
    char request[80];
    std::snprintf(request, sizeof request, "FLAG=GET;FROMPAGE=%d;TOPAGE=%d;", m_.first_page, m_.last_page);
    if (send_engine_request(request) != 1) {
        waiting_ = 0;
        box("Can't send the page request to the report engine.", box_error);
        return end(result_cancel);
    }
    the_view.request_state = waiting_;
    sent_ = 1;
    status("Loading ...");
    timer_.start(answer_ms);
}

void export_wizard::poll_answer() {
    if (the_view.request_state != waiting_) return end(result_cancel);  // the request was ended elsewhere
    std::string answer, error;
    int got = take_view_response(the_view.channel_key, &answer, error);
    // 0 means no answer yet, and the single-shot timer has to be started again for the next look.
    // A negative value is a failure, with or without an error text.
    if (got == 0) return timer_.start(answer_ms);
    // The shared state and the wizard's own flags are cleared before the answer is used. The next
    // stage can then send a new request, for example after Back to step 2, and the viewer is not
    // blocked while later pages are open.
    the_view.request_state = 0;
    waiting_ = sent_ = 0;
    status("");
    if (got < 0) {
        if (!error.empty()) box(error, box_error);
        return end(result_cancel);
    }
    const std::string file = get_answer_value(answer, 5);
    if (get_answer_value(answer, 1) != "SEND" || file.empty()) {
        box("The report engine sent no pages.", box_error);
        return end(result_cancel);
    }
    (this->*then_)(&file);
}

// Picks one of eight builders from three choices: basic or full report, finishing now or going on
// to the later steps, and received file or the viewer's own pages when received is null. On
// failure it shows the message and ends the run, so a caller must simply return on false.
bool export_wizard::load(const std::string* received, bool finishing) {
    std::string msg;
    {
        status("Loading ...");
        wait_cursor w;
        if (basic_ && finishing)
            received ? basic_export_prepare_xml(x_.basic, *received, msg) : basic_export_prepare_pages(x_.basic, msg);
        else if (basic_)
            received ? basic_export_load_xml(x_.basic, *received, msg) : basic_export_load_pages(x_.basic, msg);
        else if (finishing)
            received ? full_export_load_xml(x_.full, *received, msg) : full_export_load_pages(x_.full, msg);
        else
            received ? full_export_read_xml(x_.full, *received, msg) : full_export_read_pages(x_.full, msg);
        status("");
    }
    if (received) std::remove(received->c_str());  // also when the build did not take it
    if (msg.empty()) return true;
    box(msg, box_error);
    end(result_cancel);
    return false;
}

void export_wizard::finish_early(const std::string* received) {
    if (load(received, true)) end(result_finish);
}

void export_wizard::later_steps(const std::string* received) {
    if (!load(received, false)) return;
    // The later pages are created once, after the first successful load. If the user goes back to
    // step 2 and forward again they are reused, and run_page() refreshes them from the newly
    // loaded model.
    if (pages_.size() == 2) {
        if (basic_) {
            pages_.emplace_back(new heading_lines_page(parent_, x_.basic));
            pages_.emplace_back(new column_breaks_page(parent_, x_.basic));
            pages_.emplace_back(new exclude_lines_page(parent_, x_.basic));
            pages_.emplace_back(new merge_header_page(parent_, x_.basic));
            pages_.emplace_back(new column_definition_page(parent_, x_.basic));
            pages_.emplace_back(new format_output_page(parent_, x_.basic));
        } else {
            pages_.emplace_back(new select_columns_page(parent_, x_.full));
            pages_.emplace_back(new output_format_page(parent_, x_.full));
        }
    }
    // Without heading lines a basic report skips step 3 both ways.
    const size_t first = basic_ && x_.basic.heading_lines.empty() ? 3 : 2;
    size_t at = first;
    while (!done_) {
        wizard_page* p = pages_[at];
        if (!p) return end(result_cancel);
        int r = run_page(*p);
        if (r == result_finish) return end(result_finish);
        if (r == result_next && at + 1 < pages_.size()) {
            ++at;
            continue;
        }
        if (r == result_back) {
            if (at == first) return steps_from(2);
            --at;
            continue;
        }
        return end(result_cancel);
    }
}

// Blocking form of the wizard. The loop is declared before the wizard and so outlives it, as the
// ended callback refers to both loop and result.
int run_export_wizard(QWidget* parent, excel_export& x, int basic_report) {
    int result = -1;
    QEventLoop loop;
    export_wizard w(parent, x, basic_report);
    w.ended = [&](int r) {
        result = r;
        loop.quit();
    };
    w.start();
    // The run may already have ended inside start(), and quitting a loop that is not yet running
    // has no effect. Entering it then would wait forever, so it runs only while result still holds
    // -1, that is, while an engine answer is awaited.
    if (result < 0) loop.exec();
    return result;
}

namespace {
// Starts the output and then drives it with one tick() a second until tick() returns 0. The timer
// belongs to the parent window and stops with it; x is captured by reference and must live as long
// as the timer.
void start_output(QWidget* parent, excel_export& x, int basic_report) {
    if (x.start(basic_report) != 0) {
        box(x.message, box_plain);
        x.message.clear();
        return;
    }
    auto* timer = new QTimer(parent);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &x] {
        if (x.tick() == 0) timer->deleteLater();
    });
    timer->start();
}
}  // namespace

QPushButton* page_button(QWidget* parent, QBoxLayout* into, const char* text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Qt makes push buttons in a dialog auto-default, so Enter in a text field could press one of
    // them. Both settings are turned off to prevent that.
    b->setAutoDefault(false);
    b->setDefault(false);
    into->addWidget(b);
    return b;
}

void page_buttons(QWidget* parent, QBoxLayout* into, std::initializer_list<page_button_row> rows) {
    // into refers to the caller's own pointer, so this assignment fills members such as save and
    // next. They are unset until this call returns, and connections to them must come after it.
    for (const page_button_row& r : rows) r.into = page_button(parent, into, r.text, r.name);
}

// shown and pages are captured by reference so that each click sees their present values; both
// must outlive the page's connections. Page numbers start at 1: with 3 pages, Next on page 3 does
// nothing and Last shows 3.
void connect_page_moves(QWidget* page, QPushButton* first, QPushButton* prev, QPushButton* next, QPushButton* last,
                        const int& shown, const std::vector<std::vector<std::string>>& pages,
                        std::function<void(int)> show) {
    QObject::connect(first, &QPushButton::clicked, page, [show] { show(1); });
    QObject::connect(prev, &QPushButton::clicked, page, [&shown, show] {
        if (shown > 1) show(shown - 1);
    });
    QObject::connect(next, &QPushButton::clicked, page, [&shown, &pages, show] {
        if (shown < static_cast<int>(pages.size())) show(shown + 1);
    });
    QObject::connect(last, &QPushButton::clicked, page, [&pages, show] { show(static_cast<int>(pages.size())); });
}

// Ties a button to a model field. A negative value stores the checked state as 0 or 1, for check
// boxes; any other value is stored as given, for radio buttons. The field is held by reference and
// must outlive the page. Each click marks the model as modified, even if the value stays the same.
void wizard_page::bind_click(QAbstractButton* button, int& field, int value) {
    connect(button, &QAbstractButton::clicked, this, [this, &field, value](bool on) {
        field = value < 0 ? int(on) : value;
        model.modified = 1;
    });
}

// Non-blocking form of the wizard: it may return while an engine answer is still awaited. The
// model is reset first, so settings of an earlier run do not carry over.
void excel_command(QWidget* parent, excel_export& x, int basic_report) {
    x.basic_kind = basic_report ? 1 : 0;
    x.model().reset();
    // The run lives until it ends (or with the window, when that goes first).
    auto* w = new export_wizard(parent, x, basic_report);
    w->setParent(parent);
    w->ended = [w, parent, &x, basic_report](int r) {
        // ended is called from inside the wizard's own methods, and this callback is stored in the
        // wizard as well. Deletion therefore has to wait for the event loop.
        w->deleteLater();
        if (r == result_finish) start_output(parent, x, basic_report);
    };
    w->start();
}
