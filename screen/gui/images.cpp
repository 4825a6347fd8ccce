#include "screen/gui/images.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

#include <map>

// The compiled-in images live in a static library: their registration is called for by name.
static void register_images() { Q_INIT_RESOURCE(images); }

namespace {

constexpr int ICON_PX = 16;
constexpr int LOGO_W = 410, LOGO_H = 109;

// What an image is made of: an icon of the theme (tinted, with an emblem), or a drawing of ours.
struct image_recipe {
    const char* theme = nullptr;   // freedesktop name
    QRgb tint = 0;                 // 0: none
    const char* emblem = nullptr;  // a smaller icon over its lower right corner
    const char* own = nullptr;     // an SVG drawing of ours
};

constexpr QRgb RED = qRgb(200, 40, 40), GREEN = qRgb(40, 150, 60), BLUE = qRgb(40, 90, 200);

const image_recipe FOLDER{"folder"}, FOLDER_OPEN{"folder-open"}, DOCUMENT{"text-x-generic"}, BLANK{};

// The 4GL's icons by their meaning (the named constants of the language).
const std::map<int, image_recipe>& bitmaps() {
    static const std::map<int, image_recipe> table = {
        {155, FOLDER},                                  // 1 folder
        {157, {"folder-documents"}},                    // 2 report folder
        {154, {"folder-templates"}},                    // 3 administration folder
        {152, {"preferences-desktop-display"}},         // 4 screen
        {156, {"x-office-document"}},                   // 5 report
        {158, {"x-office-spreadsheet"}},                // 6 transaction
        {153, {"preferences-system"}},                  // 7 administration
        {167, {"x-office-calendar"}},                   // 8 period end
        {166, {"dialog-question"}},                     // 9 question
        {168, BLANK},                                   // 10 blank
        {207, {"user-bookmarks"}},                      // 11 favourites folder
        {206, {"folder", 0, "emblem-readonly"}},        // 12 locked folder
        {160, {"emblem-default"}},                      // 13 OK
        {159, {"window-close"}},                        // 14 Cancel
        {203, {"folder", RED}},                         // 15 red folder
        {205, {"folder", GREEN}},                       // 16 green folder
        {204, {"folder", BLUE}},                        // 17 blue folder
        {208, {"folder-saved-search"}},                 // 18 enquiry folder
        {222, DOCUMENT},                                // 22
        {BMP_BACK, {"go-previous"}},
        {BMP_SORT_UP, {nullptr, 0, nullptr, "sort-ascending"}},
        {BMP_SORT_DOWN, {nullptr, 0, nullptr, "sort-descending"}},
        {BMP_FILTER, {nullptr, 0, nullptr, "filter"}},
        {BMP_FILTER_UP, {nullptr, 0, nullptr, "filter-ascending"}},
        {BMP_FILTER_DOWN, {nullptr, 0, nullptr, "filter-descending"}},
        {BMP_LOGO, {nullptr, 0, nullptr, "logo"}},
    };
    return table;
}

// The menu tree's image list: the closed and open folders, the 4GL icons, documents.
image_recipe tree_recipe(int index) {
    static const int by_code[] = {0, 155, 157, 154, 152, 156, 158, 153, 167, 166, 168, 207, 206, 155, 155, 203, 205, 204, 208};
    if (index == 0) return FOLDER_OPEN;
    if (index >= 1 && index <= 18) return bitmaps().at(by_code[index]);
    if (index == 19) return {"folder-open", RED};
    if (index == 20) return {"folder-open", GREEN};
    if (index == 21) return {"folder-open", BLUE};
    if (index >= 64 && index <= 73) return FOLDER;
    if (index >= 74 && index <= 83) return FOLDER_OPEN;
    return DOCUMENT;
}

// Without a theme of the desktop's, the theme is the one Debian installs by default when present.
void choose_theme() {
    static bool done = false;
    if (done || !QGuiApplication::instance()) return;
    done = true;
    register_images();
    QString name = QIcon::themeName();
    if (name.isEmpty() || name == "hicolor") {
        for (const QString& dir : QIcon::themeSearchPaths())
            if (QFile::exists(dir + "/Adwaita/index.theme")) {
                QIcon::setThemeName("Adwaita");
                break;
            }
    }
}

QImage render_svg(const QString& path, int w, int h) {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return QImage();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    return image;
}

QImage icon_image(const char* name, int px) {
    QIcon icon = theme_icon(name);
    if (icon.isNull()) return QImage();
    QImage image = icon.pixmap(px, px).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.size() != QSize(px, px)) image = image.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage make(const image_recipe& s) {
    choose_theme();
    if (s.own) {
        bool logo = std::string(s.own) == "logo";
        return render_svg(QString(":/images/own/%1.svg").arg(s.own), logo ? LOGO_W : ICON_PX, logo ? LOGO_H : ICON_PX);
    }
    QImage image(ICON_PX, ICON_PX, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!s.theme) return image;  // the blank icon
    QImage base = icon_image(s.theme, ICON_PX);
    if (base.isNull()) return QImage();
    QPainter p(&image);
    p.drawImage(0, 0, base);
    if (s.tint) {
        // The colour over the icon's own pixels, keeping its shading.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(image.rect(), QColor::fromRgba((s.tint & 0xFFFFFF) | 0x90000000));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (s.emblem) {
        QImage e = icon_image(s.emblem, ICON_PX * 5 / 8);
        if (!e.isNull()) p.drawImage(ICON_PX - e.width(), ICON_PX - e.height(), e);
    }
    return image;
}

}  // namespace

QIcon theme_icon(const char* name) {
    if (!name) return QIcon();
    choose_theme();
    QString fallback = QString(":/images/theme/%1.png").arg(name);
    QIcon own = QFile::exists(fallback) ? QIcon(fallback) : QIcon();
    return QIcon::fromTheme(name, own);
}

QImage builtin_image(int id) {
    static std::map<int, QImage> made;
    auto it = bitmaps().find(id);
    if (it == bitmaps().end()) return QImage();
    auto m = made.find(id);
    if (m == made.end()) m = made.emplace(id, make(it->second)).first;
    return m->second;
}

std::string builtin_image_bytes(int id) {
    QImage image = builtin_image(id);
    if (image.isNull()) return std::string();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QImage tree_image(int index) {
    static std::map<int, QImage> made;
    auto m = made.find(index);
    if (m == made.end()) m = made.emplace(index, make(tree_recipe(index))).first;
    return m->second;
}

QIcon app_icon() {
    choose_theme();
    QIcon icon;
    for (int px : {16, 24, 32, 48}) icon.addPixmap(QPixmap::fromImage(render_svg(":/images/own/app.svg", px, px)));
    return icon;
}
