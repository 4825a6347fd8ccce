/*
 * Prints a report without showing a window: a hidden view loads a file, and a single-shot timer
 * then drives the printing step by step. start() loads the first file, document_complete() sets
 * the step and starts the timer, and each tick() starts a print, checks on one or ends the job.
 * The page option decides between one file printed directly, a set of split files, and files
 * printed to PDF and sent to a port. The step functions share result codes: 1 print again, 2 keep
 * waiting, 3 finished, -1 failed. All paths finish in end_job(), which cleans up and leaves the
 * event loop with the result.
 */
#include "shell/viewer/print_job.h"

#include "shell/viewer/url_guard.h"
#include "shell/viewer/viewer_window.h"
#include "viewer/program/print_env.h"
#include "viewer/program/print_monitor.h"
#include "viewer/program/print_run.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

#include <clocale>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Text that does not start with a number, or a negative number, gives 0; text after the number is
// ignored, so "12mm" gives 12.
double margin(const std::string& text) {
    // the settings keep their margins with a full stop whatever the locale
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    return end == text.c_str() || v < 0 ? 0.0 : v;
}

int message(const std::string& text, int type) { return show_viewer_message(text, viewer_caption, type); }

// The printer monitor watches the run's prints on the printer, except through the local port.
bool monitor_on() {
    const print_setting& s = the_view.print_settings;
    return s.monitor != 0 && s.page_option != 2;
}

// A file that can't be read counts as 0 bytes; the size is used just for the text of a message.
long long file_size(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}
}  // namespace

// With an output file the job is written there as PDF and no printer is looked up; otherwise the
// named or default printer must exist. On failure the result is null and error holds the text to
// show.
std::unique_ptr<QPrinter> make_job_printer(const print_setting& s, const std::string& output_file,
                                           const std::string& document, std::string& error) {
    error.clear();
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!output_file.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(output_file));
    } else {
        QString name = QString::fromStdString(s.printer);
        if (name.isEmpty() || s.printer == default_printer_name) name = QPrinterInfo::defaultPrinterName();
        if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull()) {
            error = "Can't find printer " + (s.printer.empty() ? std::string(default_printer_name) : s.printer) + ".";
            return nullptr;
        }
        printer->setOutputFormat(QPrinter::NativeFormat);
        printer->setPrinterName(name);
    }
    const QPageLayout::Unit unit = s.unit == 1 ? QPageLayout::Inch : QPageLayout::Millimeter;
    printer->setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(margin(s.left), margin(s.top), margin(s.right), margin(s.bottom)), unit);
    // The driver counts the copies itself and prints the document once for each. Setting the count
    // here as well would multiply them: 3 copies would come out as 9.
    printer->setCopyCount(1);
    printer->setColorMode(s.colour ? QPrinter::Color : QPrinter::GrayScale);
    printer->setDocName(QString::fromStdString(document.empty() ? std::string("XML Report") : document));
    if (!printer->isValid()) {
        error = "Can't print to " + s.printer + ".";
        return nullptr;
    }
    return printer;
}

