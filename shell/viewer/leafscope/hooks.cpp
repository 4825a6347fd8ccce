// The viewer program's hooks: the layers below show their boxes and pages through the window.
#include "shell/viewer/leafscope/hooks.h"

#include "shell/viewer/print_job.h"
#include "shell/viewer/viewer_window.h"
#include "platform/process/spawn.h"
#include "viewer/common/cmdline.h"
#include "viewer/common/print_queue.h"
#include "viewer/program/print_env.h"
#include "viewer/program/run_state.h"

#include <QApplication>
#include <QMessageBox>

#include <cerrno>

namespace {
// A box of the given type (buttons in the low four bits, icon in the next four): the answer
// as the viewer's callers read it (1 OK, 6 Yes, 7 No).
int window_message(const std::string& text, const std::string& caption, int type) {
    if (!qApp) return 0;
    QMessageBox box;
    box.setWindowTitle(QString::fromLatin1(caption.c_str()));
    box.setText(QString::fromLatin1(text.c_str()));
    switch (type & 0xF0) {
    case box_error: box.setIcon(QMessageBox::Critical); break;
    case box_question: box.setIcon(QMessageBox::Question); break;
    case box_warning: box.setIcon(QMessageBox::Warning); break;
    default: break;
    }
    if ((type & 0x0F) == box_yes_no) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? answer_yes : 7;
    }
    box.exec();
    return 1;
}
// Starts a print command line: queued for the local print queue, or a hidden viewer at once.
int start_print(const std::string& cmdline, bool queue, std::string& error) {
    error.clear();
    const run_settings& r = the_view.run;
    if (queue) return queue_print_job(cmdline, r.viewer_folder + "/spoolkeeper", error);
    const std::string args = cmdline_argument_text(cmdline);
    const char* argv[] = {r.viewer_path.c_str(), args.c_str(), nullptr};
    pid_t pid = proc_spawn(r.viewer_path.c_str(), argv, nullptr, false);
    if (pid < 0) {
        error = "Can't create process " + cmdline + ", errno = " + std::to_string(errno);
        return -1;
    }
    proc_reap_in_background(pid, nullptr);
    return 0;
}
}  // namespace

void install_program_hooks() {
    viewer_hooks_installed.resolve_printer_name = resolve_printer_name;
    viewer_hooks_installed.set_info_file = set_info_file;
    viewer_hooks_installed.start_print = start_print;
    viewer_hooks_installed.read_printer_metrics = read_job_printer_metrics;
    viewer_hooks_installed.message_box = window_message;
    viewer_hooks_installed.page_box_text = window_page_box_text;
    viewer_hooks_installed.show_page = window_show_page;
}
