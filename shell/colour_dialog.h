// The colour settings dialog: the attribute colours changed one by one with colour swatches,
// one of four built-in schemes or a saved one picked, the colours saved as a named scheme and
// saved schemes deleted; the colour picker and the swatch drawing it shares with other dialogs;
// and the small dialog that asks a scheme's name.
#pragma once

#include "shell/colours.h"

#include <QDialog>
#include <QPushButton>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPainter;

enum : int {
    COL_APPLY = 1102, COL_THEME = 1148, COL_SCHEMES = 1123, COL_SAVE_AS = 1124, COL_DELETE = 1083,
    COL_SCHEME_NAME = 1124,
};

// The picker's sixteen custom colours (kept for the process) and the full-colour flag (off on
// displays of fewer than 15 bits per pixel).
extern uint32_t custom_colours[16];
extern bool full_colour;

// The toolkit's colour dialog on the colour: 1 and the colour changed when one was chosen.
int choose_color(QWidget* owner, uint32_t& colour);
// What the swatches call (choose_color; tests put their own in place).
extern int (*colour_picker)(QWidget* owner, uint32_t& colour);
// Asks a scheme's name with the "Save Scheme As" dialog (tests put their own in place).
extern bool (*scheme_name_asker)(QWidget* parent, std::string& name);

// A swatch button: frame, the colour (an outline when disabled), the arrow, the focus.
void draw_colour_swatch(QPainter& painter, const QRect& rect, bool pushed, bool disabled, bool focus,
                        uint32_t colour);

class colour_swatch : public QPushButton {
public:
    colour_swatch(QWidget* parent, uint32_t* colour) : QPushButton(parent), colour_(colour) {}
    uint32_t* colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t* colour_;
};

// The built-in schemes by name ("*Default Scheme", "*Current Windows Scheme", "*Scheme 1",
// "*Scheme 2"): false for other names.
bool builtin_scheme(const std::string& name, attr_colours& colours);
// Names that cannot be deleted or saved over.
bool protected_scheme(const std::string& name);

class colour_dialog : public QDialog {
public:
    // mode 1: the user's default colours; 0: those of the data area (named when not empty).
    colour_dialog(int mode, const std::string& data_area, QWidget* parent = nullptr);
    const std::string& scheme_name() const { return scheme_; }
    QComboBox* schemes() const { return schemes_; }
    QCheckBox* theme() const { return theme_; }
    colour_swatch* swatch(int id) const;
    QPushButton* button(int id) const;
    // Selects the scheme as the user would in the list.
    void pick_scheme(const QString& name);
    // Whether Apply was used (the colours stay even when the dialog is then cancelled).
    bool applied() const { return applied_; }

protected:
    void accept() override;
    void reject() override;

private:
    int find_prefix(const QString& name) const;
    void add_scheme(const QString& name);
    void theme_follows();
    void save_as();
    void remove_scheme();
    void apply();
    int mode_;
    bool applied_ = false;
    std::string scheme_;
    colour_scheme working_;
    bool themes_ = true;
    QComboBox* schemes_;
    QCheckBox* theme_;
};

// The Settings menu's colour command: keeps the colours, runs the dialog, then saves the result
// (as the default scheme in mode 1, as the data area's in mode 0) or puts the colours back.
void run_colour_settings(int mode, const std::string& data_area, QWidget* parent = nullptr);

class scheme_name_dialog : public QDialog {
public:
    scheme_name_dialog(std::string* name, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }

protected:
    void accept() override;

private:
    std::string* name_;
    QLineEdit* edit_;
};