// The view calls document_complete() each time a file has loaded, and that is what starts the
// timer. host_ has no parent, so the destructor deletes it.
print_job_driver::print_job_driver() : host_(new QWidget) {
    profile_ = make_run_profile(this, guard_);
    view_ = viewer_view_factory(host_, profile_, [this] { document_complete(); });
    host_->resize(800, 600);  // the page is laid out, never shown
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

print_job_driver::~print_job_driver() {
    timer_.stop();
    view_.reset();  // the page goes before its profile
    delete host_;
}

// The file to load for the current position. An index of -1, before the first load, stands for the
// first file; an index past the end gives an empty name, which start() takes as a failed job.
// Direct printing has just the one file.
std::string print_job_driver::job_file() const {
    const int option = the_view.print_settings.page_option;
    const print_job_files* job = option == 2 ? static_cast<const print_job_files*>(&the_port_print)
                                             : option == 1 ? &the_split_print : nullptr;
    if (!job) return the_view.print_html;
    int i = job->index < 0 ? 0 : job->index;
    return i < static_cast<int>(job->files.size()) ? job->files[i] : std::string();
}

void print_job_driver::start() {
    copies_left_ = 0;
    step_ = 0;
    const std::string file = job_file();
    if (file.empty()) return end_job(1);
    view_->navigate(QUrl::fromLocalFile(QString::fromStdString(file)).toString());
}

// An index of -1 marks the first file of the run, and only then are the copies set. Later loads go
// straight to printing with the count as it stands; setting it again would make the job endless.
void print_job_driver::document_complete() {
    if (ended_) return;
    const int option = the_view.print_settings.page_option;
    if (option == 1 || option == 2) {
        print_job_files& job = option == 2 ? the_port_print : the_split_print;
        if (job.index == -1) {
            step_ = 0;
            copies_left_ = the_view.run.print_range.copies;
            job.index = 0;
        } else {
            step_ = 1;
        }
    } else {
        step_ = 0;
        copies_left_ = the_view.run.print_range.copies;
    }
    time_limit_.set(360000);
    timer_.start(first_tick_ms);
}

// Turns a step's result into the next step and its delay. After 3 the next tick finds step 3,
// which the step functions answer with end_job(0); any other code ends the job as failed.
void print_job_driver::rearm(int result) {
    switch (result) {
    case 1: step_ = 1; return timer_.start(next_print_ms);
    case 2: step_ = 2; return timer_.start(wait_print_ms);
    case 3: step_ = 3; return timer_.start(next_print_ms);
    default: return end_job(1);
    }
}

// Each tick does one step. The timer is single shot, so the step must arm it again, load another
// file or end the job, or the run would stand still.
void print_job_driver::tick() {
    timer_.stop();
    if (ended_) return;
    // A job cancelled in the print queue loses its information file: nothing more is printed.
    if (info_file_gone()) return end_job(1);
    switch (the_view.print_settings.page_option) {
    case 0: return step_direct();
    case 1: return step_split();
    case 2: return step_port();
    default: return end_job(1);
    }
}

// Gives 2 when the print is under way and -1 when no printer could be made, after showing the
// error.
int print_job_driver::start_print() {
    const print_setting& s = the_view.print_settings;
    const bool to_port = s.page_option == 2;
    // A file left from the group before must not be taken for the output of this print, as
    // port_printed() looks for this very path.
    if (to_port) ::unlink(the_port_print.port_file.c_str());
    std::string error;
    printer_ = make_job_printer(s, to_port ? the_port_print.port_file : std::string(), the_view.run.report_title, error);
    if (!printer_) {
        message(error, box_error);
        return -1;
    }
    if (monitor_on()) {
        // once per run; a monitor that could not start answers nothing, the print goes on
        std::string ignored;
        print_monitor_start(printer_->printerName().toStdString(), printer_->docName().toStdString(), ignored);
    }
    // The state is set before print() is called: should the callback come during that call,
    // setting it afterwards would wipe out the result.
    checks_ = 0;
    print_state_ = 1;
    view_->print(printer_.get(), [this](bool ok) {
        print_state_ = ok ? 2 : 3;  // the printer is kept until the next job or the end
    });
    time_limit_.begin();
    return 2;
}

// monitor_wait_ is -1 until the monitor answers 3, then it counts the ticks. When these add up to
// more than 90 seconds the print is taken as done, even without word from the view; before that
// check_print() decides.
int print_job_driver::check_progress() {
    int r = 0;
    if (monitor_on()) {
        if (monitor_wait_ == -1) {
            std::string ignored;
            if (wait_printing(ignored) == 3) monitor_wait_ = 0;
        } else if (++monitor_wait_ * wait_print_ms > 90000) {
            // on the printer for a while: taken as printed
            r = 3;
        }
    }
    if (r == 0) r = check_print();
    // Done or failed, the count goes back to -1 so that the next print starts its own wait.
    if (r != 2) monitor_wait_ = -1;
    return r;
}

// The view's callback settles the result: state 2 is printed, 3 is failed. While it is still out,
// the answer is to wait.
int print_job_driver::check_print() {
    if (print_state_ == 2) return 3;
    if (print_state_ == 3) {
        message("Can't print the report(" + the_view.run.report_title + ") on " + the_view.print_settings.printer + ".",
                box_error);
        return -1;
    }
    // Waiting goes on quietly until the time limit is reached or 180 checks have been made; then
    // the user is asked.
    if (checks_ != 180 && time_limit_.check() != 0) {
        ++checks_;
        return 2;
    }
    if (print_state_ == 0) return -1;
    // With spool set the question is left out and the wait has no limit here.
    if (the_view.run.print_range.spool) return 2;
    const std::string& html = the_view.print_html;
    const std::string text = "The current report (" + the_view.run.report_title +
                             ") may consume a large amount of memory. Do you want to terminate the printing? \n"
                             "Report File:" + html + ",\nReport Size:" + std::to_string(file_size(html)) +
                             ",\nTmpfile:" + job_file();
    if (message(text, box_yes_no | box_question) == answer_yes) return -1;
    // The user chose to go on, so both the count and the time start afresh before the next
    // question.
    checks_ = 0;
    time_limit_.begin();
    return 2;
}

// The loaded page is printed again for each copy without a new load. With 2 copies: print, 1 left,
// wait, print, 0 left, wait, then step 3 ends the job with 0.
void print_job_driver::step_direct() {
    switch (step_) {
    case 0:
        step_ = 1;
        [[fallthrough]];
    case 1: {
        if (copies_left_ <= 0) return end_job(0);
        int r = start_print();
        if (r == -1) return end_job(1);
        --copies_left_;
        return rearm(r);
    }
    case 2: {
        int r = check_progress();
        if (r == -1) return end_job(1);
        if (r == 3) r = copies_left_ <= 0 ? 3 : 1;
        return rearm(r);
    }
    default: return end_job(0);
    }
}

// Copies are made as whole sets: two files and two copies print as first, second, first, second.
// The index returns to 0 and not to -1, so document_complete() keeps the count. No timer is armed
// after navigate(); the finished load does that.
void print_job_driver::next_file(print_job_files& job) {
    ++job.index;
    if (job.index >= static_cast<int>(job.files.size())) {
        --copies_left_;
        if (copies_left_ <= 0) return rearm(3);
        job.index = 0;
    }
    // the next print starts when the file has loaded
    view_->navigate(QUrl::fromLocalFile(QString::fromStdString(job.files[job.index])).toString());
}

void print_job_driver::print_next() {
    int r = start_print();
    if (r == -1) return end_job(1);
    rearm(r);
}

// Split and port printing differ only in what follows a finished print, which is passed in as a
// member function.
void print_job_driver::step_files(void (print_job_driver::*printed)()) {
    switch (step_) {
    case 0:
    case 1: return print_next();
    case 2: {
        int r = check_progress();
        if (r == -1) return end_job(1);
        if (r == 3) return (this->*printed)();
        return rearm(r);
    }
    default: return end_job(0);
    }
}

void print_job_driver::step_split() { step_files(&print_job_driver::split_printed); }

void print_job_driver::step_port() { step_files(&print_job_driver::port_printed); }

void print_job_driver::split_printed() { next_file(the_split_print); }

// Runs when the view has finished writing the PDF. The file is sent and its document closed before
// the next file is loaded, since the next print removes and rewrites the same port file.
void print_job_driver::port_printed() {
    port_print_job& job = the_port_print;
    if (job.port_file_ready()) {
        port_wait_ = 0;
        std::string error;
        job.send_port_file(the_view.run.report_title, error);
        // each group is a document of its own: the port file holds a whole PDF document
        if (error.empty()) job.end_raw_document(error);
        job.documents = 0;
        if (!error.empty()) {
            ::unlink(job.port_file.c_str());
            message(error, box_plain);
            return end_job(1);
        }
        return next_file(job);
    }
    // printed, but the port file is not there: it cannot be waited for long
    if (++port_wait_ * wait_print_ms > 9984) {
        message("Can't find the printed file(" + job.port_file + "). Method(send_port_file)", box_plain);
        return end_job(1);
    }
    // Step 2 comes round again; print_state_ is still 2, so check_progress() answers 3 and this
    // function looks for the file once more, for about ten seconds in all.
    rearm(2);
}

// Result 0 means that everything was printed, 1 that the job failed or was stopped. Several paths
// can lead here, and ended_ lets the first one count; it also makes late ticks and loads do
// nothing.
void print_job_driver::end_job(int result) {
    if (ended_) return;
    ended_ = true;
    timer_.stop();
    result_ = result;
    viewer_state& v = the_view;
    std::string ignored;
    // A failure can leave a document open on the port, so it is closed here whatever the result.
    the_port_print.end_raw_document(ignored);
    for (print_job_files* job : {static_cast<print_job_files*>(&the_split_print), static_cast<print_job_files*>(&the_port_print)}) {
        for (const std::string& f : job->files) ::unlink(f.c_str());
        job->files.clear();
    }
    if (!the_port_print.port_file.empty()) ::unlink(the_port_print.port_file.c_str());
    ::unlink(v.print_html.c_str());
    ::unlink(v.page_xml.c_str());
    if (v.run.delete_xml_after_print) ::unlink((v.report_stem + ".xml").c_str());
    if (monitor_on()) {
        unlock_locker();
        print_monitor_stop();
    }
    restore_print_environment();
    // queued: the run may end before the event loop has started
    QMetaObject::invokeMethod(qApp, [result] { QApplication::exit(result); }, Qt::QueuedConnection);
}

// Gives -1 and leaves m untouched when the printer can't be found, otherwise 0.
int read_job_printer_metrics(const std::string& name, printer_metrics& m) {
    QString printer_name = QString::fromStdString(name);
    if (name == default_printer_name) printer_name = QPrinterInfo::defaultPrinterName();
    QPrinterInfo info = QPrinterInfo::printerInfo(printer_name);
    if (printer_name.isEmpty() || info.isNull()) return -1;
    QPrinter p(info, QPrinter::HighResolution);
    const QRectF paper = p.paperRect(QPrinter::DevicePixel), page = p.pageRect(QPrinter::DevicePixel);
    m.physical_width = static_cast<int>(paper.width());
    m.physical_height = static_cast<int>(paper.height());
    // The offsets are the unprintable edge in device pixels: a page area starting 100 pixels in
    // from the paper's left edge gives 100.
    m.offset_x = static_cast<int>(page.x() - paper.x());
    m.offset_y = static_cast<int>(page.y() - paper.y());
    m.x_resolution = m.y_resolution = p.resolution();
    return 0;
}
