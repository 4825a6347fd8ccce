/*
 * Loads and caches the pictures, icons and brushes that the screen draws with. A picture handle is
 * the address of its entry in pictures_, so entries must stay in place while others come and go;
 * the picture methods look the handle up by comparing addresses before they use it. Pictures are
 * counted by reference, while icons and brushes stay until free_all. Colours arrive as 0x00BBGGRR
 * and pass through rgb_of before Qt sees them. Picture extents are kept in hundredths of a
 * millimetre and become pixels only when picture_size applies the screen's resolution.
 */
#include "screen/gui/graphics.h"

#include "screen/gui/images.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
// A BMP file starts with a 14-byte file header; the bitmap's own header follows.
constexpr size_t bmp_file_header = 14;
// Fields of the bitmap header.
constexpr size_t dib_header_size = 0, dib_bit_count = 14, dib_colours_used = 32, dib_min_header = 40;
constexpr uint32_t silver = 0xC0C0C0;

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }
QRgb rgb_of(uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Half away from zero, as the platform's multiply-divide rounds.
int mul_div(int a, int b, int c) {
    // A zero divisor gives -1. Otherwise half the divisor is added to the magnitude before
    // dividing: 1000 units at 96 per inch are 96000 / 2540, which rounds to 38 pixels.
    if (c == 0) return -1;
    long long n = (long long)a * b;
    long long q = (std::llabs(n) + std::llabs(c) / 2) / std::llabs(c);
    return int(((n < 0) != (c < 0)) ? -q : q);
}
}  // namespace

int himetric_to_px(int himetric, int ppi) { return mul_div(himetric, ppi, 2540); }

QRect fit_picture(int pw, int ph, const QRect& target, bool stretch) {
    int w = target.width(), h = target.height();
    if (!stretch && ph > 0 && h > 0 && (w != pw || h != ph)) {
        // The aspect ratio in whole percent. A square picture in a 200 by 100 target has a = 100
        // against the target's 200, so the width drops to 100 and the picture sits 50 pixels in. A
        // ratio that rounds down to 0 leaves the whole target in use.
        int a = pw * 100 / ph;
        if (a > 0) {
            if (w * 100 / h < a) h = w * 100 / a;
            else w = a * h / 100;
        }
    }
    return QRect(target.x() + (target.width() - w) / 2, target.y() + (target.height() - h) / 2, w, h);
}

int icon_resource(int code) {
    static const int table[][2] = {{1, 155},  {2, 157},  {3, 154},  {4, 152},  {5, 156},  {6, 158},  {7, 153},
                                   {8, 167},  {9, 166},  {10, 168}, {11, 207}, {12, 206}, {13, 160}, {14, 159},
                                   {15, 203}, {16, 205}, {17, 204}, {18, 208}, {22, 222}};
    for (auto& e : table)
        if (e[0] == code) return e[1];
    return 0;
}

std::vector<QRgb> dib_palette(const uint8_t* dib, size_t size) {
    std::vector<QRgb> out;
    if (!dib || size < dib_min_header) return out;
    uint32_t bits = le16(dib + dib_bit_count);
    uint32_t count = bits <= 8 ? 1u << bits : 0;
    // A stated number of colours overrides the one implied by the depth, which is 16 for 4 bits;
    // above 8 bits there is a table only if the header states a number.
    if (uint32_t used = le32(dib + dib_colours_used)) count = used;
    size_t table = le32(dib + dib_header_size);
    if (count == 0 || table < dib_min_header) return out;
    // The size test comes before each entry is read, so data that ends early gives a shorter
    // palette.
    for (uint32_t i = 0; i < count && table + 4 * (i + 1) <= size; ++i) {
        const uint8_t* q = dib + table + 4 * i;  // blue, green, red, reserved
        out.push_back(qRgb(q[2], q[1], q[0]));
    }
    return out;
}

graphics_cache::graphics_cache() {
    resource_bytes = builtin_image_bytes;
}

void graphics_cache::resolution() {
    // A positive ppi_x_ marks both values as known, so the screen is asked only once.
    if (ppi_x_ > 0) return;
    QScreen* s = QGuiApplication::primaryScreen();
    ppi_x_ = s ? int(std::lround(s->logicalDotsPerInchX())) : 96;
    ppi_y_ = s ? int(std::lround(s->logicalDotsPerInchY())) : 96;
    if (ppi_x_ <= 0) ppi_x_ = 96;
    if (ppi_y_ <= 0) ppi_y_ = 96;
}

void* graphics_cache::picture_load(const char* name) {
    if (!name) return nullptr;
    // The name is compared as given, before the slashes are changed, so two spellings of one path
    // make two entries. A hit adds a reference and does not read the file again.
    for (picture& p : pictures_)
        if (p.name == name) {
            ++p.refs;
            return &p;
        }
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    // An existing file only, read whole.
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return nullptr;
    file.close();
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull()) return nullptr;
    picture p;
    p.image = std::move(image);
    p.name = name;
    // The picture's extent as its file states it (96 per inch when it does not).
    auto extent = [](int px, int dots_per_metre) {
        // An inch is 0.0254 metres and 2540 units: 96 pixels at 3780 dots per metre come to 2540.
        double per_inch = dots_per_metre > 0 ? dots_per_metre * 0.0254 : 96.0;
        return int(std::lround(px * 2540.0 / per_inch));
    };
    p.hm_w = extent(p.image.width(), p.image.dotsPerMeterX());
    p.hm_h = extent(p.image.height(), p.image.dotsPerMeterY());
    pictures_.push_front(std::move(p));
    return &pictures_.front();
}

