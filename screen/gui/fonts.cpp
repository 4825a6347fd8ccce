/*
 * Keeps the controls' fonts in a table of slots, so that an object stores a slot number in
 * ctl_word1 rather than a font. object_font passes the object's size and flags to get, which
 * searches for a matching slot before it makes one, and font turns the slot back into a QFont. The
 * templates come first: a slot other than 0 keeps the font it was made with when they change
 * later. fit_caption tries smaller sizes through the same table.
 */
#include "screen/gui/fonts.h"

#include "screen/gui/calc_rect.h"
#include "screen/gui/cp1252.h"
#include "screen/screen.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>
#include <cctype>

namespace {
constexpr size_t table_step = 10;

// Weight, italic and underline come from the style alone, whatever the template has. The size is
// cut to whole pixels, 15 at 95 percent giving 14; a base without a pixel size keeps its own size.
QFont scaled(const QFont& base, int pct, uint32_t style) {
    QFont f = base;
    if (base.pixelSize() > 0) f.setPixelSize(std::max(1, base.pixelSize() * pct / 100));
    f.setWeight(style & SO_BOLD ? QFont::Bold : QFont::Normal);
    f.setItalic(style & SO_ITALIC);
    f.setUnderline(style & SO_UNDERLINE);
    return f;
}
}  // namespace

void font_table::set_templates(const QFont& normal, const QFont& fixed) {
    normal_ = normal;
    fixed_ = fixed;
    if (!entries_.empty()) entries_[0].font = normal_;
}

int font_table::get(int16_t& size_pct, uint32_t flags) {
    if (entries_.empty()) {
        entries_.resize(table_step);
        entries_[0] = entry{true, 100, 0, normal_};
    }
    if (size_pct == 0) size_pct = 100;
    uint32_t style = flags & FONT_STYLE_BITS;
    // The table size stands for "no free slot". With ten slots all made it stays 10, the resize
    // gives twenty, and slot 10 is the first new one.
    size_t empty = entries_.size();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const entry& e = entries_[i];
        if (e.made && e.pct == size_pct && e.style == style) return int(i);
        if (!e.made && empty == entries_.size()) empty = i;
    }
    if (empty == entries_.size()) entries_.resize(entries_.size() + table_step);
    entry& e = entries_[empty];
    e.made = true;
    e.pct = size_pct;
    e.style = style;
    e.font = scaled(style & SO_FIXED_FONT ? fixed_ : normal_, size_pct, style);
    return int(empty);
}

// Slot 0, a negative or too large slot and one not made all give the normal font. The reference
// may point into the table, so it must not be kept across a get that enlarges it.
const QFont& font_table::font(int slot) const {
    if (slot > 0 && size_t(slot) < entries_.size() && entries_[size_t(slot)].made) return entries_[size_t(slot)].font;
    return normal_;
}

void font_table::reset() { entries_.clear(); }

font_desc font_default(bool fixed, bool small) {
    font_desc d;
    if (fixed) {
        d.face = "Courier New";
        d.height = small ? 15 : 16;
        d.width = small ? 0 : 8;
        d.pitch_family = 0x31;
    } else {
        d.face = "Arial";
        d.height = small ? 12 : 15;
        d.pitch_family = 2;
    }
    return d;
}

// Without a comma the whole text is the face and no number is read. "Arial,-12,,0" sets the height
// to -12, keeps the weight and sets the charset to 0.
void parse_font_desc(const std::string& text, font_desc& d) {
    size_t comma = text.find(',');
    std::string face = text.substr(0, comma);
    if (!face.empty()) d.face = face.substr(0, 31);
    int* fields[] = {&d.height, &d.weight, &d.charset, &d.pitch_family, &d.width};
    size_t at = comma;
    for (int* field : fields) {
        if (at == std::string::npos) break;
        size_t next = text.find(',', at + 1);
        std::string part = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        at = next;
        bool digit = false, negative = !part.empty() && part[0] == '-';
        int n = 0;
        for (char c : part)
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0'), digit = true;
        if (digit) *field = negative ? -n : n;
    }
}

