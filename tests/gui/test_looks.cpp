// Push-button looks: the look table, caption placement, the colour table, and a picture of each
// of the five looks (themed and with the own bevel) saved as build artifacts.
#include "screen/gui/button_look.h"
#include "screen/gui/qt_gui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(button_looks, the_look_follows_the_state) {
    struct {
        uint32_t flags;
        bool current, no_default, hovered;
        int look;
    } cases[] = {
        {0, false, false, false, LOOK_NORMAL},
        {0, false, false, true, LOOK_HOT},
        {0x1000000 | 0x800, true, false, true, LOOK_DISABLED},  // disabled ignores hover
        {0x800, false, false, false, LOOK_PRESSED},
        {0x400, false, false, false, LOOK_DEFAULT},
        {0, true, false, false, LOOK_DEFAULT},
        {0x1000, false, false, true, LOOK_HOT},                 // hovered default
        {0x1000, false, true, false, LOOK_NORMAL},              // window forbids the default look
        {0x100000, true, false, false, LOOK_NORMAL},            // clickable outside a choice
        {0x100000 | 0x400, true, false, false, LOOK_DEFAULT},
    };
    for (auto& c : cases) EXPECT_EQ(button_look(c.flags, c.current, c.no_default, c.hovered), c.look) << std::hex << c.flags;
}

