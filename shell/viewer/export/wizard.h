// The Export to Excel wizard: modal pages over the export model of the report's kind, eight
// steps for a basic report and four for a full report, and the Save Excel Template dialog.
// Every page ends with a result code that the sequence reads.
#pragma once

#include "viewer/export/output.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class colour_label;

enum wizard_result : int { result_back = 1, result_cancel = 2, result_next = 3, result_finish = 6 };

// The view's request states of the wizard's engine requests: the pages for the later steps of
// a basic or a full report, and the pages of a Finish on step 1 or 2.
enum wizard_request : int { request_basic_pages = 5, request_full_pages = 11, request_basic_export = 12,
                            request_full_export = 10 };

class wizard_page;

// One run of the wizard over the model of the kind (the caller has reset it). The pages are made
// once per run and shown again when the user goes back. When the viewer gets its pages from the
// engine, the run asks the engine for the model's page range and waits for the answer with the
// window's event loop running; the steps go on once the pages have arrived.
class export_wizard : public QObject {
public:
    export_wizard(QWidget* parent, excel_export& x, int basic_report);
    ~export_wizard() override;
    void start();
    // Called once at the end: result_finish when the export data is built and the output may
    // start, otherwise result_cancel.
    std::function<void(int)> ended;
    // The request kind the run waits for, 0 for none.
    int waiting() const { return waiting_; }

private:
    void steps_from(int step);  // steps 1 and 2
    void later_steps(const std::string* received);
    void finish_early(const std::string* received);
    // Reads the received file (or the pages at hand) into the model: the whole export when
    // finishing, else what the later steps show. The file is removed; on an error the wizard is
    // ended as cancelled and false returned.
    bool load(const std::string* received, bool finishing);
    // Asks the engine for the model's page range, then calls `then` with the received file.
    void ask_engine(int kind, void (export_wizard::*then)(const std::string*));
    void send_request();
    void poll_answer();
    void end(int result);
    void status(const std::string& text);

    QWidget* parent_;
    excel_export& x_;
    export_model& m_;
    int basic_;
    std::vector<QPointer<wizard_page>> pages_;  // steps 1 and 2, then the later steps once made
    QTimer timer_;
    int waiting_ = 0, sent_ = 0, done_ = 0;
    void (export_wizard::*then_)(const std::string*) = nullptr;
};

// Runs the wizard to its end: result_finish or result_cancel.
int run_export_wizard(QWidget* parent, excel_export& x, int basic_report);

// The viewer's Excel command: reset the model, start the wizard and, when it finishes, start
// the output on its worker thread with the one-second timer that watches it.
void excel_command(QWidget* parent, excel_export& x, int basic_report);

// The pages' small helpers: a message box under the wizard's caption, a text between the
// model's 8-bit bytes and Qt, a help label that wraps, and a page's grid that starts with its
// help label across three columns.
namespace wizard_util {
int box(const std::string& text, int type);
QString q(const std::string& s);
std::string s8(const QString& s);
class QLabel* help_text(const char* text, QWidget* parent);
QGridLayout* help_grid(const char* text, QWidget* body);
}  // namespace wizard_util

// A page's push button: named for the tests, never the default, added to the layout.
QPushButton* page_button(QWidget* parent, class QBoxLayout* into, const char* text, const char* name);

// A row of page buttons, each made by page_button and stored where its row says.
struct page_button_row {
    QPushButton*& into;
    const char* text;
    const char* name;
};
void page_buttons(QWidget* parent, class QBoxLayout* into, std::initializer_list<page_button_row> rows);

// The |<, <, > and >| buttons of a page that shows one of its text pages at a time: they show
// page 1, the page before or after the shown one while there is one, or the last, through show.
void connect_page_moves(QWidget* page, QPushButton* first, QPushButton* prev, QPushButton* next, QPushButton* last,
                        const int& shown, const std::vector<std::vector<std::string>>& pages,
                        std::function<void(int)> show);

// What every page shares: the step and title labels, the five wizard buttons and the result.
class wizard_page : public QDialog {
public:
    wizard_page(QWidget* parent, export_model& m, int basic, int step, const char* title);
    int result_code = result_cancel;
    export_model& model;
    QPushButton *save, *cancel, *back, *next, *finish;
    // Reads the model into the controls; called before every showing.
    virtual void refresh() {}
    void reject() override { on_cancel(); }

protected:
    // Stores the controls before a button acts; false keeps the page open.
    virtual bool leave(int code) {
        (void)code;
        return true;
    }
    // Whether Cancel asks to save the template, and whether it resets the model.
    virtual bool cancel_asks() const;
    virtual bool cancel_resets() const { return basic_ && step_ >= 4; }
    virtual void on_finish();
    void on_save();
    void on_cancel();
    void close_with(int code);
    bool ask_save();  // asks "Save the template ?" and saves on Yes; false when saving failed
    void show_template_title();
    // A button that stores `value` in `field` when clicked (its checked state when `value` is
    // negative) and marks the settings changed.
    void bind_click(class QAbstractButton* button, int& field, int value = -1);
    QWidget* body;  // the page's own controls go here
    int basic_, step_;
    colour_label *step_label_, *title_label_;
};

