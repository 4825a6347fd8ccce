// spoolkeeper's window: it owns the presence lock of the print queue, takes the oldest job on
// each tick of its work timer, prints it through its job printer and waits for that job to
// end, lists the waiting jobs and lets the user cancel them, and ends by itself when the
// queue is empty. Where the desktop has a notification area it sits there as an animated icon
// while it works; elsewhere it stays a small minimised window.
#pragma once

#include "shell/viewer/spoolkeeper/job_printer.h"
#include "viewer/common/named_mutex.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;

// The boxes of the program (caption, text, question?): the answer, true for Yes or OK. Tests
// replace it.
extern std::function<bool(const std::string& caption, const std::string& text, bool question)> keeper_box;
extern const char* const keeper_caption;  // "Xml Local Print Queue"

class queue_keeper : public QDialog {
public:
    explicit queue_keeper(std::unique_ptr<job_printer> printer, int tick_ms = 2000);
    ~queue_keeper() override;

    // The window's set-up: false when another copy owns the presence lock (this one ends).
    bool begin();
    bool ended() const { return ended_; }
    const std::string& last_error() const { return last_error_; }
    QListWidget* list() { return list_; }
    QPushButton* cancel_button() { return cancel_; }
    QPushButton* information_button() { return information_; }
    QLabel* title_line() { return title_; }
    QProgressBar* progress() { return progress_; }
    bool printing() const { return current_.active; }
    void tick();  // the work timer's tick
    void show_information();
    void ask_cancel();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;  // Esc: as closing

private:
    struct job {
        std::string title, xml, xsl, info, cmdline;
        bool active = false;
    };
    int start_next_job();  // 1 started, 0 no job, -1 failed (last error set)
    void refresh_list();
    void cancel_selected();
    void end_current();
    void finish();
    void to_notification_area();
    void from_notification_area();
    void animate();
    void set_error(const std::string& text);

    std::unique_ptr<job_printer> printer_;
    named_mutex presence_;
    int tick_ms_;
    QTimer work_timer_, anim_timer_;
    QElapsedTimer since_image_;
    int image_ = 0;
    job current_;
    std::string last_error_;
    std::vector<std::string> names_, titles_;
    bool cancel_requested_ = false, first_tick_ = true, ended_ = false;
    int refresh_counter_ = 0;
    QLabel* title_;
    QProgressBar* progress_;
    QListWidget* list_;
    QPushButton *cancel_, *information_;
    QSystemTrayIcon* tray_ = nullptr;
};
