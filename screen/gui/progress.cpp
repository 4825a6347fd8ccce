#include "screen/gui/progress.h"

#include "screen/scrctl.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

const char* progress_title(int kind) {
    return kind == 1 ? "Sorting..." : kind == 3 ? "Filtering..." : "Processing...";
}

progress_window::progress_window(QWidget* owner, int kind, int W, int C)
    : QWidget(owner, Qt::Dialog), bar_(new QProgressBar(this)), cancel_(new QPushButton("Cancel", this)),
      timer_(new QTimer(this)) {
    setWindowTitle(progress_title(kind));
    int edge = 2;
    int w = 30 * W + 2 * edge, h = 5 * C + 2 * edge;
    resize(w, h);
    if (owner) {
        QRect f = owner->geometry();
        move(f.left() + (f.width() - w) / 2, f.top() + (f.height() - h) / 2);
    }
    bar_->setGeometry(3 * W, C, w - 3 * W - 2 * edge - 3 * W, C);
    bar_->setRange(1, 20);
    bar_->setTextVisible(false);
    bar_->setValue(1);
    tick();
    cancel_->setGeometry(6 * W, 3 * C, w - 6 * W - 2 * edge - 6 * W, C);
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] {
        busy_cancelled = 1;
        if (on_cancel) on_cancel();
        hide();
    });
    QObject::connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_->start(400);
    show();
}

void progress_window::tick() {
    if (bar_->value() >= 20) bar_->setValue(1);
    bar_->setValue(bar_->value() + 1);
}
