// The cell queues, the placing of items on the canvas layers with their overlap marks, the
// save question of the paint session on scripted keys, and the canvas and status line drawn on
// the recording back end against a golden screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/keywords.h"
#include "tests/screen/input_fixture.h"
#include "tests/support/golden.h"
#include "tests/tools/tvxscrdesign/painter_fixture.h"
#include "tools/tvxscrdesign/canvas.h"
#include "tools/tvxscrdesign/cellqueue.h"
#include "tools/tvxscrdesign/session.h"

namespace {

// Items made by hand on an empty canvas.
struct canvas_fixture : painter_fixture {
    canvas_fixture() {
        pm.objects.push_back(obj_node{});
        pm.cur_obj = 0;
        clear_items();
        ed = paint_editor{};
        pm.max_row = 21;
        pm.right_col = 79;
    }
    ~canvas_fixture() { queues_init_all(); }
    int text(const std::string& t) {
        text_item item;
        item.text = t;
        pm.texts.push_back(item);
        return int(pm.texts.size()) - 1;
    }
    int field(int width) {
        field_item f;
        f.width = width;
        pm.fields.push_back(f);
        return int(pm.fields.size()) - 1;
    }
};

}  // namespace

TEST(scrdesign_cell_queue, push_rotate_pop_and_unique) {
    cell_queue q;
    queue_push_front(q, 1, 0, 0, 1);
    queue_push_front(q, 2, 0, 0, 1);
    EXPECT_EQ(q.head->value, 2);
    EXPECT_EQ(q.tail->value, 1);
    queue_rotate(q, 1);
    EXPECT_EQ(q.head->value, 1);
    EXPECT_EQ(q.tail->value, 2);
    queue_push_unique(q, 2, 5, 6, 7);  // already queued, whatever its position
    EXPECT_EQ(q.count, 2);
    EXPECT_EQ(queue_pop(q), 1);
    EXPECT_EQ(queue_pop(q), 0);
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
    EXPECT_EQ(queue_pop(q), -1);
    queue_rotate(q, 3);  // empty: unchanged
    queue_push_front(q, 9, 0, 0, 1);
    queue_rotate(q, 2);  // one node: unchanged
    EXPECT_EQ(q.head, q.tail);
    EXPECT_EQ(queue_top(q), 9);
    queue_init(q);
    EXPECT_EQ(q.count, 0);
}

// Two texts sharing a column: both are marked, the later one shows on the shared position, and
// "g" there brings the earlier one to the top.
TEST(scrdesign_cell_queue, overlapping_texts_and_the_g_command) {
    canvas_fixture f;
    int a = f.text("abcde"), b = f.text("XYZ");
    draw_item(3, 10, ITEM_TEXT, a);  // columns 9..13 (0-based)
    draw_item(3, 14, ITEM_TEXT, b);  // columns 13..15
    EXPECT_EQ(pm.texts[size_t(a)].overlap, 1);
    EXPECT_EQ(pm.texts[size_t(b)].overlap, 1);
    EXPECT_EQ(pm.canvas[2][13], ITEM_TEXT | b);
    EXPECT_EQ(pm.canvas[2][9], 0);  // the earlier text is not on top over its whole span
    ed.cursor_row = 2;
    ed.cursor_col = 13;
    cycle_overlap();
    EXPECT_EQ(pm.canvas[2][13], ITEM_TEXT | a);
    EXPECT_EQ(pm.canvas[2][9], ITEM_TEXT | a);
    EXPECT_EQ(pm.canvas[2][14], 0);
}

