// The shared font table of the controls: one font per (size percent, style) pair, made from
// the normal or fixed screen font, with entry 0 the normal screen font; and the shrinking of
// captions that do not fit their field.
#pragma once

#include <QFont>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/screen.h"

struct scr_object;

// A screen font as the settings describe it ("face,height,weight,charset,pitch and family,width").
struct font_desc {
    std::string face;
    int height = 0, weight = 400, charset = 1, pitch_family = 0, width = 0;
    bool operator==(const font_desc&) const = default;
};
// The default proportional or fixed font (small: a screen 640 pixels wide or less).
font_desc font_default(bool fixed, bool small);
// Overrides the description with a setting's text: the face before the first comma (at most 31
// characters; empty keeps it), then up to five numbers; a field without a digit keeps its member.
void parse_font_desc(const std::string& text, font_desc& desc);
// The toolkit font of a description (the height in pixels, negative or positive).
QFont font_of(const font_desc& desc);

// Style bits of an object that choose its font: underline, bold, italic, fixed width.
constexpr uint32_t FONT_STYLE_BITS = SO_UNDERLINE | SO_BOLD | SO_ITALIC | SO_FIXED_FONT;

class font_table {
public:
    // The screen fonts the table's fonts are made from (pixel sizes).
    void set_templates(const QFont& normal, const QFont& fixed);
    // The slot of the font for the size percent (0 is stored back as 100) and the flags' style
    // bits, made when the table has none yet.
    int get(int16_t& size_pct, uint32_t flags);
    const QFont& font(int slot) const;
    const QFont& normal() const { return normal_; }
    // Forgets every font but entry 0 and the table itself.
    void reset();
    size_t capacity() const { return entries_.size(); }

    // The extent of a text in a font; by default the toolkit's font metrics (tests set their own).
    std::function<QSize(const QFont&, const std::string&)> measure;

private:
    struct entry {
        bool made = false;
        int16_t pct = 0;
        uint32_t style = 0;
        QFont font;
    };
    std::vector<entry> entries_;
    QFont normal_, fixed_;
};

// The object's font slot, kept in the control words of the object.
int font_slot(const scr_object* object);
// Picks the object's font (the object's size percent and flags) and stores its slot.
int object_font(font_table& fonts, scr_object* object);
// Shrinks the font of a one-row entry field, or of a framed text of at most 20 columns, whose
// all-capitals text does not fit its pixel width, in steps of 5 percent down to 70; gives the
// normal size back once the text fits again. The object's size percent stays 100.
void fit_caption(font_table& fonts, scr_object* object, const char* text);
