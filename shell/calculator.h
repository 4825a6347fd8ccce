// The pocket calculator: four operations, percent and a memory, whose registers live for the
// whole process, and its dialog (SEND types the result into the field being entered).
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

// Button ids of the calculator dialog.
enum : int {
    CALC_7 = 1032, CALC_8 = 1033, CALC_9 = 1034, CALC_6 = 1035, CALC_5 = 1036, CALC_4 = 1037,
    CALC_1 = 1038, CALC_2 = 1039, CALC_3 = 1040, CALC_0 = 1041, CALC_SIGN = 1042, CALC_POINT = 1043,
    CALC_DIV = 1044, CALC_MUL = 1045, CALC_SUB = 1046, CALC_ADD = 1047, CALC_SEND = 1048, CALC_EXIT = 1049,
    CALC_EQUALS = 1050, CALC_CLEAR = 1051, CALC_RESULT = 1052, CALC_CLEAR_ENTRY = 1053, CALC_MEMORY = 1054,
    CALC_MC = 1055, CALC_MR = 1056, CALC_MS = 1057, CALC_MPLUS = 1058, CALC_PERCENT = 1059, CALC_BS = 1060,
};

// The registers: process-wide, kept between openings of the dialog.
struct calc_registers {
    double value = 0, operand = 0, memory = 0;
    int entry_state = 0;  // 1 a number is being typed; 0 the value shown; -1 the operand shown
    int error = 0;        // 1 "ERROR" (division by zero); -1 "OVERFLOW"
    int pending = 0;      // operator button waiting for its second operand (0 none)
    int repeat = 0;       // operator that "=" repeats (0 none)
    double int_digits = 0, frac_digits = 0;
    bool negative = false;
    int frac_pos = 0;  // 0 no point typed; k + 1 when k digits follow it
    int typed = 0;     // digits typed

    // The dialog opens: nothing pending, the value shown.
    void open();
    // A button other than SEND, EXIT and the displays.
    void press(int id);
    // The result display's text (with the precision of the settings).
    std::string display();
    std::string memory_display();
    // A register as a result: at most `precision` of six decimals, no trailing zeros.
    std::string result_text(double x);

private:
    void clear_entry();
    double entry_value() const;
    void evaluate();
    void after_equals();
};

extern calc_registers calc;

class calc_dialog : public QDialog {
public:
    explicit calc_dialog(QWidget* parent = nullptr);
    QPushButton* button(int id) const;
    QString display_text() const;
    QString memory_text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void pressed(int id);
    void refresh();
    QLabel *result_, *memory_;
};