TEST(button_looks, position_codes_place_the_caption) {
    EXPECT_EQ(caption_place_of(0).align, 0);
    EXPECT_EQ(caption_place_of(1).align, int(Qt::AlignLeft | Qt::AlignTop));
    EXPECT_FALSE(caption_place_of(5).multi);
    EXPECT_EQ(caption_place_of(5).align, int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(caption_place_of(9).align, int(Qt::AlignRight | Qt::AlignBottom));
    EXPECT_TRUE(caption_place_of(15).multi);
    EXPECT_EQ(caption_place_of(15).align, caption_place_of(5).align);
    EXPECT_EQ(caption_place_of(10).align, caption_place_of(1).align);
    EXPECT_EQ(caption_lines("One<br>Two<BR>Three"), (QStringList{"One", "Two", "Three"}));
    EXPECT_EQ(caption_lines("One<br>Two<br>"), (QStringList{"One", "Two"}));
}

TEST(button_looks, the_picture_of_each_look) {
    int a, b, c, d, e;
    void* all[5] = {&a, &b, &c, &d, &e};
    int want[6] = {0, 0, 4, 1, 3, 2};
    for (int look = LOOK_NORMAL; look <= LOOK_DEFAULT; ++look) EXPECT_EQ(picture_slot(look, all), want[look]) << look;
    void* normal_only[5] = {&a, nullptr, nullptr, nullptr, nullptr};
    for (int look = LOOK_NORMAL; look <= LOOK_DEFAULT; ++look) EXPECT_EQ(picture_slot(look, normal_only), 0) << look;
    void* none[5] = {nullptr, &b, nullptr, nullptr, nullptr};
    EXPECT_EQ(picture_slot(LOOK_NORMAL, none), -1);
    EXPECT_EQ(picture_slot(LOOK_PRESSED, none), 1);
}

TEST(button_looks, the_colour_table) {
    attr_colours c;
    c.button = {0x000000, 0xC0C0C0};
    c.defbutton = {0xFFFFFF, 0x800000};
    c.normal = {0x800000, 0xE0E0E0};
    auto in = [](int look) {
        button_colour_in i;
        i.look = look;
        i.window_bg = 0x123456;
        return i;
    };
    EXPECT_EQ(button_colours(in(LOOK_NORMAL), c), c.button);
    EXPECT_EQ(button_colours(in(LOOK_PRESSED), c), c.defbutton);
    EXPECT_EQ(button_colours(in(LOOK_DEFAULT), c), c.defbutton);
    button_colour_in hot = in(LOOK_HOT);
    EXPECT_EQ(button_colours(hot, c), c.button);
    hot.hot_default = true;
    EXPECT_EQ(button_colours(hot, c), c.defbutton);
    button_colour_in own = in(LOOK_NORMAL);
    own.own_fg = true, own.fg = 0x0000FF;
    EXPECT_EQ(button_colours(own, c), (colour_pair{0x0000FF, 0xC0C0C0}));
    button_colour_in flat = in(LOOK_PRESSED);
    flat.flat = true;
    EXPECT_EQ(button_colours(flat, c), (colour_pair{0x800000, 0x123456}));
    button_colour_in themed = in(LOOK_DEFAULT);
    themed.theme = true;
    EXPECT_EQ(button_colours(themed, c), (colour_pair{0x000000, 0xC0C0C0}));
    c.button.text = 0xC0C0C0;
    EXPECT_EQ(button_colours(themed, c), (colour_pair{0xC0C0C0, 0x3F3F3F}));
    // Text the colour of its background shows in the complement.
    c.button = {0x808080, 0x808080};
    EXPECT_EQ(button_colours(in(LOOK_NORMAL), c), (colour_pair{0x7F7F7F, 0x808080}));
}

TEST(button_looks, each_look_is_drawn_and_saved) {
    QPushButton host;
    host.resize(90, 28);
    attr_colours c;
    QDir().mkpath(TVX_ARTIFACTS);
    const char* names[] = {"", "normal", "hot", "pressed", "disabled", "default"};
    for (bool theme : {false, true}) {
        QImage previous;
        for (int look = LOOK_NORMAL; look <= LOOK_DEFAULT; ++look) {
            button_colour_in in;
            in.look = look;
            in.theme = theme;
            button_paint b;
            b.look = look;
            b.theme = theme;
            b.colours = button_colours(in, c);
            b.caption = "&Save";
            QImage image(90, 28, QImage::Format_RGB32);
            image.fill(Qt::magenta);
            {
                QPainter p(&image);
                paint_button(p, image.rect(), b, &host);
            }
            EXPECT_NE(image.pixel(45, 2), QColor(Qt::magenta).rgb()) << look;  // the background is painted
            if (!theme) {
                // The own bevel: white top-left edge, black bottom-right, reversed when pressed.
                QRgb top = image.pixel(10, 0), bottom = image.pixel(10, 27);
                EXPECT_EQ(top, look == LOOK_PRESSED ? qRgb(0, 0, 0) : look == LOOK_HOT ? qRgb(128, 128, 128) : qRgb(255, 255, 255)) << look;
                EXPECT_EQ(bottom, look == LOOK_PRESSED ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << look;
            }
            EXPECT_NE(image, previous) << look;
            previous = image;
            QString file = QString(TVX_ARTIFACTS) + "/button_" + (theme ? "themed_" : "bevel_") + names[look] + ".png";
            EXPECT_TRUE(image.save(file)) << file.toStdString();
            EXPECT_TRUE(QFile::exists(file));
        }
    }
}

// A button without pictures shows its icon (at most 16 by 16) at the caption's left + 2, and the
// caption moves right of it.
TEST(button_looks, an_icon_goes_left_of_the_caption) {
    QPushButton host;
    attr_colours c;
    QPixmap icon(20, 20);
    icon.fill(Qt::red);
    auto draw = [&](const QPixmap* with) {
        button_colour_in in;
        button_paint b;
        b.colours = button_colours(in, c);
        b.caption = "Save";
        b.centred = false;
        b.icon = with;
        QImage image(90, 28, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter p(&image);
        paint_button(p, image.rect(), b, &host);
        return image;
    };
    QImage with = draw(&icon), without = draw(nullptr);
    QRect red;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixelColor(x, y) == QColor(Qt::red)) red |= QRect(x, y, 1, 1);
    EXPECT_EQ(red.size(), QSize(16, 16));
    EXPECT_EQ(red.left(), 1 + 2);  // the caption rectangle starts at 1
    // The caption's first dark pixel is right of the icon, and further right than without it.
    auto first_text_column = [](const QImage& image, int from) {
        QRgb back = image.pixel(image.width() - 4, image.height() / 2);
        for (int x = from; x < image.width() - 3; ++x)
            for (int y = 3; y < image.height() - 3; ++y)
                if (image.pixel(x, y) != back && image.pixelColor(x, y) != QColor(Qt::red)) return x;
        return -1;
    };
    int shifted = first_text_column(with, red.right() + 1), plain = first_text_column(without, 2);
    EXPECT_GE(shifted, red.right() + 3);
    EXPECT_GT(shifted, plain);
}

// A caption placed by a position code goes over the picture, on the button background.
TEST(button_looks, a_position_code_puts_the_caption_over_the_picture) {
    QFont font = QApplication::font();
    font.setPixelSize(12);
    const colour_pair on{0x000000, 0x00FF00};  // black on green
    auto draw = [&](const QString& caption, int position) {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::red);  // the picture
        QPainter p(&image);
        p.setFont(font);
        paint_picture_caption(p, image.rect(), caption, position, on);
        return image;
    };
    // Where the caption's background went.
    auto green_box = [](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(0, 255, 0)) box |= QRect(x, y, 1, 1);
        return box;
    };
    EXPECT_TRUE(green_box(draw("Go", 0)).isNull());  // automatic: nothing over the picture
    QRect tl = green_box(draw("Go", 1)), br = green_box(draw("Go", 9)), mid = green_box(draw("Go", 5));
    ASSERT_FALSE(tl.isNull());
    EXPECT_LE(tl.left(), 2);
    EXPECT_LE(tl.top(), 2);
    EXPECT_GE(br.right(), 120 - 4);
    EXPECT_GE(br.bottom(), 60 - 4);
    EXPECT_NEAR(mid.center().x(), 60, 3);
    EXPECT_NEAR(mid.center().y(), 30, 3);
    // The text itself is in the foreground colour.
    QImage shown = draw("Go", 5);
    bool black = false;
    for (int y = mid.top(); y <= mid.bottom(); ++y)
        for (int x = mid.left(); x <= mid.right(); ++x) black = black || shown.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_TRUE(black);
    // Codes 10 to 19: one line per "<br>" part, here three centred lines in the middle.
    QRect one = green_box(draw("Go", 5)), three = green_box(draw("Go<br>On<BR>Now<br>", 15));
    EXPECT_GT(three.height(), 2 * one.height());
    EXPECT_NEAR(three.center().y(), 30, 3);
    // Trailing blanks are cut before the caption is placed on the right.
    EXPECT_EQ(green_box(draw("Go   ", 6)), green_box(draw("Go", 6)));
}

}  // namespace