// A text of 5 positions over a field of 10 starting 2 columns earlier: removing the text puts
// the field back on all of its positions.
TEST(scrdesign_cell_queue, unplacing_a_text_shows_the_field_below) {
    canvas_fixture f;
    int fl = f.field(10), t = f.text("hello");
    draw_item(5, 1, ITEM_FIELD, fl);
    draw_item(5, 3, ITEM_TEXT, t);
    EXPECT_EQ(pm.canvas[4][2], ITEM_TEXT | t);
    unplace_item(4, 2);
    for (int c = 0; c < 10; ++c) EXPECT_EQ(pm.canvas[4][c], ITEM_FIELD | fl) << c;
    EXPECT_EQ(cell_queues[4][2].count, 1);
}

TEST(scrdesign_cell_queue, item_lengths) {
    canvas_fixture f;
    pm.objects[0].kind = OBJ_MENU;
    pm.objects[0].button_size = 20;
    option_item add;
    add.text = "'Add'";
    pm.options.push_back(add);
    EXPECT_EQ(item_length(ITEM_OPTION | 0), 20);
    pm.objects[0].button_size = 0;
    EXPECT_EQ(item_length(ITEM_OPTION | 0), 3);
    pm.confirm.present = true;
    pm.confirm.prompt = "OK?";
    pm.confirm.answer = 'Y';
    EXPECT_EQ(item_length(ITEM_CONFIRM), 5);
    draw_item(23, 1, ITEM_CONFIRM, 0);  // below max_row 21: not placed
    EXPECT_EQ(cell_queues[22][0].count, 0);
    draw_item(3, 131, ITEM_CONFIRM, 0);  // cut at column 132
    EXPECT_EQ(cell_queues[2][131].count, 1);
}

// In the background layer a text stops at a position already holding a character of an earlier
// item; that character stays.
TEST(scrdesign_cell_queue, background_texts_keep_earlier_characters) {
    canvas_fixture f;
    int a = f.text("ab"), b = f.text("wxyz");
    ed.display_only = 1;
    draw_item(1, 3, ITEM_TEXT, a);  // columns 2, 3
    draw_item(1, 1, ITEM_TEXT, b);  // columns 0..3: stops at column 2
    ed.display_only = 0;
    EXPECT_EQ(pm.repeat_canvas[0][0], ITEM_TEXT | 'w');
    EXPECT_EQ(pm.repeat_canvas[0][1], ITEM_TEXT | 'x');
    EXPECT_EQ(pm.repeat_canvas[0][2], ITEM_TEXT | 'a');
    EXPECT_EQ(pm.repeat_canvas[0][3], ITEM_TEXT | 'b');
}

TEST(scrdesign_canvas, prompt_alignment) {
    std::string s;
    EXPECT_EQ(prompt_align("Name   :", 10, &s), 13);
    EXPECT_EQ(s, "Name:");
    EXPECT_EQ(prompt_align("Total: x", 10, &s), -1);
    EXPECT_EQ(ends_with_colon("a :  "), 1);
}

class scrdesign_session : public input_test {
protected:
    // The fixture's first object loaded into a fresh editor with its 24 by 80 window.
    void open_canvas(painter_fixture& f, const char* spl) {
        ASSERT_TRUE(f.scan(fixture(spl))) << f.reports();
        ed = paint_editor{};
        ed.window = win_create(nullptr, 0, 24, 80, 0, 0);
        ASSERT_EQ(f.load(0), 1) << f.reports();
    }
};

