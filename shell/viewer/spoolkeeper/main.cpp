// spoolkeeper: the local print queue. Started without arguments by whoever queues a job while
// no copy runs; it prints the queued jobs one after another, each through a hidden viewer,
// and ends when the queue is empty. A second copy ends at once.
#include "shell/viewer/spoolkeeper/hooks.h"
#include "shell/viewer/spoolkeeper/keeper.h"

#include <QApplication>

int main(int argc, char** argv) {
    install_program_hooks();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // hidden in the notification area it still works
    queue_keeper keeper(make_viewer_printer());
    QObject::connect(&keeper, &QDialog::finished, &app, &QApplication::quit);
    if (!keeper.begin()) return 0;
    return app.exec();
}
