// A label that paints one text in a chosen font and colour on white; its owner fills the
// fields before it is painted.
#pragma once

#include <QWidget>

class colour_label : public QWidget {
public:
    explicit colour_label(QWidget* parent = nullptr) : QWidget(parent) {}
    char text[1024] = {};
    int red = 0, green = 0, blue = 0;  // only the low 8 bits count
    int font_height = 0;               // 0: the default font's size
    int font_width = 0;                // average character width (0 = default)
    int font_weight = 0;               // 400 normal, 700 bold (0 = default)
    int italic = 0, underline = 0;
    char face_name[32] = {};
    // The font painted with.
    QFont label_font() const;
    QColor text_colour() const { return QColor(red & 0xFF, green & 0xFF, blue & 0xFF); }

protected:
    void paintEvent(QPaintEvent*) override;
};