// The save question on scripted keys: Enter saves; "s" Enter Enter sorts a menu's options by
// column and a screen's accepts; a wrong letter is refused and asked again; Esc goes back to
// painting; "n" discards.
TEST_F(scrdesign_session, the_save_question) {
    struct {
        const char* keys;
        int kind;
        int answer;
        const char* sort_word;
        const char* shown;
    } cases[] = {
        {"Enter", OBJ_SCREEN, 1, nullptr, nullptr},
        {"\"n\" Enter", OBJ_SCREEN, 0, nullptr, nullptr},
        {"\"s\" Enter Enter Enter", OBJ_MENU, 3, "option", nullptr},
        {"\"s\" Enter Enter Enter", OBJ_SCREEN, 3, "accept", nullptr},
        {"\"s\" Enter \"O\" Enter \"r\" Enter", OBJ_SCREEN, 2, "option", nullptr},
        {"\"s\" Enter \"X\" Enter \"d\" Enter \"c\" Enter", OBJ_SCREEN, 3, "display", "Enter D or A only"},
        {"\"q\" Enter Enter", OBJ_SCREEN, 1, nullptr, "Enter Y, N or S only"},
        {"Esc", OBJ_SCREEN, -1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        canvas_fixture f;
        pm.objects[0].kind = c.kind;
        play(c.keys);
        EXPECT_EQ(save_question(), c.answer);
        if (c.sort_word) {
            EXPECT_EQ(ed.sort_key, keyword_lookup(c.sort_word));
        }
        if (c.shown) {
            EXPECT_NE(f.reports().find(c.shown), std::string::npos) << f.reports();
        }
        while (gui.script_left()) app_pump();
    }
}

// The canvas and status line of a screen as drawn into the painter's window.
TEST_F(scrdesign_session, the_canvas_matches_its_golden_screen) {
    painter_fixture f;
    ASSERT_NO_FATAL_FAILURE(open_canvas(f, "canvas.spl"));
    gui.calls.clear();
    redraw_canvas(1);
    show_status_line();
    // The window's objects (kind, place, size, flags, text), oldest first, then the rows as seen.
    std::string screen;
    char line[300];
    for (scr_object* o = ed.window->oldest; o; o = o->newer) {
        std::snprintf(line, sizeof line, "kind=%d row=%d col=%d h=%d w=%d flags=0x%x '%s'\n", o->kind, o->row_c, o->col_c,
                      o->height_c, o->width_c, o->flags & 0x2FF01FFu, gui.objects[o].text.c_str());
        screen += line;
    }
    for (const std::string& r : screen_of(ed.window)) screen += "|" + r + "\n";
    expect_folder_golden("canvas_screen.log", screen);
    ed.window = nullptr;
}

// With pictures shown, fields and expressions are drawn as their expanded default pictures
// (a numeric field of 5 digits and 2 decimals as 99999.99) instead of entry fields.
TEST_F(scrdesign_session, the_canvas_with_pictures) {
    painter_fixture f;
    ASSERT_NO_FATAL_FAILURE(open_canvas(f, "canvas.spl"));
    ed.show_pictures = 1;
    gui.calls.clear();
    redraw_canvas(0);
    std::string screen;
    for (const std::string& r : screen_of(ed.window)) screen += "|" + r + "\n";
    expect_folder_golden("canvas_pictures.log", screen);
    EXPECT_NE(screen.find("99999.99"), std::string::npos) << screen;
    for (scr_object* o = ed.window->oldest; o; o = o->newer) EXPECT_NE(o->kind, 1) << "no entry fields";
    ed.window = nullptr;
}

// The status row names the kind under the cursor once: moving along a field, or to another
// field, prints no new label; moving to a blank position does. Verbose mode takes a row from
// the canvas and shows the keys of the kind on the row freed.
TEST_F(scrdesign_session, the_status_line_follows_the_cursor) {
    painter_fixture f;
    ASSERT_NO_FATAL_FAILURE(open_canvas(f, "canvas.spl"));
    redraw_canvas(0);
    auto labels = [&](const char* label) {
        int n = 0;
        for (const std::string& c : gui.calls) n += c.find(std::string("'") + label + "'") != std::string::npos;
        return n;
    };
    ed.cursor_row = 2;
    ed.cursor_col = 22;  // the field qty
    show_status_line();
    ed.cursor_col = 23;
    show_status_line();
    ed.cursor_row = 5;
    ed.cursor_col = 19;  // the field note
    show_status_line();
    EXPECT_EQ(labels("Field"), 1);
    EXPECT_EQ(labels("(006:020)"), 1);
    ed.cursor_col = 60;
    show_status_line();
    EXPECT_EQ(labels("Blank"), 1);
    int max_row = pm.max_row;
    toggle_verbose();
    EXPECT_EQ(pm.max_row, max_row - 1);
    ed.help_changed = true;
    show_status_line();
    auto rows = screen_of(ed.window);
    EXPECT_NE(rows[size_t(pm.max_row) + 2].find("n/p move to next/previous non-blank position"), std::string::npos)
        << rows[size_t(pm.max_row) + 2];
    toggle_verbose();
    EXPECT_EQ(pm.max_row, max_row);
    ed.window = nullptr;
}

// A review screen's detail fields and expression get one region object over the repeated rows
// (four rows two apart: 8 rows, the screen's width, at the first detail row), whose column
// lines are the items' first columns; each of them also gets the region's entry field. The
// before-section field on row 1 marks no column.
TEST_F(scrdesign_session, a_review_screen_draws_its_region_with_column_stops) {
    painter_fixture f;
    ASSERT_NO_FATAL_FAILURE(open_canvas(f, "review.spl"));
    redraw_canvas(0);
    std::vector<scr_object*> regions, grid_entries;
    for (scr_object* o = ed.window->oldest; o; o = o->newer) {
        if (o->kind == SK_REVIEW) regions.push_back(o);
        if (o->kind == SK_ENTRY && (o->flags & 0x2040) == 0x2040) grid_entries.push_back(o);
    }
    ASSERT_EQ(regions.size(), 1u);
    scr_object* region = regions[0];
    EXPECT_EQ(region->row_c, 2);
    EXPECT_EQ(region->col_c, 0);
    EXPECT_EQ(region->height_c, 8);
    EXPECT_EQ(region->width_c, 80);
    ASSERT_NE(region->extra, nullptr);
    const auto* lines = static_cast<const unsigned char*>(region->extra) + REVIEW_EXTRA_LINES;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(lines)), std::string("\x04\x13\x27"));
    ASSERT_EQ(grid_entries.size(), 3u);
    EXPECT_EQ(grid_entries[0]->col_c, 4);
    EXPECT_EQ(grid_entries[0]->width_c, 5);
    EXPECT_EQ(grid_entries[1]->col_c, 19);
    EXPECT_EQ(grid_entries[2]->col_c, 39);
    for (scr_object* o : grid_entries) EXPECT_EQ(o->row_c, 2);
    // With pictures shown there is no region: the repeated rows are drawn as pictures.
    ed.show_pictures = 1;
    redraw_canvas(0);
    for (scr_object* o = ed.window->oldest; o; o = o->newer) EXPECT_NE(o->kind, SK_REVIEW);
    ed.window = nullptr;
}

