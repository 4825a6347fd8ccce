#include "shell/viewer/mail_dialog.h"

#include "shell/viewer/viewer_window.h"
#include "viewer/program/mail.h"
#include "viewer/program/page_create.h"
#include "viewer/program/run_state.h"
#include "viewer/program/services.h"
#include "viewer/program/view_channel_side.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

namespace {

int message(const std::string& text, int type) { return show_viewer_message(text, viewer_caption, type); }

// The chosen mail of an engine-mode request, kept until the engine's answer.
struct pending_mail {
    int kind = 0, compress = 0;
    QPointer<QTimer> poll;
} pending;

constexpr int answer_ms = 300;

bool zip_with_dialog(temp_file_set& p) { return zip_prompt(QApplication::activeWindow(), p); }

void send(int kind, int compress, const std::string& html, const std::string& xml) {
    std::string error;
    send_report_mail(kind, html, xml, the_view.run.xsl_path, the_view.run.report_title, compress, the_view.work_folder,
                     zip_with_dialog, error);
    if (!error.empty()) message(error, box_error);
}

// The engine's answer to a mail request: the pages as html, or with the report's header as xml.
void mail_answer(viewer_frame* frame, const std::string& answer) {
    const std::string file = get_answer_value(answer, 5);
    frame->set_progress("");
    if (get_answer_value(answer, 1) != "SEND" || file.empty()) return;
    std::string error;
    if (pending.kind == mail_html) {
        create_print_html(file, error);
        if (!error.empty()) return void(message(error, box_error));
        return send(mail_html, pending.compress, the_view.print_html, "");
    }
    std::string with_header;
    createXmlWithHeader(file, with_header, error);
    ::unlink(file.c_str());
    if (!error.empty()) return void(message(error, box_error));
    send(pending.kind, pending.compress, "", with_header);
    ::unlink(with_header.c_str());
}

void poll_answer(viewer_frame* frame) {
    if (the_view.request_state != 4) return;
    std::string answer, error;
    const int got = frame->view()->poll_answer(answer, error);
    if (got == 0) return void(pending.poll->start(answer_ms));
    the_view.request_state = 0;
    frame->set_progress("");
    if (got < 0) {
        if (!error.empty()) message(error, box_error);
        return;
    }
    mail_answer(frame, answer);
}

}  // namespace

mail_dialog::mail_dialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Mail");
    packed_ = new QCheckBox("Talvex Format (TQR)", this);
    auto* note = new QLabel("Receiver Has Talvex", this);
    html_ = new QRadioButton("HTML ", this);
    xml_ = new QRadioButton("XML and XSL", this);
    for (QRadioButton* r : {html_, xml_}) r->setAutoExclusive(false);  // both may be clear
    compressed_ = new QCheckBox("Compressed (ZIP)", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{packed_, note, html_, xml_, compressed_, buttons}) layout->addWidget(w);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(packed_, &QCheckBox::clicked, this, [this] { choose_packed(); });
    connect(html_, &QRadioButton::clicked, this, [this] { choose(html_, xml_); });
    connect(xml_, &QRadioButton::clicked, this, [this] { choose(xml_, html_); });
    packed_->setChecked(true);
    compressed_->setEnabled(false);
}

void mail_dialog::choose_packed() {
    html_->setChecked(false);
    xml_->setChecked(false);
    compressed_->setEnabled(false);
}

void mail_dialog::choose(QRadioButton* on, QRadioButton* off) {
    on->setChecked(true);
    off->setChecked(false);
    packed_->setChecked(false);
    compressed_->setEnabled(true);
}

void mail_dialog::accept() {
    mail_kind = packed_->isChecked() ? mail_packed : xml_->isChecked() ? mail_xml : mail_html;
    compress = compressed_->isEnabled() && compressed_->isChecked() ? 1 : 0;
    QDialog::accept();
}

zip_dialog::zip_dialog(QWidget* parent, temp_file_set& package, int start_ms) : QDialog(parent), package_(package) {
    setWindowTitle("Compress (ZIP)");
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 10);
    bar_->setValue(1);
    (new QVBoxLayout(this))->addWidget(bar_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { run(); });
    timer_.start(start_ms);
}

void zip_dialog::run() {
    const temp_file_set& p = package_;
    auto progress = [this, &p](int index, long written) {
        const long size = p.kind == mail_html ? p.html_size : index == 0 ? p.xml_size : p.xsl_size;
        bar_->setRange(0, static_cast<int>(size / 1000 + 1));
        bar_->setValue(static_cast<int>(written < size ? written / 1000 + 1 : size / 1000));
        bar_->repaint();
    };
    std::string error;
    zip_mail_package(p, progress, error);
    if (!error.empty()) show_viewer_message(error, viewer_caption, box_error);
    zipped = error.empty() ? 1 : 0;
    done(zipped);
}

std::function<bool(QWidget*, int&, int&)> mail_prompt = [](QWidget* parent, int& kind, int& compress) {
    mail_dialog d(parent);
    if (d.exec() != QDialog::Accepted) return false;
    kind = d.mail_kind;
    compress = d.compress;
    return true;
};

std::function<bool(QWidget*, temp_file_set&)> zip_prompt = [](QWidget* parent, temp_file_set& p) {
    zip_dialog d(parent, p);
    d.exec();
    return d.zipped == 1;
};

void run_mail_command(viewer_frame* frame) {
    if (the_view.request_state != 0) return;
    int kind = 0, compress = 0;
    if (!mail_prompt(frame, kind, compress)) return;
    const int first = frame->spin()->minimum(), last = frame->spin()->maximum();
    if (the_view.run.engine_mode) {
        char request[80];
        std::snprintf(request, sizeof request, "FLAG=GET;FROMPAGE=%d;TOPAGE=%d;", first, last);
        if (send_engine_request(request) != 1) return;
        the_view.request_state = 4;
        pending.kind = kind;
        pending.compress = compress;
        if (!pending.poll) {
            pending.poll = new QTimer(frame);
            pending.poll->setSingleShot(true);
            QObject::connect(pending.poll, &QTimer::timeout, frame, [frame] { poll_answer(frame); });
        }
        frame->set_progress("Loading Mail ...");
        pending.poll->start(answer_ms);
        return;
    }
    if (kind == mail_html) {
        frame->set_progress("Loading Mail ...");
        std::string error;
        create_print_pages(1, first, last, error);
        frame->set_progress("");
        if (!error.empty()) return void(message(error, box_error));
        return send(mail_html, compress, the_view.print_html, "");
    }
    send(kind, compress, "", the_view.report_stem + ".xml");
}
