// The texts of texts, entry fields and box titles as they are shown.
#include "screen/gui.h"
#include "screen/gui/texts.h"
#include "screen/screen.h"

#include <gtest/gtest.h>

namespace {

TEST(texts, prepared_by_alignment_and_kind) {
    struct {
        // 0x20000 alone drops the blanks at both ends, 0x4000 only the trailing ones, and 0 keeps
        // them all.
        uint32_t flags;
        // With two rows the blanks stay, even under 0x20000.
        int rows;
        const char* text;
        const char* shown;
    } cases[] = {
        {0x20000 | 0x10, 1, "  Word    :", "Word:"},     // right-aligned prompt
        {0x20000 | 0x10 | 0x20, 1, "Word    :", "Word    :"},  // inverse: no colon rule
        {0x20000, 1, "  Amount  ", "Amount"},
        {0x20000, 1, "  Amount", "Amount"},
        {0x4000, 1, "Title  ", "Title"},
        {0x4000, 1, "Title ", "Title"},
        {0x4000, 1, "  Title", "  Title"},
        {0, 1, "  plain  ", "  plain  "},
        {0x20000, 2, "  two rows  ", "  two rows  "},
        {0x20000 | 0x10, 1, "    :", ":"},
    };
    for (auto& c : cases) {
        scr_object o{};
        o.kind = SK_TEXT, o.flags = c.flags, o.height_c = uint8_t(c.rows);
        // The input text is streamed so that a failure tells which case of the loop it was.
        EXPECT_EQ(prepare_text(&o, c.text), c.shown) << c.text;
    }
    scr_object o{};
    o.kind = SK_TEXT, o.height_c = 1;
    // Longer text is cut: 2000 characters come back as 1023.
    EXPECT_EQ(prepare_text(&o, std::string(2000, 'x')).size(), 1023u);
}

TEST(texts, entry_fields_and_trailing_controls) {
    scr_object o{};
    o.kind = SK_ENTRY, o.height_c = 1;
    EXPECT_EQ(gui_entry_text(&o, "abc  \t"), "abc");
    o.flags = 0x20000;
    // Under 0x20000 an entry loses its leading blanks but keeps the trailing one, unlike the
    // unflagged field above.
    EXPECT_EQ(gui_entry_text(&o, "   42 "), "42 ");
    // Control characters go along with the blanks.
    EXPECT_EQ(trim_trailing("a\x01\x1f "), "a");
}

}  // namespace
