// The Mail command of the viewer window: the mail dialog (format and compression), the
// compress dialog that zips the mail's files under a progress bar, and the command itself,
// which builds the mail's files from the report (in engine mode from the pages the engine
// sends for the page range) and opens the compose window with them.
#pragma once

#include "viewer/common/util.h"

#include <QCheckBox>
#include <QDialog>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

#include <functional>

class viewer_frame;

class mail_dialog : public QDialog {
public:
    explicit mail_dialog(QWidget* parent);
    QCheckBox* packed() { return packed_; }
    QRadioButton* html() { return html_; }
    QRadioButton* xml() { return xml_; }
    QCheckBox* compressed() { return compressed_; }
    int mail_kind = 3;  // 3 packed report, 2 xml and xsl, 1 html
    int compress = 0;
    void accept() override;

private:
    void choose_packed();
    void choose(QRadioButton* on, QRadioButton* off);
    QCheckBox *packed_, *compressed_;
    QRadioButton *html_, *xml_;
};

class zip_dialog : public QDialog {
public:
    // start_ms: the wait before zipping, so that the dialog is seen first.
    zip_dialog(QWidget* parent, temp_file_set& package, int start_ms = 2000);
    QProgressBar* bar() { return bar_; }
    int zipped = 0;  // 1 when the archive was made

private:
    void run();
    temp_file_set& package_;
    QProgressBar* bar_;
    QTimer timer_;
};

// The dialogs as the command runs them; tests replace them. The mail dialog gives false for
// Cancel; the compress dialog true when it made the archive.
extern std::function<bool(QWidget* parent, int& kind, int& compress)> mail_prompt;
extern std::function<bool(QWidget* parent, temp_file_set& package)> zip_prompt;

// The Mail command (only while no request is outstanding).
void run_mail_command(viewer_frame* frame);
