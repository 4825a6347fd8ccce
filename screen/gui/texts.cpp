/*
 * Trims one-row texts by their alignment flags, working on a copy so the caller's string stays as
 * it was.
 */
#include "screen/gui/texts.h"

#include "screen/screen.h"

namespace {
constexpr size_t max_text = 1023;
// An all-blank text gives npos, which min turns into the size, so everything goes.
void skip_leading_blanks(std::string& t) { t.erase(0, std::min(t.size(), t.find_first_not_of(' '))); }
}  // namespace

std::string trim_trailing(std::string t) {
    while (!t.empty() && (unsigned char)t.back() <= ' ') t.pop_back();
    return t;
}

std::string prepare_text(const scr_object* o, const std::string& text) {
    // Texts of several rows skip the cut and the trimming.
    if (o->height_c > 1) return text;
    std::string t = text.substr(0, max_text);
    if (o->flags & SO_RIGHT) {
        skip_leading_blanks(t);
        if ((o->flags & SO_DIM) && !(o->flags & SO_REVERSE)) {
            if (!t.empty() && t.back() == ':') {
                // "Name  :" becomes "Name:".
                std::string head = t.substr(0, t.size() - 1);
                while (!head.empty() && head.back() == ' ') head.pop_back();
                t = head + ":";
            }
        } else if (!t.empty() && t.back() == ' ') {
            t = trim_trailing(t);
        }
    } else if ((o->flags & SO_CENTRE) && !t.empty() && t.back() == ' ') {
        t = trim_trailing(t);
    }
    return t;
}
