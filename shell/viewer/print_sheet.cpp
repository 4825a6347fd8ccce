/*
 * Lets the user set up a print or a preview and turns the answers into a print job, a server
 * request or a shown preview. print_command sets the page range, then runs printer_sheet, whose
 * pages write straight into the shared the_view.print_settings; choosing a printer reloads that
 * record and the pages refill from it. In engine mode OK only leaves a text in
 * pending_print_request, which print_command sends after the sheet has closed; otherwise OK starts
 * the job itself. preview_command runs select_printer_dialog and passes the chosen range to the
 * server or to preview_pages.
 */
#include "shell/viewer/print_sheet.h"

#include "shell/viewer/print_job.h"
#include "shell/viewer/viewer_window.h"
#include "viewer/common/text_util.h"
#include "viewer/common/util.h"
#include "viewer/program/page_fit.h"
#include "viewer/program/print_env.h"
#include "viewer/program/print_preview.h"
#include "viewer/program/print_run.h"
#include "viewer/program/print_setting.h"
#include "viewer/program/run_state.h"
#include "viewer/program/search.h"
#include "viewer/program/services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

// The sheet, the save dialog and the preview's printer dialog are run through this, so replacing
// it lets them be driven without a user. The replacement's return value is taken as the dialog's
// result.
std::function<int(QDialog&)> print_dialog_exec = [](QDialog& d) { return d.exec(); };

namespace {
int message(const std::string& text, int type) { return show_viewer_message(text, viewer_caption, type); }
// A reference to the one shared record, not a copy: what a page stores here is seen at once by the
// other pages and by the print run.
print_setting& record() { return the_view.print_settings; }
std::string text_of(const QLineEdit* e) { return e->text().toStdString(); }
// Text that does not start with a number gives 0, which the callers use as their sign of a missing
// page or copy number.
int number_of(const QLineEdit* e) { return std::atoi(e->text().toLatin1().constData()); }

// The value of a number edit when it is a number within the bounds.
bool in_bounds(const std::string& text, double low, double high, double& v) {
    // Both bounds are allowed values. v is left alone when the text is no number, but it is set
    // when the number is merely out of bounds.
    if (!is_numeric_text(text)) return false;
    v = std::strtod(text.c_str(), nullptr);
    return v >= low && v <= high;
}
// Writes six decimals, so 10 becomes "10.000000"; callers that want the short form trim the zeros
// themselves.
std::string fixed(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}
// Unit 1 is inches and any other value millimetres; both limits are the same length, as 3 x 25.4 =
// 76.2.
double margin_max(int unit) { return unit == 1 ? 3.0 : 76.2; }
const char* margin_default(int unit, int side) {  // side 0 top/bottom, 1 left/right
    if (unit == 1) return side == 0 ? "0.393" : "0.492";
    return side == 0 ? "10.0" : "12.5";
}
// Filled by position, so this order has to match the members of page_margins; a swap of two
// margins would still compile.
page_margins margins_of(const print_setting& s) { return {s.orientation, s.unit, s.left, s.right, s.top, s.bottom}; }
QLineEdit* edit(QWidget* parent) { return new QLineEdit(parent); }

// A form row of two radio buttons side by side, a choice of their own.
void radio_pair(QFormLayout* form, const char* label, QRadioButton*& first, const char* first_text,
                QRadioButton*& second, const char* second_text, QWidget* parent) {
    first = new QRadioButton(first_text, parent);
    second = new QRadioButton(second_text, parent);
    auto* row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(second);
    // Qt makes all radio buttons of one parent exclude each other unless they are grouped. The
    // Advanced page has two pairs on one parent, and without the groups picking Inches would clear
    // the orientation.
    auto* group = new QButtonGroup(parent);
    group->addButton(first);
    group->addButton(second);
    form->addRow(label, row);
}

// An edit with an up and a down arrow beside it (named after the edit: "<name>_up",
// "<name>_down"); disabling the row disables the arrows with the edit.
QWidget* with_arrows(QLineEdit* field, const char* name, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The row becomes the edit's parent, and other code relies on it: build_advanced_page finds
    // the arrows through parentWidget(), and enable_font_fields switches the whole row the same
    // way.
    field->setParent(row);
    field->setObjectName(name);
    l->addWidget(field);
    for (int k = 0; k < 2; k++) {
        auto* b = new QToolButton(row);
        b->setArrowType(k == 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        b->setObjectName(QString::fromLatin1(name) + (k == 0 ? "_up" : "_down"));
        l->addWidget(b);
    }
    return row;
}
}  // namespace

// Each name is inserted at the top, which reverses the listed order, and the preferred printer
// goes in last so that it ends up first and selected. With A, B, C listed and B chosen the combo
// shows B, C, A. Names containing LRLP_ are left out, even when one is the chosen or default
// printer. An empty choice means the user's default printer.
void fill_printer_list(QComboBox* combo, const std::string& chosen) {
    combo->clear();
    std::string first = chosen.empty() ? QPrinterInfo::defaultPrinterName().toStdString() : chosen;
    for (const std::string& p : list_printers()) {
        if (p.find("LRLP_") != std::string::npos || p == first) continue;
        combo->insertItem(0, QString::fromStdString(p));
    }
    if (!first.empty() && first.find("LRLP_") == std::string::npos) combo->insertItem(0, QString::fromStdString(first));
    combo->setCurrentIndex(0);
}

printer_sheet::printer_sheet(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Printing Report");
    setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    // The pages are told apart by tab index, so the order in which these four calls add their tabs
    // has to agree with the page constants used in leave_page and page_changed.
    build_general_page();
    build_advanced_page();
    build_routing_page();
    build_information_and_buttons(layout);
    const print_setting& s = record();
    init_general_page(s);
    init_routing_page(s);
    // Connected after the pages are built and filled, so that adding the tabs does not run the
    // leaving checks on half-made pages.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == current_) return;
        if (!leave_page(current_)) {
            // The tab widget has already switched when this signal arrives, so a refused leave has
            // to switch back. The blocker keeps that switch from being handled as a page change;
            // current_ still names the page that failed.
            QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(current_);
            return;
        }
        current_ = page;
        page_changed(page);
    });
}


