/*
 * Keeps a four-operation calculator in one process-wide set of registers, with a Qt dialog as its
 * face. Clicks and mapped keys meet in pressed(), which deals with SEND and EXIT itself and hands
 * other ids to calc.press() before refresh() redraws both labels. press() gathers digits into an
 * entry, and an operator or "=" folds that entry into value strictly left to right, so 2 + 3 * 4 =
 * gives 20. entry_state decides whether the entry, value or operand is displayed.
 */
#include "shell/calculator.h"

#include "screen/gui.h"
#include "screen/screen.h"
#include "screen/user_settings.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <cstdio>

calc_registers calc;

namespace {
// Indexed by digit, because the ids do not follow digit order (CALC_7 is 1032, CALC_0 is 1041).
constexpr int digit_ids[10] = {CALC_0, CALC_1, CALC_2, CALC_3, CALC_4, CALC_5, CALC_6, CALC_7, CALC_8, CALC_9};

int digit_of(int id) {
    for (int d = 0; d < 10; ++d)
        if (digit_ids[d] == id) return d;
    return -1;
}
// Relies on the four operator ids being consecutive, 1044 to 1047.
bool is_operator(int id) { return id >= CALC_DIV && id <= CALC_ADD; }

std::string whole(double x) {
    char b[64];
    std::snprintf(b, sizeof b, "%.0f", x);
    return b;
}
}  // namespace

// Value, memory and error survive from the last opening. An operator pressed first continues from
// value, because closing the dialog copies value to operand.
void calc_registers::open() {
    entry_state = 0;
    pending = repeat = 0;
}

void calc_registers::clear_entry() {
    int_digits = frac_digits = 0;
    negative = false;
    frac_pos = typed = 0;
}

// For 12.05 the entry holds int_digits 12, frac_digits 5 and frac_pos 3, so 5 / 10^2 is added;
// frac_digits alone cannot tell .5 from .05.
double calc_registers::entry_value() const {
    double v = int_digits;
    if (frac_pos > 1) v += frac_digits / std::pow(10.0, frac_pos - 1);
    return negative ? -v : v;
}

// Applies the pending operator, or the repeated one when none is pending. With neither, value
// becomes operand, which is how a first number gets in: 5 + sets value to 5 before the + becomes
// pending.
void calc_registers::evaluate() {
    if (entry_state == 1) operand = entry_value();
    entry_state = 0;  // the value is shown from now on
    switch (pending ? pending : repeat) {
    case CALC_DIV:
        if (operand == 0) error = 1;
        else value /= operand;
        break;
    case CALC_MUL: value *= operand; break;
    case CALC_SUB: value -= operand; break;
    case CALC_ADD: value += operand; break;
    default: value = operand; break;
    }
}

// The repeat of "=" ends when an operator or a memory store follows.
void calc_registers::after_equals() {
    // After 5 + 3 = the operand is still 3 and value is 8. Copying value lets evaluate(), left
    // without an operator, keep 8 instead of putting 3 in its place.
    if (repeat) {
        operand = value;
        repeat = 0;
    }
}

void calc_registers::press(int id) {
    int d = digit_of(id);
    if (d >= 0 || id == CALC_POINT) {
        // The first digit or point after a result starts a fresh entry. A pending operator stays,
        // but repeat is dropped, so 5 + 3 = 7 = gives 7 and not 15.
        if (entry_state != 1) {
            entry_state = 1;
            clear_entry();
            repeat = 0;
        }
        // A second point is ignored. The limit of 16 counts digits on both sides of the point, not
        // the point itself.
        if (id == CALC_POINT) {
            if (frac_pos == 0) frac_pos = 1;
        } else if (typed < 16) {
            if (frac_pos > 0) frac_digits = frac_digits * 10 + d, ++frac_pos;
            else int_digits = int_digits * 10 + d;
            ++typed;
        }
        return;
    }
    if (is_operator(id)) {
        after_equals();
        evaluate();
        pending = id;
        return;
    }
    switch (id) {
    case CALC_SIGN:
        if (entry_state == 1) negative = !negative;
        else if (entry_state == -1) operand = -operand;
        else value = -value;
        break;
    case CALC_BS:
        if (entry_state != 1) break;
        // Takes back the last key: 1.5 becomes "1.", then "1", then an empty entry, which also
        // loses its minus sign.
        if (frac_pos > 1) {
            frac_digits = std::floor(frac_digits / 10);
            --frac_pos;
            --typed;
        } else if (frac_pos == 1) {
            frac_pos = 0;
        } else if (typed > 0) {
            int_digits = std::floor(int_digits / 10);
            --typed;
        }
        if (typed == 0 && frac_pos == 0) clear_entry();
        break;
    case CALC_EQUALS:
        evaluate();
        // Moving the operator to repeat lets the next "=" apply it again with the same operand: 5
        // + 3 = = gives 11.
        if (pending) repeat = pending, pending = 0;
        break;
    case CALC_PERCENT:
        if (!pending) break;
        if (repeat) operand = value;
        if (entry_state == 1) {
            operand = entry_value();
            entry_state = 0;
        }
        // 200 + 10 % turns operand into 20, a share of value, and "=" then gives 220. 200 * 10 %
        // turns it into 0.1, and "=" gives 20.
        if (pending == CALC_DIV || pending == CALC_MUL) operand /= 100;
        else operand = operand / 100 * value;
        // State -1 shows the new operand and keeps evaluate() from overwriting it with the typed
        // entry.
        entry_state = -1;
        break;
    case CALC_CLEAR:
        error = 0;
        value = operand = memory = 0;
        pending = repeat = 0;
        entry_state = 0;
        break;
    case CALC_CLEAR_ENTRY:
        clear_entry();
        entry_state = 1;
        operand = 0;
        error = 0;
        break;
    case CALC_MC: memory = 0; break;
    case CALC_MR:
        // With an operator pending, value must stay as the first operand, and memory comes in only
        // as the second.
        if (!pending) value = memory;
        operand = memory;
        entry_state = -1;
        repeat = 0;
        break;
    case CALC_MS:
    case CALC_MPLUS:
        if (error) break;
        // The running calculation is finished first, so 2 + 3 MS stores 5.
        after_equals();
        evaluate();
        pending = 0;
        if (id == CALC_MS) memory = operand = value;
        else memory += value, operand = value;
        break;
    default:
        break;
    }
}

