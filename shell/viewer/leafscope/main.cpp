// leafscope: the report viewer. It reads its run from the argument text, builds the first page
// and shows the report in its window until the user closes it.
#include "shell/viewer/export/wizard.h"
#include "shell/viewer/print_job.h"
#include "shell/viewer/url_guard.h"
#include "shell/viewer/viewer_window.h"
#include "shell/viewer/leafscope/hooks.h"
#include "shell/viewer/leafscope/startup.h"
#include "viewer/program/packed_report.h"
#include "viewer/program/run_state.h"
#include "viewer/export/output.h"
#include "viewer/export/sink.h"
#include "viewer/program/xslt.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
    install_program_hooks();
    xslt_platform xslt;
    register_viewer_schemes();
    // The argument text: the quoted viewer path followed by the pairs, as one argument.
    const std::string args = argc > 1 ? packed_report_argument(argv[1]) : "";
    int qargc = 1;
    QApplication app(qargc, argv);
    if (!prepare_run(args)) return 1;
    if (the_view.run.print_job) {
        // a print job shows no window: it prints and ends
        print_job_driver job;
        job.start();
        return app.exec();
    }
    install_excel_command({spreadsheet_program_registered, [] { return the_export.state != 0; },
                           [](QWidget* parent, int basic) { excel_command(parent, the_export, basic); }});
    viewer_frame frame;
    QRect screen = app.primaryScreen() ? app.primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    frame.resize(screen.width() * 9 / 10, screen.height() * 9 / 10);
    frame.move(screen.center() - frame.rect().center());
    frame.show();
    frame.view()->initial_update();
    return app.exec();
}
