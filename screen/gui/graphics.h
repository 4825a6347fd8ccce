// The process-wide caches of graphic objects that controls and windows share: pictures loaded
// from files (shared by name, reference counted), bitmaps of the built-in icons on a given
// background, and solid brushes by colour; and the drawing of a picture into a rectangle.
// Colours are 0x00BBGGRR.
#pragma once

#include <QBrush>
#include <QImage>
#include <QPixmap>
#include <QRect>

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

class QPainter;

// HIMETRIC units (0.01 mm) to pixels at the given pixels per inch, rounded.
int himetric_to_px(int himetric, int ppi);
// The rectangle a picture of pw by ph pixels is drawn in when fitted into the target: with its
// aspect ratio kept and centred unless stretching.
QRect fit_picture(int pw, int ph, const QRect& target, bool stretch);
// The bitmap resource of a built-in icon code; 0 when the code has none.
int icon_resource(int code);
// The palette of a device-independent bitmap: the header (40 bytes or more) followed by its
// colour table. Empty when the bitmap has no palette (more than 8 bits without colours used).
std::vector<QRgb> dib_palette(const uint8_t* dib, size_t size);

class graphics_cache {
public:
    graphics_cache();
    ~graphics_cache() { free_all(); }
    graphics_cache(const graphics_cache&) = delete;
    graphics_cache& operator=(const graphics_cache&) = delete;

    // The shared picture of the file, or null when it cannot be read or decoded.
    void* picture_load(const char* name);
    // Drops one reference; the last one releases the picture. Unknown pictures are ignored.
    void picture_release(void* picture);
    // The pixel size of a picture of the cache; false (and 0 x 0) for any other.
    bool picture_size(const void* picture, int& width, int& height);
    // The image of a picture of the cache; null for any other.
    const QImage* picture_image(const void* picture) const;
    // Renders the picture: fitted (or with no rectangle: into the client area) or filling the
    // rectangle exactly; the client area bounds the drawing. Returns the rectangle drawn.
    QRect picture_draw(QPainter& painter, const QRect& client, const void* picture, const QRect* rect, bool fit,
                       bool stretch);
    // The icon's bitmap on the background (0 = silver); resource 0 = the icon code's. A failed
    // load is remembered. Null when there is none.
    const QPixmap* icon_bitmap(int code, int resource, uint32_t background);
    const QBrush* solid_brush(uint32_t colour);
    // A bitmap resource as a pixmap, with its palette (empty when none); a null pixmap without it.
    QPixmap dib_from_resource(int id, std::vector<QRgb>* palette);
    void free_all();

    // The screen's pixels per inch, read on first need unless set (tests set it).
    void set_resolution(int x, int y) { ppi_x_ = x, ppi_y_ = y; }
    // The bytes of a bitmap resource (a BMP or PNG file), empty when the program has none. By
    // default the program's built-in image of that id.
    std::function<std::string(int)> resource_bytes;

    size_t picture_count() const { return pictures_.size(); }
    size_t icon_count() const { return icons_.size(); }
    size_t brush_count() const { return brushes_.size(); }

private:
    struct picture {
        QImage image;
        std::string name;
        int refs = 1;
        int hm_w = 0, hm_h = 0;  // extent in HIMETRIC
    };
    struct icon {
        int resource;
        uint32_t background;
        QPixmap bitmap;  // null after a failed load
    };
    struct brush {
        uint32_t colour;
        QBrush brush;
    };
    void resolution();
    std::list<picture> pictures_;  // newest first
    std::list<icon> icons_;
    std::list<brush> brushes_;
    int ppi_x_ = 0, ppi_y_ = 0;
};
