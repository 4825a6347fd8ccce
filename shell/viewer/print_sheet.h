// The print dialogs of the viewer's window: the property sheet of the Print command (General,
// Advanced, Print Report Setting and Information pages) over the run's print settings, the
// dialog that saves them as a default, and the printer-and-range dialog of Print Preview.
#pragma once

#include <QDialog>

#include <functional>

#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;
struct print_setting;

// The printers offered for a print: the print system's, the user's own port printer left out,
// the chosen one first (the last printer of the run, else the default printer).
void fill_printer_list(QComboBox* combo, const std::string& chosen);

class printer_sheet : public QDialog {
public:
    explicit printer_sheet(QWidget* parent = nullptr);
    enum page_index { general = 0, advanced = 1, routing = 2, information = 3 };
    QTabWidget* tabs() { return tabs_; }
    void show_page(int page);
    void ok();    // validates, stores the routing values and starts the print
    void save();  // validates and saves the settings as a default

    // General page
    QComboBox* printer;
    QLineEdit *start_page, *end_page, *copies;
    QRadioButton *portrait, *landscape;
    QComboBox* scaling;
    // Advanced page
    QComboBox* font;
    QLineEdit *font_size, *line_height, *left, *right, *top, *bottom;
    QRadioButton *a_portrait, *a_landscape, *inches, *millimetres;
    QCheckBox* colour;
    QComboBox* a_scaling;
    // Print Report Setting page
    QComboBox* option;
    QSpinBox* pages_per_job;
    QCheckBox *monitor, *queue;
    // Information page
    QTextEdit* info;

    bool advanced_visited = false, routing_visited = false;

    // The validations of the pages: "" when the values are taken.
    std::string validate_general_page();
    std::string validate_advanced_page();
    // The general page, and the advanced one once visited, are valid; else the first fault is
    // shown in a box and its page brought up.
    bool pages_valid();
    // An arrow of an Advanced page edit: delta -1 (up) adds 0.1, +1 (down) takes 0.1 away; a
    // value out of the field's bounds after the step becomes the maximum (up) or minimum (down).
    void step(QLineEdit* field, int delta);
    // The font size and line height edits with their arrows, on or off.
    void enable_font_fields(bool on);

private:
    void build_general_page();
    void build_advanced_page();
    void build_routing_page();
    void build_information_and_buttons(QVBoxLayout* layout);
    void init_general_page(const print_setting& s);
    void init_routing_page(const print_setting& s);
    void page_changed(int page);
    bool leave_page(int page);
    void printer_changed();
    void refresh_page_scaling();
    void general_scaling_changed();
    void fill_advanced_page();
    void refresh_advanced_scaling();
    void advanced_scaling_changed();
    void clamp_margins();
    void unit_clicked(int unit);
    void orientation_clicked(int orientation);
    void option_changed();
    void write_routing();
    void build_information();
    int fit_into(int scaling, std::string& size, std::string& height);

    QTabWidget* tabs_;
    QPushButton* save_;
    int limit_ = 0;
    int current_ = 0;
    int port_state_ = 0;  // 0 not tested, 1 available, 2 unavailable
};

class default_setting_dialog : public QDialog {
public:
    explicit default_setting_dialog(QWidget* parent = nullptr);
    QRadioButton *by_printer, *by_report, *by_width;
    QPushButton* save;
    void save_clicked();
};

class select_printer_dialog : public QDialog {
public:
    explicit select_printer_dialog(int pages, QWidget* parent = nullptr);
    QComboBox* printer;
    QLineEdit *start_page, *end_page;
    QSpinBox *start_spin, *end_spin;
    std::string chosen_printer;
    int first = 0, last = 0;
    void accept() override;

private:
    int pages_;
};

// The window's Print and Print Preview commands; tests replace the dialogs' runs.
extern std::function<int(QDialog&)> print_dialog_exec;
class viewer_frame;
void print_command(viewer_frame* frame);
void preview_command(viewer_frame* frame);

// Save As: the target chosen, then the report written as its ending says (engine mode: the pages
// asked for first). Tests replace the file dialog's run.
extern std::function<std::string(QWidget*)> save_as_prompt;
void save_as_command(viewer_frame* frame);
// Engine mode: the page requests of Print (prepared by the sheet) and of Print Preview.
void send_pending_print_request(viewer_frame* frame);
void send_preview_request(viewer_frame* frame, const std::string& printer, int first, int last);