// The General page: printer, page range, orientation, copies and scaling.
void printer_sheet::build_general_page() {
    auto* g = new QWidget;
    auto* gl = new QFormLayout(g);
    printer = new QComboBox(g);
    gl->addRow("Printer:", printer);
    start_page = edit(g);
    end_page = edit(g);
    gl->addRow("Start page:", start_page);
    gl->addRow("End page:", end_page);
    radio_pair(gl, "Orientation:", portrait, "Portrait", landscape, "Landscape", g);
    copies = edit(g);
    gl->addRow("Copies:", copies);
    scaling = new QComboBox(g);
    // The positions are the page_fit values themselves: 0 none, 1 fit, 2 shrink. The combo on the
    // Advanced page must keep the same order.
    scaling->addItems({"None", "Fit to paper", "Shrink large report"});
    gl->addRow("Page scaling:", scaling);
    tabs_->addTab(g, "General");
}

// The Advanced page: font, line height, orientation, margins, colour and scaling.
void printer_sheet::build_advanced_page() {
    auto* a = new QWidget;
    auto* al = new QFormLayout(a);
    font = new QComboBox(a);
    al->addRow("Font:", font);
    font_size = edit(a);
    line_height = edit(a);
    al->addRow("Font size:", with_arrows(font_size, "font_size", a));
    al->addRow("Line height:", with_arrows(line_height, "line_height", a));
    radio_pair(al, "Orientation:", a_portrait, "Portrait", a_landscape, "Landscape", a);
    radio_pair(al, "Margins in:", inches, "Inches", millimetres, "Millimeters", a);
    left = edit(a);
    right = edit(a);
    top = edit(a);
    bottom = edit(a);
    al->addRow("Left:", with_arrows(left, "left", a));
    al->addRow("Right:", with_arrows(right, "right", a));
    al->addRow("Top:", with_arrows(top, "top", a));
    al->addRow("Bottom:", with_arrows(bottom, "bottom", a));
    // The arrows are found by the names with_arrows gave them, so this loop has to come after the
    // rows are made. Up passes -1 and down 1, which step reads as raise and lower.
    for (QLineEdit* field : {font_size, line_height, left, right, top, bottom}) {
        QWidget* row = field->parentWidget();
        connect(row->findChild<QToolButton*>(field->objectName() + "_up"), &QToolButton::clicked, this,
                [this, field] { step(field, -1); });
        connect(row->findChild<QToolButton*>(field->objectName() + "_down"), &QToolButton::clicked, this,
                [this, field] { step(field, 1); });
    }
    colour = new QCheckBox("Allow Color Printing", a);
    al->addRow(colour);
    a_scaling = new QComboBox(a);
    a_scaling->addItems({"None", "Fit to paper", "Shrink large report"});
    al->addRow("Page scaling:", a_scaling);
    tabs_->addTab(a, "Advanced");
    // For report kind 1 the list stays empty here, because fill_advanced_page then shows just the
    // record's font and locks the combo.
    if (the_view.report_kind != 1)
        for (const QString& family : QFontDatabase::families()) font->addItem(family);
}

// The Print Report Setting page: how the report goes to the printer.
void printer_sheet::build_routing_page() {
    auto* r = new QWidget;
    auto* rl = new QFormLayout(r);
    option = new QComboBox(r);
    // The position is stored as the page option: 0 direct, 1 split, 2 local port.
    option->addItems({"Print direct to printer", "Split report", "Print via local port"});
    rl->addRow("Printing:", option);
    pages_per_job = new QSpinBox(r);
    pages_per_job->setRange(1, 1000);
    rl->addRow("Pages Per Job:", pages_per_job);
    monitor = new QCheckBox("Printer Monitor", r);
    queue = new QCheckBox("Report Queue", r);
    rl->addRow(monitor);
    rl->addRow(queue);
    tabs_->addTab(r, "Print Report Setting");
}

