// The viewer program's hooks: the layers below show their boxes and pages through the window.
#include "shell/viewer/leafscope/hooks.h"

#include "shell/viewer/viewer_window.h"
#include "viewer/program/run_state.h"

#include <QApplication>
#include <QMessageBox>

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
}  // namespace

void install_program_hooks() {
    viewer_hooks_installed.message_box = window_message;
    viewer_hooks_installed.page_box_text = window_page_box_text;
    viewer_hooks_installed.show_page = window_show_page;
}
