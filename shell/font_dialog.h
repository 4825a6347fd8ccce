// The font settings dialog: a type face, a size and a style for the proportional or the fixed
// screen font; Apply and OK store the choice in the user's settings and lay every window out
// again with the new fonts.
#pragma once

#include "screen/gui/fonts.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;

enum : int { FONT_FACES = 1012, FONT_SIZES = 1016, FONT_STYLES = 1014, FONT_WIDTH = 1091, FONT_HEIGHT = 1092,
             FONT_APPLY = 1102 };

// The settings text of a font: "face,height,weight,charset,pitch and family,width".
std::string font_desc_text(const font_desc& desc);
// The description in use: the default face overridden by the user's setting.
font_desc current_font_desc(bool fixed);
// Runs after a font was stored: measures the cell again and lays out every window (tests put
// their own in place).
extern void (*fonts_changed)();

class font_dialog : public QDialog {
public:
    struct size_entry {
        int height, width, pitch_family;
    };
    struct face_entry {
        std::string name;
        std::vector<size_entry> sizes;
    };
    // Edits the description (the fixed font's when `fixed`).
    font_dialog(font_desc* desc, bool fixed, QWidget* parent = nullptr);
    QListWidget* faces() const { return faces_; }
    QListWidget* sizes() const { return sizes_; }
    QComboBox* styles() const { return styles_; }
    QLineEdit* width() const { return width_; }
    QLineEdit* height() const { return height_; }
    const std::vector<face_entry>& face_list() const { return list_; }
    // Stores the choice (Apply).
    void store();

protected:
    void accept() override;

private:
    void fill_sizes();
    void size_chosen();
    font_desc* desc_;
    bool fixed_;
    int face_ = -1;
    int pitch_family_ = 0;
    std::vector<face_entry> list_;
    QListWidget *faces_, *sizes_;
    QComboBox* styles_;
    QLineEdit *width_, *height_;
};

// The Settings menu's font commands.
void run_font_settings(bool fixed, QWidget* parent = nullptr);