class select_pages_page : public wizard_page {
public:
    select_pages_page(QWidget* parent, export_model& m, int basic);
    QRadioButton *all, *current, *range;
    QLineEdit *from, *to;
    void refresh() override;

protected:
    bool leave(int code) override;
    bool range_check();
    bool eventFilter(QObject* o, QEvent* e) override;
    int current_page() const;
};

class load_template_page : public wizard_page {
public:
    load_template_page(QWidget* parent, export_model& m, int basic);
    QRadioButton *fresh, *existing;
    QComboBox* names;
    void refresh() override;

protected:
    void choose(const QString& name);
    void fill();
};

class save_template_dialog : public QDialog {
public:
    save_template_dialog(QWidget* parent, export_model& m);
    QLineEdit* name;

protected:
    void accept() override;
    export_model& model_;
};

class heading_lines_page : public wizard_page {
public:
    heading_lines_page(QWidget* parent, basic_export& m);
    QLabel* rows[5];
    QCheckBox* checks[5];
    QScrollBar *across, *down;
    void refresh() override;
    void show_lines();

protected:
    bool leave(int code) override;
    basic_export& m_;
};

// The ruler of step 4: the selected heading lines and the sample lines in a fixed font, with
// the column breaks drawn over them; a click makes a break, a drag moves it, a right click or
// a double click removes it.
class break_ruler : public QWidget {
public:
    break_ruler(QWidget* parent, basic_export& m);
    double char_width;
    int row_height;
    int column0 = 0, heading0 = 0, sample0 = 0;  // the scroll positions
    static constexpr int margin = 4;
    int visible_columns() const;
    int x_of(int visible) const;          // the left edge of a visible column
    int column_at(QPoint p) const;        // the visible column under a point, -1 off the ruler
    bool has_break(int column) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void remove_break(int column);
    basic_export& m_;
    int dragging_ = -1, drag_mark_ = -1;
};

class column_breaks_page : public wizard_page {
public:
    column_breaks_page(QWidget* parent, basic_export& m);
    break_ruler* ruler;
    QScrollBar *across, *samples, *headings;
    void refresh() override;

protected:
    basic_export& m_;
};

class exclude_lines_page : public wizard_page {
public:
    exclude_lines_page(QWidget* parent, basic_export& m);
    QLineEdit* rows[8];
    QPushButton *exclude, *undo, *clear_all, *first_page, *prev_page, *next_page, *last_page;
    QCheckBox* blank_lines;
    QScrollBar *across, *down;
    void refresh() override;
    void show_page(int page, int line, int column);
    int shown_page = -1;

protected:
    bool leave(int code) override;
    bool row_excluded(const std::string& line) const;
    basic_export& m_;
    std::vector<std::vector<std::string>> pages_;
    bool loaded_ = false;
};

class merge_header_page : public wizard_page {
public:
    merge_header_page(QWidget* parent, basic_export& m);
    QTextEdit* text;
    QPushButton *select, *remove_select, *add_column, *remove_column, *clear_all, *first_page, *prev_page, *next_page,
        *last_page;
    void refresh() override;
    void show_page(int page);
    void highlight();
    int shown_page = -1;

protected:
    bool leave(int code) override;
    // The selection's line (index into the page lines) and its record (-1 for none).
    bool selection(int& start, std::string& selected, int& line, int& record) const;
    int record_of_line(const std::string& line) const;
    basic_export& m_;
    std::vector<std::vector<std::string>> pages_;
    std::vector<std::string> lines_;
    size_t longest_ = 0;
    bool loaded_ = false;
};

class column_definition_page : public wizard_page {
public:
    column_definition_page(QWidget* parent, basic_export& m);
    QLabel* labels[6];
    QCheckBox* selects[6];
    QComboBox* names[6];
    QComboBox* types[6];
    QScrollBar* down;
    void refresh() override;
    void show_rows();
    void store_rows();

protected:
    bool leave(int code) override;
    basic_export& m_;
    int chosen_[512] = {};
    int top_ = 0;
};

class format_output_page : public wizard_page {
public:
    format_output_page(QWidget* parent, basic_export& m);
    QCheckBox *formatted, *options_selected;
    void refresh() override;

protected:
    basic_export& m_;
};

class select_columns_page : public wizard_page {
public:
    select_columns_page(QWidget* parent, full_export& m);
    QTreeWidget* tree;
    QListWidget* list;
    QPushButton *add, *add_all, *remove, *remove_all;
    void refresh() override;
    void on_add();
    void on_add_all();
    void on_remove();
    void on_remove_all();

protected:
    bool leave(int code) override;
    bool cancel_asks() const override;
    void on_finish() override;
    void build_tree();
    void add_section_items(QTreeWidgetItem* item, int section);
    bool add_entry(const strbuf& path);
    void take_out_of_tree(const strbuf& path);
    strbuf item_path(QTreeWidgetItem* item) const;
    void store();
    full_export& m_;
    int item_number_ = 0;
};

class output_format_page : public wizard_page {
public:
    output_format_page(QWidget* parent, full_export& m);
    QRadioButton *per_line, *merged;
    QCheckBox *field_names, *formatted;
    void refresh() override;

protected:
    bool cancel_asks() const override;
    void on_finish() override;
    full_export& m_;
};
