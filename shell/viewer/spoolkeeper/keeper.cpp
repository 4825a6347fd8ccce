/*
 * Works the print queue off from a single-shot timer. begin() takes the presence lock and arms the
 * timer, and tick() then either lets the current job go on or clears it away and starts the next
 * one. The Cancel button does not touch the queue itself: it sets a flag that the next tick
 * carries out. List rows, names_ and titles_ run in step, with the printing job as an extra first
 * row, and cancelling relies on that. Errors go to last_error_, which holds one text, and the
 * program ends when the queue is counted as empty, not when a job fails.
 */
#include "shell/viewer/spoolkeeper/keeper.h"

#include "shell/viewer/spoolkeeper/job_info.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/print_queue.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

const char* const keeper_caption = "Xml Local Print Queue";

namespace {

// Until the program installs its boxes: standard error, answer No.
bool to_stderr(const std::string& caption, const std::string& text, bool) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return false;
}

// An empty path counts as absent, so a job without an information file needs no special case.
bool exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// The nine images of the icon: a page going through a printer, step by step.
QIcon queue_image(int step) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The page moves down two pixels a step: its top is at 2 for step 0 and at 18 for step 8. The
    // printer is drawn after it and covers the part that is inside.
    const int feed = step * 2;
    p.drawRect(9, 2 + feed, 14, 12);  // the page
    p.setBrush(QColor(70, 90, 140));
    p.drawRect(3, 12, 26, 12);  // the printer
    // Odd steps show the bright light. Step 8 is followed by 0, both even, so the light stays dark
    // for two images there.
    p.setBrush(step % 2 ? QColor(0, 200, 0) : QColor(0, 90, 0));
    p.drawEllipse(23, 16, 4, 4);  // its light
    return QIcon(pm);
}

}  // namespace

std::function<bool(const std::string&, const std::string&, bool)> keeper_box = to_stderr;