std::string calc_registers::result_text(double x) {
    double a = std::fabs(x);
    double ip = std::floor(a), fp = a - ip;
    // Hides binary noise: a fraction this close to one counts as the next whole number.
    if (fp >= 0.99999999) ip += 1, fp = 0;
    double scaled = fp * 1e6;
    long dec = long(std::floor(scaled));
    // Rounds half up at the sixth decimal; the limit just under 0.5 also catches halves that
    // binary storage made slightly too small. 0.9999996 gives 1000000 here, which the next line
    // carries into the whole part.
    if (scaled - double(dec) >= 0.49999998) ++dec;
    if (dec >= 1000000) ip += 1, dec = 0;
    std::string t = x < 0 ? "-" : "";
    std::string i = whole(ip);
    if (i.size() > 16) {
        error = -1;
        return "OVERFLOW";
    }
    t += i;
    int precision = calc_precision < 0 || calc_precision > 99 ? 0 : calc_precision;
    // Whole digits and decimals share 16 places, so 12 whole digits leave at most four decimals.
    // The six decimals are cut to this length, not rounded again: 2 / 3 with precision 2 shows
    // 0.66.
    size_t keep = std::min<size_t>({size_t(precision), 6, 16 - i.size()});
    char six[24];
    std::snprintf(six, sizeof six, "%06ld", dec);
    std::string decimals(six, keep);
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    if (!decimals.empty()) t += "." + decimals;
    return t;
}

std::string calc_registers::display() {
    std::string t;
    if (entry_state == 1) {
        if (negative) t = "-";
        t += whole(int_digits);
        if (frac_pos > 0) {
            t += '.';
            if (frac_pos > 1) {
                std::string f = whole(frac_digits);
                // Puts back the zeros that frac_digits lost: 12.05 has two decimals but holds only
                // 5, so one zero is added.
                t += std::string(size_t(frac_pos - 1) > f.size() ? size_t(frac_pos - 1) - f.size() : 0, '0') + f;
            }
        }
    } else {
        t = result_text(entry_state == -1 ? operand : value);
    }
    // Tested after the text is built, because result_text() may have just set the overflow.
    if (error == -1) return "OVERFLOW";
    if (error == 1) return "ERROR";
    return t;
}

std::string calc_registers::memory_display() {
    // An overflow found only in memory must not spoil the main display, so the earlier error is
    // put back.
    int kept = error;
    std::string t = result_text(memory);
    if (error == -1 && kept != -1) {
        error = kept;
        return "OVERFLOW";
    }
    return t;
}

// ---- the dialog

