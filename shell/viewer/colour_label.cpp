/*
 * Builds a font from the label's plain fields and paints the text with it; the fields are read
 * again at each paint.
 */
#include "shell/viewer/colour_label.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>

QFont colour_label::label_font() const {
    QFont f = font();
    // strnlen bounds the read, so a name that fills the whole array needs no closing zero.
    const QString face = QString::fromLatin1(face_name, static_cast<int>(strnlen(face_name, sizeof face_name)));
    if (!face.isEmpty()) f.setFamily(face);
    // a logical height: negative gives the character height, positive the cell height
    if (font_height != 0) f.setPixelSize(std::abs(font_height));
    if (font_weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp(font_weight, 1, 1000)));
    // Stretch is a percentage, with a normal character taken as half the font height: width 8 at
    // height 16 gives 8 * 200 / 16 = 100.
    if (font_width > 0 && font_height != 0) f.setStretch(std::clamp(font_width * 200 / std::abs(font_height), 1, 4000));
    f.setItalic(italic != 0);
    f.setUnderline(underline != 0);
    f.setStrikeOut(false);
    return f;
}

void colour_label::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(label_font());
    p.setPen(text_colour());
    const QString t = QString::fromLatin1(text, static_cast<int>(strnlen(text, sizeof text)));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, t);
}
