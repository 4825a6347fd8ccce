/*
 * Lets the user edit a column's filter or its four highlighting rules in modal dialogs, and checks
 * the typed value lists. The run functions copy the caller's settings into a dialog's public
 * fields, open_dialog moves them into the controls, and accept reads them back once the lists pass
 * the check. Only an accepted dialog is copied back to the caller, so Cancel loses nothing.
 * Comparisons are held as codes, with 0 for none, and both dialogs translate them to combo box
 * positions through one shared table.
 */
#include "screen/gui/filter_dialog.h"

#include "screen/gui/grid_view.h"
#include "screen/gui/cp1252.h"
#include "screen/gui/qt_gui.h"
#include "screen/scrctl.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QShortcut>
#include <QStyleOptionButton>
#include <QVBoxLayout>

// Combo boxes are filled in this order and read back by index, so a position here is also a combo
// position, and the blank entry with code 0 must stay first. The low four bits give the kind of
// comparison and 0x10 negates it: 4 is IN and 0x14 is NOT IN, and likewise 0x12, the negation of
// LESS THAN, is GREATER OR EQUAL TO.
const std::array<comparison_entry, 15> comparisons = {{
    {"", 0},
    {"EQUAL TO", 1},
    {"NOT EQUAL TO", 0x11},
    {"GREATER THAN", 3},
    {"GREATER OR EQUAL TO", 0x12},
    {"LESS THAN", 2},
    {"LESS OR EQUAL TO", 0x13},
    {"IN", 4},
    {"NOT IN", 0x14},
    {"BETWEEN", 5},
    {"NOT BETWEEN", 0x15},
    {"LIKE", 6},
    {"NOT LIKE", 0x16},
    {"CONTAINS", 7},
    {"DOES NOT CONTAIN", 0x17},
}};

// Only the low five bits are compared, so flags above them don't matter: 0x34 is reduced to 0x14
// and gives index 8, NOT IN. A code not in the table falls back to the blank entry.
int comparison_entry_of(int code) {
    int low = code & 0x1F;
    for (size_t i = 0; i < comparisons.size(); ++i)
        if (comparisons[i].code == low) return int(i);
    return 0;
}

const char* const INVALID_VALUES_TEXT =
    "Invalid values list!\n\nSeparate values with commas.\nPlace quotes around text containing spaces or commas.";
const char* const WRONG_COUNT_TEXT =
    "Incorrect number of values for the comparision!\n\nSeparate values with commas.\nPlace quotes around text "
    "containing spaces or commas.";

// Scans the list once, counting values, and then compares the count with what the comparison
// needs. A malformed list is reported before a wrong count. For example, 1, 'a,b' holds two
// values, which suits BETWEEN but is a wrong count for EQUAL TO. Empty or blank text has no values
// and so is a wrong count for every kind.
values_fault values_fault_of(int code, const std::string& text) {
    size_t i = 0, n = text.size();
    auto skip_blanks = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    int count = 0;
    skip_blanks();
    while (i < n) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            // A quoted value runs to the next lone quote of the same kind; a doubled one stands
            // for one quote inside.
            ++i;
            for (;;) {
                // The text ended before the closing quote.
                if (i >= n) return values_fault::invalid_list;
                if (text[i] == c) {
                    // In 'it''s' the two inner quotes are skipped as a pair and the scan goes on
                    // to the last one, so the whole is one value.
                    if (i + 1 < n && text[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
        } else {
            // An unquoted value runs to the next comma, blanks and quotes included, so new york
            // counts as one value.
            if (c == ',') return values_fault::invalid_list;  // an empty value
            while (i < n && text[i] != ',') ++i;
        }
        ++count;
        skip_blanks();
        // A comma must be followed by another value: 1,2, fails here, while 1,,2 passes here and
        // fails at the top of the next round, where a value starts with a comma.
        if (i < n && text[i] == ',') {
            ++i;
            skip_blanks();
            if (i >= n) return values_fault::invalid_list;  // nothing after the last comma
        }
        // Otherwise a value right after a closing quote is the next value.
    }
    // Dropping the 0x10 bit gives a negated comparison the same count rule as its plain form: 0x15
    // becomes 5 and needs exactly two values, 0x14 becomes 4 and needs at least one. The rest take
    // exactly one.
    int kind = code & 0xF;
    bool right = kind == 5 ? count == 2 : kind == 4 ? count >= 1 : count == 1;
    return right ? values_fault::none : values_fault::wrong_count;
}

namespace {

// A button of a dialog's button row, named by its id; OK (id 1) is the default.
QPushButton* dialog_button(QWidget* parent, QBoxLayout* row, const char* text, int id) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::number(id));
    // Qt makes an auto-default button the default while it has the focus; turning that off for the
    // others keeps Enter on OK.
    b->setAutoDefault(id == 1);
    b->setDefault(id == 1);
    row->addWidget(b);
    return b;
}

void box_modal(const char* caption, const char* text) {
    QMessageBox box(QMessageBox::NoIcon, q_text(caption), q_text(text), QMessageBox::Ok);
    box.exec();
}

// Colours are packed with red in the lowest byte, then green, then blue: 0xFF8000 is red 0, green
// 0x80, blue 0xFF. Returns 0 and leaves the colour alone when the user cancels, which Qt reports
// as an invalid colour.
int picker_modal(QWidget* owner, uint32_t& colour) {
    QColor c = QColorDialog::getColor(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)),
                                      owner);
    if (!c.isValid()) return 0;
    colour = uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    return 1;
}