// No timer starts here; that waits until begin() has the lock. The widgets belong to their
// parents, so the destructor deletes none of them.
queue_keeper::queue_keeper(std::unique_ptr<job_printer> printer, int tick_ms)
    : printer_(std::move(printer)), presence_(queue_presence_name), tick_ms_(tick_ms) {
    setWindowTitle("Xml Report Queue");
    setWindowIcon(queue_image(0));
    auto* rendering = new QGroupBox("Rendering and Printing", this);
    title_ = new QLabel(rendering);
    progress_ = new QProgressBar(rendering);
    auto* r = new QVBoxLayout(rendering);
    r->addWidget(title_);
    r->addWidget(progress_);
    auto* queue = new QGroupBox("Report Queue", this);
    list_ = new QListWidget(queue);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cancel_ = new QPushButton("Cancel Job", queue);
    information_ = new QPushButton("Information", queue);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addWidget(information_);
    auto* q = new QVBoxLayout(queue);
    q->addWidget(list_);
    q->addLayout(buttons);
    auto* all = new QVBoxLayout(this);
    all->addWidget(rendering);
    all->addWidget(queue);
    // The about entry (a system-menu entry elsewhere) is the window's context menu.
    auto* about = new QAction("&About spoolkeeper...", this);
    connect(about, &QAction::triggered, this, [] { keeper_box(keeper_caption, "spoolkeeper Version 1.0", false); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    resize(360, 320);
    connect(cancel_, &QPushButton::clicked, this, [this] { ask_cancel(); });
    connect(information_, &QPushButton::clicked, this, [this] { show_information(); });
    // tick() can block for a while and arms the timer again itself as its last act, so timer
    // events do not pile up behind a slow tick.
    work_timer_.setSingleShot(true);
    connect(&work_timer_, &QTimer::timeout, this, [this] { tick(); });
    connect(&anim_timer_, &QTimer::timeout, this, [this] { animate(); });
}

queue_keeper::~queue_keeper() {
    // The icon object is a child of this window and is deleted with it.
    if (tray_) tray_->hide();
}

// Nothing is shown or timed before the lock is obtained. On false ended_ is set, so tick() returns
// at once and closing is accepted.
bool queue_keeper::begin() {
    std::string why;
    if (presence_.lock(2000, &why) != nm_wait::obtained) {
        ended_ = true;  // another copy works off the queue
        return false;
    }
    information_->setEnabled(false);
    progress_->setRange(0, 100);
    progress_->setValue(1);
    progress_->hide();
    showMinimized();
    work_timer_.start(tick_ms_);
    return true;
}

// A newer error replaces the older one, and a later success does not clear it.
void queue_keeper::set_error(const std::string& text) {
    last_error_ = text;
    information_->setEnabled(true);
}

void queue_keeper::tick() {
    work_timer_.stop();
    if (ended_) return;
    if (first_tick_) {
        first_tick_ = false;
        to_notification_area();
    }
    bool refresh_now = false;
    // Done before the printer is asked about the job, so that a job ended here is not first waited
    // for. The list is rebuilt in this same tick.
    if (cancel_requested_) {
        cancel_selected();
        cancel_requested_ = false;
        refresh_now = true;
    }
    bool counted = false;
    // Without an active job the printer is not asked; with one this waits up to 500 ms for its
    // end.
    if (current_.active && printer_->running(500)) {
        const int p = progress_->value();
        // The bar shows activity, not a measured share: 1, 11, 21 and so on to 91, then 100, then
        // 1 again.
        progress_->setValue(p < 91 ? p + 10 : p < 100 ? 100 : 1);
    } else {
        // Also reached when no job was active; clearing up an empty job is harmless.
        end_current();
        const int started = start_next_job();
        if (started == 1) {
            title_->setText(QString::fromLatin1(current_.title.c_str()));
            progress_->setValue(1);
            progress_->show();
            refresh_list();
            refresh_counter_ = 0;
            counted = true;
        } else {
            std::string error;
            // After a failed start with jobs still waiting the count is positive, and the next
            // tick tries again. A negative count is an error and keeps the program running too.
            const int left = count_print_queue(presence_, error);
            if (left < 0) set_error(error);
            // Leaves without arming the timer again, which ends the series of ticks.
            if (left == 0) return finish();
        }
    }
    if (!counted) {
        // Five ticks only count up from 0 to 5 and the sixth rebuilds the list, unless a
        // cancellation asks for it now.
        if (refresh_counter_ < 5 && !refresh_now) {
            ++refresh_counter_;
        } else {
            refresh_counter_ = 0;
            refresh_list();
        }
    }
    if (!last_error_.empty()) information_->setEnabled(true);
    work_timer_.start(tick_ms_);
}

void queue_keeper::end_current() {
    if (current_.active) printer_->release();
    // Only the information file is removed here; the job's xml and xsl files are left alone.
    if (exists(current_.info)) ::unlink(current_.info.c_str());
    current_ = job();
    title_->clear();
    progress_->hide();
}

int queue_keeper::start_next_job() {
    std::string cmdline, error;
    const int taken = take_from_print_queue(cmdline, error);
    // set_error() returns nothing, so the comma stores the text first and then makes -1 the
    // result.
    if (taken < 0) return set_error(error), -1;
    if (taken == 0) return 0;
    job j;
    j.xml = cmdline_value(cmdline, "xml");
    j.xsl = cmdline_value(cmdline, "xsl");
    std::string why;
    // An unreadable title does not stop the job, and it is not recorded as an error here.
    if (!GetTitleFromXmlFile(j.xml, j.title, why) || j.title.empty()) j.title = "No name report";
    if (j.xml.empty()) return set_error("Can't find xml file:" + cmdline + ", Method(ProcesJob)."), -1;
    if (j.xsl.empty()) return set_error("Can't find xsl file:" + cmdline + ", Method(ProcesJob)."), -1;
    // A leftover file of that name goes first. If the new one cannot be written, the job still
    // prints, with no "info=" added to its command line.
    const std::string info = job_info_path(j.xsl);
    ::unlink(info.c_str());
    if (write_job_info(info, j.title)) {
        j.info = info;
        cmdline += "info=" + info + ";";
    }
    int error_number = 0;
    // current_ does not know this job yet, so end_current() could not remove its information file;
    // it has to go here.
    if (!printer_->start(cmdline, error_number)) {
        if (!j.info.empty()) ::unlink(j.info.c_str());
        return set_error("Can't create process:" + cmdline + ", errid:" + std::to_string(error_number)), -1;
    }
    j.cmdline = cmdline;
    j.active = true;
    // Assigned only after a successful start, so an active current_ means that the printer was
    // given this job.
    current_ = j;
    return 1;
}

void queue_keeper::refresh_list() {
    list_->clear();
    // Cleared along with the rows even if the queue cannot be read, so no stale name is left for
    // cancelling.
    names_.clear();
    titles_.clear();
    std::vector<std::pair<std::string, std::string>> jobs;
    std::string error;
    if (!list_print_queue(jobs, error)) return set_error(error);
    for (const auto& [name, cmdline] : jobs) {
        const std::string xml = cmdline_value(cmdline, "xml");
        // Skipped before either push, so names_[i] and titles_[i] stay about the same job.
        if (xml.empty()) continue;
        std::string title, why;
        if (!GetTitleFromXmlFile(xml, title, why)) set_error(why);
        names_.push_back(name);
        titles_.push_back(title.empty() ? "No name report" : title);
    }
    // This row 0 is what the offset in cancel_selected() allows for; change both together.
    if (current_.active) list_->addItem(QString::fromLatin1((current_.title + " (printing)").c_str()));
    for (const std::string& t : titles_) list_->addItem(QString::fromLatin1(t.c_str()));
}

void queue_keeper::ask_cancel() {
    // The next tick deletes the rows that are selected at that moment.
    if (keeper_box(keeper_caption, "This action will delete the jobs in the print queue,\nDo you want to continue?", true))
        cancel_requested_ = true;
}

void queue_keeper::cancel_selected() {
    // With a job printing, row 3 means names_[2]; without one it means names_[3].
    const int offset = current_.active ? 1 : 0;
    for (QListWidgetItem* item : list_->selectedItems()) {
        const int row = list_->row(item);
        if (row < offset) {
            // the job being printed: removing its information file stops the viewer; else it
            // is ended, and its files go
            if (!(exists(current_.info) && ::unlink(current_.info.c_str()) == 0)) {
                if (printer_->running(500)) printer_->stop();
                ::unlink(current_.xml.c_str());
                ::unlink(current_.xsl.c_str());
            }
        } else if (row - offset < static_cast<int>(names_.size())) {
            cancel_print_job(names_[static_cast<size_t>(row - offset)]);
        }
    }
}

void queue_keeper::show_information() {
    if (last_error_.empty()) last_error_ = "No Error";
    keeper_box(keeper_caption, last_error_, false);
}

void queue_keeper::finish() {
    // Set before done(), because closeEvent() and reject() send the window back to the
    // notification area until it is true.
    ended_ = true;
    anim_timer_.stop();
    if (tray_) {
        tray_->hide();
        if (isHidden()) show();
    }
    done(0);  // tells the program to end
}

void queue_keeper::to_notification_area() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return showMinimized();  // a small window instead
    // Made once and reused, so the click handler is connected a single time.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(queue_image(0), this);
        tray_->setToolTip("Click on Talvex Xml Report Queue...");
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Context)
                from_notification_area();
        });
    }
    tray_->show();
    hide();
    since_image_.start();
    anim_timer_.start(1000);
}

// The work timer is left alone, so printing goes on while the window is open.
void queue_keeper::from_notification_area() {
    anim_timer_.stop();
    if (tray_) tray_->hide();
    showNormal();
    raise();
    activateWindow();
}

void queue_keeper::animate() {
    // An event that comes 1000 ms or less after the last image is skipped; the next one moves the
    // icon on.
    if (!tray_ || since_image_.elapsed() <= 1000) return;
    image_ = (image_ + 1) % 9;
    tray_->setIcon(queue_image(image_));
    since_image_.restart();
}

void queue_keeper::closeEvent(QCloseEvent* e) {
    if (ended_) return e->accept();
    // Closing never ends the program: it goes back to the notification area (or stays small).
    e->ignore();
    to_notification_area();
}

void queue_keeper::reject() {
    // The base class would emit finished, on which main() quits the application, so it is called
    // only once the work has ended.
    if (ended_) return QDialog::reject();
    to_notification_area();
}
