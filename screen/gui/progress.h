// The busy window of long grid operations: a moving bar (activity, not a fraction) and Cancel.
#pragma once

#include <QWidget>

#include <functional>

class QProgressBar;
class QPushButton;
class QTimer;

class progress_window : public QWidget {
public:
    // cell_w, cell_h: the character cell; centred over the owner.
    progress_window(QWidget* owner, int kind, int cell_w, int cell_h);
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancel_button() const { return cancel_; }
    // One timer tick: the bar steps by one and starts again at 1 after 20.
    void tick();
    // Run on Cancel besides setting the cancel flag (the main frame drops the grid's sort).
    std::function<void()> on_cancel;

private:
    QProgressBar* bar_;
    QPushButton* cancel_;
    QTimer* timer_;
};

// The title of the window for a kind of work.
const char* progress_title(int kind);