// Draws inside the bevel, shifted by one pixel while pressed. A disabled swatch shows only a grey
// outline, hiding its colour. The unnamed argument, the focus state, is not used.
void paint_swatch(QPainter& p, const QRect& r, bool pushed, bool disabled, bool, uint32_t colour) {
    QRect inner = r.adjusted(4, 4, -4, -4);
    if (pushed) inner.translate(1, 1);
    QColor c(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    if (disabled) {
        p.setPen(Qt::gray);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, hence the reduction.
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    } else {
        p.fillRect(inner, c);
        p.setPen(Qt::black);
        p.drawRect(inner.adjusted(0, 0, -1, -1));
    }
}

void help_desktop() { help_open_manual("desktop", 4); }

void fill_comparisons(QComboBox* combo) {
    for (const comparison_entry& e : comparisons) combo->addItem(QString::fromLatin1(e.text));
}

// The caption of a dialog with a column title: "caption - title" (the title alone without one).
void set_caption(QDialog* d, const char* caption, const std::string& title) {
    // Without a title the caption set by the dialog's constructor stays.
    if (title.empty()) return;
    std::string text = *caption ? std::string(caption) + " - " + title : title;
    d->setWindowTitle(q_text(text));
}

// Qt holds the text as Unicode; the dialogs check and store it as cp1252 bytes.
std::string text_of(const QLineEdit* e) { return cp1252_from_utf8(e->text().toStdString()); }

}  // namespace

// True means a fault was found and already shown to the user, so callers must stop. The message
// box carries the offending text as its caption.
bool values_check(int code, const std::string& text) {
    values_fault f = values_fault_of(code, text);
    if (f == values_fault::none) return false;
    filter_box(text.c_str(), f == values_fault::invalid_list ? INVALID_VALUES_TEXT : WRONG_COUNT_TEXT);
    return true;
}

// Boxes, colour picking, swatch painting and help are called through these four pointers, so
// assigning one changes that behaviour in both dialogs. Each must hold a function whenever a
// dialog is in use.
void (*filter_box)(const char* caption, const char* text) = box_modal;
int (*filter_colour_picker)(QWidget* owner, uint32_t& colour) = picker_modal;
void (*filter_swatch_painter)(QPainter&, const QRect&, bool, bool, bool, uint32_t) = paint_swatch;
void (*filter_help)() = help_desktop;

// The swatch keeps the pointer and writes the picked colour straight through it, so the variable
// must outlive the swatch. Here it is a field of the dialog that owns the swatch.
filter_swatch::filter_swatch(QWidget* parent, uint32_t* colour) : QPushButton(parent), colour_(colour) {
    setMinimumSize(40, 22);
    connect(this, &QPushButton::clicked, this, [this] {
        if (filter_colour_picker(window(), *colour_)) update();
    });
}

void filter_swatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    // The colour is read at each paint, so one assigned to the dialog's field before it is shown
    // needs no further call.
    filter_swatch_painter(p, rect(), isDown(), !isEnabled(), hasFocus(), *colour_);
}

// ---- Column Filter --------------------------------------------------------------------------

