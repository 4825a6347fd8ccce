// tvxrun with a typist: in the main frame under the offscreen platform, once an entry field has
// the focus, the keys of TVXTYPED are typed into it with QTest, as a person at the keyboard would
// ({PgDn} stands for the Page Down key).
#include "engine/exit.h"
#include "engine/init.h"
#include "engine/start.h"
#include "engine/tvxrun/screen_rt_pending.h"
#include "reports/init.h"
#include "shell/app.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace {

int typed_main(int argc, char** argv) {
    const char* keys = std::getenv("TVXTYPED");
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, text = std::string(keys ? keys : "")] {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!edit || !edit->isVisible()) return;
        poll->stop();
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            // {PgDn} is the Page Down key.
            if (text.compare(i, 6, "{PgDn}") == 0) {
                QTest::keyClick(edit, Qt::Key_PageDown);
                i += 5;
            } else if (c == '\n') {
                QTest::keyClick(edit, Qt::Key_Return);
            } else {
                QTest::keyClick(edit, c);
            }
        }
    });
    poll->start();
    return engine_main(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    engine_init();
    start_screen_run_time();
    reports_init();
    shell_run(argc, argv, typed_main, gui_abort);
}
