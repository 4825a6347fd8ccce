// The program's built-in images: the bitmaps that controls and windows ask for by resource id
// (the 4GL's icons, the grid headings' sort and filter marks, the backdrop logo), the images of
// the menu tree and the tool bar's icons. Icons come from the desktop's icon theme by their
// freedesktop names, else from the copies compiled into the program; the marks and the logo are
// the program's own drawings.
#pragma once

#include <QIcon>
#include <QImage>

#include <string>

// Bitmap resources other than the 4GL icon codes' (those are listed with the icon codes).
enum : int {
    BMP_LOGO = 132,
    BMP_BACK = 165,
    BMP_SORT_UP = 186, BMP_SORT_DOWN = 187, BMP_FILTER = 188, BMP_FILTER_UP = 189, BMP_FILTER_DOWN = 190,
};

// The image of a bitmap resource; null when the program has none. Icons are 16 by 16 pixels with
// a transparent background, the logo 410 by 109.
QImage builtin_image(int id);
// The same as the bytes of a PNG file (what the picture caches load); empty when none.
std::string builtin_image_bytes(int id);
// The image of an entry of the menu tree's image list (by its index, 0 to 83), 16 by 16.
QImage tree_image(int index);
// The program's own icon (the windows' title bars and the About box).
QIcon app_icon();
// An icon by its freedesktop name, from the theme or the compiled-in copy; null when neither.
QIcon theme_icon(const char* name);
