// The column filter and conditional highlighting dialogs of a data-grid column, the comparison
// codes they offer and the check of a values text. A comparison code: the low four bits select
// the comparison (1 equal, 2 less than, 3 greater than, 4 in a list, 5 between, 6 like,
// 7 contains), 0x10 negates it, 0x20 ignores letter case; 0 is no comparison.
#pragma once

#include <QDialog>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPainter;
class QRadioButton;

enum : int {
    CMP_IGNORE_CASE = 0x20,
    // The longest values text the dialogs take: the engine keeps no more of it.
    FILTER_VALUES_MAX = 79,
    // Dialog templates and controls.
    FILTER_TEMPLATE = 182, HIGHLIGHT_TEMPLATE = 236,
    FLT_COMPARISON = 1004, FLT_VALUES = 1003, FLT_MATCH_CASE = 1147, FLT_DISCARD = 1138, FLT_MARK_PASSED = 1139,
    FLT_MARK_FAILED = 1142, FLT_TEXT_COLOUR = 1020, FLT_BACK_COLOUR = 1021, FLT_REMOVE = 1005, FLT_HELP = 1117,
    HLT_MATCH_CASE = 1147, HLT_HELP = 1117,
};

// The comparison list of both dialogs: fifteen entries, entry 0 empty.
struct comparison_entry {
    const char* text;
    int code;
};
extern const std::array<comparison_entry, 15> comparisons;
// The entry that shows a code: that of its low five bits, 0 for any other combination.
int comparison_entry_of(int code);

// What is wrong with a values text for a comparison.
enum class values_fault { none, invalid_list, wrong_count };
// Reads the values: 2 for between, one or more for in, else exactly one.
values_fault values_fault_of(int code, const std::string& text);
extern const char* const INVALID_VALUES_TEXT;
extern const char* const WRONG_COUNT_TEXT;
// The values check of the dialogs: true when the text is unacceptable, after showing the
// message in a box titled with the text.
bool values_check(int code, const std::string& text);

// Hooks the shell puts in place (tests put their own): the message box (caption, text), the
// colour picker (1 and the colour changed when one was chosen), the swatch painter and the
// opening of the manuals for Help.
extern void (*filter_box)(const char* caption, const char* text);
extern int (*filter_colour_picker)(QWidget* owner, uint32_t& colour);
extern void (*filter_swatch_painter)(QPainter& painter, const QRect& rect, bool pushed, bool disabled, bool focus,
                                     uint32_t colour);
extern void (*filter_help)();

// A button that shows a colour (0x00BBGGRR) and lets the user pick another.
class filter_swatch : public QPushButton {
public:
    filter_swatch(QWidget* parent, uint32_t* colour);
    uint32_t* colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t* colour_;
};

// "Column Filter": one comparison of a column, with the grid's filter-highlight mode (0 discard
// rows that fail, 1 highlight rows that pass all filters, 2 highlight rows that fail one) and
// colours. Templates other than 182 have no discard choice.
class filter_dialog : public QDialog {
public:
    filter_dialog(int template_id, QWidget* parent = nullptr);
    // Set before opening (then call open_dialog), read after OK.
    int code = 0;
    std::string values;
    std::string title;
    int mode = 0;
    uint32_t text_colour = 0x0000FF, back_colour = 0xFFFFFF;
    // Fills the controls from the members.
    void open_dialog();

    QComboBox* comparison() const { return comparison_; }
    QLineEdit* values_edit() const { return values_; }
    QCheckBox* match_case() const { return match_case_; }
    QRadioButton* radio(int id) const;  // null for the discard choice of other templates
    filter_swatch* swatch(int id) const;
    QPushButton* button(int id) const;

    // OK: checks and stores the choices, or keeps the dialog open.
    void accept() override;

private:
    void choose_mode(int id);
    int template_;
    QComboBox* comparison_;
    QLineEdit* values_;
    QCheckBox* match_case_;
    QRadioButton* discard_ = nullptr;
    QRadioButton* passed_;
    QRadioButton* failed_;
    filter_swatch* text_swatch_;
    filter_swatch* back_swatch_;
};

// "Conditional Highlighting": up to four comparisons tried in order, each with its colours.
class highlight_dialog : public QDialog {
public:
    explicit highlight_dialog(QWidget* parent = nullptr);
    // Set before opening (codes without 0x20), read after OK.
    std::array<int, 4> codes{};
    std::array<std::string, 4> values;
    std::string title;
    std::array<uint32_t, 4> text_colours{};
    std::array<uint32_t, 4> back_colours{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    bool match_case = true;
    void open_dialog();

    // The controls of a row (0 to 3).
    QComboBox* comparison(int row) const;
    QLineEdit* values_edit(int row) const;
    filter_swatch* text_swatch(int row) const;
    filter_swatch* back_swatch(int row) const;
    QCheckBox* match_case_box() const { return match_case_box_; }
    // The enabling rule of the rows.
    void apply_enabling();

    // OK: checks and stores the choices, or keeps the dialog open.
    void accept() override;

private:
    struct row_controls {
        QComboBox* comparison;
        QLineEdit* values;
        filter_swatch* text;
        filter_swatch* back;
    };
    std::array<row_controls, 4> rows_{};
    QCheckBox* match_case_box_;
};

// The dialogs as the grid column's commands run them (installed by the shell): true on OK, with
// the results in the arguments. The filter dialog edits the mark mode and colours too; the
// highlighting dialog's `checked` is its "Match Case".
struct grid_filter_choice;
struct grid_hilite;
bool run_filter_dialog(QWidget* parent, const std::string& title, grid_filter_choice& choice);
bool run_highlight_dialog(QWidget* parent, const std::string& title, std::array<grid_hilite, 4>& rules,
                          bool& checked);