filter_dialog::filter_dialog(int template_id, QWidget* parent) : QDialog(parent), template_(template_id) {
    setWindowTitle("Column Filter");
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    comparison_ = new QComboBox(this);
    comparison_->setObjectName(QString::number(FLT_COMPARISON));
    fill_comparisons(comparison_);
    values_ = new QLineEdit(this);
    values_->setObjectName(QString::number(FLT_VALUES));
    values_->setMaxLength(FILTER_VALUES_MAX);
    row->addWidget(comparison_);
    row->addWidget(values_, 1);
    top->addLayout(row);
    match_case_ = new QCheckBox("Match case", this);
    match_case_->setObjectName(QString::number(FLT_MATCH_CASE));
    top->addWidget(match_case_);

    auto* group = new QGroupBox("When all column filters have been evaluated for a row:", this);
    auto* g = new QGridLayout(group);
    int r = 0;
    // Other templates have no discard choice; discard_ is then null, which is why its later uses
    // test it first.
    if (template_ == FILTER_TEMPLATE) {
        discard_ = new QRadioButton("Discard rows that fail one or more filter comparisons", group);
        discard_->setObjectName(QString::number(FLT_DISCARD));
        // Automatic exclusion is off for all the radio buttons, as Qt would otherwise refuse to
        // clear the checked one. Both highlight buttons can thus be clear, which stands for mode
        // 0; choose_mode keeps them exclusive instead.
        discard_->setAutoExclusive(false);
        g->addWidget(discard_, r++, 0, 1, 4);
    }
    passed_ = new QRadioButton("Highlight rows that pass all filter comparisons", group);
    passed_->setObjectName(QString::number(FLT_MARK_PASSED));
    failed_ = new QRadioButton("Highlight rows that fail one or more filter comparisions", group);
    failed_->setObjectName(QString::number(FLT_MARK_FAILED));
    for (QRadioButton* b : {passed_, failed_}) {
        b->setAutoExclusive(false);
        g->addWidget(b, r++, 0, 1, 4);
    }
    text_swatch_ = new filter_swatch(group, &text_colour);
    text_swatch_->setObjectName(QString::number(FLT_TEXT_COLOUR));
    back_swatch_ = new filter_swatch(group, &back_colour);
    back_swatch_->setObjectName(QString::number(FLT_BACK_COLOUR));
    g->addWidget(text_swatch_, r, 1);
    g->addWidget(new QLabel("on", group), r, 2);
    g->addWidget(back_swatch_, r, 3);
    top->addWidget(group);

    auto* buttons = new QHBoxLayout;
    auto add_button = [&](const char* text, int id) { return dialog_button(this, buttons, text, id); };
    connect(add_button("OK", 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button("Cancel", 2), &QPushButton::clicked, this, &QDialog::reject);
    // Only resets the controls and leaves the dialog open. The filter goes when OK is pressed,
    // because accept turns empty text into code 0.
    connect(add_button("&Remove Filter", FLT_REMOVE), &QPushButton::clicked, this, [this] {
        comparison_->setCurrentIndex(0);
        values_->clear();
    });
    connect(add_button("&Help", FLT_HELP), &QPushButton::clicked, this, [] { filter_help(); });
    top->addLayout(buttons);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { filter_help(); });

    // The clicked signal comes from the user and not from setChecked, so choose_mode can set the
    // buttons without calling itself.
    if (discard_) connect(discard_, &QRadioButton::clicked, this, [this] { choose_mode(FLT_DISCARD); });
    connect(passed_, &QRadioButton::clicked, this, [this] { choose_mode(FLT_MARK_PASSED); });
    connect(failed_, &QRadioButton::clicked, this, [this] { choose_mode(FLT_MARK_FAILED); });
}

// Null for an unknown id, and for FLT_DISCARD where the template has no such button.
QRadioButton* filter_dialog::radio(int id) const {
    return id == FLT_DISCARD ? discard_ : id == FLT_MARK_PASSED ? passed_ : id == FLT_MARK_FAILED ? failed_ : nullptr;
}

filter_swatch* filter_dialog::swatch(int id) const {
    return id == FLT_TEXT_COLOUR ? text_swatch_ : id == FLT_BACK_COLOUR ? back_swatch_ : nullptr;
}

// Finds the button by its object name, the decimal id that dialog_button gave it.
QPushButton* filter_dialog::button(int id) const { return findChild<QPushButton*>(QString::number(id)); }

// Sets every button, including the one clicked: without automatic exclusion a second click on a
// checked button clears it, and this checks it again. The colours apply only to highlighting, so
// discarding disables the swatches.
void filter_dialog::choose_mode(int id) {
    if (discard_) discard_->setChecked(id == FLT_DISCARD);
    passed_->setChecked(id == FLT_MARK_PASSED);
    failed_->setChecked(id == FLT_MARK_FAILED);
    bool marks = id != FLT_DISCARD;
    text_swatch_->setEnabled(marks);
    back_swatch_->setEnabled(marks);
}

