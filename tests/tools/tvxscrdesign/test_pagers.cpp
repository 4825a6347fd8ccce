// The help file and the object's text paged on scripted keys.
#include <gtest/gtest.h>

#include <string>

#include "foundation/install.h"
#include "tests/screen/input_fixture.h"
#include "tests/tools/tvxscrdesign/painter_fixture.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/pager.h"

namespace {

std::string lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

}  // namespace

class scrdesign_pagers : public input_test {};

// A help file of 23 lines is one page and one acknowledgement; one of 24 asks after the 23rd
// line and again at the end; an empty one shows one acknowledgement; a missing one names its
// path; while a field is being chosen the help key is not the painter's.
TEST_F(scrdesign_pagers, the_help_file) {
    struct {
        int lines;  // -1: no help file
        int acks;
    } cases[] = {{23, 1}, {24, 2}, {0, 1}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        painter_fixture f;
        temp_dir root;
        std::filesystem::create_directories(root.path() / "bin");
        if (c.lines >= 0) root.write("bin/tvxscrdesign.hlp", lines(c.lines));
        scoped_env talvex("TALVEX", root.str().c_str());
        install_root_reset();
        gui.boxes.clear();
        for (int i = 0; i < c.acks; ++i) play("{ack}");
        EXPECT_EQ(help_key_cmd(), 0);
        size_t acks = 0;
        for (const std::string& b : gui.boxes) acks += b.find("Press OK to continue") != std::string::npos;
        EXPECT_EQ(acks, size_t(c.acks));
        if (c.lines < 0) {
            std::string said = "Help file '" + (root.path() / "bin/tvxscrdesign.hlp").string() + "' not found";
            bool shown = false;
            for (const std::string& call : gui.calls) shown = shown || call.find(said) != std::string::npos;
            for (const std::string& b : gui.boxes) shown = shown || b.find(said) != std::string::npos;
            EXPECT_TRUE(shown) << said;
        }
        while (gui.script_left()) app_pump();
        install_root_reset();
    }
    browsing = true;
    EXPECT_EQ(help_key_cmd(), -1);
    browsing = false;
}

// The object's text: 21 lines need no prompt; 22 show the prompt before the 22nd, and "q"
// there ends the paging without an acknowledgement.
TEST_F(scrdesign_pagers, the_object_text) {
    painter_fixture f;
    ed = paint_editor{};
    ed.window = win_create(nullptr, 0, 24, 80, 0, 0);
    pm.max_row = 21;
    for (int n = 0; n < 21; ++n) pm.src_lines.push_back("l" + std::to_string(n) + "\n");
    gui.boxes.clear();
    play("{ack}");
    page_text();
    EXPECT_EQ(gui.boxes.size(), 1u);
    auto prompts = [&] {
        int n = 0;
        for (const std::string& c : gui.calls) n += c.find("Press <RETURN> to continue") != std::string::npos;
        return n;
    };
    EXPECT_EQ(prompts(), 0);
    pm.src_lines.push_back("l21\n");
    gui.boxes.clear();
    play("\"q\" Enter");
    page_text();
    EXPECT_EQ(prompts(), 1);
    EXPECT_EQ(gui.boxes.size(), 0u);
    while (gui.script_left()) app_pump();
    ed.window = nullptr;
}
