// Printing from the viewer's window system: the unattended print run of a hidden viewer, the
// printer made for each job, and the print preview.
#pragma once

#include "viewer/common/util.h"
#include "viewer/program/print_setting.h"

#include <QObject>
#include <QTimer>

#include <functional>

#include <memory>
#include <string>

class QPrinter;
class QWebEngineProfile;
class QWidget;
class html_page_view;
class viewer_url_guard;

// A printer for one job: the printer of the settings (DEFAULTPRINTER: the user's default, read,
// never changed), or a PDF file when output_file is given; the settings' orientation, margins
// and colour, one copy. Null with error when the printer cannot be used.
std::unique_ptr<QPrinter> make_job_printer(const print_setting& s, const std::string& output_file,
                                           const std::string& document, std::string& error);

// The print run of a viewer started with a printer name: its page view stays hidden, prints
// the print html (or each page-group file) copy after copy, and ends the program when done,
// cancelled or failed. Every step is a tick of one timer; the job's information file is looked
// at on every tick, and its removal ends the run.
class print_job_driver : public QObject {
public:
    print_job_driver();
    ~print_job_driver() override;
    void start();        // loads the first file
    int result() const { return result_; }  // 0 every copy printed, 1 ended early

    // The step rules, in ticks: these are the times a tick waits.
    static constexpr int first_tick_ms = 3000, next_print_ms = 5000, wait_print_ms = 2000;

private:
    void document_complete();
    void tick();
    void step_direct();
    void step_split();
    void step_port();
    // The split and the port print: a file at a time, printed() called once one has printed
    // (check_progress answers -1, 2 or 3).
    void step_files(void (print_job_driver::*printed)());
    void split_printed();
    void port_printed();
    int start_print();
    void print_next();     // start_print, then the next step (or the end when it failed)
    int check_progress();  // with the printer monitor's answer
    int check_print();     // the print's own end, time-out and memory question
    void rearm(int result);
    void next_file(class print_job_files& job);
    void end_job(int result);
    std::string job_file() const;

    QWidget* host_;
    viewer_url_guard* guard_;
    QWebEngineProfile* profile_ = nullptr;
    std::unique_ptr<html_page_view> view_;
    std::unique_ptr<QPrinter> printer_;
    QTimer timer_;
    int copies_left_ = 0, step_ = 0, checks_ = 0, port_wait_ = 0;
    int monitor_wait_ = -1;  // checks since the monitor saw the job on the printer, -1 not counting
    int print_state_ = 0;  // 0 none, 1 printing, 2 printed, 3 failed
    timeout time_limit_;
    int result_ = 1;
    bool ended_ = false;
};

class QPrintPreviewDialog;
// Shows the html in the print preview dialog with the layout until the user closes it: 0, or
// -1 with error when no printer could be made for it.
int run_print_preview(QWidget* parent, const std::string& html, const print_setting& layout, std::string& error);
// Called when the preview dialog has opened (tests close it from here).
extern std::function<void(QPrintPreviewDialog&)> print_preview_shown;
// Print Preview of pages first..last for the printer in local mode: the preview html built as
// the printout will be, shown until closed, then deleted. 0, or -1 after a message.
class viewer_frame;
int preview_pages(viewer_frame* frame, const std::string& printer, int first, int last);

struct printer_metrics;
// A printer's measures from the print system (paper, printable offsets, resolution in dots per
// inch): 0, or -1 when no printer has that name.
int read_job_printer_metrics(const std::string& printer, printer_metrics& m);
