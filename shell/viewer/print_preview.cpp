// The print preview: the previewed html loaded in a page view of its own and drawn by the
// toolkit's preview dialog on a printer made for it with the report's print layout.
#include "shell/viewer/print_job.h"
#include "shell/viewer/url_guard.h"
#include "shell/viewer/viewer_window.h"
#include "viewer/program/print_env.h"
#include "viewer/program/print_preview.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

std::function<void(QPrintPreviewDialog&)> print_preview_shown;

int run_print_preview(QWidget* parent, const std::string& html, const print_setting& layout, std::string& error) {
    error.clear();
    auto printer = make_job_printer(layout, std::string(), the_view.run.report_title, error);
    if (!printer) {
        // without the printer the preview is drawn on a page of the same layout
        error.clear();
        print_setting pdf = layout;
        printer = make_job_printer(pdf, the_view.work_folder + "/" + the_view.run.report_name + "pview.pdf",
                                   the_view.run.report_title, error);
        if (!printer) return -1;
    }
    QWidget host;
    host.resize(800, 600);
    auto* guard = new viewer_url_guard(&host);
    std::string report_folder = the_view.run.report_folder;
    if (report_folder.empty() && !the_view.run.xml_path.empty())
        report_folder = QFileInfo(QString::fromStdString(the_view.run.xml_path)).absolutePath().toStdString();
    guard->set_folders({the_view.work_folder, report_folder});
    QWebEngineProfile* profile = make_viewer_profile(&host, guard);
    QEventLoop loading;
    bool loaded = false;
    auto view = viewer_view_factory(&host, profile, [&] {
        loaded = true;
        loading.quit();
    });
    view->navigate(QUrl::fromLocalFile(QString::fromStdString(html)).toString());
    if (!loaded) loading.exec();
    QPrintPreviewDialog dialog(printer.get(), parent);
    dialog.setWindowTitle("Print Preview");
    int painted = 0;
    bool painting = false;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
        // the dialog draws what is printed before it returns: the page's print is waited for
        QEventLoop printing;
        bool done = false;
        painting = true;
        view->print(p, [&](bool) {
            done = true;
            printing.quit();
        });
        if (!done) printing.exec();
        painting = false;
        ++painted;
    });
    QTimer shown;
    if (print_preview_shown) {
        // once the dialog is up and has drawn its pages
        QObject::connect(&shown, &QTimer::timeout, &dialog, [&] {
            if (!dialog.isVisible() || painted == 0 || painting) return;
            shown.stop();
            print_preview_shown(dialog);
        });
        shown.start(100);
    }
    dialog.exec();
    view.reset();  // the page goes before its profile
    ::unlink((the_view.work_folder + "/" + the_view.run.report_name + "pview.pdf").c_str());
    return 0;
}

int preview_pages(viewer_frame* frame, const std::string& printer, int first, int last) {
    auto message = [](const std::string& text, int type) { return show_viewer_message(text, viewer_caption, type); };
    if (lock_print_mutex(500) != 1) return message(preview_busy_text, box_plain), -1;
    unlock_print_mutex();
    char progress[96];
    std::snprintf(progress, sizeof progress, "Loading Page %d to %d ...", first, last);
    if (frame) frame->set_progress(progress);
    const std::string html = the_view.work_folder + "/" + the_view.run.report_name + the_view.run_id + "pview.html";
    print_setting layout;
    std::string error;
    pview_range_build(the_view.run.xml_path, the_view.run.xsl_path, printer, html, first, last, layout, error);
    if (frame) frame->set_progress("");
    if (!error.empty()) {
        ::unlink(html.c_str());
        return message(error, box_error), -1;
    }
    if (frame) frame->set_progress("Loading Print Preview ...");
    int rc = run_print_preview(frame, html, layout, error);
    if (frame) frame->set_progress("");
    ::unlink(html.c_str());
    if (rc != 0) message(error, box_error);
    return rc;
}