// Moves the public fields into the controls; call it after setting them and before exec.
void filter_dialog::open_dialog() {
    int entry = comparison_entry_of(code);
    // With no comparison yet, or an unknown one, the box starts at EQUAL TO, so typing a value is
    // enough. Left without a value, it still ends as no filter.
    comparison_->setCurrentIndex(entry == 0 ? 1 : entry);
    values_->setText(q_text(values));
    // The box is the reverse of the stored flag: checked means CMP_IGNORE_CASE is absent.
    match_case_->setChecked(!(code & CMP_IGNORE_CASE));
    if (discard_) discard_->setChecked(mode == 0);
    passed_->setChecked(mode == 1);
    failed_->setChecked(mode == 2);
    text_swatch_->setEnabled(mode != 0);
    back_swatch_->setEnabled(mode != 0);
    set_caption(this, "Column Filter", title);
}

void filter_dialog::accept() {
    std::string text = text_of(values_);
    // currentIndex is -1 when nothing is selected, and max turns that into the blank entry.
    int c = comparisons[size_t(std::max(0, comparison_->currentIndex()))].code;
    // Empty text means no filter whatever the comparison says. Text made only of blanks is not
    // empty and is rejected by the check as a wrong count.
    if (text.empty()) c = 0;
    if (c != 0) {
        if (!match_case_->isChecked()) c |= CMP_IGNORE_CASE;
        // Returning before the fields are stored keeps the dialog open with its old results, so
        // the user can correct the list.
        if (values_check(c, text)) return;
    }
    code = c;
    values = text;
    mode = passed_->isChecked() ? 1 : failed_->isChecked() ? 2 : 0;
    QDialog::accept();
}

// ---- Conditional Highlighting ---------------------------------------------------------------

namespace {
struct row_ids {
    int comparison, values, text, back;
};
// One line per rule, from top to bottom. The numbers become the object names of the row's
// controls, so each must be unique in the dialog.
constexpr row_ids highlight_rows[4] = {
    {1143, 1144, 1145, 1146},
    {1008, 1007, 1024, 1025},
    {1006, 1005, 1022, 1023},
    {1010, 1009, 1026, 1027},
};
}  // namespace

highlight_dialog::highlight_dialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Conditional Highlighting");
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    int line = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) g->addWidget(new QLabel("else", this), line++, 0);
        row_controls& rc = rows_[size_t(i)];
        rc.comparison = new QComboBox(this);
        rc.comparison->setObjectName(QString::number(highlight_rows[i].comparison));
        fill_comparisons(rc.comparison);
        rc.values = new QLineEdit(this);
        rc.values->setObjectName(QString::number(highlight_rows[i].values));
        rc.values->setMaxLength(FILTER_VALUES_MAX);
        rc.text = new filter_swatch(this, &text_colours[size_t(i)]);
        rc.text->setObjectName(QString::number(highlight_rows[i].text));
        rc.back = new filter_swatch(this, &back_colours[size_t(i)]);
        rc.back->setObjectName(QString::number(highlight_rows[i].back));
        g->addWidget(rc.comparison, line, 0);
        g->addWidget(rc.values, line, 1);
        g->addWidget(rc.text, line, 2);
        g->addWidget(new QLabel("on", this), line, 3);
        g->addWidget(rc.back, line, 4);
        ++line;
        // Connected only after the combo box is filled, since adding its first item changes the
        // index. apply_enabling walks all four rows and would meet rows whose controls don't exist
        // yet.
        connect(rc.comparison, &QComboBox::currentIndexChanged, this, [this] { apply_enabling(); });
        connect(rc.values, &QLineEdit::textChanged, this, [this] { apply_enabling(); });
    }
    top->addLayout(g);
    match_case_box_ = new QCheckBox("Match Case", this);
    match_case_box_->setObjectName(QString::number(HLT_MATCH_CASE));
    top->addWidget(match_case_box_);
    auto* buttons = new QHBoxLayout;
    auto add_button = [&](const char* text, int id) { return dialog_button(this, buttons, text, id); };
    connect(add_button("OK", 1), &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button("Cancel", 2), &QPushButton::clicked, this, &QDialog::reject);
    connect(add_button("&Help", HLT_HELP), &QPushButton::clicked, this, [] { filter_help(); });
    top->addLayout(buttons);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { filter_help(); });
}

// The four accessors take a row from 0 to 3 and don't check it.
QComboBox* highlight_dialog::comparison(int row) const { return rows_[size_t(row)].comparison; }
QLineEdit* highlight_dialog::values_edit(int row) const { return rows_[size_t(row)].values; }
filter_swatch* highlight_dialog::text_swatch(int row) const { return rows_[size_t(row)].text; }
filter_swatch* highlight_dialog::back_swatch(int row) const { return rows_[size_t(row)].back; }