// The Information page and the OK, Cancel and Save buttons.
void printer_sheet::build_information_and_buttons(QVBoxLayout* layout) {
    info = new QTextEdit;
    info->setReadOnly(true);
    tabs_->addTab(info, "Information");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    save_ = buttons->button(QDialogButtonBox::Apply);
    save_->setText("Save");
    layout->addWidget(buttons);
    // OK is wired to ok() and not to the dialog's accept, so a failed check can leave the sheet
    // open; ok() itself closes it through accept or reject.
    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, [this] { ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
}

// The General page's values from the stored setting, and its signals.
void printer_sheet::init_general_page(const print_setting& s) {
    // The range is read before printer_changed below, because s is the shared record and that call
    // resets it.
    end_page->setText(QString::number(s.last_page));
    start_page->setText(QString::number(s.first_page));
    // The last page the user may ask for. print_command has set the range to the whole report just
    // before the sheet is made, so this is the page count, or 1 for a report without pages.
    limit_ = s.last_page;
    copies->setText("1");
    fill_printer_list(printer, the_view.last_printer);
    // Called by hand because the combo's signal is connected only further down; filling the list
    // must not reload the setting once per inserted name.
    printer_changed();
    refresh_page_scaling();
    connect(printer, &QComboBox::currentIndexChanged, this, [this] {
        printer_changed();
        refresh_page_scaling();
        // The record now holds the new printer's setting while the Advanced edits still show the
        // old one's. Clearing the flag keeps OK and Save from writing those edits over it; opening
        // the page refills them and sets the flag again.
        advanced_visited = false;
    });
    // clicked and activated are sent for user actions only, so the setChecked and setCurrentIndex
    // calls in the handlers do not call the handlers again.
    connect(portrait, &QRadioButton::clicked, this, [this] { orientation_clicked(1); });
    connect(landscape, &QRadioButton::clicked, this, [this] { orientation_clicked(2); });
    connect(scaling, &QComboBox::activated, this, [this] { general_scaling_changed(); });
    connect(a_portrait, &QRadioButton::clicked, this, [this] { orientation_clicked(1); });
    connect(a_landscape, &QRadioButton::clicked, this, [this] { orientation_clicked(2); });
    connect(inches, &QRadioButton::clicked, this, [this] { unit_clicked(1); });
    connect(millimetres, &QRadioButton::clicked, this, [this] { unit_clicked(0); });
    connect(a_scaling, &QComboBox::activated, this, [this] { advanced_scaling_changed(); });
}

// The Print Report Setting page's values from the stored setting.
void printer_sheet::init_routing_page(const print_setting& s) {
    int o = s.page_option;
    if (o == 2) {
        // The local port needs a work folder: port_state_ 1 means it can be used, 2 that it
        // cannot, and then the choice shown falls back to Split report. The answer is kept for
        // option_changed.
        port_state_ = the_view.work_folder.empty() ? 2 : 1;
        o = port_state_ == 1 ? 2 : 1;
    } else if (o != 1) {
        o = 0;
    }
    option->setCurrentIndex(o);
    pages_per_job->setEnabled(o != 0);
    // A stored count of zero or less becomes 20; larger ones are held within 1 to 1000 by the spin
    // box.
    pages_per_job->setValue(s.pages_per_job > 0 ? s.pages_per_job : 20);
    monitor->setChecked(s.monitor != 0);
    queue->setChecked(s.report_queue != 0);
    connect(option, &QComboBox::activated, this, [this] { option_changed(); });
}

void printer_sheet::show_page(int page) {
    tabs_->setCurrentIndex(page);
}

// Gives true when the page may be left. The routing and information pages have no checks, so they
// can be left at any time. A page that passes has also been stored, as the validate methods write
// to the record.
bool printer_sheet::leave_page(int page) {
    std::string error;
    if (page == general) error = validate_general_page();
    else if (page == advanced) error = validate_advanced_page();
    if (error.empty()) return true;
    message(error, box_warning);
    return false;
}

void printer_sheet::page_changed(int page) {
    if (page == general) refresh_page_scaling();
    if (page == advanced) {
        advanced_visited = true;
        // The scaling goes first because it may compute a new font size and line height into the
        // record, and fill_advanced_page then shows what the record holds. The other way round the
        // edits would show the old values.
        refresh_advanced_scaling();
        fill_advanced_page();
    }
    if (page == routing) routing_visited = true;
    if (page == information) build_information();
}

// Rebuilds the record for the printer in the combo in layers: plain defaults, then the program's
// print font, then whatever is stored for this report, printer or width. The order matters, since
// each layer overrides the one before it. The printer name is set last, so the record names the
// picked printer whatever the load brought in.
void printer_sheet::printer_changed() {
    print_setting& s = record();
    print_setting_reset(s, the_view.inch_units);
    load_print_fonts();
    s.font_name = the_view.print_font_family;
    s.font_size = the_view.print_font_size;
    s.line_height = the_view.print_line_height;
    std::string key;
    const std::string name = printer->currentText().toStdString();
    load_print_setting(the_view.run.report_title, name, the_view.stylesheet_width, s, key);
    print_setting_set_printer(s, name.c_str());
}

// Computes a font size and line height for the report's columns and lines on the record's printer,
// orientation and margins. It changes nothing in the record, so callers store the result
// themselves, and they must have stored new margins first. Gives -1, with both texts untouched,
// when the report's size is unknown or the printer has no metrics.
int printer_sheet::fit_into(int scale, std::string& size, std::string& height) {
    const print_setting& s = record();
    printer_metrics m;
    const int columns = the_view.run.real_width, lines = the_view.run.real_length;
    if (columns <= 0 || lines <= 0 || get_printer_metrics(s.printer, m) != 0) return -1;
    // Scale 1 fits the font to the page; any other scale lets choose_print_font decide, with the
    // program's own print font size and line height passed in.
    font_fit f = scale == 1 ? fit_font_to_page(m, margins_of(s), columns, lines)
                            : choose_print_font(m, margins_of(s), columns, lines, the_view.print_font_size,
                                                the_view.print_line_height);
    size = f.size;
    height = f.line_height;
    return 0;
}

void printer_sheet::refresh_page_scaling() {
    print_setting& s = record();
    portrait->setChecked(s.orientation != 2);
    landscape->setChecked(s.orientation == 2);
    std::string size, height;
    int scale = s.page_fit == 1 || s.page_fit == 2 ? s.page_fit : 0;
    // With no scaling chosen the fit for 1 is computed all the same, only to learn whether scaling
    // can be offered for this printer; its result is then dropped.
    if (fit_into(scale ? scale : 1, size, height) != 0) {
        // The record is turned back to no scaling along with the combo, so the print does not go
        // by a fit that could not be computed.
        print_setting_set_fit_page(s, 0);
        scaling->setCurrentIndex(0);
        scaling->setEnabled(false);
        return;
    }
    scaling->setEnabled(true);
    scaling->setCurrentIndex(scale);
    print_setting_set_fit_page(s, scale);
    if (scale) {
        print_setting_set_font_size(s, size);
        print_setting_set_line_height(s, height);
    }
}

void printer_sheet::general_scaling_changed() {
    print_setting& s = record();
    const int scale = scaling->currentIndex();
    std::string size, height;
    if (fit_into(scale ? scale : 1, size, height) != 0) {
        print_setting_set_fit_page(s, 0);
        scaling->setCurrentIndex(0);
        scaling->setEnabled(false);
        return;
    }
    if (scale) {
        print_setting_set_fit_page(s, scale);
        print_setting_set_font_size(s, size);
        print_setting_set_line_height(s, height);
        return;
    }
    // Going back to None reloads the whole setting, because the fitted size and height have
    // replaced the earlier ones in the record. The reload can bring another orientation, hence the
    // radio buttons, and a scaling of its own, hence the explicit 0 at the end.
    printer_changed();
    portrait->setChecked(s.orientation != 2);
    landscape->setChecked(s.orientation == 2);
    print_setting_set_fit_page(s, 0);
}

// Returns the message to show, or an empty text once the values are stored. Nothing is written
// until every check has passed, so a refused page leaves the record as it was. With a limit of 12,
// a range of 5 to 3 passes both limit checks and is stopped by the order check.
std::string printer_sheet::validate_general_page() {
    const int from = number_of(start_page), to = number_of(end_page), n = number_of(copies);
    if (from == 0 || from > limit_) return "Invalid start page.";
    if (to == 0 || to > limit_) return "Invalid end page.";
    if (to < from) return "End page must be bigger or equal to start page.";
    if (n <= 0) return "Invalid page copy number.";
    print_setting& s = record();
    print_setting_set_from_page(s, from);
    print_setting_set_to_page(s, to);
    print_setting_set_copies(s, n);
    // With no printer in the list the record keeps the name it has.
    if (!printer->currentText().isEmpty()) print_setting_set_printer(s, printer->currentText().toStdString().c_str());
    return {};
}

void printer_sheet::enable_font_fields(bool on) {
    // the rows: each edit with its arrows
    font_size->parentWidget()->setEnabled(on);
    line_height->parentWidget()->setEnabled(on);
}

// A negative delta raises the value by 0.1, and a step past a bound stops at that bound: an up
// step from 76.2 mm gives 76.3 and is set back to 76.2. Text that is no number counts as 0.
void printer_sheet::step(QLineEdit* field, int delta) {
    double low = 0, high = 0;
    const bool is_margin = field != font_size && field != line_height;
    if (field == font_size) high = 74;
    else if (field == line_height) low = 0.5, high = 5;
    else high = margin_max(record().unit);
    double v = std::strtod(field->text().toLatin1().constData(), nullptr) + (delta < 0 ? 0.1 : -0.1);
    if (v < low || v > high) v = delta < 0 ? high : low;
    std::string text = fixed(v);
    trim_trailing_zeros(text);
    field->setText(QString::fromStdString(text));
    // A margin changes the room for the text, so an active scaling is worked out again. The font
    // fields need no such step, as their rows are disabled while a scaling is on.
    if (is_margin && (a_scaling->currentIndex() == 1 || a_scaling->currentIndex() == 2)) advanced_scaling_changed();
}

// The Advanced page's counterpart of refresh_page_scaling. It also locks the font size and line
// height while a scaling is on, since the fit decides them, and frees them when no fit can be had.
void printer_sheet::refresh_advanced_scaling() {
    print_setting& s = record();
    std::string size, height;
    const int scale = s.page_fit == 1 || s.page_fit == 2 ? s.page_fit : 0;
    if (fit_into(scale ? scale : 1, size, height) != 0) {
        print_setting_set_fit_page(s, 0);
        a_scaling->setCurrentIndex(0);
        a_scaling->setEnabled(false);
        enable_font_fields(true);
        return;
    }
    a_scaling->setEnabled(true);
    a_scaling->setCurrentIndex(scale);
    print_setting_set_fit_page(s, scale);
    enable_font_fields(scale == 0);
    if (scale) {
        print_setting_set_font_size(s, size);
        print_setting_set_line_height(s, height);
    }
}

void printer_sheet::fill_advanced_page() {
    const print_setting& s = record();
    const QString name = QString::fromStdString(s.font_name.empty() ? std::string("Courier New") : s.font_name);
    if (the_view.report_kind == 1) {
        font->clear();
        font->addItem(name);
        font->setCurrentIndex(0);
        font->setEnabled(false);
    } else {
        // A font that is not installed gives index -1 and an empty combo text, for which
        // validate_advanced_page stores Courier New.
        font->setCurrentIndex(font->findText(name, Qt::MatchExactly));
    }
    double v;
    // Stored values that are no number or out of range are replaced in the edits only; the record
    // takes them over when the page is validated.
    font_size->setText(in_bounds(s.font_size, 0, 74, v) ? QString::fromStdString(s.font_size) : "6.7");
    line_height->setText(in_bounds(s.line_height, 0.5, 5, v) ? QString::fromStdString(s.line_height)
                                                             : (s.orientation == 2 ? "1.2" : "1.8"));
    a_portrait->setChecked(s.orientation != 2);
    a_landscape->setChecked(s.orientation == 2);
    inches->setChecked(s.unit == 1);
    millimetres->setChecked(s.unit != 1);
    const double max = margin_max(s.unit);
    struct { QLineEdit* e; const std::string& value; int side; } sides[] = {
        {left, s.left, 1}, {right, s.right, 1}, {top, s.top, 0}, {bottom, s.bottom, 0}};
    for (auto& m : sides)
        m.e->setText(in_bounds(m.value, 0, max, v) ? QString::fromStdString(m.value) : margin_default(s.unit, m.side));
    colour->setChecked(s.colour != 0);
}

// Brings the margin edits into 0 to the unit's maximum and stores them, which fit_into depends on.
// The limit comes from the record's unit, which unit_clicked keeps in step with the radio buttons.
// In millimetres a typed 80 becomes 76.200000; text that is no number becomes 0.
void printer_sheet::clamp_margins() {
    print_setting& s = record();
    const double max = margin_max(s.unit);
    struct { QLineEdit* e; void (*set)(print_setting&, const std::string&); } sides[] = {
        {left, print_setting_set_margin_left}, {right, print_setting_set_margin_right},
        {top, print_setting_set_margin_top}, {bottom, print_setting_set_margin_bottom}};
    for (auto& m : sides) {
        double v = std::strtod(m.e->text().toLatin1().constData(), nullptr);
        if (v < 0) v = 0;
        if (v > max) v = max;
        m.e->setText(QString::fromStdString(fixed(v)));
        m.set(s, fixed(v));
    }
}

// Margins, font name, unit and colour are stored before the checks, so they stay in the record
// even when the font size or line height is then refused.
std::string printer_sheet::validate_advanced_page() {
    clamp_margins();
    print_setting& s = record();
    print_setting_set_font_name(s, font->currentText().isEmpty() ? "Courier New" : font->currentText().toStdString());
    print_setting_set_unit(s, inches->isChecked() ? 1 : 0);
    print_setting_set_color(s, colour->isChecked() ? 1 : 0);
    int scale = a_scaling->currentIndex();
    std::string size, height;
    // The fit is computed afresh because the margins may have been typed over since the last one.
    // If it fails, the page is treated as unscaled and the typed size and height are checked
    // instead.
    if (scale != 0 && fit_into(scale, size, height) != 0) scale = 0;
    if (scale) {
        print_setting_set_fit_page(s, scale);
        print_setting_set_font_size(s, size);
        print_setting_set_line_height(s, height);
        font_size->setText(QString::fromStdString(size));
        line_height->setText(QString::fromStdString(height));
        return {};
    }
    print_setting_set_fit_page(s, 0);
    enable_font_fields(true);
    double v;
    if (!in_bounds(text_of(font_size), 0, 74, v)) return "Invalid font size.";
    if (!in_bounds(text_of(line_height), 0.5, 5, v)) return "Invalid line height.";
    print_setting_set_font_size(s, text_of(font_size));
    print_setting_set_line_height(s, text_of(line_height));
    return {};
}

// Margins are stored first so that the fit sees the ones now in the edits. Choosing None drops the
// fitted values by reloading the stored setting and refilling the page, so margins typed since
// then give way to the stored ones.
void printer_sheet::advanced_scaling_changed() {
    clamp_margins();
    print_setting& s = record();
    const int scale = a_scaling->currentIndex();
    if (scale) {
        enable_font_fields(false);
        std::string size, height;
        if (fit_into(scale, size, height) != 0) {
            print_setting_set_fit_page(s, 0);
            a_scaling->setCurrentIndex(0);
            a_scaling->setEnabled(false);
            enable_font_fields(true);
            return;
        }
        print_setting_set_fit_page(s, scale);
        print_setting_set_font_size(s, size);
        print_setting_set_line_height(s, height);
        font_size->setText(QString::fromStdString(size));
        line_height->setText(QString::fromStdString(height));
        return;
    }
    enable_font_fields(true);
    // A copy, because the reset on the next line works on the record this name lives in.
    const std::string name = s.printer;
    print_setting_reset(s, the_view.inch_units);
    s.font_name = the_view.print_font_family;
    s.font_size = the_view.print_font_size;
    s.line_height = the_view.print_line_height;
    std::string key;
    load_print_setting(the_view.run.report_title, name, the_view.stylesheet_width, s, key);
    print_setting_set_fit_page(s, 0);
    fill_advanced_page();
}

// Both pages have their own pair of orientation buttons, and a click on either sets both. The fit
// is redone only for the page in view, as page_changed refreshes the other one when it is opened.
void printer_sheet::orientation_clicked(int orientation) {
    print_setting& s = record();
    print_setting_set_orientation(s, orientation);
    for (QRadioButton* b : {portrait, a_portrait}) b->setChecked(orientation != 2);
    // In an exclusive group the checked button cannot be unchecked directly; it is checking its
    // partner that makes the switch, so both loops are needed.
    for (QRadioButton* b : {landscape, a_landscape}) b->setChecked(orientation == 2);
    inches->setChecked(s.unit == 1);
    millimetres->setChecked(s.unit != 1);
    if (current_ == general && (scaling->currentIndex() == 1 || scaling->currentIndex() == 2)) general_scaling_changed();
    if (current_ == advanced && (a_scaling->currentIndex() == 1 || a_scaling->currentIndex() == 2))
        advanced_scaling_changed();
}

void printer_sheet::unit_clicked(int unit) {
    print_setting& s = record();
    // Clicking the unit already in use must not convert the margins a second time. Only the edits
    // are converted here; the record's margins follow when clamp_margins next runs.
    if (unit != s.unit) {
        for (QLineEdit* e : {left, right, top, bottom}) {
            double v = std::strtod(e->text().toLatin1().constData(), nullptr);
            // Three decimals in inches are enough to come back to the same tenth of a millimetre:
            // 12.5 mm becomes 0.492 inch, and that is 12.4968 mm, rounded to 12.5.
            v = unit == 1 ? round_decimal(mm_to_inch(v), 3) : round_decimal(inch_to_mm(v), 1);
            std::string t = fixed(v);
            trim_trailing_zeros(t);
            e->setText(QString::fromStdString(t));
        }
        print_setting_set_unit(s, unit);
    }
    inches->setChecked(s.unit == 1);
    millimetres->setChecked(s.unit != 1);
}

void printer_sheet::option_changed() {
    if (option->currentIndex() == 2) {
        // State 0 means not looked at yet; the answer is worked out once and kept for as long as
        // the sheet lives.
        if (port_state_ == 0) port_state_ = the_view.work_folder.empty() ? 2 : 1;
        if (port_state_ == 2) {
            message("Can't create local port. You need be local administrator.", box_plain);
            option->setCurrentIndex(1);
        }
    }
    pages_per_job->setEnabled(option->currentIndex() != 0);
}

// Each choice is written twice: through the program's own setters and into the record of this
// print.
void printer_sheet::write_routing() {
    set_page_option(option->currentIndex());
    set_pages_per_job(pages_per_job->value());
    set_monitor_flag(monitor->isChecked() ? 1 : 0);
    set_report_queue_flag(queue->isChecked() ? 1 : 0);
    print_setting& s = record();
    print_setting_set_page_option(s, option->currentIndex());
    print_setting_set_pages_per_job(s, pages_per_job->value());
    print_setting_set_monitor_flag(s, monitor->isChecked() ? 1 : 0);
    print_setting_set_queue_flag(s, queue->isChecked() ? 1 : 0);
}

// Checks and stores the General page every time, and shows the page whose check failed.
bool printer_sheet::pages_valid() {
    std::string error = validate_general_page();
    if (!error.empty()) {
        message(error, box_warning);
        show_page(general);
        return false;
    }
    // Until the Advanced page has been opened its edits are empty, and validating them would store
    // margins of 0 over the loaded ones.
    if (!advanced_visited) return true;
    error = validate_advanced_page();
    if (error.empty()) return true;
    message(error, box_warning);
    show_page(advanced);
    return false;
}

void printer_sheet::ok() {
    if (!pages_valid()) return;
    if (advanced_visited) set_page_option(record().page_option);
    if (routing_visited) write_routing();
    int rc;
    if (the_view.run.engine_mode) {
        if (the_view.request_state != 0) {
            message("Server is busy.", box_warning);
            rc = -1;
        } else {
            print_setting& s = record();
            char request[96];
            std::snprintf(request, sizeof request, "FLAG=GET;FROMPAGE=%d;TOPAGE=%d;", s.first_page, s.last_page);
            pending_print_request = request;
            // The record is turned into a range counted from 1: asking for pages 5 to 8 puts 5 and
            // 8 in the request and leaves 1 to 4 here. The last page has to be worked out before
            // the first is overwritten.
            s.last_page = s.last_page - s.first_page + 1;
            s.first_page = 1;
            print_setting_set_busy(s, "ON");
            rc = 0;
        }
    } else {
        rc = start_print_job();
    }
    // A busy server or a job that did not start closes the sheet as rejected, so print_command
    // sends nothing.
    if (rc == 0) accept();
    else reject();
}

// On the routing page the routing choices are written at once; on the other pages a dialog asks
// what the default is to be kept for. That dialog saves the record, which pages_valid has just
// brought up to date.
void printer_sheet::save() {
    if (!pages_valid()) return;
    if (current_ != routing) {
        default_setting_dialog d(this);
        print_dialog_exec(d);
    } else if (routing_visited) {
        write_routing();
    }
}

void printer_sheet::build_information() {
    const viewer_state& v = the_view;
    const print_setting& s = record();
    std::string t = "Setting\n\nReport name:  " + v.run.report_title + "\n\nPrinter name:  " + s.printer +
                    "\n\nReport width:  " + std::to_string(v.stylesheet_width) + "\n\n\n";
    // The page tells what is stored for this report and printer, so it is loaded into a record of
    // its own and the user's current choices stay as they are.
    print_setting fresh;
    print_setting_init(fresh, v.inch_units);
    std::string key;
    const int found = load_print_setting(v.run.report_title, s.printer, v.stylesheet_width, fresh, key);
    std::string family, size, height;
    const size_t defaults_line = t.size();
    // -1 means nothing is stored, and the program's print font is shown. Otherwise 1, 2 and any
    // other answer name the report, the printer or the width as the source, and the three texts
    // stay empty so that the loaded values are used below.
    if (found == -1) {
        t += "Field defaults based on style sheet  \n\n";
        load_print_fonts();
        family = v.print_font_family;
        size = v.print_font_size;
        height = v.print_line_height;
    } else {
        t += "Fields defaults based on ";
        t += found == 1 ? "report name   \n\n" : found == 2 ? "printer name  \n\n" : "report width  \n\n";
        if (!key.empty()) t += "Registry key: HKEY_CURRENT_USER\\" + key + "\n\n";
    }
    t += "Font Name:  " + (family.empty() ? fresh.font_name : family) + "\n\n";
    t += size.empty() ? "Font size:  " + fresh.font_size + "\n\n" : "Font Size:  " + size + "\n\n";
    t += "Line Height:  " + (height.empty() ? fresh.line_height : height) + "\n\n";
    const char* unit = fresh.unit == 1 ? "inch" : "millimeter";
    t += "Margin Top:  " + fresh.top + " (" + unit + ")\n\n";
    t += "Margin Bottom:  " + fresh.bottom + " (" + unit + ")\n\n";
    t += "Margin Left:  " + fresh.left + " (" + unit + ")\n\n";
    t += "Margin Right:  " + fresh.right + " (" + unit + ")";
    info->setPlainText(QString::fromStdString(t));
    // the heading and the line that says where the defaults come from are underlined
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    // The offset was taken in UTF-8 bytes, but the cursor counts UTF-16 units. A report title with
    // one é is a byte longer than its cursor length, and the underline would start one place late
    // without this.
    const int defaults_at = static_cast<int>(QString::fromStdString(t.substr(0, defaults_line)).size());
    // 7 is the length of "Setting"; 37 reaches the end of the words in each form of the defaults
    // line, with trailing spaces making up the difference in the shorter ones.
    for (auto [from, count] : {std::pair<int, int>{0, 7}, {defaults_at, 37}}) {
        QTextCursor u(info->document());
        u.setPosition(from);
        u.setPosition(from + count, QTextCursor::KeepAnchor);
        u.mergeCharFormat(underlined);
    }
    QTextCursor c = info->textCursor();
    c.setPosition(0);
    info->setTextCursor(c);
}

default_setting_dialog::default_setting_dialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Save Default Setting");
    auto* layout = new QVBoxLayout(this);
    by_printer = new QRadioButton("Printer Default", this);
    by_report = new QRadioButton("Report Default", this);
    by_width = new QRadioButton("Width Default", this);
    for (QRadioButton* b : {by_printer, by_report, by_width}) layout->addWidget(b);
    save = new QPushButton("&Save", this);
    layout->addWidget(save);
    connect(save, &QPushButton::clicked, this, [this] { save_clicked(); });
}

