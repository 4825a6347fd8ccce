// The formatters' screen window and their link templates.
#include "tools/fmtcommon/fmt_output.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/picture.h"
#include "reports/rpt_ctx.h"
#include "reports/xml_report.h"
#include "screen/screen.h"

// On failure *made stays null, so the caller finds no window to delete. The report gets its window
// and the Escape setting only after every way of getting a window has succeeded.
bool fmt_screen_window(xml_report& r, int page_width, const char* title, scr_window** made) {
    *made = nullptr;
    if (xml_report_mode() != 0) return true;
    scr_window* w;
    // A page exactly SCR_NOMINAL_COLS wide still takes the default window; one column more asks
    // for a popup.
    if (page_width > SCR_NOMINAL_COLS) {
        if (scr_closed()) scr_open();
        int width = std::min(page_width, scr_max_cols());
        w = scr_root ? win_create(scr_root, SW_POPUP, SCR_NOMINAL_ROWS - 1, width, 0, 0) : nullptr;
        if (!w) return false;
        *made = w;
        win_set_title(w, title);
    } else if (scr_default) {
        w = scr_default;
        win_set_title(w, title);
    } else {
        w = scr_default_window(title);
        if (!w) return false;
    }
    r.window = w;
    r.escape_ends = true;
    return true;
}

bool fmt_keeps_links(const xml_report& r) { return r.xml != nullptr && r.drills != nullptr; }

namespace {

// The lookup drill_spec_parse asks while a template is split (the program has one thread).
const std::function<const fmt_column*(const char*)>* current_find = nullptr;
// The parser takes a plain function, which cannot carry the caller's lookup, so the lookup travels
// in current_find. It points at fmt_link's argument and is set only while the parse runs.
bool names_a_field(const char* name) { return current_find && (*current_find)(name) != nullptr; }

}  // namespace

drill_spec* fmt_link(xml_report& r, const fmt_column& field, const std::string& title,
                     const std::function<const fmt_column*(const char* name)>& find, const unsigned char* record) {
    if (!fmt_keeps_links(r) || title.find_first_not_of(' ') == std::string::npos) return nullptr;
    // Names match without regard to case, and the spec made at the first use is reused, so a
    // different title passed later for the same field has no effect.
    drill_spec* d = r.xml->drills;
    while (d && strcasecmp(d->field, field.name.c_str()) != 0) d = d->next;
    if (!d) {
        d = new drill_spec;
        current_find = &find;
        drill_spec_parse(d, field.name.c_str(), title.c_str(), names_a_field);
        current_find = nullptr;
        // The value shown beside the link is that of the first other field named.
        for (int w = 0; w < d->word_count; ++w)
            if (d->kinds[w] == DW_OTHER_FIELD) {
                std::snprintf(d->ref_field, sizeof d->ref_field, "%s", d->words[w]);
                break;
            }
        d->next = r.xml->drills;
        r.xml->drills = d;
        // The stylesheet is written again with the new link at the end of the report.
        r.xml->flags |= XMLF_STALE;
    }
    // The spec is shared by all records, so the last record's value must go first; it stays empty
    // when no other field is named or found.
    d->ref_value[0] = 0;
    if (const fmt_column* other = d->ref_field[0] ? find(d->ref_field) : nullptr) {
        static char buf[8192];  // a text's size word is at most 2047
        int n = fmt_field(buf, record + other->offset, static_cast<uint16_t>(other->size & 0x7FFF),
                          static_cast<uint16_t>(other->type));
        // A negative length becomes 0, and a long one is cut to leave room for the closing zero
        // byte.
        n = std::clamp(n, 0, static_cast<int>(sizeof d->ref_value) - 1);
        while (n > 0 && buf[n - 1] == ' ') --n;
        std::memcpy(d->ref_value, buf, static_cast<size_t>(n));
        d->ref_value[n] = 0;
    }
    return d;
}

void fmt_link_attach(drill_spec** links, int width, int at, const std::string& text, drill_spec* link) {
    size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    for (size_t i = 0; i < text.size(); ++i) {
        int c = at + static_cast<int>(i);
        // With at 3 and a text of two blanks, AB and one blank, positions 5 and 6 get the link
        // while 3, 4 and 7 are set to null. Positions left of the line are skipped, and the first
        // one past its width ends the loop.
        if (c < 0) continue;
        if (c >= width) break;
        links[c] = link && first != std::string::npos && i >= first && i <= last ? link : nullptr;
    }
}