QFont font_of(const font_desc& d) {
    QFont f(QString::fromStdString(cp1252_to_utf8(d.face)));
    f.setPixelSize(std::max(1, std::abs(d.height)));
    f.setWeight(d.weight >= 700 ? QFont::Bold : d.weight >= 600 ? QFont::DemiBold : QFont::Normal);
    // The low two bits hold the pitch, 1 being fixed: 0x31 passes, 2 does not.
    f.setFixedPitch((d.pitch_family & 3) == 1);
    return f;
}

int font_slot(const scr_object* o) { return int16_t(o->ctl_word1); }

int object_font(font_table& fonts, scr_object* o) {
    int slot = fonts.get(o->size_pct, o->flags);
    o->ctl_word1 = uint16_t(slot);
    return slot;
}

static QSize extent(const font_table& fonts, const QFont& f, const std::string& text) {
    if (fonts.measure) return fonts.measure(f, text);
    QFontMetrics m(f);
    return QSize(m.horizontalAdvance(QString::fromStdString(cp1252_to_utf8(text))), m.height());
}

void fit_caption(font_table& fonts, scr_object* o, const char* text) {
    if (!text) return;
    if (!(o->size_pct == 0 || o->size_pct == 100) || o->height_c >= 2) return;
    bool entry = o->kind == SK_ENTRY;
    if (!entry && !(o->kind == SK_TEXT && (o->flags & (SO_DATA | SO_FRAMES)) && o->width_c <= 20)) return;
    uint32_t g = o->flags;
    // An entry without frame flags is measured as sunken and so loses 4 pixels, unless SO_DATA is
    // set.
    if (entry && !(g & SO_FRAMES)) g |= SO_SUNKEN;
    int allowance = (o->flags & SO_DATA) ? 0 : (g & (SO_SUNKEN | SO_RAISED)) ? 4 : (g & SO_BORDER) ? 2 : 0;
    int available = int(int16_t(o->ctl_width)) - allowance;
    std::string t = text;
    // Centred text loses the blanks at both ends, right-aligned text the leading ones, other text
    // the trailing ones.
    if (o->flags & (SO_RIGHT | SO_CENTRE)) t.erase(0, std::min(t.size(), t.find_first_not_of(' ')));
    if (!(o->flags & SO_RIGHT)) t.erase(t.find_last_not_of(' ') + 1);
    if (t.empty()) return;
    QSize full = extent(fonts, fonts.normal(), t);
    bool lower = std::any_of(t.begin(), t.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (full.width() > available && !lower) {
        int best = 100, best_w = full.width(), last = 100;
        o->ctl_flags |= LF_SHRUNK;
        // A size counts only if it is no wider than the best so far and keeps three quarters of
        // the normal height. With 100 pixels available and widths of 105 at 95 percent and 99 at
        // 90, the loop stops at 90. If the last size tried was not the best, the best one's slot
        // is put back below.
        for (int pct = 95; pct >= 70; pct -= 5) {
            o->size_pct = int16_t(pct);
            last = pct;
            QSize s = extent(fonts, fonts.font(object_font(fonts, o)), t);
            if (s.width() <= best_w && s.height() * 4 >= full.height() * 3) {
                best = pct;
                best_w = s.width();
                if (s.width() <= available) break;
            }
        }
        if (last != best) {
            o->size_pct = int16_t(best);
            object_font(fonts, o);
        }
        // The slot alone now holds the shrunk size; 100 lets the next call pass the size test at
        // the top and measure again.
        o->size_pct = 100;
    } else if (o->ctl_flags & LF_SHRUNK) {
        o->ctl_flags &= uint8_t(~LF_SHRUNK);
        if (o->size_pct < 100) o->size_pct = 100;
        object_font(fonts, o);
    }
}