// One of report title, printer name and width is passed as the key and the other two stay empty or
// 0. No button is checked at first, so saving without a choice gives a message. After any message
// the dialog stays open.
void default_setting_dialog::save_clicked() {
    const viewer_state& v = the_view;
    const print_setting& s = v.print_settings;
    if (by_printer->isChecked()) {
        if (s.printer.empty()) return void(message("Can't find printer name.", box_plain));
        save_print_setting("", s.printer, 0, s);
    } else if (by_report->isChecked()) {
        if (v.run.report_title.empty()) return void(message("Can't find report name.", box_plain));
        save_print_setting(v.run.report_title, "", 0, s);
    } else if (by_width->isChecked()) {
        if (v.stylesheet_width <= 0) return void(message("Can't find report width.", box_plain));
        save_print_setting("", "", v.stylesheet_width, s);
    } else {
        return void(message("Please select setting.", box_plain));
    }
    accept();
}

select_printer_dialog::select_printer_dialog(int pages, QWidget* parent) : QDialog(parent), pages_(pages) {
    setWindowTitle("Print Preview");
    auto* layout = new QFormLayout(this);
    printer = new QComboBox(this);
    fill_printer_list(printer, "");
    layout->addRow("Printer:", printer);
    start_page = edit(this);
    end_page = edit(this);
    start_spin = new QSpinBox(this);
    end_spin = new QSpinBox(this);
    // This also moves the spin box from Qt's initial 0 to 1, in line with the text put in the edit
    // beside it.
    start_spin->setRange(1, 1);
    end_spin->setRange(1, std::max(1, pages));
    start_page->setText("1");
    end_page->setText("1");
    auto* sl = new QHBoxLayout;
    sl->addWidget(start_page);
    sl->addWidget(start_spin);
    auto* el = new QHBoxLayout;
    el->addWidget(end_page);
    el->addWidget(end_spin);
    layout->addRow("Start page:", sl);
    layout->addRow("End page:", el);
    // Each spin box limits the other, so the start cannot be stepped past the end. With 10 pages,
    // setting the end to 4 lets the start run from 1 to 4, and a start of 3 then narrows the end
    // to 3 to 10.
    connect(start_spin, &QSpinBox::valueChanged, this, [this](int v) {
        start_page->setText(QString::number(v));
        end_spin->setRange(v, std::max(v, pages_));
    });
    connect(end_spin, &QSpinBox::valueChanged, this, [this](int v) {
        end_page->setText(QString::number(v));
        start_spin->setRange(1, std::max(1, v));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    // accept is virtual, so this connection runs the checks in select_printer_dialog::accept
    // before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Reads the edits, which can be typed in without moving the spin boxes, and checks them against
// the spin boxes' present ranges. The result members are set only when all checks pass.
void select_printer_dialog::accept() {
    const int from = number_of(start_page), to = number_of(end_page);
    auto bounds = [](const QSpinBox* s) {
        return "Please enter number (from " + std::to_string(s->minimum()) + " to " + std::to_string(s->maximum()) + ").";
    };
    if (from <= 0 || from > start_spin->maximum()) return void(message(bounds(start_spin), box_plain));
    if (to < end_spin->minimum() || to > end_spin->maximum()) {
        message(bounds(end_spin), box_plain);
        end_page->setFocus();
        return;
    }
    // Typed numbers can each be in range and still be crossed: with the end spin box at 5, a typed
    // start of 4 and end of 2 get this far.
    if (to < from) return void(message("Please enter correct start page number", box_plain));
    chosen_printer = printer->currentText().toStdString();
    first = from;
    last = to;
    // The base class is named because a plain accept() would call this method again.
    QDialog::accept();
}

void print_command(viewer_frame* frame) {
    viewer_state& v = the_view;
    // While a server request is under way the command does nothing.
    if (v.request_state != 0) return;
    // Clears what an earlier print left, so that the text sent below can only come from this run
    // of the sheet.
    pending_print_request.clear();
    // Has to come before the sheet is made, as its constructor takes the page limit from this
    // range.
    print_setting_set_from_page(v.print_settings, 1);
    print_setting_set_to_page(v.print_settings, std::max(1, v.run.page_count));
    load_print_fonts();
    printer_sheet sheet(frame);
    const int result = print_dialog_exec(sheet);
    if (v.run.engine_mode && result == QDialog::Accepted && frame) send_pending_print_request(frame);
}

void preview_command(viewer_frame* frame) {
    // The lock is taken only to find out whether a print holds it and is given back at once, so it
    // is not held while the dialog is open; preview_pages tries it again before it builds
    // anything.
    if (lock_print_mutex(500) != 1) return void(message(preview_busy_text, box_plain));
    unlock_print_mutex();
    select_printer_dialog d(std::max(1, the_view.run.page_count), frame);
    if (print_dialog_exec(d) != QDialog::Accepted) return;
    if (the_view.run.engine_mode) return send_preview_request(frame, d.chosen_printer, d.first, d.last);
    preview_pages(frame, d.chosen_printer, d.first, d.last);
}