calc_dialog::calc_dialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Calculator");
    auto* grid = new QGridLayout(this);
    result_ = new QLabel("0", this);
    result_->setObjectName(QString::number(CALC_RESULT));
    result_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    result_->setAutoFillBackground(true);
    QPalette p = result_->palette();
    p.setColor(QPalette::Window, Qt::white);
    result_->setPalette(p);
    result_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    grid->addWidget(result_, 0, 0, 1, 6);
    grid->addWidget(new QLabel("Memory", this), 1, 0, 1, 2);
    memory_ = new QLabel("0", this);
    memory_->setObjectName(QString::number(CALC_MEMORY));
    memory_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(memory_, 1, 2, 1, 4);
    // The object name given to each button below is its id, which is how button() finds it.
    const struct {
        int id;
        const char* text;
        int row, col;
    } buttons[] = {
        {CALC_MC, "MC", 2, 0},     {CALC_7, "&7", 2, 1}, {CALC_8, "&8", 2, 2}, {CALC_9, "&9", 2, 3},
        {CALC_DIV, "&/", 2, 4},    {CALC_CLEAR, "&C", 2, 5},
        {CALC_MR, "M&R", 3, 0},    {CALC_4, "&4", 3, 1}, {CALC_5, "&5", 3, 2}, {CALC_6, "&6", 3, 3},
        {CALC_MUL, "&*", 3, 4},    {CALC_CLEAR_ENTRY, "C&E", 3, 5},
        {CALC_MS, "MS", 4, 0},     {CALC_1, "&1", 4, 1}, {CALC_2, "&2", 4, 2}, {CALC_3, "&3", 4, 3},
        {CALC_SUB, "&-", 4, 4},    {CALC_PERCENT, "&%", 4, 5},
        {CALC_MPLUS, "&M+", 5, 0}, {CALC_0, "&0", 5, 1}, {CALC_SIGN, "+/-", 5, 2}, {CALC_POINT, "&.", 5, 3},
        {CALC_ADD, "&+", 5, 4},    {CALC_EQUALS, "&=", 5, 5},
        {CALC_BS, "&BS", 6, 0},    {CALC_SEND, "&SEND", 6, 1}, {CALC_EXIT, "E&XIT", 6, 5},
    };
    for (auto& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QString::number(b.id));
        button->setFocusPolicy(Qt::TabFocus);
        grid->addWidget(button, b.row, b.col, 1, b.id == CALC_SEND ? 2 : 1);
        int id = b.id;
        // The id is captured by value, since the table is gone once the constructor returns.
        connect(button, &QPushButton::clicked, this, [this, id] { pressed(id); });
    }
    button(CALC_EQUALS)->setDefault(true);
    calc.open();
    refresh();
}

QPushButton* calc_dialog::button(int id) const { return findChild<QPushButton*>(QString::number(id)); }
QString calc_dialog::display_text() const { return result_->text(); }
QString calc_dialog::memory_text() const { return memory_->text(); }

void calc_dialog::refresh() {
    result_->setText(QString::fromStdString(calc.display()));
    memory_->setText(QString::fromStdString(calc.memory_display()));
}

void calc_dialog::pressed(int id) {
    // Enter always means "=".
    for (QPushButton* b : findChildren<QPushButton*>()) b->setDefault(false);
    button(CALC_EQUALS)->setDefault(true);
    if (id == CALC_SEND) {
        // With an error, or without a focused entry field, SEND does nothing and the dialog stays
        // open.
        if (calc.error) return;
        scr_object* field = scr_input_window ? scr_input_window->focus : nullptr;
        if (!field || field->kind != SK_ENTRY) return;
        std::string text = calc.display();
        gui_sobj_modify(field, 0, 0, -1, -1, 0, 0, text.c_str());
        calc.operand = calc.value;
        accept();
        return;
    }
    if (id == CALC_EXIT) {
        calc.operand = calc.value;
        accept();
        return;
    }
    calc.press(id);
    refresh();
}

// Qt sends both Escape and the window's close button here.
void calc_dialog::reject() {
    // Closing keeps the registers like EXIT; the result is always OK.
    calc.operand = calc.value;
    accept();
}

void calc_dialog::keyPressEvent(QKeyEvent* event) {
    bool shift = event->modifiers() & Qt::ShiftModifier;
    int id = 0;
    switch (event->key()) {
    case Qt::Key_Equal: id = shift ? CALC_ADD : CALC_EQUALS; break;
    case Qt::Key_Return: case Qt::Key_Enter: id = CALC_EQUALS; break;
    case Qt::Key_Plus: id = CALC_ADD; break;
    case Qt::Key_Minus: id = CALC_SUB; break;
    case Qt::Key_Asterisk: id = CALC_MUL; break;
    case Qt::Key_Slash: id = CALC_DIV; break;
    case Qt::Key_Percent: id = CALC_PERCENT; break;
    case Qt::Key_Period: case Qt::Key_Comma: id = CALC_POINT; break;
    case Qt::Key_Backspace: id = CALC_BS; break;
    case Qt::Key_Escape: QDialog::keyPressEvent(event); return;
    default:
        if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
            int d = event->key() - Qt::Key_0;
            // Shift with 5 or 8 stands for the % and * printed on those keys of a US keyboard.
            id = shift && d == 5 ? CALC_PERCENT : shift && d == 8 ? CALC_MUL : digit_ids[d];
        }
        break;
    }
    if (!id) {
        QDialog::keyPressEvent(event);
        return;
    }
    pressed(id);
}
