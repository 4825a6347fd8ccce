// The caches of pictures, icon bitmaps and brushes, the fitting of a picture into a rectangle,
// the palette of a bitmap, and images shown in a terminal window.
#include "screen/app.h"
#include "screen/gui/graphics.h"
#include "screen/gui/images.h"
#include "screen/gui/qt_gui.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/gui/window_fixture.h"
#include "tests/support/screen_hooks.h"

#include <QBuffer>
#include <QDir>
#include <QFrame>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// A picture file of one colour, at 96 pixels per inch.
std::string write_picture(const QTemporaryDir& dir, const char* name, int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    // 3780 dots per metre times 0.0254 is about 96 per inch, so a picture 96 pixels wide measures
    // one inch. The tests that compare sizes at a given resolution depend on this stored density.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path.toStdString();
}

// Encodes the image as a whole BMP file in memory, which a resource_bytes hook can hand back in
// place of a real resource. The string is built from pointer and length because BMP data contains
// zero bytes, at which a plain C string would be cut.
std::string bmp_bytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Two loads of one path give one handle with two uses. The first release therefore leaves the
// picture usable and the second drops it from the cache.
TEST(graphics, same_file_is_one_shared_picture_until_its_last_release) {
    QTemporaryDir dir;
    std::string path = write_picture(dir, "logo.png", 10, 10, Qt::red);
    graphics_cache cache;
    void* a = cache.picture_load(path.c_str());
    void* b = cache.picture_load(path.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache.picture_count(), 1u);
    cache.picture_release(a);
    int w, h;
    EXPECT_TRUE(cache.picture_size(a, w, h));
    cache.picture_release(b);
    EXPECT_EQ(cache.picture_count(), 0u);
    // The handle is stale here, and asking for its size must fail cleanly: the call returns false
    // and still sets both outputs to 0. The variables were declared without a value, so callers
    // can rely on them after a failure.
    EXPECT_FALSE(cache.picture_size(a, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    cache.picture_release(a);  // once more than loaded: ignored
    EXPECT_EQ(cache.picture_count(), 0u);
}

// Both files hold the same pixels, so nothing but the spelling of the path can tell them apart.
// The cache must compare paths exactly and not fold letter case.
TEST(graphics, names_differing_in_letter_case_are_different_pictures) {
    QTemporaryDir dir;
    std::string lower = write_picture(dir, "pic.png", 4, 4, Qt::red);
    std::string upper = write_picture(dir, "PIC.png", 4, 4, Qt::red);
    graphics_cache cache;
    void* a = cache.picture_load(lower.c_str());
    void* b = cache.picture_load(upper.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.picture_count(), 2u);
}

TEST(graphics, unreadable_or_undecodable_files_give_no_picture) {
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closing writes the buffered bytes to disk. Without it the cache could meet an empty file,
    // and the test would no longer cover contents that cannot be decoded.
    junk.close();
    graphics_cache cache;
    EXPECT_EQ(cache.picture_load(dir.filePath("missing.png").toStdString().c_str()), nullptr);
    EXPECT_EQ(cache.picture_load(junk.fileName().toStdString().c_str()), nullptr);
    EXPECT_EQ(cache.picture_load(dir.path().toStdString().c_str()), nullptr);  // a folder
    // A failed load leaves no entry behind, unlike a missing icon resource, which the icon cache
    // remembers and counts.
    EXPECT_EQ(cache.picture_count(), 0u);
}

TEST(graphics, himetric_extent_becomes_pixels_at_the_screen_resolution) {
    // An inch has 2540 himetric units, so the result is value * ppi / 2540 rounded to the nearest
    // pixel: 1270 at 120 ppi gives 60. The values 13 and 14 stand on either side of the rounding
    // point.
    EXPECT_EQ(himetric_to_px(2540, 96), 96);
    EXPECT_EQ(himetric_to_px(1270, 96), 48);
    EXPECT_EQ(himetric_to_px(1270, 120), 60);
    EXPECT_EQ(himetric_to_px(13, 96), 0);   // 0.49
    EXPECT_EQ(himetric_to_px(14, 96), 1);   // 0.53

    QTemporaryDir dir;
    std::string path = write_picture(dir, "wide.png", 96, 48, Qt::blue);
    // The picture is 96 by 48 pixels at 96 per inch, so 1 by 0.5 inch. At 192 ppi it must report
    // 192 by 96: the size follows the physical extent and not the pixel count. Each round takes a
    // new cache and sets the resolution before loading.
    for (auto [ppi, w, h] : {std::tuple{96, 96, 48}, std::tuple{192, 192, 96}}) {
        graphics_cache cache;
        cache.set_resolution(ppi, ppi);
        void* p = cache.picture_load(path.c_str());
        int pw, ph;
        ASSERT_TRUE(cache.picture_size(p, pw, ph));
        EXPECT_EQ(pw, w);
        EXPECT_EQ(ph, h);
    }
}

// Without stretching, the smaller of the two scales is used and the space left over is halved. A
// 200x100 picture in a 100x100 target is scaled by 0.5 to 100x50, and the 50 spare rows put it 25
// down; a target starting at y 20 moves that to 45. With stretching the target is filled whatever
// the ratio.
TEST(graphics, fitting_keeps_the_aspect_ratio_and_centres) {
    struct {
        int pw, ph;
        QRect target;
        bool stretch;
        QRect drawn;
    } cases[] = {
        {200, 100, QRect(0, 0, 100, 100), false, QRect(0, 25, 100, 50)},
        {200, 100, QRect(10, 20, 100, 100), false, QRect(10, 45, 100, 50)},
        {100, 200, QRect(0, 0, 100, 100), false, QRect(25, 0, 50, 100)},
        {200, 100, QRect(0, 0, 100, 100), true, QRect(0, 0, 100, 100)},
        {50, 50, QRect(0, 0, 50, 50), false, QRect(0, 0, 50, 50)},
    };
    for (auto& c : cases) EXPECT_EQ(fit_picture(c.pw, c.ph, c.target, c.stretch), c.drawn) << c.pw << "x" << c.ph;
}

TEST(graphics, drawing_a_fitted_picture_leaves_the_bands_untouched) {
    QTemporaryDir dir;
    std::string path = write_picture(dir, "band.png", 200, 100, Qt::red);
    graphics_cache cache;
    cache.set_resolution(96, 96);
    void* p = cache.picture_load(path.c_str());
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QRect target(0, 0, 100, 100);
    // The return value is the rectangle actually covered, here rows 25 to 74 of the canvas. The
    // samples below at y 10 and 90 lie in the bands above and below it and must keep the white
    // background.
    EXPECT_EQ(cache.picture_draw(painter, target, p, &target, true, false), QRect(0, 25, 100, 50));
    // A null picture gives an empty rectangle and paints nothing, so the red from the call before
    // must survive.
    EXPECT_EQ(cache.picture_draw(painter, target, nullptr, &target, true, false), QRect());
    // The painter is ended before the canvas is read, so that all its drawing is finished.
    painter.end();
    EXPECT_EQ(canvas.pixelColor(50, 10), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(50, 90), QColor(Qt::white));
}

TEST(graphics, icon_bitmaps_are_cached_by_resource_and_background) {
    EXPECT_EQ(icon_resource(1), 155);
    EXPECT_EQ(icon_resource(22), 222);
    EXPECT_EQ(icon_resource(19), 0);
    graphics_cache cache;
    int loads = 0;
    QImage art(16, 16, QImage::Format_RGB32);
    // This grey is 0xC0C0C0, the colour that icon_bitmap replaces with the background asked for.
    // The single black pixel shows that other colours are kept.
    art.fill(QColor(192, 192, 192));
    art.setPixelColor(0, 0, Qt::black);
    std::string bytes = bmp_bytes(art);
    // The hook counts how often bytes are really fetched, which tells a cache hit from a reload.
    // It serves resource 155, the one for icon code 1, and answers with an empty string for other
    // ids, which counts as a failed load.
    cache.resource_bytes = [&](int id) {
        ++loads;
        return id == 155 ? bytes : std::string();
    };
    // Code 19 maps to resource 0, so the answer is null without a fetch; the count of 1 checked
    // below would otherwise be too high.
    EXPECT_EQ(cache.icon_bitmap(19, 0, 0), nullptr);
    const QPixmap* a = cache.icon_bitmap(1, 0, 0);
    // Background 0 and 0xC0C0C0 share one entry, so 0 acts as the default grey and does not ask
    // for black.
    const QPixmap* b = cache.icon_bitmap(1, 0, 0xC0C0C0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(loads, 1);
    // Another background is another entry and needs a second fetch. The grey pixel at (5, 5) comes
    // out blue while the black one stays black.
    const QPixmap* blue = cache.icon_bitmap(1, 0, 0xFF0000);  // 0x00BBGGRR
    ASSERT_NE(blue, nullptr);
    EXPECT_NE(blue, a);
    QImage shown = blue->toImage();
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black));
    // A resource that does not load is remembered as missing.
    EXPECT_EQ(cache.icon_bitmap(2, 0, 0), nullptr);
    EXPECT_EQ(cache.icon_bitmap(2, 0, 0), nullptr);
    // One fetch for the grey icon, one for the blue and one for the missing resource 2. The second
    // request for code 2 is answered from the cache.
    EXPECT_EQ(loads, 3);
    // The three entries are the grey icon, the blue icon and the remembered miss.
    EXPECT_EQ(cache.icon_count(), 3u);
    cache.free_all();
    EXPECT_EQ(cache.icon_count(), 0u);
}

TEST(graphics, brushes_are_cached_by_colour) {
    graphics_cache cache;
    // Colours are 0x00BBGGRR here too, so 0x0000FF is red, where QRgb would read it as blue.
    const QBrush* a = cache.solid_brush(0x0000FF);
    EXPECT_EQ(cache.solid_brush(0x0000FF), a);
    EXPECT_EQ(a->color(), QColor(255, 0, 0));
    EXPECT_NE(cache.solid_brush(0x00FF00), a);
    EXPECT_EQ(cache.brush_count(), 2u);
}

// Builds a 40-byte bitmap header followed by a colour table of 4 bytes an entry, in the order
// blue, green, red, unused. Just the low byte of each field is written, which is enough for the
// small values used here. Entry i has blue i and red 2 * i, so swapped channels show up: entry 3
// must read as qRgb(6, 0, 3).
std::string dib_header(int bits, int used, int table_entries) {
    std::string h(40 + 4 * table_entries, '\0');
    h[0] = 40;
    h[14] = char(bits);
    h[32] = char(used);
    for (int i = 0; i < table_entries; ++i) {
        h[40 + 4 * i] = char(i);      // blue
        h[40 + 4 * i + 2] = char(2 * i);  // red
    }
    return h;
}

TEST(graphics, palette_of_a_bitmap_header) {
    auto palette = [](const std::string& h) { return dib_palette(reinterpret_cast<const uint8_t*>(h.data()), h.size()); };
    // The used count wins over the bit depth: 8 bits could address 256 colours, but the header
    // states 16.
    auto p8 = palette(dib_header(8, 16, 16));
    ASSERT_EQ(p8.size(), 16u);
    EXPECT_EQ(p8[3], qRgb(6, 0, 3));
    EXPECT_TRUE(palette(dib_header(24, 0, 0)).empty());
    // A used count of 0 means the full table for the depth: 16 entries for 4 bits and 2 for 1 bit.
    // The 24-bit header above has no table, so its palette is empty.
    EXPECT_EQ(palette(dib_header(4, 0, 16)).size(), 16u);
    EXPECT_EQ(palette(dib_header(1, 0, 2)).size(), 2u);
    EXPECT_TRUE(dib_palette(nullptr, 0).empty());
}

TEST(graphics, bitmap_resources_come_with_their_palette) {
    graphics_cache cache;
    QImage indexed(8, 8, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    // Filling an indexed image takes a table index and not a colour, so every pixel points at
    // entry 1, the red one.
    indexed.fill(1);
    std::string bytes = bmp_bytes(indexed);
    cache.resource_bytes = [&](int id) { return id == 132 ? bytes : std::string(); };
    std::vector<QRgb> palette;
    // The failing id goes first, while the palette is still empty, to show that a failed load puts
    // nothing into it.
    QPixmap none = cache.dib_from_resource(133, &palette);
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(palette.empty());
    QPixmap pm = cache.dib_from_resource(132, &palette);
    ASSERT_FALSE(pm.isNull());
    EXPECT_EQ(pm.size(), QSize(8, 8));
    // At least two entries are asked for, so a writer that stores a longer table passes as well.
    // The check also guards the access to entry 1.
    ASSERT_GE(palette.size(), 2u);
    EXPECT_EQ(palette[1], qRgb(255, 0, 0));
}

class image_test : public qt_window_test {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        start_backend();
        // The resolution is fixed so that the expected pixel sizes do not depend on the screen the
        // test runs on. The backend has to be started first, because the graphics cache is reached
        // through it.
        gui->graphics().set_resolution(96, 96);
    }
};

TEST_F(image_test, image_of_one_cell_takes_its_picture_size_and_releases_it_when_deleted) {
    std::string path = write_picture(dir, "img.png", 40, 30, Qt::red);
    scr_window* w = win_create_at(nullptr, 0, 10, 40, 0, 0);
    gui_win_show(w, "Images", 1);
    scr_object* o = sobj_create(SK_PICTURE, w, 0, 0x2, 1, 1, 2, 3, 0, 0, 0);
    // The object holds the picture in its extra field, and deleting the object releases it. It is
    // set before the object is shown, since the control takes its size from the picture.
    o->extra = gui_load_picture(path.c_str());
    ASSERT_NE(o->extra, nullptr);
    gui_sobj_show(o, nullptr, 0, 0);
    auto* frame = qobject_cast<QFrame*>(gui->control_of(o));
    ASSERT_NE(frame, nullptr);
    // Sunken frame: 4 pixels of allowance on each axis.
    EXPECT_EQ(frame->geometry(), QRect(21, 40, 44, 34));
    QImage shot = frame->grab().toImage();
    EXPECT_EQ(shot.pixelColor(22, 17), QColor(Qt::red));
    sobj_delete(o);
    EXPECT_EQ(gui->graphics().picture_count(), 0u);
}

TEST_F(image_test, windowless_image_is_painted_by_the_terminal_window) {
    std::string path = write_picture(dir, "wl.png", 20, 20, Qt::blue);
    scr_window* w = win_create_at(nullptr, 0, 10, 40, 0, 0);
    gui_win_show(w, "Images", 1);
    scr_object* o = sobj_create(SK_PICTURE, w, 0, 0x10, 1, 1, 1, 1, 0, 0, 0);
    o->extra = gui_load_picture(path.c_str());
    gui_sobj_show(o, nullptr, 0, 0);
    auto* t = gui->term_of(w);
    // With flag 0x10 the object has no widget of its own, and its control is the terminal window.
    // The picture is therefore looked for in a grab of that window, at the object's rectangle,
    // which has no frame allowance.
    EXPECT_EQ(gui->control_of(o), t);
    QRect r = gui->object_rect(o);
    EXPECT_EQ(r, QRect(7, 20, 20, 20));
    QImage shot = t->grab().toImage();
    EXPECT_EQ(shot.pixelColor(r.center()), QColor(Qt::blue));
    sobj_delete(o);
    // Deleting must release the picture even though no separate widget is destroyed with the
    // object.
    EXPECT_EQ(gui->graphics().picture_count(), 0u);
}

}  // namespace