// Each successful picture_load needs one release, and the entry goes when the count runs out. A
// handle that matches no entry is ignored.
void graphics_cache::picture_release(void* pic) {
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
        if (&*it == pic) {
            if (--it->refs <= 0) pictures_.erase(it);
            return;
        }
}

bool graphics_cache::picture_size(const void* pic, int& width, int& height) {
    width = height = 0;
    resolution();
    for (const picture& p : pictures_)
        if (&p == pic) {
            width = himetric_to_px(p.hm_w, ppi_x_);
            height = himetric_to_px(p.hm_h, ppi_y_);
            return true;
        }
    return false;
}

const QImage* graphics_cache::picture_image(const void* pic) const {
    for (const picture& p : pictures_)
        if (&p == pic) return &p.image;
    return nullptr;
}

QRect graphics_cache::picture_draw(QPainter& painter, const QRect& client, const void* pic, const QRect* rect,
                                   bool fit, bool stretch) {
    const picture* found = nullptr;
    for (const picture& p : pictures_)
        if (&p == pic) found = &p;
    if (!found) return QRect();
    QRect drawn;
    // Without a rectangle the picture is fitted into the client area; with one it is fitted inside
    // only when fit is set, and otherwise scaled to fill it exactly. The returned rectangle is not
    // clipped to the client area.
    if (!rect || fit) {
        int pw, ph;
        picture_size(pic, pw, ph);
        drawn = fit_picture(pw, ph, rect ? *rect : client, stretch);
    } else {
        drawn = *rect;
    }
    painter.save();
    painter.setClipRect(client, Qt::IntersectClip);
    painter.drawImage(drawn, found->image);
    painter.restore();
    return drawn;
}

const QPixmap* graphics_cache::icon_bitmap(int code, int resource, uint32_t background) {
    // 0 stands for the default silver here, whereas solid_brush takes 0 as black.
    if (background == 0) background = silver;
    if (resource == 0) resource = icon_resource(code);
    if (resource == 0) return nullptr;
    for (icon& i : icons_)
        if (i.resource == resource && i.background == background) return i.bitmap.isNull() ? nullptr : &i.bitmap;
    // The entry goes in before the image is loaded, so a resource that fails is remembered with a
    // null bitmap and later calls return null without trying again.
    icons_.push_front(icon{resource, background, QPixmap()});
    std::string bytes = resource_bytes ? resource_bytes(resource) : std::string();
    QImage image;
    if (!bytes.empty() && image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))) {
        if (image.hasAlphaChannel()) {
            // An image with transparency stands on the background colour.
            QImage on(image.size(), QImage::Format_RGB32);
            on.fill(QColor::fromRgb(rgb_of(background)));
            QPainter p(&on);
            p.drawImage(0, 0, image);
            p.end();
            image = on;
        }
        // The loop below reads each pixel as a 32-bit QRgb, which this format guarantees.
        image = image.convertToFormat(QImage::Format_RGB32);
        // Silver serves as the icons' own background, so pixels of exactly that colour take the
        // requested one. The comparison leaves out the top byte.
        QRgb from = rgb_of(silver), to = rgb_of(background);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (from & 0xFFFFFF)) line[x] = to;
        }
        icons_.front().bitmap = QPixmap::fromImage(image);
    }
    return icons_.front().bitmap.isNull() ? nullptr : &icons_.front().bitmap;
}

const QBrush* graphics_cache::solid_brush(uint32_t colour) {
    for (brush& b : brushes_)
        if (b.colour == colour) return &b.brush;
    brushes_.push_front(brush{colour, QBrush(QColor::fromRgb(rgb_of(colour)))});
    return &brushes_.front().brush;
}

QPixmap graphics_cache::dib_from_resource(int id, std::vector<QRgb>* palette) {
    // Cleared first, so that the caller gets an empty palette when the resource is absent or is
    // not a bitmap file.
    if (palette) palette->clear();
    std::string bytes = resource_bytes ? resource_bytes(id) : std::string();
    if (bytes.empty()) return QPixmap();
    // Only a bitmap file has a colour table.
    bool bmp = bytes.size() >= bmp_file_header + dib_min_header && bytes.compare(0, 2, "BM") == 0;
    if (palette && bmp)
        *palette = dib_palette(reinterpret_cast<const uint8_t*>(bytes.data()) + bmp_file_header,
                               bytes.size() - bmp_file_header);
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))) return QPixmap();
    return QPixmap::fromImage(image);
}

// Pictures go whatever their reference count, and pointers to icons, images and brushes handed out
// earlier become invalid. Icons that failed to load are tried again afterwards.
void graphics_cache::free_all() {
    icons_.clear();
    pictures_.clear();
    brushes_.clear();
}