void highlight_dialog::open_dialog() {
    for (int i = 0; i < 4; ++i) {
        const row_controls& rc = rows_[size_t(i)];
        // Signals are held back while a row is loaded, so enabling isn't worked out from
        // half-filled rows; the single call at the end does it for all.
        QSignalBlocker b1(rc.comparison), b2(rc.values);
        int entry = comparison_entry_of(codes[size_t(i)]);
        // Only the first rule starts at EQUAL TO; the others stay blank until the user picks a
        // comparison.
        if (i == 0 && entry == 0) entry = 1;
        rc.comparison->setCurrentIndex(entry);
        rc.values->setText(q_text(values[size_t(i)]));
    }
    match_case_box_->setChecked(match_case);
    set_caption(this, "Conditional Highlighting", title);
    apply_enabling();
}

// Opens the rules step by step. The first comparison is always enabled; a later one is enabled
// when the row above has both a comparison and values, or when it already has a choice, so that it
// can still be cleared. With EQUAL TO and 5 in row 0, row 1 gets its comparison, but its values
// wait for a choice there and its swatches for some text.
void highlight_dialog::apply_enabling() {
    for (int i = 0; i < 4; ++i) {
        const row_controls& rc = rows_[size_t(i)];
        bool chosen = rc.comparison->currentIndex() > 0;
        bool list = i == 0 || chosen;
        if (i > 0) {
            const row_controls& above = rows_[size_t(i - 1)];
            if (above.comparison->currentIndex() > 0 && !above.values->text().isEmpty()) list = true;
        }
        rc.comparison->setEnabled(list);
        rc.values->setEnabled(chosen);
        bool swatches = chosen && !rc.values->text().isEmpty();
        rc.text->setEnabled(swatches);
        rc.back->setEnabled(swatches);
    }
}

void highlight_dialog::accept() {
    std::array<int, 4> read{};
    std::array<std::string, 4> texts;
    for (size_t i = 0; i < 4; ++i) {
        texts[i] = text_of(rows_[i].values);
        // A row without text counts as having no rule, whatever its comparison.
        read[i] = texts[i].empty() ? 0 : comparisons[size_t(std::max(0, rows_[i].comparison->currentIndex()))].code;
    }
    match_case = match_case_box_->isChecked();
    // Rows are checked from the top, and the first fault shows its message and keeps the dialog
    // open. Codes and values are stored together, only after every row has passed.
    for (size_t i = 0; i < 4; ++i)
        if (read[i] && values_check(read[i], texts[i])) return;
    codes = read;
    values = texts;
    QDialog::accept();
}

// ---- as the column commands run them --------------------------------------------------------

bool run_filter_dialog(QWidget* parent, const std::string& title, grid_filter_choice& choice) {
    filter_dialog d(FILTER_TEMPLATE, parent);
    // A negative op stands for no filter on the caller's side and is shown as code 0; after OK an
    // absent filter comes back as 0, not as the negative value.
    d.code = choice.op < 0 ? 0 : choice.op;
    d.values = choice.value;
    d.title = title;
    d.mode = choice.mark_mode;
    d.text_colour = choice.mark_fg;
    d.back_colour = choice.mark_bg;
    d.open_dialog();
    // The caller's choice is written only after OK, so colours picked before a Cancel are dropped
    // with the dialog.
    if (d.exec() != QDialog::Accepted) return false;
    choice.op = d.code;
    choice.value = d.values;
    choice.mark_mode = d.mode;
    choice.mark_fg = d.text_colour;
    choice.mark_bg = d.back_colour;
    return true;
}

bool run_highlight_dialog(QWidget* parent, const std::string& title, std::array<grid_hilite, 4>& rules,
                          bool& checked) {
    highlight_dialog d(parent);
    for (size_t i = 0; i < 4; ++i) {
        // Case is one setting for all four rules here, so the flag is taken out of each op. The
        // ops also come back without it, and the caller learns the setting from checked alone.
        d.codes[i] = rules[i].op < 0 ? 0 : rules[i].op & ~CMP_IGNORE_CASE;
        d.values[i] = rules[i].value;
        d.text_colours[i] = rules[i].fg;
        d.back_colours[i] = rules[i].bg;
    }
    d.title = title;
    d.match_case = checked;
    d.open_dialog();
    if (d.exec() != QDialog::Accepted) return false;
    for (size_t i = 0; i < 4; ++i) {
        rules[i].op = d.codes[i];
        rules[i].value = d.values[i];
        rules[i].fg = d.text_colours[i];
        rules[i].bg = d.back_colours[i];
    }
    checked = d.match_case;
    return true;
}