// The program's own images, with no resource put in by the test: every 4GL icon code that has
// a bitmap, the headings' sort and filter marks, the Back item's arrow and the logo; the menu
// tree's whole image list.
TEST(builtin_images, every_bitmap_resource_the_controls_ask_for_exists) {
    graphics_cache cache;
    for (int code = 1; code <= 22; ++code) {
        SCOPED_TRACE(code);
        const QPixmap* icon = cache.icon_bitmap(code, 0, 0);
        // Codes without a bitmap must give null, and the others a 16x16 icon. Taking the
        // expectation from icon_resource keeps this loop in step with the mapping.
        if (icon_resource(code) == 0) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->size(), QSize(16, 16));
    }
    for (int id : {BMP_SORT_UP, BMP_SORT_DOWN, BMP_FILTER, BMP_FILTER_UP, BMP_FILTER_DOWN, BMP_BACK}) {
        SCOPED_TRACE(id);
        // With icon code 0 the second argument names the bitmap resource directly.
        const QPixmap* mark = cache.icon_bitmap(0, id, 0xFFFFFF);
        ASSERT_NE(mark, nullptr);
        // A drawing on the background asked for: white corners, something else in the middle.
        QImage image = mark->toImage();
        // The mask drops the alpha byte, so just the colour is compared.
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) drawn += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        // More than ten pixels must differ from white, so that a blank bitmap does not pass as a
        // drawing.
        EXPECT_GT(drawn, 10);
    }
    // An ascending mark and a descending one are different drawings.
    EXPECT_NE(cache.icon_bitmap(0, BMP_SORT_UP, 0)->toImage(), cache.icon_bitmap(0, BMP_SORT_DOWN, 0)->toImage());
    QPixmap logo = cache.dib_from_resource(BMP_LOGO, nullptr);
    EXPECT_EQ(logo.size(), QSize(410, 109));
    for (int index = 0; index <= 83; ++index) EXPECT_FALSE(tree_image(index).isNull()) << index;
}

// An icon the desktop's theme lacks comes from the copy compiled into the program.
TEST(builtin_images, icons_without_a_theme_come_from_the_program) {
    // Without this call the first theme_icon in the loop would choose a theme itself and could
    // replace the made-up name set below, so the built-in copies would not be tested.
    theme_icon("edit-cut");  // the theme is chosen on first use
    QString kept = QIcon::themeName();
    QIcon::setThemeName("no-such-theme");
    for (const char* name : {"edit-cut", "go-up", "document-print", "folder"}) {
        QIcon icon = theme_icon(name);
        EXPECT_FALSE(icon.isNull()) << name;
        // An icon that is not null can still have nothing to draw, so a pixmap is rendered as
        // well.
        EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << name;
    }
    EXPECT_TRUE(theme_icon("no-such-icon-anywhere").isNull());
    // The theme name belongs to the whole process, so it is put back for the tests that follow.
    QIcon::setThemeName(kept);
}
