// The XML export of a data grid: its refusals, the escaping of texts and the base name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

#include "engine/loader.h"
#include "engine/messages.h"
#include "engine/operands.h"
#include "engine/procedure.h"
#include "engine/prog_ctx.h"
#include "engine/screen_rt/display_int.h"
#include "engine/screen_rt/grid_export.h"
#include "engine/screen_rt/screen_rt_int.h"
#include "format/bigendian.h"
#include "format/op_layout.h"
#include "foundation/memory.h"
#include "foundation/op_image.h"
#include "foundation/user.h"
#include "foundation/xml_text.h"
#include "platform/eventloop/eventloop.h"
#include "records/select.h"
#include "screen/app.h"
#include "screen/gui_record.h"
#include "screen/screen.h"
#include "screen/state.h"
#include "tests/engine/engine_run.h"
#include "tests/engine/table_image.h"
#include "tests/screen_rt/grid_fixture.h"
#include "tests/support/cases.h"

namespace fs = std::filesystem;

// Without the privilege nothing is written.
TEST(grid_export, the_export_privilege_is_needed_except_for_a_custom_process) {
    grid_fixture g("stock-grid");
    g.install_module();
    uint16_t saved = permission_bits;
    permission_bits |= PERM_NO_EXPORT;
    EXPECT_EQ(export_grid_xml(-38, nullptr), -1);
    permission_bits = saved;
    EXPECT_NE(g.calls().find("Sorry, you do not have Export Columns privilege - see Administrator"), std::string::npos)
        << g.calls();
    EXPECT_EQ(g.temp_files(), 0);
    EXPECT_FALSE(fs::exists(g.out() + "/export.xml"));
}

// A screen without a SELECT is no data grid for the export.
TEST(grid_export, a_screen_without_a_select_is_refused) {
    grid_fixture g("stock-grid");
    g.frame.query = nullptr;
    EXPECT_EQ(export_grid_xml(-38, nullptr), -1);
    g.frame.query = g.sel;
    EXPECT_NE(g.calls().find("Sorry, this is not a Data Grid screen"), std::string::npos) << g.calls();
}

TEST(grid_export, escaping_cuts_only_between_characters) {
    // The text escaped, in the code page mode, into a buffer of that size, which it never fills.
    using escape = std::tuple<const char*, size_t, char>;
    auto escaped = [](const escape& c) {
        char out[64];
        auto [text, size, mode] = c;
        codepage_guard guard(mode);
        size_t n = xml_escape(text, out, size);
        EXPECT_LT(n, size);
        return std::string(out, n);
    };
    expect_results<escape, std::string>(escaped, {
        {{"a\"b&c<d>e\xE9", 64, 'S'}, "a&quot;b&amp;c&lt;d&gt;e&#233;"},
        {{"ab&cd", 5, 'S'}, "ab"},             // "&amp;" would not fit: cut before it
        {{"ab&cd", 8, 'S'}, "ab&amp;"},
        {{"x\xC3\xA9y", 64, 'M'}, "x&#233;y"},  // one character in UTF-8 mode
        {{"x\xC3\xA9y", 64, 'S'}, "x&#195;&#169;y"},
        {{"x\xC3\xA9", 7, 'M'}, "x"},           // "&#233;" needs 6 + 1
        {{"\x01tab\tend", 64, 'S'}, "+tab&#9;end"},
    });
}

// A text cut to its first n bytes keeps whole characters: in UTF-8 mode a sequence that the cut
// would split is left out.
TEST(grid_export, a_cut_text_ends_on_a_character_boundary) {
    struct {
        const char* text;
        size_t cut;
        char mode;
        size_t kept;
    } cases[] = {
        {"ab\xC3\xA9z", 3, 'M', 2},      // the lead byte alone
        {"ab\xC3\xA9z", 4, 'M', 4},      // whole
        {"a\xE2\x82\xACz", 3, 'M', 1},  // two of three bytes
        {"ab\xC3\xA9z", 3, 'S', 3},      // single bytes: any cut
        {"ab\xE9z", 3, 'M', 3},           // not UTF-8: the byte stands for itself
        {"ab", 5, 'M', 2},                 // nothing to cut
    };
    for (auto& c : cases) {
        codepage_guard mode(c.mode);
        EXPECT_EQ(xml_char_boundary(c.text, std::strlen(c.text), c.cut), c.kept) << c.text << " " << c.cut;
    }
}

TEST(grid_export, the_base_name_is_the_last_two_path_components_and_the_screen) {
    char out[128];
    export_base_name("/apps/ar/arenq.op6", "cust-list", out, sizeof out);
    EXPECT_STREQ(out, "ar_arenq_cust_list");
    export_base_name("arenq.op6", "a-b", out, sizeof out);
    EXPECT_STREQ(out, "arenq_a_b");
}