// The status row describes the item under the cursor: a field by its name and subscript at
// column 8, an expression by its text at column 13, a display text by its attribute letters at
// column 13; moving along the same item describes it once.
TEST_F(scrdesign_session, the_status_line_describes_the_item_under_the_cursor) {
    painter_fixture f;
    ASSERT_NO_FATAL_FAILURE(open_canvas(f, "canvas.spl"));
    redraw_canvas(0);
    struct {
        int row, col;
        const char* shown;  // the status row from column 2
    } cases[] = {
        {2, 22, "Field qty"},
        {7, 20, "Expression:qty * 2"},
        {4, 40, "Attributes B"},
        {5, 19, "Field note"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ed.cursor_row = c.row;
        ed.cursor_col = c.col;
        show_status_line();
        std::string status = screen_of(ed.window)[size_t(pm.max_row) + 1];
        EXPECT_EQ(status.substr(2, std::strlen(c.shown)), c.shown) << status;
    }
    size_t before = gui.calls.size();
    ed.cursor_col = 20;  // the same field
    show_status_line();
    int described = 0;
    for (size_t i = before; i < gui.calls.size(); ++i) described += gui.calls[i].find("'note") != std::string::npos;
    EXPECT_EQ(described, 0);
    ed.window = nullptr;
}
